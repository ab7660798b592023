/*
 * Lets the technician take one injector under external control, switch it, choose its fuel and
 * tune its flow correction. Each action queues a GasCommand and locks the controls with
 * setPending; the answers arrive as signals of GasMemoryImages, and applyAnswer or applyCorrection
 * brings the window in line with the controller and unlocks it. The chosen channel, output state
 * and correction are kept in members, while the fuel lives in the two radio buttons. Closing the
 * window or losing the link queues the command that ends external control.
 */
#include "ui/gas/GasInjectorWindow.h"

#include "core/app/Workbench.h"
#include "core/gas/GasSettingsForms.h"
#include "core/tables/NumberFormat.h"
#include "ui/ObjectNames.h"
#include "ui/gas/GasExchangeStrip.h"
#include "ui/widgets/UpDownButtons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {
QString injectorCaption(int n) { return u"Форсунка №%1"_s.arg(n); }
const QString kOn = QStringLiteral("УВІМКНЕНО");
const QString kOff = QStringLiteral("ВИМКНЕНО");
} // namespace

GasInjectorWindow::GasInjectorWindow(Workbench &bench, QWidget *parent)
    : TrackedDialog(parent, Qt::WindowStaysOnTopHint), m_bench(bench)
{
    setModal(true);
    setCentredOnParent(true);
    m_strip = new GasExchangeStrip(this);

    auto *numbers = new QVBoxLayout;
    numbers->setSpacing(1);
    for (int k = 1; k <= 4; ++k) {
        auto *b = new QToolButton(this);
        b->setObjectName(names::SpeedButtonPrefix + QString::number(k));
        b->setText(QString::number(k));
        b->setToolTip(u"Змінити номер циліндру"_s);
        b->setCheckable(true);
        // Auto-exclusive buttons with one parent uncheck each other, so the code elsewhere just
        // checks the wanted one.
        b->setAutoExclusive(true);
        b->setFixedSize(24, 22);
        numbers->addWidget(b);
        // Injectors are numbered 1 to 4 but stored from 0: button 3 sits at index 2.
        m_injectors[static_cast<size_t>(k - 1)] = b;
        connect(b, &QToolButton::clicked, this, [this, k] { chooseInjector(k); });
    }

    m_group = new QGroupBox(injectorCaption(1), this);
    m_group->setObjectName(names::GroupBox1);
    m_petrol = new QRadioButton(u"Бензин"_s, m_group);
    m_petrol->setObjectName(names::rbBenz);
    m_gas = new QRadioButton(u"Газ"_s, m_group);
    m_gas->setObjectName(names::rbGaz);
    m_fuel = new QButtonGroup(this);
    m_fuel->addButton(m_petrol);
    m_fuel->addButton(m_gas);
    m_switch = new QPushButton(m_group);
    m_switch->setObjectName(names::Button1);
    m_switch->setMinimumWidth(110);
    m_switch->setAutoDefault(false);
    m_edit = new QLineEdit(m_group);
    m_edit->setObjectName(names::EditForce1Pr);
    m_edit->setFixedWidth(60);
    m_edit->setAlignment(Qt::AlignRight);
    m_edit->setToolTip(u"Діапазон: 1,000 … 3,000"_s);
    m_upDown = new UpDownButtons(m_group);
    m_upDown->setObjectName(names::UpDown1);
    m_sendEachStep = new QCheckBox(u"Поправочний коефіцієнт"_s, m_group);
    m_sendEachStep->setObjectName(names::CheckBox1);
    m_sendEachStep->setToolTip(
        u"Якщо активно, то при зміні коефіцієнта дані передаються після кожного кліка мишкою."_s);
    m_transmit = new QPushButton(u"↑"_s, m_group);
    m_transmit->setObjectName(names::BitBtn2);
    m_transmit->setToolTip(u"Передати дані"_s);
    m_transmit->setAutoDefault(false);
    m_transmit->setFixedWidth(28);

    auto *grid = new QGridLayout(m_group);
    grid->addWidget(m_petrol, 0, 0);
    grid->addWidget(m_gas, 1, 0);
    grid->addWidget(m_switch, 0, 1, 2, 1);
    auto *correction = new QHBoxLayout;
    correction->addWidget(m_sendEachStep);
    correction->addStretch(1);
    correction->addWidget(m_edit);
    correction->addWidget(m_upDown);
    correction->addWidget(m_transmit);
    grid->addLayout(correction, 2, 0, 1, 2);
    m_note = new QLabel(m_group);
    m_note->setObjectName(names::lbRange);
    m_note->setStyleSheet(u"QLabel { color: #b00000; }"_s);
    m_note->setWordWrap(true);
    m_note->hide();
    grid->addWidget(m_note, 3, 0, 1, 2);

    auto *read = new QPushButton(u"Отримати дані"_s, this);
    read->setObjectName(names::BitBtn5);
    read->setAutoDefault(false);
    auto *close = new QPushButton(u"Закрити вікно"_s, this);
    close->setObjectName(names::BitBtn6);
    close->setAutoDefault(false);
    auto *side = new QVBoxLayout;
    side->addWidget(read);
    side->addWidget(close);
    side->addStretch(1);

    auto *row = new QHBoxLayout;
    row->addLayout(numbers);
    row->addWidget(m_group, 1);
    row->addLayout(side);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_strip);
    column->addLayout(row, 1);
    resize(408, 145);
    // Fills the field from the starting correction, so takeTyped finds matching text as long as
    // nobody has typed.
    showCorrection();

    connect(read, &QPushButton::clicked, this, &GasInjectorWindow::readData);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_switch, &QPushButton::clicked, this, &GasInjectorWindow::toggleOutput);
    connect(m_transmit, &QPushButton::clicked, this, &GasInjectorWindow::sendCorrection);
    connect(m_upDown, &UpDownButtons::stepped, this, &GasInjectorWindow::stepCorrection);
    // buttonClicked fires for user clicks and not for setChecked, so setFuelSilently can move the
    // selection without queuing a command.
    connect(m_fuel, &QButtonGroup::buttonClicked, this, [this] { chooseFuel(); });
    // Leaving the field or pressing Enter checks and stores the number but sends nothing; that is
    // left to the transmit button or the arrows.
    connect(m_edit, &QLineEdit::editingFinished, this, [this] { takeTyped(); });
    GasMemoryImages &images = bench.gasImages();
    connect(&images, &GasMemoryImages::injectorAnswered, this, &GasInjectorWindow::applyAnswer);
    connect(&images, &GasMemoryImages::injectorCorrectionAnswered, this, &GasInjectorWindow::applyCorrection);
    // Queued on each close, whatever the output state, and also when linkLost has already queued
    // the same command.
    connect(this, &TrackedDialog::closed, this, [this] {
        // Control goes back to the controller; the state Ventrak keeps says so.
        GasCommand c;
        c.command = gascmd::ExternalControlOff;
        m_bench.queueGasCommand(c);
        m_outputOn = false;
        m_bench.gasImages().injectorWindowOpen = false;
    });
}

// None is a normal result: openFor and linkLost clear both buttons until an answer or a click
// picks a fuel.
GasInjectorFuel GasInjectorWindow::fuel() const
{
    if (m_petrol->isChecked())
        return GasInjectorFuel::Petrol;
    if (m_gas->isChecked())
        return GasInjectorFuel::Gas;
    return GasInjectorFuel::None;
}

void GasInjectorWindow::setFuelSilently(GasInjectorFuel fuel)
{
    // Neither button may be checked in an exclusive group without this.
    m_fuel->setExclusive(false);
    m_petrol->setChecked(fuel == GasInjectorFuel::Petrol);
    m_gas->setChecked(fuel == GasInjectorFuel::Gas);
    m_fuel->setExclusive(true);
}

void GasInjectorWindow::showCorrection() { m_edit->setText(formatFixed(m_correction, 3)); }

bool GasInjectorWindow::takeTyped()
{
    // Untouched text must not be parsed back, since it holds just three decimals: a correction of
    // 1.2344 is shown as 1.234 and would lose its last digit.
    if (m_edit->text() == formatFixed(m_correction, 3))
        return true;
    const TypedNumber typed = readGasInjectorCorrection(m_edit->text());
    QString note;
    if (!typed.ok()) {
        note = typed.error;
    } else {
        // A number outside the range still counts as valid: it is clamped, shown again in its
        // clamped form and explained in the note, and the result is true. With unreadable text the
        // field and m_correction stay as they are.
        m_correction = clampGasInjectorCorrection(*typed.value);
        if (m_correction != *typed.value)
            note = u"Коефіцієнт обмежено діапазоном 1,000 … 3,000"_s;
        showCorrection();
    }
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
    return typed.ok();
}

// The injector must be 1 to 4, as it indexes the button array. Output, fuel and switch caption are
// blanked because they may still show the injector of the previous session; the answer fills them
// in.
void GasInjectorWindow::openFor(int injector)
{
    m_channel = injector;
    m_bench.gasImages().injectorWindowOpen = true;
    GasCommand c;
    c.command = gascmd::Injector;
    c.channel = injector;
    m_bench.queueGasCommand(c);
    m_injectors[static_cast<size_t>(injector - 1)]->setChecked(true);
    setPending(true);
    m_group->setTitle(injectorCaption(injector));
    m_switch->setText(QString());
    m_outputOn = false;
    setFuelSilently(GasInjectorFuel::None);
    m_linkDown = false;
    show();
    raise();
}

// Passing false leaves the injector buttons usable, so after a change of fuel the technician can
// move on to another injector without waiting for the answer.
void GasInjectorWindow::setPending(bool injectorButtonsToo)
{
    m_strip->setPending();
    m_group->setEnabled(false);
    m_transmit->setEnabled(false);
    if (injectorButtonsToo)
        for (QToolButton *b : m_injectors)
            b->setEnabled(false);
}

void GasInjectorWindow::setReady()
{
    for (QToolButton *b : m_injectors)
        b->setEnabled(true);
    m_group->setEnabled(true);
    // setPending disabled this button by itself as well as through its group, and Qt keeps such a
    // child disabled when its parent is enabled again. It therefore needs its own call.
    m_transmit->setEnabled(true);
    m_strip->setDone();
}

// Also callable from code, hence the explicit check of the button. The output state and fuel of
// the previous injector stay in place until the answer to the read replaces them.
void GasInjectorWindow::chooseInjector(int injector)
{
    m_channel = injector;
    m_injectors[static_cast<size_t>(injector - 1)]->setChecked(true);
    readData();
}

void GasInjectorWindow::readData()
{
    // Asking again ends the cut-off state, so a later readAgain does not repeat the query.
    m_linkDown = false;
    GasCommand c;
    c.command = gascmd::Injector;
    c.channel = m_channel;
    m_bench.queueGasCommand(c);
    setPending(true);
}

// The new state is shown and stored before the controller confirms it; applyAnswer later
// overwrites it with what the controller reports.
void GasInjectorWindow::toggleOutput()
{
    m_outputOn = !m_outputOn;
    m_switch->setText(m_outputOn ? kOn : kOff);
    // Switching on needs a fuel; with none chosen yet the injector starts
    // on its own fuel, petrol.
    if (m_outputOn && fuel() == GasInjectorFuel::None)
        setFuelSilently(GasInjectorFuel::Petrol);
    queueInjector();
    setPending(true);
}

// The command carries the present output state too, so choosing a fuel while the injector is off
// sends "off" along with that fuel.
void GasInjectorWindow::chooseFuel()
{
    queueInjector();
    setPending(false);
}

void GasInjectorWindow::queueInjector()
{
    GasCommand c;
    c.command = gascmd::Injector;
    c.write = true;
    c.channel = m_channel;
    c.outputOn = m_outputOn;
    c.fuel = fuel();
    m_bench.queueGasCommand(c);
}

void GasInjectorWindow::sendCorrection()
{
    // A text that is not a number sends nothing.
    if (!takeTyped())
        return;
    GasCommand c;
    c.command = gascmd::InjectorCorrection;
    c.write = true;
    c.channel = m_channel;
    c.injectorCorrection = m_correction;
    m_bench.queueGasCommand(c);
    setPending(true);
}

// Typed text is taken over first, so the step starts from what the field shows. With the box
// unticked the new value stays local until it is transmitted.
void GasInjectorWindow::stepCorrection(int direction)
{
    if (!takeTyped())
        return;
    m_correction = stepGasInjectorCorrection(m_correction, direction);
    showCorrection();
    if (m_sendEachStep->isChecked())
        sendCorrection();
}

// Answers that arrive after closing are dropped. The channel in the answer must be 1 to 4, and it
// replaces the chosen one, so the window follows the injector the controller reports on.
void GasInjectorWindow::applyAnswer(const GasOutputAnswer &answer)
{
    if (!isOpen())
        return;
    m_channel = answer.channel;
    m_injectors[static_cast<size_t>(answer.channel - 1)]->setChecked(true);
    m_correction = answer.correction;
    showCorrection();
    m_group->setTitle(injectorCaption(answer.channel));
    const GasInjectorFuel before = fuel();
    GasInjectorFuel now = before;
    // States 0 and 1 mean running on petrol or gas. State 2 means off and keeps the fuel
    // selection, and other values leave both output and fuel untouched.
    switch (answer.state) {
    case 0:
        m_switch->setText(kOn);
        m_outputOn = true;
        now = GasInjectorFuel::Petrol;
        break;
    case 1:
        m_switch->setText(kOn);
        m_outputOn = true;
        now = GasInjectorFuel::Gas;
        break;
    case 2:
        m_switch->setText(kOff);
        m_outputOn = false;
        break;
    default:
        break;
    }
    // The controls are unlocked before chooseFuel may lock them again. Example: gas is selected
    // and state 0 arrives, so petrol is selected and written back, and the strip is pending once
    // more. When the next answer is state 0 again, now equals before and the exchange ends.
    setFuelSilently(now);
    setReady();
    // A selection the answer changed is taken like the technician's choice.
    if (now != before)
        chooseFuel();
}

void GasInjectorWindow::applyCorrection()
{
    if (!isOpen())
        return;
    // Takes the value held in the shared images, so the field shows the controller's figure and
    // not the one typed.
    m_correction = m_bench.gasImages().injectorCorrection();
    showCorrection();
    setReady();
}

void GasInjectorWindow::linkLost(const QString &text)
{
    if (!isOpen())
        return;
    // Whatever reaches the controller next hands the injector back.
    GasCommand c;
    c.command = gascmd::ExternalControlOff;
    m_bench.queueGasCommand(c);
    // The output and fuel shown would no longer be true, but m_channel is kept so that readAgain
    // asks for the same injector.
    m_outputOn = false;
    m_switch->setText(QString());
    setFuelSilently(GasInjectorFuel::None);
    for (QToolButton *b : m_injectors)
        b->setEnabled(false);
    m_group->setEnabled(false);
    m_transmit->setEnabled(false);
    m_strip->setLinkDown(text);
    m_linkDown = true;
}

// Leaves m_linkDown set, because readAgain tests it; readData is what clears it.
bool GasInjectorWindow::linkResumed()
{
    if (!isOpen() || !m_linkDown)
        return false;
    // The hand-back queued when the link went is on its way now.
    m_strip->setPending();
    return true;
}

void GasInjectorWindow::readAgain()
{
    if (isOpen() && m_linkDown)
        readData();
}

} // namespace ventrak
