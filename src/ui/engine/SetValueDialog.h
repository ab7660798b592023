#pragma once

#include "core/engine/ControlCommands.h"

#include "ui/widgets/TrackedDialog.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace ventrak {

// "Керування": the set-value dialog of idle speed, fuel quantities, ignition
// angle, idle air valve and canister purge valve. The field shows the value
// the ECU reports; "Застосувати", "+" and "−" ask for a raw value to be
// written, and closing hands the output back to the ECU (or reads it, for
// commands without a release). The owner turns the signals into requests.
class SetValueDialog : public TrackedDialog {
    Q_OBJECT
public:
    explicit SetValueDialog(QWidget *parent = nullptr);

    // Prepares the dialog for a command: its caption, the field at 0.
    void prepare(const ControlCommand &command);
    const ControlCommand &command() const { return m_command; }

    // The value the ECU reported, in the command's display format.
    void showValue(double value);
    QString valueText() const;
    // The step of "+" and "−" taken when the dialog was shown (1 or 10).
    int step() const { return m_step; }

public slots:
    void pressPlus();
    void pressMinus();
    void pressApply();

signals:
    // A raw value (shown value × scale, moved by a step) to write.
    void writeRequested(int raw);
    void markerPressed();

protected:
    void opening() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The value the field holds; after an unreadable entry the last value
    // the ECU reported, which the field shows again.
    double currentShown();
    bool handleKey(QKeyEvent *event);
    bool handleWheel(QWheelEvent *event);

    ControlCommand m_command;
    double m_lastValue = 0;
    int m_step = 1;
    int m_wheelRemainder = 0;

    QLabel *m_caption = nullptr;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_minus = nullptr;
    QToolButton *m_plus = nullptr;
    QButtonGroup *m_multiplier = nullptr;
    QCheckBox *m_wheel = nullptr;
    QPushButton *m_marker = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace ventrak
