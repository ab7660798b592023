#pragma once

#include "core/firmware/FirmwareImage.h"
#include "ui/widgets/TrackedDialog.h"

#include <optional>

class QRadioButton;
class QButtonGroup;

namespace ventrak {

// `fmProshivka`: the firmware type and mode whose calibration window the
// editor reads. Keeps its choice between uses.
class FirmwareTypeDialog : public TrackedDialog {
    Q_OBJECT
public:
    explicit FirmwareTypeDialog(QWidget *parent = nullptr);

    FirmwareType type() const;
    int mode() const; // 1 or 2
    void choose(FirmwareType type, int mode);
    // The file offset of the chosen window.
    qint64 offset() const;

private:
    QRadioButton *m_type[3] = {};
    QRadioButton *m_mode[2] = {};
};

} // namespace ventrak
