#pragma once

#include "core/engine/ControlCommands.h"
#include "core/engine/EngineAnswers.h"
#include "core/engine/EngineTables.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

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

// Ties the engine's auxiliary windows and actuator dialogs to the main
// window's menu, the window flags the poll step reads and the control queue,
// and fills them from the engine receiver's batches. Every window is a view
// over what this fills, so a hidden window is up to date when shown.
class EngineWindows : public QObject {
    Q_OBJECT
public:
    // Creates the engine windows and dialogs and registers them with the main window.
    EngineWindows(MainWindow &main, QObject *parent = nullptr);

    // Takes the receiver's batches from the link (queued: the link lives in
    // its own thread).
    void attachLink(EngineLink *link);

    // "Паспорт ЕБК" and "Комплектація (Мікас)": what they would show.
    QString passport() const { return m_passport; }
    QByteArray configBytes() const { return m_configBytes; }

    AdcWindow *acp() const { return m_acp; }
    EngineModesWindow *flags() const { return m_flags; }
    ServiceRecordsWindow *service() const { return m_service; }
    StoredErrorsWindow *storedErrors() const { return m_eror; }
    CurrentErrorsWindow *currentErrors() const { return m_errorsP; }
    SetValueDialog *setValueDialog() const { return m_kerZminn; }
    OnOffDialog *onOffDialog() const { return m_kerOnOff; }
    ThrottleCalibrationDialog *calibrationDialog() const { return m_kalibr; }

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

    void wireWindowFlag(TrackedDialog *window, const QString &menuName, std::atomic<bool> &flag);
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

    QString m_passport;
    QMessageBox *m_adaptationBox = nullptr;
    QString m_adaptationNotice;
    AdaptationClear m_adaptationState = AdaptationClear::Idle;
    quint64 m_adaptationAttempt = 0;
    QByteArray m_configBytes;
};

} // namespace ventrak
