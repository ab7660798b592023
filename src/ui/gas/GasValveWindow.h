#pragma once

#include "ui/widgets/TrackedDialog.h"

#include <optional>

class QPushButton;

namespace ventrak {

class GasExchangeStrip;
class Workbench;

// "Керування" of the gas valve: one big button (or the space bar) opens and
// closes the valve; closing the window hands the valve back.
class GasValveWindow : public TrackedDialog {
    Q_OBJECT
public:
    explicit GasValveWindow(Workbench &bench, QWidget *parent = nullptr);

    void openAndQuery();
    bool outputOn() const { return m_outputOn; }
    QString buttonText() const;
    void linkLost(const QString &text);
    // The link is back: true when the window was cut off and waits for
    // readAgain(), which asks the valve's state as opening the window does.
    bool linkResumed();
    void readAgain();

public slots:
    void toggle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyAnswer(std::optional<bool> on);
    void query();

    Workbench &m_bench;
    bool m_outputOn = false;
    bool m_linkDown = false; // cut off by a lost link, nothing asked since
    GasExchangeStrip *m_strip = nullptr;
    QPushButton *m_button = nullptr;
};

} // namespace ventrak
