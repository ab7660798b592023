#pragma once

#include "core/engine/ControlCommands.h"

#include "ui/widgets/TrackedDialog.h"

class QLabel;
class QPushButton;

namespace ventrak {

// "Керування": switches one relay, the lamp, an injector or a coil. The
// button shows the state the ECU reports; a click (or the space bar) asks
// for the opposite, and closing hands the output back to the ECU.
class OnOffDialog : public TrackedDialog {
    Q_OBJECT
public:
    explicit OnOffDialog(QWidget *parent = nullptr);

    void prepare(const ControlCommand &command);
    const ControlCommand &command() const { return m_command; }
    // The state the ECU reported: "Увімкнено" in red for 1, "Вимкнено".
    void showState(int state);
    QString stateText() const;

public slots:
    void pressButton();

signals:
    void toggleRequested();

protected:
    void opening() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:

    ControlCommand m_command;
    QLabel *m_caption = nullptr;
    QPushButton *m_button = nullptr;
};

} // namespace ventrak
