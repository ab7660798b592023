#pragma once

#include "core/firmware/FirmwareCatalogue.h"
#include "ui/widgets/TrackedDialog.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace ventrak {

// `fmEditParam`: the value of one option (a bit) or constant (1 or 2 bytes
// with a decimal scale) of the open image. Opened for one entry; on
// "Зберегти" the editor stores the value through store().
class ParameterEditDialog : public TrackedDialog {
    Q_OBJECT
public:
    explicit ParameterEditDialog(QWidget *parent = nullptr);

    // Re-initialises the dialog for `entry` over the image's current bytes.
    void prepare(const CatalogueEntry &entry, const QByteArray &image);
    const CatalogueEntry &entry() const { return m_entry; }
    // The chosen value into `image`; false (image untouched) when the bytes
    // lie outside it. Constants of other sizes are shown but never stored.
    bool store(QByteArray &image) const;

    // The help page of the calibration (set by the editor).
    std::function<void(const QString &calibrationName)> help;
    std::function<void(const QString &text)> inform;

public slots:
    void accept() override;

protected:
    void opening() override;

private:
    // The range and the value that "Зберегти" would store, under the box.
    void showWhatIsStored();

    CatalogueEntry m_entry;
    QLineEdit *m_name = nullptr;
    QComboBox *m_bit = nullptr;
    QLineEdit *m_number = nullptr;
    QLabel *m_range = nullptr;
    QLabel *m_stored = nullptr;
    QCheckBox *m_online = nullptr;
};

} // namespace ventrak
