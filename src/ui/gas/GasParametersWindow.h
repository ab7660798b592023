#pragma once

#include "core/gas/GasSettingsForms.h"
#include "ui/widgets/TrackedDialog.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace ventrak {

class GasExchangeStrip;
class Workbench;

// "Параметри": the controller's parameter page on three pages of numeric
// edits. It reads the page when opened; a write sends only values the
// controller reported or the technician typed, each held to its range.
class GasParametersWindow : public TrackedDialog {
    Q_OBJECT
public:
    explicit GasParametersWindow(Workbench &bench, QWidget *parent = nullptr);

    // The menu command: queue the read and show the window.
    void openAndRead();
    const GasParamDraft &draft() const { return m_draft; }

public slots:
    void writeData();
    void readData();

private:
    void setPending();
    void applyAnswer();
    // The edit's text into the draft; false (draft unchanged, the reason
    // shown) when the text is not a number the field takes.
    bool commitEdit(int index);
    void showValue(int index);

    Workbench &m_bench;
    GasParamDraft m_draft;
    GasExchangeStrip *m_strip = nullptr;
    QTabWidget *m_pages = nullptr;
    std::array<QLineEdit *, kGasParamCount> m_edits{};
    QLabel *m_range = nullptr;
    QPushButton *m_write = nullptr;
    QPushButton *m_read = nullptr;
    QPushButton *m_close = nullptr;
};

} // namespace ventrak
