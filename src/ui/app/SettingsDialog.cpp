/*
 * Builds a modal, fixed-size dialog of three tabs whose controls mirror keys of the settings file,
 * and moves values between the two. execFromFile() loads the file into the controls and runs the
 * dialog; the save button leads to accept(), which closes the dialog only when store() succeeds.
 * store() writes in stages, copies some values into the shared state once their stage is on disk,
 * and stops at the first failure with the earlier stages kept. While the dialog is visible a timer
 * lists the serial ports again, and m_present holds the last list so that a tick rebuilds the port
 * boxes just when something changed.
 */
#include "ui/app/SettingsDialog.h"
#include "ui/ObjectNames.h"
#include "ui/widgets/Centring.h"

#include "core/app/StartupSettings.h"
#include "core/common/SharedState.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/WakeUpTimings.h"
#include "ui/widgets/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QAbstractItemView>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QSpinBox>
#include <QFormLayout>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

const QString kPortHint = u"Комунікаційний порт до якого підключено K-Line\nадаптер для обміну з блоком керування через\nдіагностичний роз`єм"_s;
const QString kPriorityHint =
    u"Пріоритет потоку що відповідає за обмін даними з ЕБК. Якщо на комп`ютері відчуваються тормоза, слід зменшити пріоритет."_s;

// The port lists: the path is the item's text (what the edit line shows and
// what is stored); the open list shows the path with the adapter's maker,
// model and serial number.
constexpr int kPortLabelRole = Qt::UserRole + 1;

class PortLabelDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base class fills the option from the model first, so its text is the plain path; a row
    // that carries a label then replaces it. Painting and size hints both go through here, so the
    // open list is also measured by the labels.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString label = index.data(kPortLabelRole).toString();
        if (!label.isEmpty())
            option->text = label;
    }
};

// The position in this list is what gets stored: store() writes itemIndex() and loadFromFile()
// sets it back. Reordering the texts would change the meaning of settings already saved, for both
// links.
QStringList priorityItems()
{
    return {u"середній"_s, u"низький"_s, u"дуже низький"_s, u"найнижчий"_s};
}

// The range is the key's own: what the dialog offers is what reading allows.
QSpinBox *spin(QWidget *parent, const QString &name, const IntKey &key, const QString &hint)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(name);
    // Must precede any setValue(), because a spin box forces values into its range. With Qt's
    // default of 0 to 99, a stored timeout of 500 would show as 99.
    s->setRange(key.lo, key.hi);
    s->setToolTip(hint);
    s->setMinimumWidth(90);
    return s;
}

// The port boxes pass an empty list here and get their rows later from fillPorts().
QComboBox *list(QWidget *parent, const QString &name, const QStringList &items, const QString &hint = {})
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setToolTip(hint);
    return c;
}

// A caption above its control, as one cell of a column.
void addLabelled(QVBoxLayout *column, QWidget *parent, const QString &caption, QWidget *control)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(control);
    // Copied once, so the control needs its tooltip before it is handed to this function.
    label->setToolTip(control->toolTip());
    column->addWidget(label);
    column->addWidget(control);
    column->addSpacing(4);
}

} // namespace

// Reads no settings: the controls hold no stored values until loadFromFile() runs. The state is
// kept by reference and must outlive the dialog.
SettingsDialog::SettingsDialog(SharedState &state, QString iniPath, QWidget *parent)
    : QDialog(parent), m_state(state), m_iniPath(std::move(iniPath))
{
    setObjectName(names::fmNastr);
    setWindowTitle(u"Налагодження"_s);
    // This call replaces the whole set of flags, so Qt::Dialog has to be named again; without it a
    // dialog with a parent would become a child widget inside that parent.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);

    // Only prepared here. showEvent() starts it and hideEvent() stops it, so a hidden dialog does
    // not keep querying the ports.
    m_portPoll = new QTimer(this);
    m_portPoll->setInterval(1000);
    connect(m_portPoll, &QTimer::timeout, this, &SettingsDialog::refreshPorts);

    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"pcNastr"_s);
    auto *mikas = new QWidget(m_tabs);
    mikas->setObjectName(u"tsMikas"_s);
    auto *gas = new QWidget(m_tabs);
    gas->setObjectName(u"tsGas"_s);
    buildMikasTab(mikas);
    buildGasTab(gas);
    auto *report = new QWidget(m_tabs);
    report->setObjectName(u"tsReport"_s);
    buildReportTab(report);
    // This tab has to stay at index 0: store() switches to that index to show a rejected wake-up
    // timing.
    m_tabs->addTab(mikas, u"Мікас"_s);
    m_tabs->addTab(gas, u"Газоблок"_s);
    m_tabs->addTab(report, u"Звіт"_s);
    layout->addWidget(m_tabs);

    auto *buttons = new QDialogButtonBox(this);
    auto *save = buttons->addButton(u"Зберегти"_s, QDialogButtonBox::AcceptRole);
    save->setObjectName(u"btnSave"_s);
    save->setDefault(true);
    auto *cancel = buttons->addButton(u"Відмовитись"_s, QDialogButtonBox::RejectRole);
    cancel->setObjectName(u"btnCancel"_s);
    connect(buttons, &QDialogButtonBox::accepted, this, &SettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SettingsDialog::reject);
    layout->addWidget(buttons);
    // Holds the window at the layout's size hint, so the user cannot resize it and it follows its
    // contents.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void SettingsDialog::buildMikasTab(QWidget *page)
{
    auto *grid = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    grid->addLayout(left);
    grid->addSpacing(8);
    grid->addLayout(right);

    m_comPort = list(page, u"cbComPort"_s, {}, kPortHint);
    addLabelled(left, page, u"COM-порт для ЕБК Мікас"_s, m_comPort);
    // The row number is stored, not the speed: 0 is 10400, 1 is 38400 and 2 is 57600. A new speed
    // belongs at the end, or saved files would select another one.
    m_speedEbk = list(page, u"cbSpeedEBK"_s, {u"10400 бод/сек."_s, u"38400 бод/сек."_s, u"57600 бод/сек."_s},
                      u"Швидкість обміну даними через діагностичну лінію."_s);
    addLabelled(left, page, u"Швидкість обміну з ЕБК Мікас"_s, m_speedEbk);
    // The hint repeats the limits as text while the range comes from the key, so a change to the
    // key's limits needs the hint changed with it.
    m_timeOut = spin(page, u"seTimeOut"_s, keys::TimeOut, u"500..10000"_s);
    addLabelled(left, page, u"TimeOut (мс)"_s, m_timeOut);
    m_vz = spin(page, u"seVZ"_s, keys::VZ, u"100..5000"_s);
    addLabelled(left, page, u"Час між відповіддю та запитом (мс)"_s, m_vz);

    auto *init = new QGroupBox(u"Часові інтервали ініціалізації"_s, page);
    init->setObjectName(u"gbInit"_s);
    auto *initGrid = new QGridLayout(init);
    // Both timings are free text, so something that is not a number can be entered; it is checked
    // when store() runs.
    m_tiniL = new QLineEdit(init);
    m_tiniL->setObjectName(u"edTiniL"_s);
    m_twup = new QLineEdit(init);
    m_twup->setObjectName(u"edTWuP"_s);
    m_tiniL->setMaximumWidth(80);
    m_twup->setMaximumWidth(80);
    initGrid->addWidget(new QLabel(u"TiniL (мс)"_s, init), 0, 0);
    initGrid->addWidget(m_tiniL, 0, 1);
    initGrid->addWidget(new QLabel(u"TWuP (мс)"_s, init), 1, 0);
    initGrid->addWidget(m_twup, 1, 1);
    left->addWidget(init);

    m_fors = spin(page, u"seFors"_s, keys::Fors, u"Продуктивність форсунки, для обчислення миттєвої витрати пального."_s);
    addLabelled(left, page, u"Продуктивність форсунки мл/хв"_s, m_fors);
    left->addStretch();

    m_potik = new RadioGroup(u"Пріоритет потоку"_s, priorityItems(), 1, page);
    m_potik->setObjectName(u"rgPotik"_s);
    m_potik->setToolTip(kPriorityHint);
    right->addWidget(m_potik);
    // As with the other radio groups, the chosen position is what is stored, so the order of these
    // texts is part of the file format.
    m_blokTyp = new RadioGroup(u"Тип блоку керування за замовчуванням"_s,
                               {u"Мікас 7.6"_s, u"Мікас 10.3"_s, u"Мікас 11.3 (10.3+)"_s, u"Микас 11.4"_s}, 2, page);
    m_blokTyp->setObjectName(u"rgBlokTyp"_s);
    right->addWidget(m_blokTyp);
    m_typDiagn = new RadioGroup(u"Тип діагностики"_s, {u"Звичайна діагностика"_s, u"Розширена діагностика"_s}, 1, page);
    m_typDiagn->setObjectName(u"rgTypDiagn"_s);
    right->addWidget(m_typDiagn);
    m_vprysk = new RadioGroup(u"Тип впорскування"_s, {u"Фазоване"_s, u"Попарно паралельне"_s}, 1, page);
    m_vprysk->setObjectName(u"rgVprysk"_s);
    m_vprysk->setToolTip(u"Тип впорскування, використовується при обчисленні миттєвої витрати пального."_s);
    right->addWidget(m_vprysk);
    right->addStretch();
}

void SettingsDialog::buildGasTab(QWidget *page)
{
    auto *grid = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    grid->addLayout(left);
    grid->addSpacing(8);
    grid->addLayout(right);

    m_comPort2 = list(page, u"cbComPort2"_s, {});
    addLabelled(left, page, u"COM-порт для з`єднання з Газоблоком"_s, m_comPort2);
    // These rows do not match the other tab's speeds: index 2 is 38400 here but 57600 there, so an
    // index must not be carried from one box to the other.
    m_speedGas = list(page, u"cbSpeedGas"_s,
                      {u"9600 бод/сек."_s, u"19200 бод/сек."_s, u"38400 бод/сек."_s, u"57600 бод/сек."_s,
                       u"115200 бод/сек."_s});
    addLabelled(left, page, u"Швидкість обміну з ЕБК"_s, m_speedGas);
    m_timeOut2 = spin(page, u"seTimeOut2"_s, keys::TimeOut2, u"500..10000"_s);
    addLabelled(left, page, u"TimeOut (мс)"_s, m_timeOut2);
    m_vz2 = spin(page, u"seVZ2"_s, keys::VZ2, u"100..5000"_s);
    addLabelled(left, page, u"Час між відповіддю та запитом (мс)"_s, m_vz2);
    m_outWindow = new QCheckBox(u"Після з`єднання відкривати вікно діагностики"_s, page);
    m_outWindow->setObjectName(u"cbOutWindow"_s);
    left->addWidget(m_outWindow);
    left->addStretch();

    m_potik2 = new RadioGroup(u"Пріоритет потоку"_s, priorityItems(), 1, page);
    m_potik2->setObjectName(u"rgPotik2"_s);
    m_potik2->setToolTip(kPriorityHint);
    right->addWidget(m_potik2);
    m_typDiagnG = new RadioGroup(u"Тип діагностики"_s,
                                 {u"Стислі діагностичні дані"_s, u"Розширені діагностичні дані"_s}, 1, page);
    m_typDiagnG->setObjectName(u"rgTypDiagnG"_s);
    right->addWidget(m_typDiagnG);
    right->addStretch();
}

void SettingsDialog::buildReportTab(QWidget *page)
{
    auto *form = new QFormLayout(page);
    m_workshop = new QLineEdit(page);
    m_workshop->setObjectName(names::edWorkshop);
    m_workshop->setToolTip(u"Назва сервісу у звіті про діагностику"_s);
    m_technician = new QLineEdit(page);
    m_technician->setObjectName(names::edTechnician);
    m_technician->setToolTip(u"Ім`я майстра у звіті про діагностику"_s);
    form->addRow(u"Назва сервісу"_s, m_workshop);
    form->addRow(u"Майстер"_s, m_technician);
}

// Does not refill the boxes; the new source is used from the next refreshPorts() or
// loadFromFile(). An empty function brings back presentPorts().
void SettingsDialog::setPortSource(PortSource source)
{
    m_portSource = std::move(source);
}

// Runs on every tick and when the dialog is shown. An unchanged list returns before the boxes are
// touched, so a tick does not disturb one the user is working in.
void SettingsDialog::refreshPorts()
{
    const QList<PortDescription> present = m_portSource ? m_portSource() : presentPorts();
    if (present == m_present)
        return;
    // Has to be assigned before the calls below, since fillPorts() builds its rows from m_present.
    m_present = present;
    fillPorts(m_comPort, m_comPort->currentText());
    fillPorts(m_comPort2, m_comPort2->currentText());
}

void SettingsDialog::fillPorts(QComboBox *combo, const QString &text)
{
    // Editable, so that a port the system does not list (the pseudo-terminal
    // of ventrak-sim, a /dev/serial/by-id link) can be typed in; whatever
    // stands in the edit line is kept as it is.
    combo->setEditable(true);
    // Without this, pressing Enter in the edit line would add the typed text to the list as a row
    // without a label.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The same box is filled many times, so the delegate is created on the first pass only; the
    // box owns it.
    if (!dynamic_cast<PortLabelDelegate *>(combo->itemDelegate()))
        combo->setItemDelegate(new PortLabelDelegate(combo));
    // Clearing and refilling passes through intermediate selections and texts; their signals are
    // held back until the function returns.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (const PortDescription &p : portChoices(m_present, text)) {
        combo->addItem(p.path);
        const int i = combo->count() - 1;
        combo->setItemData(i, portLabel(p), kPortLabelRole);
        combo->setItemData(i, portLabel(p), Qt::ToolTipRole);
    }
    // findText() gives -1 when no row has this text, which leaves no row selected. Setting the
    // index also rewrites the edit line, so the wanted text is put back after it and not before.
    combo->setCurrentIndex(combo->findText(text));
    combo->setEditText(text);
    // Comes after the rows are in, because the width is taken from them. The labels can be wider
    // than the box, and the open list is widened to fit.
    combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 24);
}

// Refreshes at once, so that the lists are current without waiting for the first tick a second
// later.
void SettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refreshPorts();
    m_portPoll->start();
}

void SettingsDialog::hideEvent(QHideEvent *event)
{
    m_portPoll->stop();
    QDialog::hideEvent(event);
}

// A stored index outside the list selects nothing instead of a wrong row: 7 in a list of three
// speeds becomes -1, Qt's value for no selection.
void SettingsDialog::setListIndex(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// Overwrites the controls, so edits that were not saved are lost, and clears the error text of an
// earlier store().
void SettingsDialog::loadFromFile()
{
    const Ini ini(m_iniPath);
    // Listed once and kept, so that the ports chosen for a file that names none and the rows of
    // both boxes come from the same list.
    m_present = m_portSource ? m_portSource() : presentPorts();
    // A file that names no port shows the ports the links would take.
    const LinkPorts ports = configuredLinkPorts(ini, [this] { return m_present; });
    fillPorts(m_comPort, ports.engine);
    fillPorts(m_comPort2, ports.gas);
    setListIndex(m_speedEbk, read(ini, keys::SpeedEBK));
    setListIndex(m_speedGas, read(ini, keys::SpeedGas));
    m_timeOut->setValue(read(ini, keys::TimeOut));
    m_vz->setValue(read(ini, keys::VZ));
    m_timeOut2->setValue(read(ini, keys::TimeOut2));
    m_vz2->setValue(read(ini, keys::VZ2));
    m_potik->setItemIndex(read(ini, keys::Potik));
    m_potik2->setItemIndex(read(ini, keys::Potik2));
    m_blokTyp->setItemIndex(read(ini, keys::BlokTyp));
    m_typDiagn->setItemIndex(read(ini, keys::TypDiagn));
    m_typDiagnG->setItemIndex(read(ini, keys::TypDiagnG));
    m_vprysk->setItemIndex(read(ini, keys::Vprysk));
    m_fors->setValue(read(ini, keys::Fors));
    m_outWindow->setChecked(read(ini, keys::OutWindow));
    m_tiniL->setText(QString::number(read(ini, keys::TiniL)));
    m_twup->setText(QString::number(read(ini, keys::TWuP)));
    m_workshop->setText(read(ini, keys::ReportWorkshop));
    m_technician->setText(read(ini, keys::ReportTechnician));
    m_storeError.clear();
}

// The controls are filled before the size is adjusted, and the size is settled before the window
// is placed. Returns QDialog::Accepted after a successful save, otherwise QDialog::Rejected.
int SettingsDialog::execFromFile()
{
    // The dialog reopens on the tab it was left on, like every window.
    loadFromFile();
    adjustSize();
    centreOnOwner(this);
    return exec();
}

// A notice, not a failure: in quiet mode it is dropped, and storeError() stays as it was.
void SettingsDialog::tell(const QString &text)
{
    if (!m_quiet)
        QMessageBox::information(this, windowTitle(), text);
}

void SettingsDialog::fail(const QString &text)
{
    // Kept before the box opens, since the box runs its own event loop until it is closed; in
    // quiet mode this text is the only report of the failure.
    m_storeError = text;
    if (!m_quiet)
        QMessageBox::critical(this, windowTitle(), text);
}

// Nothing is rolled back on a failure. With letters in the TiniL field, steps 1 to 4 are already
// on disk and the new timeouts are in the shared state when step 5 returns false; stored() is then
// not emitted.
bool SettingsDialog::store()
{
    m_storeError.clear();
    m_movedAside.clear();
    Ini ini(m_iniPath);

    // 1. Ports, speeds and timings of both links. This is the user's own
    // save: a settings file that could not be parsed is moved aside first.
    if (!ini.writeReplacingBroken({entry(keys::OutWindow, m_outWindow->isChecked()),
                    entry(keys::Comport, m_comPort->currentText()),
                    entry(keys::Comport2, m_comPort2->currentText()),
                    entry(keys::SpeedEBK, m_speedEbk->currentIndex()),
                    entry(keys::SpeedGas, m_speedGas->currentIndex()),
                    entry(keys::TimeOut, m_timeOut->value()),
                    entry(keys::VZ, m_vz->value()),
                    entry(keys::TimeOut2, m_timeOut2->value()),
                    entry(keys::VZ2, m_vz2->value()),
                    entry(keys::ReportWorkshop, m_workshop->text().simplified()),
                    entry(keys::ReportTechnician, m_technician->text().simplified())}, &m_movedAside)) {
        fail(ini.lastError());
        return false;
    }
    // Told only after the write succeeded, because the text says that the new file exists. Both
    // paths go into one arg() call, so a path that itself contains %2 is not taken for a
    // placeholder.
    if (!m_movedAside.isEmpty())
        tell(u"Файл налаштувань %1 не було розпізнано; його збережено як %2, а налаштування записано в новий файл."_s.arg(
            QDir::toNativeSeparators(m_iniPath), QDir::toNativeSeparators(m_movedAside)));
    // 2. A running link takes them from its next request on.
    m_state.timeoutMs = read(ini, keys::TimeOut);
    // Like the timeout above, read back through its key instead of taken from the control, so a
    // running link gets the same value that a later read of the file gives.
    m_state.vzMs = read(ini, keys::VZ);
    m_state.gasTimeoutMs = read(ini, keys::TimeOut2);
    m_state.gasVzMs = read(ini, keys::VZ2);

    // 3. Fuel-consumption inputs, from the next figure on.
    if (!ini.write({entry(keys::Vprysk, m_vprysk->itemIndex()), entry(keys::Fors, m_fors->value())})) {
        fail(ini.lastError());
        return false;
    }
    // Set only after the write went through; on a failure the shared state keeps its former pair.
    m_state.injectionType = m_vprysk->itemIndex();
    m_state.injectorFlow = m_fors->value();

    // 4. Choices that act at the next connection or the next start.
    if (!ini.write({entry(keys::Potik, m_potik->itemIndex()), entry(keys::Potik2, m_potik2->itemIndex()),
                    entry(keys::BlokTyp, m_blokTyp->itemIndex()), entry(keys::TypDiagn, m_typDiagn->itemIndex()),
                    entry(keys::TypDiagnG, m_typDiagnG->itemIndex())})) {
        fail(ini.lastError());
        return false;
    }

    // 5. Wake-up timings, each stored only when it is a decimal integer.
    const struct {
        QLineEdit *edit;
        const IntKey &key;
        QString caption;
    } timings[] = {{m_tiniL, keys::TiniL, u"TiniL (мс)"_s}, {m_twup, keys::TWuP, u"TWuP (мс)"_s}};
    for (const auto &t : timings) {
        int value = 0;
        // The fields are handled one after the other: with 25 in TiniL and letters in TWuP, 25 is
        // written on the first pass and the second one stops here.
        if (!Ini::parseInt(t.edit->text(), value)) {
            fail(u"«%1» у полі «%2» не є правильним цілим числом."_s.arg(t.edit->text().trimmed(), t.caption));
            // Both timing fields are on the first tab. It is brought to the front before the focus
            // is set, as the field may be on a page that is hidden.
            m_tabs->setCurrentIndex(0);
            t.edit->setFocus();
            return false;
        }
        if (!write(ini, t.key, value)) {
            fail(ini.lastError());
            return false;
        }
    }

    // 6. The wake-up pulse and the rest after it, as bytes.
    const WakeUpTimings w = wakeUpTimings(read(ini, keys::TiniL), read(ini, keys::TWuP));
    // Both results are derived from the two stored timings together, so this has to follow the
    // loop that writes them.
    m_state.tiniL = w.tiniL;
    m_state.twupRest = w.twupRest;
    // Reached only when every stage succeeded, so a listener that reads the file again finds the
    // complete new set. It fires before the dialog closes, because accept() waits for the result.
    emit stored();
    return true;
}

void SettingsDialog::accept()
{
    // A bad field keeps the dialog open so the user can correct it.
    if (store())
        QDialog::accept();
}

} // namespace ventrak
