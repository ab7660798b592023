#pragma once

#include "ui/widgets/TrackedDialog.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace ventrak {

// "Калібрування ДПДЗ": the throttle sensor voltage while the dialog is open,
// and the start / accept steps of the calibration.
class ThrottleCalibrationDialog : public TrackedDialog {
    Q_OBJECT
public:
    explicit ThrottleCalibrationDialog(QWidget *parent = nullptr);

    static QString startText();
    static QString acceptText();
    static QString openingInstruction();

    // The state of a fresh calibration: "Почати", the opening instruction.
    void prepare();

    void setVoltage(const QString &text, int progress);
    void setButtonText(const QString &text);
    void setInstruction(const QString &text);

    QString voltageText() const;
    int progress() const;
    QString buttonText() const;
    QString instruction() const;

public slots:
    void pressMainButton();

signals:
    void mainButtonPressed();

private:

    QLabel *m_instruction = nullptr;
    QLabel *m_voltage = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_main = nullptr;
    QPushButton *m_cancel = nullptr;
};

} // namespace ventrak
