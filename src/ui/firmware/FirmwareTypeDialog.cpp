/*
 * Builds a dialog with two sets of radio buttons and turns the checked ones into a firmware type,
 * a mode and a file offset. The buttons are the only record of the choice: choose() checks them,
 * type() and mode() read them back, and offset() looks up the window for that pair on each call.
 */
#include "ui/firmware/FirmwareTypeDialog.h"

#include "ui/ObjectNames.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

FirmwareTypeDialog::FirmwareTypeDialog(QWidget *parent) : TrackedDialog(parent)
{
    setModal(true);
    setCentredOnParent(true);
    auto *top = new QVBoxLayout(this);
    auto *types = new QGroupBox(u"Тип прошивки"_s, this);
    auto *typeLayout = new QVBoxLayout(types);
    const QString typeNames[3] = {u"Микас 7.6"_s, u"Микас 10.3"_s, u"Микас 11.3 (10.3+), 11.4"_s};
    const QString typeObjects[3] = {names::fw::RadioButton1, names::fw::RadioButton2, names::fw::RadioButton3};
    auto *typeGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        m_type[i] = new QRadioButton(typeNames[i], types);
        m_type[i]->setObjectName(typeObjects[i]);
        typeGroup->addButton(m_type[i], i);
        typeLayout->addWidget(m_type[i]);
    }
    // No calibration window is known for 7.6 firmware.
    m_type[0]->setEnabled(false);
    // With the next group's default this starts the dialog at Mikas113, mode 1.
    m_type[2]->setChecked(true);
    top->addWidget(types);

    auto *modes = new QGroupBox(u"№ режиму"_s, this);
    modes->setObjectName(names::fw::RadioGroup1);
    auto *modeLayout = new QVBoxLayout(modes);
    auto *modeGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        m_mode[i] = new QRadioButton(u"Режим №%1"_s.arg(i + 1), modes);
        modeGroup->addButton(m_mode[i], i);
        modeLayout->addWidget(m_mode[i]);
    }
    m_mode[0]->setChecked(true);
    top->addWidget(modes);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(u"Ок"_s, this);
    ok->setObjectName(names::fw::BitBtn1);
    ok->setDefault(true);
    auto *cancel = new QPushButton(u"Відміна"_s, this);
    cancel->setObjectName(names::fw::BitBtn2);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // Cancelling does not restore the buttons, so offset() follows the last clicks even then; the
    // dialog's result tells whether they were accepted.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Whatever is checked other than button 1 reads as Mikas113, which relies on button 0 staying
// disabled.
FirmwareType FirmwareTypeDialog::type() const
{
    return m_type[1]->isChecked() ? FirmwareType::Mikas103 : FirmwareType::Mikas113;
}

int FirmwareTypeDialog::mode() const { return m_mode[1]->isChecked() ? 2 : 1; }

// Exclusive groups uncheck the previous buttons. For example, choose(Mikas103, 2) checks m_type[1]
// and m_mode[1]; a mode other than 2 selects mode 1.
void FirmwareTypeDialog::choose(FirmwareType type, int mode)
{
    m_type[type == FirmwareType::Mikas103 ? 1 : 2]->setChecked(true);
    m_mode[mode == 2 ? 1 : 0]->setChecked(true);
}

qint64 FirmwareTypeDialog::offset() const
{
    // Every choice the dialog offers has a window.
    return firmwareWindowOffset(type(), mode()).value_or(0);
}

} // namespace ventrak
