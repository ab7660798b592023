/*
 * Displays the sensor voltage and the current instruction of a throttle calibration, and reports
 * presses of its main button. The dialog keeps no calibration state: the owner moves it from step
 * to step through setButtonText() and setInstruction(), and prepare() puts both back to the start.
 * Cancel simply closes the dialog.
 */
#include "ui/engine/ThrottleCalibrationDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ventrak {

QString ThrottleCalibrationDialog::startText()
{
    return u"Почати"_s;
}

QString ThrottleCalibrationDialog::acceptText()
{
    // The dialog does not switch to this text by itself; after prepare() the button changes only
    // through setButtonText().
    return u"Прийняти"_s;
}

QString ThrottleCalibrationDialog::openingInstruction()
{
    return u"Натисніть кнопку \"Почати\" для запуску процедури калібрування датчика положення дросельної заслінки."_s;
}

ThrottleCalibrationDialog::ThrottleCalibrationDialog(QWidget *parent) : TrackedDialog(parent)
{
    setCentredOnParent(true);
    setModal(true);
    m_instruction = new QLabel(this);
    m_instruction->setObjectName(u"Label2"_s);
    m_instruction->setWordWrap(true);
    m_instruction->setMinimumHeight(64);
    m_instruction->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_voltage = new QLabel(u"0 в"_s, this);
    m_voltage->setObjectName(u"Label1"_s);
    QFont big = m_voltage->font();
    big.setPointSize(16);
    big.setBold(true);
    m_voltage->setFont(big);
    m_voltage->setAlignment(Qt::AlignCenter);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(u"pbAcpDPDZ"_s);
    // These limits also bound what setVoltage() may show, since it clamps to the bar's own range.
    m_bar->setRange(0, 5000);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);

    m_main = new QPushButton(startText(), this);
    m_main->setObjectName(u"BitBtn1"_s);
    m_cancel = new QPushButton(u"Скасувати"_s, this);
    m_cancel->setObjectName(u"BitBtn2"_s);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_main);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_instruction);
    layout->addWidget(m_voltage);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);

    connect(m_main, &QPushButton::clicked, this, &ThrottleCalibrationDialog::pressMainButton);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::close);
    resize(420, 200);
    // Comes last because it writes to the button and the label created above.
    prepare();
}

void ThrottleCalibrationDialog::prepare()
{
    // Voltage and bar are left alone, so they keep the last reading until setVoltage() brings a
    // new one.
    m_main->setText(startText());
    m_instruction->setText(openingInstruction());
}

void ThrottleCalibrationDialog::setVoltage(const QString &text, int progress)
{
    m_voltage->setText(text);
    // QProgressBar ignores a value outside its range and would stay at the old reading. Clamped,
    // 5200 shows as a full bar of 5000 and -3 as an empty one.
    m_bar->setValue(std::clamp(progress, m_bar->minimum(), m_bar->maximum()));
}

void ThrottleCalibrationDialog::setButtonText(const QString &text)
{
    m_main->setText(text);
}

void ThrottleCalibrationDialog::setInstruction(const QString &text)
{
    m_instruction->setText(text);
}

QString ThrottleCalibrationDialog::voltageText() const
{
    return m_voltage->text();
}

int ThrottleCalibrationDialog::progress() const
{
    return m_bar->value();
}

QString ThrottleCalibrationDialog::buttonText() const
{
    return m_main->text();
}

QString ThrottleCalibrationDialog::instruction() const
{
    return m_instruction->text();
}

void ThrottleCalibrationDialog::pressMainButton()
{
    // The same signal is sent at every step; the receiver has to know which step the press belongs
    // to.
    emit mainButtonPressed();
}

} // namespace ventrak
