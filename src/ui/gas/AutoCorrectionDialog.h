#pragma once

#include "core/maps/AutoCorrection.h"
#include "ui/widgets/TrackedDialog.h"

class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace ventrak {

// "Параметри автокорегування": the settings of the automatic correction of
// the gas-pressure map, shown before it starts.
class AutoCorrectionDialog : public TrackedDialog {
    Q_OBJECT
public:
    explicit AutoCorrectionDialog(QWidget *parent = nullptr);

    void setSettings(const AutoSettings &s);
    // Whole numbers for the distance and the frequency.
    AutoSettings settings() const;
    // The engine's KLZ and lambda-sensor voltage now and the steps of the
    // last correction, told against the target the dialog holds.
    void setState(double klav, double alam, int steps, int rewrites);
    QString stateText() const;

private:
    QRadioButton *m_klz = nullptr;
    QRadioButton *m_alam = nullptr;
    QDoubleSpinBox *m_targetKlz = nullptr;
    QDoubleSpinBox *m_targetVoltage = nullptr;
    QDoubleSpinBox *m_step = nullptr;
    QSpinBox *m_distance = nullptr;
    QSpinBox *m_frequency = nullptr;
    QLabel *m_state = nullptr;
    double m_klavNow = 1.0;
    double m_alamNow = 0.46;
    int m_steps = 0;
    int m_rewrites = 0;
    void showState();
};

} // namespace ventrak
