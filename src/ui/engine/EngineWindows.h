#pragma once

#include "engine/ControlCommands.h"
#include "engine/EngineAnswers.h"
#include "engine/EngineTables.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

namespace ventrak {

class ControlQueue;
class EngineLink;
class TfmAcp;
class TfmEror;
class TfmErrorrP;
class TfmFlagss;
class TfmKalibrDBDZ;
class TfmKerOnOff;
class TfmKerZminn;
class TfmMainForm;
class TfmServiseZap;

// Ties the engine's auxiliary windows and actuator dialogs to the main
// window's menu, the window flags the poll step reads and the control queue,
// and fills them from the engine receiver's batches. Every window is a view
// over what this fills, so a hidden window is up to date when shown.
class EngineWindows : public QObject {
    Q_OBJECT
public:
    // `poke` tells the link that a flag or the queue changed.
    EngineWindows(TfmMainForm &main, ControlQueue &queue, std::function<void()> poke, QObject *parent = nullptr);

    // Takes the receiver's batches from the link (queued: the link lives in
    // its own thread).
    void attachLink(EngineLink *link);

    // "Паспорт ЕБК" and "Комплектація (Мікас)": what they would show.
    QString passport() const { return m_passport; }
    QByteArray configBytes() const { return m_configBytes; }

    TfmAcp *acp() const { return m_acp; }
    TfmFlagss *flags() const { return m_flags; }
    TfmServiseZap *service() const { return m_service; }
    TfmEror *storedErrors() const { return m_eror; }
    TfmErrorrP *currentErrors() const { return m_errorsP; }
    TfmKerZminn *setValueDialog() const { return m_kerZminn; }
    TfmKerOnOff *onOffDialog() const { return m_kerOnOff; }
    TfmKalibrDBDZ *calibrationDialog() const { return m_kalibr; }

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
    void openControl(const QString &menuName);
    void showPassport();
    void showConfiguration();

private:
    void wireWindowFlag(QWidget *window, const QString &menuName, std::atomic<bool> &flag);
    void installMenus();
    void poke();

    TfmMainForm &m_main;
    ControlQueue &m_queue;
    std::function<void()> m_poke;

    TfmAcp *m_acp = nullptr;
    TfmFlagss *m_flags = nullptr;
    TfmServiseZap *m_service = nullptr;
    TfmEror *m_eror = nullptr;
    TfmErrorrP *m_errorsP = nullptr;
    TfmKerZminn *m_kerZminn = nullptr;
    TfmKerOnOff *m_kerOnOff = nullptr;
    TfmKalibrDBDZ *m_kalibr = nullptr;

    QString m_passport;
    QByteArray m_configBytes;
};

} // namespace ventrak
