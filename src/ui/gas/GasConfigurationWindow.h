#pragma once

#include "core/gas/GasMemoryLayout.h"
#include "ui/widgets/TrackedDialog.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;

namespace ventrak {

class GasExchangeStrip;
class Workbench;

// "Комплектація/Опції": the two configuration bytes as check boxes, read
// when opened and written back from the boxes.
class GasConfigurationWindow : public TrackedDialog {
    Q_OBJECT
public:
    explicit GasConfigurationWindow(Workbench &bench, QWidget *parent = nullptr);

    void openAndRead();
    GasConfigBits bits() const;

public slots:
    void writeData();
    void readData();

private:
    void setPending();
    void applyAnswer();

    Workbench &m_bench;
    bool m_read = false; // the boxes hold what the controller reported
    GasExchangeStrip *m_strip = nullptr;
    QGroupBox *m_devices = nullptr;
    QGroupBox *m_options = nullptr;
    std::array<QCheckBox *, kGasConfigBits> m_boxes{};
    QPushButton *m_write = nullptr;
};

} // namespace ventrak
