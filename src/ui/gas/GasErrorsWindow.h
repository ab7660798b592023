#pragma once

#include "core/gas/GasMemoryLayout.h"
#include "ui/widgets/TrackedDialog.h"

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace ventrak {

class GasExchangeStrip;
class Workbench;

// "Помилки в ЕЕПРОМ": the errors the controller stored, read when opened
// and cleared on request, after the errors last read were kept in LOG.
class GasErrorsWindow : public TrackedDialog {
    Q_OBJECT
public:
    explicit GasErrorsWindow(Workbench &bench, QWidget *parent = nullptr);

    void openAndRead();
    GasErrorBits shown() const;

public slots:
    void clearErrors();
    void readData();

private:
    void setPending();
    void applyAnswer();

    Workbench &m_bench;
    GasExchangeStrip *m_strip = nullptr;
    QGroupBox *m_group = nullptr;
    std::array<QCheckBox *, kGasErrorBits> m_boxes{};
    QPushButton *m_clear = nullptr;
    QLabel *m_backup = nullptr; // where the errors were kept before the last clear
};

} // namespace ventrak
