#pragma once

#include "core/maps/AutoCorrection.h"
#include "ui/widgets/TrackedDialog.h"

class QDoubleSpinBox;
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

private:
    QRadioButton *m_klz = nullptr;
    QRadioButton *m_alam = nullptr;
    QDoubleSpinBox *m_targetKlz = nullptr;
    QDoubleSpinBox *m_targetVoltage = nullptr;
    QDoubleSpinBox *m_step = nullptr;
    QSpinBox *m_distance = nullptr;
    QSpinBox *m_frequency = nullptr;
};

} // namespace ventrak
