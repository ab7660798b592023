/*
 * Shows the gas controller's configuration bits as check boxes and writes them back as one set.
 * openAndRead, readData and writeData each queue a GasCommand and then lock the boxes through
 * setPending; the configAnswered signal runs applyAnswer, which fills the boxes from the stored
 * image and unlocks them. m_read guards the write, so boxes that were never filled cannot be sent.
 * Bit n is box n throughout.
 */
#include "ui/gas/GasConfigurationWindow.h"

#include "core/app/Workbench.h"
#include "core/gas/GasSettingsForms.h"
#include "ui/ObjectNames.h"
#include "ui/gas/GasExchangeStrip.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

GasConfigurationWindow::GasConfigurationWindow(Workbench &bench, QWidget *parent)
    : TrackedDialog(parent, Qt::WindowStaysOnTopHint), m_bench(bench)
{
    setModal(true);
    setCentredOnParent(true);
    m_strip = new GasExchangeStrip(this);
    m_devices = new QGroupBox(u"Пристрої"_s, this);
    m_devices->setObjectName(names::GroupBox1);
    m_options = new QGroupBox(u"Опції"_s, this);
    m_options->setObjectName(names::GroupBox2);
    auto *devices = new QVBoxLayout(m_devices);
    auto *options = new QVBoxLayout(m_options);
    const auto &boxes = gasConfigBoxes();
    // The bit number is the index into m_boxes, and bits() and applyAnswer rely on it. The group
    // only decides which column the box is placed in, so neighbouring bits may stand in different
    // columns.
    for (int n = 0; n < kGasConfigBits; ++n) {
        const GasConfigBox &b = boxes[static_cast<size_t>(n)];
        QGroupBox *group = b.group == GasConfigGroup::Devices ? m_devices : m_options;
        auto *box = new QCheckBox(QString::fromUtf16(b.caption), group);
        box->setObjectName(names::CheckBoxPrefix + QString::number(n));
        box->setToolTip(QString::fromUtf16(b.hint));
        (b.group == GasConfigGroup::Devices ? devices : options)->addWidget(box);
        m_boxes[static_cast<size_t>(n)] = box;
    }
    devices->addStretch(1);
    options->addStretch(1);

    m_write = new QPushButton(u"Передати дані"_s, this);
    m_write->setObjectName(names::BitBtn1);
    auto *read = new QPushButton(u"Отримати дані"_s, this);
    read->setObjectName(names::BitBtn5);
    auto *close = new QPushButton(u"Закрити вікно"_s, this);
    close->setObjectName(names::BitBtn6);
    // Keeps Enter from pressing a button, above all the one that writes to the controller.
    for (QPushButton *b : {m_write, read, close})
        b->setAutoDefault(false);

    auto *groups = new QHBoxLayout;
    groups->addWidget(m_devices);
    groups->addWidget(m_options);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_write);
    buttons->addWidget(read);
    buttons->addWidget(close);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_strip);
    column->addLayout(groups, 1);
    column->addLayout(buttons);
    resize(466, 306);

    connect(m_write, &QPushButton::clicked, this, &GasConfigurationWindow::writeData);
    connect(read, &QPushButton::clicked, this, &GasConfigurationWindow::readData);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(&bench.gasImages(), &GasMemoryImages::configAnswered, this, &GasConfigurationWindow::applyAnswer);
    // Clears the flag that openAndRead sets, so the shared images know when this window is gone.
    connect(this, &TrackedDialog::closed, this, [this] { m_bench.gasImages().configWindowOpen = false; });
}

// Takes the boxes as they stand, whether or not the controller has confirmed them.
GasConfigBits GasConfigurationWindow::bits() const
{
    GasConfigBits out{};
    for (int n = 0; n < kGasConfigBits; ++n)
        out[static_cast<size_t>(n)] = m_boxes[static_cast<size_t>(n)]->isChecked();
    return out;
}

void GasConfigurationWindow::openAndRead()
{
    GasCommand c;
    c.command = gascmd::Config;
    // The write flag is left at its default, which makes this a request to read.
    m_bench.queueGasCommand(c);
    m_bench.gasImages().configWindowOpen = true;
    // Until the controller answers, no box claims a setting.
    for (QCheckBox *b : m_boxes)
        b->setChecked(false);
    // Cleared on each opening: what was read last time no longer allows a write.
    m_read = false;
    setPending();
    show();
    raise();
}

// The read button stays enabled, so the request can be repeated if no answer comes.
void GasConfigurationWindow::setPending()
{
    m_strip->setPending();
    m_devices->setEnabled(false);
    m_options->setEnabled(false);
    m_write->setEnabled(false);
}

// Every box is overwritten, so ticks not yet written are lost when a new read is answered.
void GasConfigurationWindow::applyAnswer()
{
    const GasConfigBits &bits = m_bench.gasImages().config();
    for (int n = 0; n < kGasConfigBits; ++n)
        m_boxes[static_cast<size_t>(n)]->setChecked(bits[static_cast<size_t>(n)]);
    m_read = true;
    m_devices->setEnabled(true);
    m_options->setEnabled(true);
    m_write->setEnabled(true);
    m_strip->setDone();
}

void GasConfigurationWindow::writeData()
{
    // Before the first answer all boxes are unchecked, and sending them would switch every
    // configuration bit off.
    if (!m_read)
        return;
    GasCommand c;
    c.command = gascmd::Config;
    c.write = true;
    c.config = bits();
    m_bench.queueGasCommand(c);
    // The boxes stay locked after a write until the next configuration answer arrives and shows
    // what the controller holds.
    setPending();
}

// m_read is left as it is, and the boxes keep their last ticks, greyed, until the answer replaces
// them.
void GasConfigurationWindow::readData()
{
    GasCommand c;
    c.command = gascmd::Config;
    m_bench.queueGasCommand(c);
    setPending();
}

} // namespace ventrak
