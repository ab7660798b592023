#pragma once

#include "core/serial/PortList.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QPushButton;
class QTimer;

namespace ventrak {

struct SharedState;
class RadioGroup;

// The settings dialog `fmNastr` "Налагодження". Every open re-reads the
// settings file; "Зберегти" writes and applies, "Відмовитись" changes
// nothing. Control objectNames: cbComPort, cbSpeedEBK, seTimeOut, seVZ,
// edTiniL, edTWuP, rgPotik, rgBlokTyp, rgTypDiagn, rgVprysk, seFors (tab
// "Мікас"); cbComPort2, cbSpeedGas, seTimeOut2, seVZ2, rgPotik2,
// rgTypDiagnG, cbOutWindow (tab "Газоблок"); btnSave, btnCancel, pcNastr.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    SettingsDialog(SharedState &state, QString iniPath, QWidget *parent = nullptr);

    // Fill the controls from the settings file.
    void loadFromFile();
    // The command of "Зберегти": write the settings in their fixed order and
    // apply the ones that act at once. False when it stopped on a bad
    // TiniL/TWuP text or a file error (message shown unless quiet).
    bool store();
    // Last failure of store(), as shown to the user.
    const QString &storeError() const { return m_storeError; }
    // Where the last store() moved a settings file that could not be
    // parsed; empty when it found none.
    const QString &movedAside() const { return m_movedAside; }
    // Tests and scripts answer messages themselves.
    void setQuietMessages(bool quiet) { m_quiet = quiet; }

    // Where the port lists come from; the system's ports unless a test
    // hands its own. While the dialog is open the lists follow it every
    // second (an adapter plugged in or out), keeping what was typed.
    using PortSource = std::function<QList<PortDescription>()>;
    void setPortSource(PortSource source);
    void refreshPorts();

    // Opens the dialog modally after loadFromFile(); the main window's command.
    int execFromFile();

signals:
    // "Зберегти" wrote every key: the links take the port names anew.
    void stored();

private:
    void accept() override;
    void buildMikasTab(QWidget *page);
    void buildGasTab(QWidget *page);
    void buildReportTab(QWidget *page);
    void fail(const QString &text);
    void tell(const QString &text);
    void fillPorts(QComboBox *combo, const QString &text);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    static void setListIndex(QComboBox *combo, int index);

    SharedState &m_state;
    QString m_iniPath;
    QString m_storeError;
    QString m_movedAside;
    bool m_quiet = false;
    PortSource m_portSource;
    QList<PortDescription> m_present;
    QTimer *m_portPoll = nullptr;

    QTabWidget *m_tabs = nullptr;
    QComboBox *m_comPort = nullptr;
    QComboBox *m_speedEbk = nullptr;
    QSpinBox *m_timeOut = nullptr;
    QSpinBox *m_vz = nullptr;
    QLineEdit *m_tiniL = nullptr;
    QLineEdit *m_twup = nullptr;
    RadioGroup *m_potik = nullptr;
    RadioGroup *m_blokTyp = nullptr;
    RadioGroup *m_typDiagn = nullptr;
    RadioGroup *m_vprysk = nullptr;
    QSpinBox *m_fors = nullptr;

    QComboBox *m_comPort2 = nullptr;
    QComboBox *m_speedGas = nullptr;
    QSpinBox *m_timeOut2 = nullptr;
    QSpinBox *m_vz2 = nullptr;
    RadioGroup *m_potik2 = nullptr;
    RadioGroup *m_typDiagnG = nullptr;
    QCheckBox *m_outWindow = nullptr;
    QLineEdit *m_workshop = nullptr;
    QLineEdit *m_technician = nullptr;
};

} // namespace ventrak
