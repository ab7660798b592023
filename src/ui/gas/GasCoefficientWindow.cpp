/*
 * Lets the technician impose a coefficient on the running gas controller and shows live readings
 * beside it. openFor picks the service and resets the window; from then on the tick, the buttons,
 * the arrows and the keys end in queue, which sends a GasCommand and locks editing. applyAnswer
 * unlocks it when the controller reports the control as on. The value is held in m_units, in
 * 1/1024 parts, and the text box is only a view of it that takeTyped reads back. Closing the
 * window or losing the link queues a write with the control off.
 */
#include "ui/gas/GasCoefficientWindow.h"

#include "core/app/Workbench.h"
#include "core/tables/NumberFormat.h"
#include "ui/ObjectNames.h"
#include "ui/widgets/RadioGroup.h"
#include "ui/widgets/UpDownButtons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {
// Indexed by arrow pair from left to right, in the same order as the tooltips in the constructor;
// the two lists must be changed together.
constexpr GasCoefStep kButtonSteps[4] = {GasCoefStep::One, GasCoefStep::Tenth, GasCoefStep::Hundredth,
                                         GasCoefStep::Unit};
} // namespace

GasCoefficientWindow::GasCoefficientWindow(Workbench &bench, QWidget *parent) : TrackedDialog(parent), m_bench(bench)
{
    setModal(true);
    setCentredOnParent(true);
    auto *label = new QLabel(u"Коефіцієнт"_s, this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(names::edKoef);
    m_edit->setFixedWidth(80);
    m_edit->setAlignment(Qt::AlignRight);
    QFont big = m_edit->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    m_edit->setFont(big);
    auto *stepsRow = new QHBoxLayout;
    stepsRow->setSpacing(2);
    stepsRow->addWidget(m_edit);
    const QString tips[4] = {u"±1"_s, u"±0,1"_s, u"±0,01"_s, u"±1/1024"_s};
    for (int k = 0; k < 4; ++k) {
        auto *ud = new UpDownButtons(this);
        ud->setObjectName(names::UpDownPrefix + QString::number(k + 1));
        ud->setToolTip(tips[k]);
        stepsRow->addWidget(ud);
        m_steps[static_cast<size_t>(k)] = ud;
        connect(ud, &UpDownButtons::stepped, this, [this, k](int d) { step(kButtonSteps[k], d); });
    }
    stepsRow->addStretch(1);
    m_multiplier = new RadioGroup(u"Множник"_s, {u"1"_s, u"10"_s, u"100"_s}, 3, this);
    m_multiplier->setObjectName(names::RadioGroup1);
    m_multiplier->setItemIndex(0);
    m_multiplier->setFocusPolicy(Qt::NoFocus);
    m_onOff = new QCheckBox(u"Увімк."_s, this);
    m_onOff->setObjectName(names::cbOnOff);
    m_send = new QPushButton(u"Передати"_s, this);
    m_send->setObjectName(names::BitBtn1);
    auto *read = new QPushButton(u"Прочитати"_s, this);
    read->setObjectName(names::BitBtn2);
    m_mark = new QPushButton(u"Мітка"_s, this);
    m_mark->setObjectName(names::BitBtn3);
    for (QPushButton *b : {m_send, read, m_mark}) {
        // Enter is the mark key in this window, so no button may become the dialog's default and
        // be clicked by it.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    m_pressure = new QLabel(u"Тиск газу = 0,00 атм."_s, this);
    m_pressure->setObjectName(names::stP);
    m_temperature = new QLabel(u"Температура газу = 0°С"_s, this);
    m_temperature->setObjectName(names::stT);
    m_klav = new QLabel(u"KLZ=1.0000"_s, this);
    m_klav->setObjectName(names::stKlav);
    m_lambda = new QLabel(u"U lambda = 0.0000 в"_s, this);
    m_lambda->setObjectName(names::stUlambda);
    m_note = new QLabel(this);
    m_note->setObjectName(names::lbStatus);
    m_note->setStyleSheet(u"QLabel { color: #b00000; }"_s);
    m_note->setWordWrap(true);

    auto *left = new QVBoxLayout;
    left->addWidget(label);
    left->addLayout(stepsRow);
    left->addWidget(m_multiplier);
    auto *right = new QVBoxLayout;
    right->addWidget(m_onOff);
    right->addWidget(m_send);
    right->addWidget(read);
    right->addWidget(m_mark);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    auto *live = new QGridLayout;
    live->addWidget(m_pressure, 0, 0);
    live->addWidget(m_temperature, 1, 0);
    live->addWidget(m_klav, 0, 1);
    live->addWidget(m_lambda, 1, 1);
    auto *column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addLayout(live);
    column->addWidget(m_note);
    resize(382, 153);
    showValue();

    m_engineTimer = new QTimer(this);
    // The engine readings are polled four times a second, and only between the shown and closed
    // signals.
    m_engineTimer->setInterval(250);
    connect(m_engineTimer, &QTimer::timeout, this, &GasCoefficientWindow::showEngineValues);

    // A click on the tick sends a read that carries the new on/off state. Code that must move the
    // tick without sending goes through setTickSilently.
    connect(m_onOff, &QCheckBox::toggled, this, [this] { readData(); });
    connect(read, &QPushButton::clicked, this, &GasCoefficientWindow::readData);
    connect(m_send, &QPushButton::clicked, this, &GasCoefficientWindow::writeData);
    connect(m_mark, &QPushButton::clicked, this, &GasCoefficientWindow::mark);
    connect(m_edit, &QLineEdit::editingFinished, this, [this] { takeTyped(); });
    connect(&bench.gasImages(), &GasMemoryImages::coefficientAnswered, this, &GasCoefficientWindow::applyAnswer);
    connect(&bench.gasDiagnostics(), &GasDiagnostics::liveLabelsChanged, this,
            &GasCoefficientWindow::applyLiveLabels);
    connect(this, &TrackedDialog::shown, m_engineTimer, qOverload<>(&QTimer::start));
    connect(this, &TrackedDialog::closed, this, [this] {
        m_engineTimer->stop();
        // The last request switches the coefficient control off.
        m_onOff->setChecked(false);
        // If the control was on, clearing the tick has already queued a read through toggled and
        // locked the box. The write follows in either case, because writeData refuses bad text
        // only while the tick is set.
        writeData();
    });
    // Runs after all children exist, since findChildren sees only those already made. A widget
    // added later would not pass its keys to handleKey.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

bool GasCoefficientWindow::controlOn() const { return m_onOff->isChecked(); }

void GasCoefficientWindow::setTickSilently(bool on)
{
    // Without the blocker toggled would call readData and queue a request.
    const QSignalBlocker block(m_onOff);
    m_onOff->setChecked(on);
}

void GasCoefficientWindow::openFor(int command)
{
    // A command that belongs to none of the coefficient services leaves the window as it was,
    // closed or open.
    const GasCoefficientService *service = gasCoefficientServiceFor(command);
    if (!service)
        return;
    m_command = command;
    setWindowTitle(QString::fromUtf16(service->caption));
    // Nothing goes out until the technician acts; the live labels already
    // follow this command.
    m_bench.gasDiagnostics().setLastCommand(command);
    setTickSilently(false);
    // 1024 units are a coefficient of 1.0, which leaves the dosing unscaled.
    m_units = 1024;
    showValue();
    m_note->clear();
    setEditing(false);
    show();
    raise();
    // The window itself takes the focus, as the text box is disabled at this point; keys then
    // arrive at keyPressEvent.
    setFocus();
}

// The tick and the read button are left out on purpose of the lock: they remain the way to ask the
// controller again when no answer has unlocked the rest.
void GasCoefficientWindow::setEditing(bool on)
{
    m_edit->setEnabled(on);
    for (UpDownButtons *s : m_steps)
        s->setEnabled(on);
    m_send->setEnabled(on);
    m_mark->setEnabled(on);
}

void GasCoefficientWindow::showValue() { m_edit->setText(formatFixed(gasCoefValue(m_units), 3)); }

bool GasCoefficientWindow::takeTyped()
{
    // The text that shows the units stands for them exactly; only a text the
    // technician changed is read, so 1025/1024 shown as "1,001" stays 1025.
    if (m_edit->text() == formatFixed(gasCoefValue(m_units), 3))
        return true;
    // Bad text leaves m_units alone and puts the reason in the note. A good one, such as 1,5,
    // becomes 1.5 x 1024 = 1536 units.
    const TypedNumber typed = readGasCoefficient(m_edit->text());
    if (!typed.ok()) {
        m_note->setText(typed.error);
        return false;
    }
    m_units = gasCoefUnits(*typed.value);
    m_note->setText(clampGasCoefficient(*typed.value) != *typed.value
                        ? u"Коефіцієнт обмежено діапазоном 0,000 … 31,999"_s
                        : QString());
    // Rewrites the box in its normal form, so the next call finds its own text and returns early
    // without parsing.
    showValue();
    return true;
}

// Sends the current tick and units for a read as well as for a write. Editing then stays locked
// until applyAnswer reports the control as on, so a second change cannot start from an unconfirmed
// value.
void GasCoefficientWindow::queue(bool write)
{
    GasCommand c;
    c.command = m_command;
    c.write = write;
    c.coefficientOn = m_onOff->isChecked();
    c.coefficient = gasCoefValue(m_units); // exact: the request truncates it back to m_units
    m_bench.queueGasCommand(c);
    setEditing(false);
}

void GasCoefficientWindow::readData() { queue(false); }

void GasCoefficientWindow::writeData()
{
    // A text that is not a coefficient sends nothing while the control is on;
    // switching it off goes out whatever the box holds.
    if (m_edit->isEnabled() && !takeTyped() && m_onOff->isChecked())
        return;
    queue(true);
}

void GasCoefficientWindow::mark() { m_bench.marker().press(); }

// Typed text is taken first, so the step starts from what the box shows: 2 typed and +1 pressed
// gives 3. The result is written at once, and the lock set by queue makes further steps do nothing
// until the answer comes.
void GasCoefficientWindow::step(GasCoefStep kind, int direction)
{
    if (!m_edit->isEnabled())
        return;
    if (!takeTyped())
        return;
    m_units = stepGasCoefUnits(m_units, kind, direction);
    showValue();
    writeData();
}

void GasCoefficientWindow::applyAnswer(const GasCoefficientAnswer &answer)
{
    const GasCoefficientService *mine = gasCoefficientServiceFor(m_command);
    // Answers for the other coefficient services arrive by the same signal and must not overwrite
    // this window's value.
    if (!isOpen() || !mine || answer.service != mine->service)
        return;
    const std::optional<bool> on = answer.controlOn();
    // An answer that does not tell the control state changes nothing here.
    if (!on)
        return;
    // Has to be read before setTickSilently moves the tick, or the comparison below would always
    // find them equal.
    const bool before = m_onOff->isChecked();
    m_units = *on ? gasCoefUnits(answer.coefficient) : 1024;
    showValue();
    setEditing(*on);
    m_note->clear();
    setTickSilently(*on);
    // A tick the answer changed is taken like the technician's click.
    if (before != *on)
        readData();
}

// An empty label means no new text, and the last one shown stays.
void GasCoefficientWindow::applyLiveLabels(const GasLiveLabels &labels)
{
    if (!labels.pressureLabel.isEmpty())
        m_pressure->setText(labels.pressureLabel);
    if (!labels.tempLabel.isEmpty())
        m_temperature->setText(labels.tempLabel);
}

void GasCoefficientWindow::showEngineValues()
{
    const SharedState &s = m_bench.state();
    m_klav->setText(u"KLZ="_s + QString::number(s.ecuKlav.load(), 'f', 4));
    m_lambda->setText(u"U lambda = "_s + QString::number(s.ecuAlam1.load(), 'f', 4) + u" в"_s);
}

void GasCoefficientWindow::linkLost(const QString &text)
{
    if (!isOpen())
        return;
    // Silently, or the cleared tick would queue a read of its own. It must come before queue,
    // which copies the tick and the units into the command.
    setTickSilently(false);
    m_units = 1024;
    showValue();
    setEditing(false);
    // Whatever reaches the controller next switches the coefficient off.
    queue(true);
    m_note->setText(text);
}

// Returns true when the key is used up. Plus and minus therefore never reach the text box as
// characters while it is enabled. Enter never reaches it either, so editingFinished comes from the
// box losing focus, not from Enter.
bool GasCoefficientWindow::handleKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Minus:
        if (!m_edit->isEnabled())
            return false;
        step(gasCoefKeyStep(m_multiplier->itemIndex()), event->key() == Qt::Key_Plus ? 1 : -1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        mark();
        return true;
    default:
        return false;
    }
}

// Catches keys aimed at a child widget before that child sees them; keyPressEvent covers keys sent
// to the window itself.
bool GasCoefficientWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    return TrackedDialog::eventFilter(watched, event);
}

void GasCoefficientWindow::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event)) {
        event->accept();
        return;
    }
    TrackedDialog::keyPressEvent(event);
}

} // namespace ventrak
