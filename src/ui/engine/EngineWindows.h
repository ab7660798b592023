#pragma once

#include "core/engine/ControlCommands.h"
#include "core/engine/EngineAnswers.h"
#include "core/engine/EngineTables.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QMessageBox;

namespace ventrak {

class ControlQueue;
class EngineLink;
class TrackedDialog;
class AdcWindow;
class StoredErrorsWindow;
class CurrentErrorsWindow;
class EngineModesWindow;
class ThrottleCalibrationDialog;
class OnOffDialog;
class SetValueDialog;
class MainWindow;
class ServiceRecordsWindow;
namespace keys {
struct WindowPlacementKeys;
}

// Ties the engine's auxiliary windows and actuator dialogs to the main
// window's menu, the window flags the poll step reads and the control queue,
// and fills them from the engine receiver's batches. Every window is a view
// over what this fills, so a hidden window is up to date when shown.
//
// Each window is built when it is first opened, asked for by name (its
// accessor below, or the main window's registry) or given values to show:
// values reach a window only while it is open (the ADC's also while the
// throttle is calibrated). The rows of the last connection are kept here
// for the windows still to be built.
class EngineWindows : public QObject {
    Q_OBJECT
public:
    // Registers the engine windows and dialogs with the main window and
    // takes over their menu items.
    EngineWindows(MainWindow &main, QObject *parent = nullptr);

    // Takes the receiver's batches from the link (queued: the link lives in
    // its own thread).
    void attachLink(EngineLink *link);

    // "Паспорт ЕБК" and "Комплектація (Мікас)": what they would show.
    QString passport() const { return m_passport; }
    QByteArray configBytes() const { return m_configBytes; }

    // Built when first asked for.
    AdcWindow *acp() const;
    EngineModesWindow *flags() const;
    ServiceRecordsWindow *service() const;
    StoredErrorsWindow *storedErrors() const;
    CurrentErrorsWindow *currentErrors() const;
    SetValueDialog *setValueDialog() const;
    OnOffDialog *onOffDialog() const;
    ThrottleCalibrationDialog *calibrationDialog() const;

public slots:
    void onTablesLoaded(const ventrak::EngineTables &tables);
    void onDiagnostics(const ventrak::EngineDiagBatch &batch);
    void onGrid(const ventrak::EngineGridBatch &batch);
    void onCurrentErrors(const ventrak::CurrentErrorsBatch &batch);
    void onStoredErrors(const ventrak::StoredErrorsBatch &batch);
    void onCalibration(const ventrak::CalibrationBatch &batch);
    void onControlAnswer(const ventrak::ControlAnswerBatch &batch);
    void onPassport(const QString &passport);

    // The menu commands.
    // The command of a "Керування (Мікас)" item: its control type.
    void openControl(int type);
    void showPassport();
    void showConfiguration();
    // "Очищення таблиць адаптації": the values kept in LOG, then the command;
    // a note says where they went and, later, what the ECU answered.
    void clearAdaptation();
    QMessageBox *adaptationNote() const { return m_adaptationBox; }

private:
    enum class AdaptationClear { Idle, Queued, Sent };
    void showAdaptationNote(const QString &outcome, bool warning);
    void onAdaptationRequestWritten(const QByteArray &request);
    void onAdaptationClearAnswered(bool positive);

    void buildAcp();
    void buildFlags();
    void buildService();
    void buildStoredErrors();
    void buildCurrentErrors();
    void buildSetValue();
    void buildOnOff();
    void buildCalibration();

    // The item opens its window; the window, once built, keeps the item's
    // tick and its flag.
    void installWindowItem(const QString &menuName, std::function<TrackedDialog *()> window);
    void trackWindowFlag(TrackedDialog *window, const QString &menuName, std::atomic<bool> &flag);
    // A window of rows from the description tables, registered under `name`:
    // its placement kept when `placement` names keys for it, its item and
    // flag tracked, and the rows of the last connection given.
    template <typename Window>
    Window *addRowsWindow(Window *window, const QString &name, const QString &caption, const QString &menuName,
                          std::atomic<bool> &flag, QList<QStringList> EngineTables::*rows,
                          const keys::WindowPlacementKeys *placement = nullptr);
    void installMenus();
    void poke();

    MainWindow &m_main;
    ControlQueue &m_queue;

    AdcWindow *m_acp = nullptr;
    EngineModesWindow *m_flags = nullptr;
    ServiceRecordsWindow *m_service = nullptr;
    StoredErrorsWindow *m_eror = nullptr;
    CurrentErrorsWindow *m_errorsP = nullptr;
    SetValueDialog *m_kerZminn = nullptr;
    OnOffDialog *m_kerOnOff = nullptr;
    ThrottleCalibrationDialog *m_kalibr = nullptr;
    // The rows of the last connection, for the windows built after it.
    std::optional<EngineTables> m_tables;

    QString m_passport;
    QMessageBox *m_adaptationBox = nullptr;
    QString m_adaptationNotice;
    AdaptationClear m_adaptationState = AdaptationClear::Idle;
    quint64 m_adaptationAttempt = 0;
    QByteArray m_configBytes;
};

} // namespace ventrak
