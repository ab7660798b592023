#pragma once

#include "core/gas/GasAnswers.h"
#include "ui/widgets/TrackedDialog.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace ventrak {

class GasExchangeStrip;
class UpDownButtons;
class Workbench;

// "Керування форсунками": one injector under the tester's control, on petrol,
// on gas or off, and its flow correction. Closing hands control back.
class GasInjectorWindow : public TrackedDialog {
    Q_OBJECT
public:
    explicit GasInjectorWindow(Workbench &bench, QWidget *parent = nullptr);

    // "Керування форсункою №n": take injector n (1..4) under control.
    void openFor(int injector);
    int channel() const { return m_channel; }
    bool outputOn() const { return m_outputOn; }
    GasInjectorFuel fuel() const;
    double correction() const { return m_correction; }
    // The link went down while the window was open: nothing is held any more.
    void linkLost(const QString &text);
    // The link is back: true when the window was cut off and waits for
    // readAgain(), which queries the injector as "Отримати дані" does.
    bool linkResumed();
    void readAgain();

public slots:
    void chooseInjector(int injector);
    void readData();
    void toggleOutput();
    void sendCorrection();
    void stepCorrection(int direction);

private:
    void setPending(bool injectorButtonsToo);
    void setReady();
    void chooseFuel();
    // The output command of the chosen injector: switched on or off, fuel.
    void queueInjector();
    void applyAnswer(const GasOutputAnswer &answer);
    void applyCorrection();
    void showCorrection();
    // The typed correction into m_correction (held to its range); false, with
    // the reason shown and nothing changed, when the text is not a number.
    bool takeTyped();
    void setFuelSilently(GasInjectorFuel fuel);

    Workbench &m_bench;
    int m_channel = 1;
    bool m_outputOn = false;
    bool m_linkDown = false; // cut off by a lost link, nothing asked since
    double m_correction = 1.0;
    GasExchangeStrip *m_strip = nullptr;
    QLabel *m_note = nullptr;
    std::array<QToolButton *, 4> m_injectors{};
    QGroupBox *m_group = nullptr;
    QRadioButton *m_petrol = nullptr;
    QRadioButton *m_gas = nullptr;
    QButtonGroup *m_fuel = nullptr;
    QPushButton *m_switch = nullptr;
    QLineEdit *m_edit = nullptr;
    UpDownButtons *m_upDown = nullptr;
    QCheckBox *m_sendEachStep = nullptr;
    QPushButton *m_transmit = nullptr;
};

} // namespace ventrak
