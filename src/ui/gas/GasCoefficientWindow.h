#pragma once

#include "core/gas/GasAnswers.h"
#include "core/gas/GasSettingsForms.h"
#include "ui/widgets/TrackedDialog.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace ventrak {

class RadioGroup;
class UpDownButtons;
class Workbench;
struct GasLiveLabels;

// An online correction coefficient (by gas pressure, gas temperature,
// absolute pressure or engine speed) imposed on the controller while the
// engine runs. Closing switches the coefficient control off.
class GasCoefficientWindow : public TrackedDialog {
    Q_OBJECT
public:
    explicit GasCoefficientWindow(Workbench &bench, QWidget *parent = nullptr);

    // The menu command for one of the four services; nothing is sent yet.
    void openFor(int command);
    int command() const { return m_command; }
    double coefficient() const { return gasCoefValue(m_units); }
    // The coefficient as the controller stores it: value x 1024.
    int coefficientUnits() const { return m_units; }
    bool controlOn() const;
    void linkLost(const QString &text);

public slots:
    void readData();
    void writeData();
    void mark();
    void step(GasCoefStep step, int direction);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool handleKey(QKeyEvent *event);
    void setEditing(bool on);
    void queue(bool write);
    void showValue();
    // The typed text into the units; false (units kept, the reason shown)
    // when the text is not a coefficient.
    bool takeTyped();
    void applyAnswer(const GasCoefficientAnswer &answer);
    void applyLiveLabels(const GasLiveLabels &labels);
    void showEngineValues();
    void setTickSilently(bool on);

    Workbench &m_bench;
    int m_command = gascmd::CoefPressure;
    int m_units = 1024;
    QLineEdit *m_edit = nullptr;
    std::array<UpDownButtons *, 4> m_steps{};
    RadioGroup *m_multiplier = nullptr;
    QCheckBox *m_onOff = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_mark = nullptr;
    QLabel *m_pressure = nullptr;
    QLabel *m_temperature = nullptr;
    QLabel *m_klav = nullptr;
    QLabel *m_lambda = nullptr;
    QLabel *m_note = nullptr;
    QTimer *m_engineTimer = nullptr;
};

} // namespace ventrak
