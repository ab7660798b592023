/*
 * Builds the engine's windows and dialogs on first use and stands between them and the link. What
 * the user does changes the control queue or a window's open flag, and a poke then tells the
 * engine side. What the link decodes comes back through the slots connected in attachLink(), which
 * fill the windows. The loaded tables, the configuration bytes and the passport are kept here, so
 * a window built or a box opened later still has its data. Clearing the adaptation tables has its
 * own small state, from backup through the written request to the answer or the time-out.
 */
#include "ui/engine/EngineWindows.h"
#include "ui/ObjectNames.h"

#include "ui/app/MainWindow.h"
#include "core/app/Workbench.h"
#include "core/engine/ControlQueue.h"
#include "core/engine/EngineConfigText.h"
#include "core/engine/KLine.h"
#include "core/logs/ClearBackup.h"
#include "ui/engine/AdcWindow.h"
#include "ui/engine/EngineGridWindow.h"
#include "ui/engine/EngineModesWindow.h"
#include "ui/engine/ServiceRecordsWindow.h"
#include "core/engine/EngineLink.h"
#include "ui/engine/StoredErrorsWindow.h"
#include "ui/engine/CurrentErrorsWindow.h"
#include "ui/engine/ThrottleCalibrationDialog.h"
#include "ui/engine/OnOffDialog.h"
#include "ui/engine/SetValueDialog.h"
#include "core/settings/SettingsKeys.h"

#include <QAction>
#include <QMessageBox>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace ventrak {

// No window is built here: the registry gets builders and the menu gets functions that ask for a
// window when clicked. Both capture `this`, so this object has to live as long as they can be
// called.
EngineWindows::EngineWindows(MainWindow &main, QObject *parent)
    : QObject(parent), m_main(main), m_queue(main.bench().controlQueue())
{
    WindowRegistry &windows = main.windows();
    windows.addLater({names::fmAcp}, [this] { buildAcp(); });
    windows.addLater({names::fmFlagss}, [this] { buildFlags(); });
    windows.addLater({names::fmServiseZap}, [this] { buildService(); });
    windows.addLater({names::fmKerZminn}, [this] { buildSetValue(); });
    windows.addLater({names::fmKerOnOff}, [this] { buildOnOff(); });
    windows.addLater({names::fmEror}, [this] { buildStoredErrors(); });
    windows.addLater({names::fmKalibrDBDZ}, [this] { buildCalibration(); });
    windows.addLater({names::fmErrorrP}, [this] { buildCurrentErrors(); });
    installWindowItem(names::mmnAcpM, [this] { return acp(); });
    installWindowItem(names::mmnFlags, [this] { return flags(); });
    installWindowItem(names::mmnErorMP, [this] { return currentErrors(); });
    installWindowItem(names::mmnServiceM, [this] { return service(); });
    installWindowItem(names::mmnErorM, [this] { return storedErrors(); });
    installMenus();
}

namespace {

// A window registered with addLater: asking the registry for it by name
// builds it the first time, which fills `window`.
template <class W>
W *builtOnRequest(const MainWindow &main, const QString &name, W *const &window)
{
    // `window` refers to the member pointer itself. It may be null on entry and is read after
    // find() has run the builder, so a copy of the pointer would return null on first use.
    main.windows().find(name);
    return window;
}

} // namespace

// These accessors may create a window although they are const. Code that must not create one tests
// the member pointer instead, as onTablesLoaded() and onControlAnswer() do.
AdcWindow *EngineWindows::acp() const { return builtOnRequest(m_main, names::fmAcp, m_acp); }
EngineModesWindow *EngineWindows::flags() const { return builtOnRequest(m_main, names::fmFlagss, m_flags); }
ServiceRecordsWindow *EngineWindows::service() const
{
    return builtOnRequest(m_main, names::fmServiseZap, m_service);
}
StoredErrorsWindow *EngineWindows::storedErrors() const { return builtOnRequest(m_main, names::fmEror, m_eror); }
CurrentErrorsWindow *EngineWindows::currentErrors() const
{
    return builtOnRequest(m_main, names::fmErrorrP, m_errorsP);
}
SetValueDialog *EngineWindows::setValueDialog() const
{
    return builtOnRequest(m_main, names::fmKerZminn, m_kerZminn);
}
OnOffDialog *EngineWindows::onOffDialog() const { return builtOnRequest(m_main, names::fmKerOnOff, m_kerOnOff); }
ThrottleCalibrationDialog *EngineWindows::calibrationDialog() const
{
    return builtOnRequest(m_main, names::fmKalibrDBDZ, m_kalibr);
}

// `rows` is a pointer to a member that picks this window's list out of EngineTables, so one
// function serves windows of different classes. A null `placement` leaves the window without
// placement keys.
template <typename Window>
Window *EngineWindows::addRowsWindow(Window *window, const QString &name, const QString &caption,
                                     const QString &menuName, std::atomic<bool> &flag,
                                     QList<QStringList> EngineTables::*rows, const keys::WindowPlacementKeys *placement)
{
    m_main.windows().add(window, name, caption);
    if (placement)
        window->setPlacementKeys(m_main.iniPath(), *placement);
    trackWindowFlag(window, menuName, flag);
    // A window first opened after the connection missed onTablesLoaded(), so it takes its rows
    // from the kept tables. Before any connection there are none, and the window starts without
    // rows.
    if (m_tables)
        window->setRows((*m_tables).*rows);
    return window;
}

void EngineWindows::buildAcp()
{
    m_acp = addRowsWindow(new AdcWindow(&m_main), names::fmAcp, u"АЦП (Мікас)"_s, names::mmnAcpM,
                          m_main.sharedState().adcWindowOpen, &EngineTables::adc, &keys::AcpPlacement);
}

void EngineWindows::buildFlags()
{
    m_flags = addRowsWindow(new EngineModesWindow(&m_main), names::fmFlagss, u"Ознаки роботи двигуна (Мікас)"_s,
                            names::mmnFlags, m_main.sharedState().flagsWindowOpen, &EngineTables::flags,
                            &keys::FlagssPlacement);
}

void EngineWindows::buildService()
{
    m_service = addRowsWindow(new ServiceRecordsWindow(&m_main), names::fmServiseZap, u"Сервісні записи"_s,
                              names::mmnServiceM, m_main.sharedState().serviceWindowOpen, &EngineTables::service);
}

void EngineWindows::buildCurrentErrors()
{
    m_errorsP = addRowsWindow(new CurrentErrorsWindow(&m_main), names::fmErrorrP, u"Помилки поточні (Мікас)"_s,
                              names::mmnErorMP, m_main.sharedState().currentErrorsWindowOpen,
                              &EngineTables::currentErrors, &keys::ErrorrPPlacement);
}

void EngineWindows::buildStoredErrors()
{
    // This window shows a text and not table rows, so it is registered directly and takes no part
    // in onTablesLoaded().
    m_eror = m_main.windows().add(new StoredErrorsWindow(&m_main), names::fmEror, u"Помилки (Мікас)"_s);
    trackWindowFlag(m_eror, names::mmnErorM, m_main.sharedState().errorsWindowOpen);
    connect(m_eror, &StoredErrorsWindow::readRequested, this, [this] {
        m_queue.queueErrorsRead();
        this->poke();
    });
    connect(m_eror, &StoredErrorsWindow::clearRequested, this, [this] {
        // Cleared codes are gone from the ECU: the ones last read are
        // kept first, and nothing is cleared when they could not be.
        DiagnosticLogs &logs = m_main.bench().logs();
        const ClearBackup kept =
            backUpBeforeClearing(logs.logDir(), u"ecu-errors"_s, u"Помилки ЕБК перед стиранням"_s,
                                 storedErrorLines(m_eror->memoText()), &logs.engineTech());
        // Set before the result is checked, so the window shows the notice of a failed backup too.
        m_eror->setBackupNotice(kept.notice());
        if (!kept.ok())
            return;
        m_queue.queueErrorsClear();
        this->poke();
    });
    connect(m_eror, &StoredErrorsWindow::watchClicked, this, [this](bool on) {
        m_queue.setErrorsWatch(on);
        this->poke();
    });
}

void EngineWindows::buildSetValue()
{
    m_kerZminn = m_main.windows().add(new SetValueDialog(&m_main), names::fmKerZminn, u"Керування"_s);
    connect(m_kerZminn, &SetValueDialog::writeRequested, this, [this](int raw) {
        m_queue.applyValue(raw);
        this->poke();
    });
    // The dialog's "Мітка" is the main window's: whoever listens to that
    // button (the log writers) hears this one too.
    connect(m_kerZminn, &SetValueDialog::markerPressed, this, [this] {
        // The marker is pressed before the signal goes out, so listeners called by it find the
        // press already made.
        m_main.bench().marker().press();
        emit m_main.markerRequested();
    });
    // The counterpart of openSetValue() in openControl(): closing the dialog, in whatever way,
    // ends its command in the queue.
    connect(m_kerZminn, &SetValueDialog::closed, this, [this] {
        m_queue.closeDialog();
        this->poke();
    });
}

void EngineWindows::buildOnOff()
{
    m_kerOnOff = m_main.windows().add(new OnOffDialog(&m_main), names::fmKerOnOff, u"Керування"_s);
    connect(m_kerOnOff, &OnOffDialog::toggleRequested, this, [this] {
        m_queue.toggleOnOff();
        this->poke();
    });
    connect(m_kerOnOff, &OnOffDialog::closed, this, [this] {
        m_queue.closeDialog();
        this->poke();
    });
}

void EngineWindows::buildCalibration()
{
    m_kalibr =
        m_main.windows().add(new ThrottleCalibrationDialog(&m_main), names::fmKalibrDBDZ, u"Калібрування ДПДЗ"_s);
    // The dialog reports just the press. Which step it means is left to the queue, and the next
    // instruction and button text come back through onCalibration().
    connect(m_kalibr, &ThrottleCalibrationDialog::mainButtonPressed, this, [this] {
        m_queue.calibrationButton();
        this->poke();
    });
    connect(m_kalibr, &ThrottleCalibrationDialog::closed, this, [this] {
        m_queue.closeCalibration();
        this->poke();
    });
}

void EngineWindows::poke()
{
    // Callers change the queue or the flag first and poke last, so the engine side finds the new
    // state when it looks.
    m_main.bench().pokeEngine();
}

// The handlers keep `flag` by reference, so it has to outlive the window; the builders pass
// members of the main window's shared state.
void EngineWindows::trackWindowFlag(TrackedDialog *w, const QString &menuName, std::atomic<bool> &flag)
{
    // Opened by its menu item or any other way, the window keeps its tick
    // and its flag; the stored-errors window also asks for a read.
    connect(w, &TrackedDialog::shown, this, [this, menuName, &flag, w] {
        // Without a menu item just the tick is lost; the flag and the poke still follow.
        if (QAction *a = m_main.menuAction(menuName))
            a->setChecked(true);
        flag = true;
        // m_eror is compared when the signal fires. By then the builder has stored the pointer,
        // and for the other windows the test fails.
        if (w == m_eror)
            m_queue.queueErrorsRead();
        poke();
    });
    connect(w, &TrackedDialog::closed, this, [this, menuName, &flag] {
        if (QAction *a = m_main.menuAction(menuName))
            a->setChecked(false);
        flag = false;
        poke();
    });
}

// `window` is a function and not a pointer, because asking for the window already builds it; that
// has to wait for the click.
void EngineWindows::installWindowItem(const QString &menuName, std::function<TrackedDialog *()> window)
{
    m_main.setMenuHandler(menuName, [this, menuName, window] {
        QAction *a = m_main.menuAction(menuName);
        // Tested before window() is called, so a disabled item does not build its window.
        if (a && !a->isEnabled())
            return;
        TrackedDialog *w = window();
        if (w->isVisible()) {
            // A second click on a ticked item only brings the window forward.
            if (a)
                a->setChecked(true);
            // show() is not called on this path, so the read that trackWindowFlag() queues on
            // showing has to be asked for here.
            if (w == m_eror) {
                m_queue.queueErrorsRead();
                poke();
            }
            w->raise();
            w->activateWindow();
            return;
        }
        // The tick, the flag and the poke come from the shown signal connected in
        // trackWindowFlag(), not from this handler.
        w->show();
        w->raise();
    });
}

void EngineWindows::installMenus()
{
    m_main.setMenuHandler(names::mmnPasport, [this] { showPassport(); });
    m_main.setMenuHandler(names::mmnKomplektM, [this] { showConfiguration(); });
    // The "Керування (Мікас)" items and the command each opens.
    const struct {
        const QString &item;
        // The key for controlCommandByType(). The item mmnFreqXX, for example, calls
        // openControl(2), and the command found for 2 decides which dialog opens.
        int type;
    } controls[] = {
        {names::mmnKalibrDPDZ, 1},  {names::mmnFreqXX, 2},   {names::mmnG0XX, 3},    {names::mmnG0B, 4},
        {names::mmnRkKZ, 10},       {names::mmnRkGt, 11},    {names::mmnRkRXX, 9},   {names::mmnRkAdsorb, 19},
        {names::mmnRkGhek, 6},      {names::mmnRkBenz, 5},   {names::mmnRkKond, 7},  {names::mmnRkPidfrDros, 8},
        {names::mmnRkFB1, 12},      {names::mmnRkFB2, 13},   {names::mmnRkFB3, 14},  {names::mmnRkFB4, 15},
        {names::mmnRkKz1, 16},      {names::mmnRkKz2, 17},   {names::mmnClearTabAdapt, 18},
    };
    for (const auto &c : controls) {
        // Copied by value into the handler, since the local table is gone by the time an item is
        // clicked.
        const int type = c.type;
        m_main.setMenuHandler(c.item, [this, type] { openControl(type); });
    }
}

void EngineWindows::openControl(int type)
{
    const ControlCommand *c = controlCommandByType(type);
    // A number without a command makes the menu item do nothing.
    if (!c)
        return;
    switch (c->dialog) {
    case ControlCommand::Dialog::SetValue: {
        SetValueDialog *dialog = setValueDialog();
        // One dialog serves all commands of its kind. While it is open for one, a request for
        // another is dropped before the queue is touched, so the queue and the dialog stay on the
        // same command.
        if (dialog->isVisible())
            return;
        m_queue.openSetValue(c->type);
        // Prepared before the poke, so the dialog is set for this command when the first answer
        // arrives; onControlAnswer() drops answers whose type differs from the dialog's command.
        dialog->prepare(*c);
        poke();
        dialog->show();
        break;
    }
    case ControlCommand::Dialog::OnOff: {
        OnOffDialog *dialog = onOffDialog();
        if (dialog->isVisible())
            return;
        m_queue.openOnOff(c->type);
        dialog->prepare(*c);
        poke();
        dialog->show();
        break;
    }
    case ControlCommand::Dialog::Calibration: {
        ThrottleCalibrationDialog *dialog = calibrationDialog();
        if (dialog->isVisible())
            return;
        m_queue.openCalibration();
        dialog->prepare();
        poke();
        dialog->show();
        break;
    }
    // There is no dialog to wait for, so choosing the item acts at once. The type is not looked at
    // here: any command with Dialog::None ends in clearing the adaptation tables.
    case ControlCommand::Dialog::None:
        clearAdaptation();
        break;
    }
}

// Starts the clearing. The state goes from Idle to Queued here, to Sent when the link reports the
// request written, and back to Idle on an answer or a time-out.
void EngineWindows::clearAdaptation()
{
    // The tables cannot be brought back once cleared: the adaptation values
    // the live data showed last are kept first.
    Workbench &bench = m_main.bench();
    DiagnosticLogs &logs = bench.logs();
    const ClearBackup kept =
        backUpBeforeClearing(logs.logDir(), u"ecu-adaptation"_s, u"Значення адаптації перед очищенням таблиць"_s,
                             adaptationLines(*bench.engineDiagnostics().liveModel()), &logs.engineTech());
    // Kept in a member because the later notes, with the answer or the time-out, repeat it above
    // their own line.
    m_adaptationNotice = kept.notice();
    if (kept.ok()) {
        // Set before the command is queued and the engine poked, since
        // onAdaptationRequestWritten() ignores the request unless it finds Queued.
        m_adaptationState = AdaptationClear::Queued;
        m_queue.clearAdaptation();
        poke();
    } else {
        m_adaptationState = AdaptationClear::Idle;
    }
    // After a failed backup the outcome is empty, so the box shows the backup's notice alone, with
    // the warning icon.
    showAdaptationNote(kept.ok() ? u"Команду очищення таблиць адаптації передано; чекаємо відповіді ЕБК."_s
                                 : QString(),
                       !kept.ok());
}

void EngineWindows::showAdaptationNote(const QString &outcome, bool warning)
{
    // One note, not blocking: the link keeps running while it is up, and a
    // later outcome replaces the waiting line.
    if (!m_adaptationBox) {
        // Created once and then reused; its parent, the main window, owns it. Icon and text are
        // set again on each call, as a warning may follow a plain note.
        m_adaptationBox = new QMessageBox(QMessageBox::Information, m_main.windowTitle(), QString(),
                                          QMessageBox::Ok, &m_main);
        m_adaptationBox->setObjectName(u"adaptationClearBox"_s);
        m_adaptationBox->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    m_adaptationBox->setIcon(warning ? QMessageBox::Warning : QMessageBox::Information);
    m_adaptationBox->setText(outcome.isEmpty() ? m_adaptationNotice : m_adaptationNotice + u"\n\n"_s + outcome);
    // open() returns at once. It also brings the box back when the user has already dismissed the
    // waiting line, so the outcome is still seen.
    m_adaptationBox->open();
}

// Starts the wait for the answer when the clearing request has really gone out, not when it was
// queued. With timeoutMs at 1000 the wait is 1500 ms.
void EngineWindows::onAdaptationRequestWritten(const QByteArray &request)
{
    // The link reports other requests through the same signal, so the bytes are compared. A repeat
    // of the request while the state is Sent does not start a second wait.
    if (request != kline::clearAdaptation() || m_adaptationState != AdaptationClear::Queued)
        return;
    m_adaptationState = AdaptationClear::Sent;
    // The link's own time-out, and a little for the answer's way here.
    const int waitMs = m_main.sharedState().timeoutMs.load() + 500;
    // Ties the timer to this request. If the counter goes to 5 here, an answer makes it 6 and the
    // next clearing 7; the first timer still holds 5 and does nothing, even though the state is
    // Sent again.
    const quint64 attempt = ++m_adaptationAttempt;
    // Passing `this` as the context drops the call if this object is destroyed during the wait.
    QTimer::singleShot(waitMs, this, [this, attempt] {
        if (attempt != m_adaptationAttempt || m_adaptationState != AdaptationClear::Sent)
            return;
        // Idle before the note: an answer arriving after the time-out is then ignored, and the
        // note that the result is unknown stays.
        m_adaptationState = AdaptationClear::Idle;
        showAdaptationNote(u"ЕБК не відповів на очищення таблиць адаптації: чи їх очищено, невідомо."_s, true);
    });
}

void EngineWindows::onAdaptationClearAnswered(bool positive)
{
    // Queued is accepted as well as Sent. An answer with no clearing under way changes nothing.
    if (m_adaptationState == AdaptationClear::Idle)
        return;
    m_adaptationState = AdaptationClear::Idle;
    // Makes the timer of this attempt out of date, so it cannot replace the answer's note.
    ++m_adaptationAttempt;
    showAdaptationNote(positive ? u"ЕБК підтвердив очищення таблиць адаптації."_s
                                : u"ЕБК відхилив очищення таблиць адаптації."_s,
                       !positive);
}

void EngineWindows::showPassport()
{
    // Shows whatever onPassport() stored last; nothing is requested from the ECU here.
    QMessageBox::information(&m_main, m_main.windowTitle(), m_passport);
}

void EngineWindows::showConfiguration()
{
    QString text;
    // With diagType 1 the kept bytes are not decoded, even when an earlier connection left some.
    if (m_main.sharedState().diagType == 1) {
        text = engineConfigRefusalText();
    } else {
        // The list keeps its CR separators; the box breaks lines on LF.
        text = engineConfigText(m_configBytes);
        text.replace(u'\r', u'\n');
    }
    QMessageBox::information(&m_main, m_main.windowTitle(), text);
}

// --- what the receiver decoded ----------------------------------------------------

void EngineWindows::attachLink(EngineLink *link)
{
    // Call this once per link: a second call would connect everything again, and each answer would
    // be handled twice. Signals emitted on another thread are queued to this object's thread,
    // which is what lets the slots touch widgets.
    connect(link, &EngineLink::tablesLoaded, this, &EngineWindows::onTablesLoaded);
    connect(link, &EngineLink::diagnosticsDecoded, this, &EngineWindows::onDiagnostics);
    connect(link, &EngineLink::gridDecoded, this, &EngineWindows::onGrid);
    connect(link, &EngineLink::currentErrorsDecoded, this, &EngineWindows::onCurrentErrors);
    connect(link, &EngineLink::storedErrorsDecoded, this, &EngineWindows::onStoredErrors);
    connect(link, &EngineLink::calibrationUpdated, this, &EngineWindows::onCalibration);
    connect(link, &EngineLink::controlAnswered, this, &EngineWindows::onControlAnswer);
    connect(link, &EngineLink::adaptationClearAnswered, this, &EngineWindows::onAdaptationClearAnswered);
    connect(link, &EngineLink::requestWritten, this,
            [this](const QByteArray &request, qint64, qint64) { onAdaptationRequestWritten(request); });
    connect(link, &EngineLink::passportChanged, this, &EngineWindows::onPassport);
}

void EngineWindows::onTablesLoaded(const EngineTables &tables)
{
    // Kept first, for windows built later. The pointers below are tested directly, because the
    // accessors would build every window at each connection.
    m_tables = tables;
    if (m_acp)
        m_acp->setRows(tables.adc);
    if (m_service)
        m_service->setRows(tables.service);
    if (m_flags)
        m_flags->setRows(tables.flags);
    if (m_errorsP)
        m_errorsP->setRows(tables.currentErrors);
}

void EngineWindows::onDiagnostics(const EngineDiagBatch &batch)
{
    // An extended or short answer leaves the earlier bytes in place. Of 6 bytes the first 4 are
    // kept; 3 bytes change nothing.
    if (!batch.extended && batch.configBytes.size() >= 4)
        m_configBytes = batch.configBytes.left(4);
    // flags() may build the window, hidden, at this point; without values it is left unbuilt.
    if (!batch.flagsValues.isEmpty())
        flags()->applyValues(batch.flagsValues);
}

void EngineWindows::onGrid(const EngineGridBatch &batch)
{
    // The first answer may build the window. addRowsWindow() gives it its rows before it is
    // returned, so the values have rows to go into.
    if (batch.kind == EngineGridBatch::Kind::Adc)
        acp()->applyValues(batch.values);
    else
        service()->applyValues(batch.values);
}

void EngineWindows::onCurrentErrors(const CurrentErrorsBatch &batch)
{
    currentErrors()->applyAnswer(batch.values);
}

void EngineWindows::onStoredErrors(const StoredErrorsBatch &batch)
{
    // This text is also what the clear handler in buildStoredErrors() backs up, so the backup
    // holds the last answer shown.
    storedErrors()->setMemoText(batch.memoText);
}

void EngineWindows::onCalibration(const CalibrationBatch &batch)
{
    ThrottleCalibrationDialog *kalibr = calibrationDialog();
    // setVoltage() takes both parts, while a batch may carry one. The absent part is filled with
    // what the dialog shows: a batch with progress alone leaves the voltage text as it was.
    if (batch.voltageText || batch.progress)
        kalibr->setVoltage(batch.voltageText.value_or(kalibr->voltageText()),
                           batch.progress.value_or(kalibr->progress()));
    // A text sent by the link takes precedence; the start text further down is set just when the
    // batch has none.
    if (batch.buttonText)
        kalibr->setButtonText(*batch.buttonText);
    if (batch.instruction) {
        kalibr->setInstruction(*batch.instruction);
        // A refused step leaves the next press starting the calibration
        // afresh; the button must say so rather than offer "Прийняти".
        if (!batch.buttonText && !m_queue.snapshot().apply)
            kalibr->setButtonText(ThrottleCalibrationDialog::startText());
    }
}

void EngineWindows::onControlAnswer(const ControlAnswerBatch &batch)
{
    // A dialog never built was never opened: no command of its is under way.
    if (batch.value && m_kerZminn && m_kerZminn->command().type == batch.type)
        m_kerZminn->showValue(*batch.value);
    // The type must match too: with the dialog prepared for command 11, a late answer of type 10
    // is dropped instead of being shown as the state of 11.
    if (batch.onOffState && m_kerOnOff && m_kerOnOff->command().type == batch.type)
        m_kerOnOff->showState(*batch.onOffState);
}

void EngineWindows::onPassport(const QString &passport)
{
    // Stored for the next showPassport(); a box already open keeps the text it was given.
    m_passport = passport;
}

} // namespace ventrak
