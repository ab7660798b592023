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

public slots:
    void toggle();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void applyAnswer(std::optional<bool> on);

    Workbench &m_bench;
    bool m_outputOn = false;
    GasExchangeStrip *m_strip = nullptr;
    QPushButton *m_button = nullptr;
};

} // namespace ventrak
