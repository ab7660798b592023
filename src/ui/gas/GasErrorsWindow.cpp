/*
 * Shows the controller's stored gas errors as a column of boxes that only display state, and lets
 * the user read them again or clear them. openAndRead blanks the boxes and queues a read; the
 * answer comes later through the errorsAnswered signal, when applyAnswer copies the bits from the
 * shared GasMemoryImages into the boxes. Between request and answer the strip is pending and the
 * clear button is disabled. Clearing goes through a backup first, and its result is shown in the
 * label under the boxes.
 */
#include "ui/gas/GasErrorsWindow.h"

#include "core/app/Workbench.h"
#include "core/gas/GasSettingsForms.h"
#include "core/logs/ClearBackup.h"
#include "ui/ObjectNames.h"
#include "ui/gas/GasExchangeStrip.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

GasErrorsWindow::GasErrorsWindow(Workbench &bench, QWidget *parent)
    : TrackedDialog(parent, Qt::WindowStaysOnTopHint), m_bench(bench)
{
    setModal(true);
    setCentredOnParent(true);
    m_strip = new GasExchangeStrip(this);
    m_group = new QGroupBox(u"Помилки"_s, this);
    m_group->setObjectName(names::GroupBox1);
    // The boxes only show what the controller stored.
    m_group->setEnabled(false);
    auto *boxes = new QVBoxLayout(m_group);
    const auto &captions = gasErrorCaptions();
    for (int n = 0; n < kGasErrorBits; ++n) {
        auto *box = new QCheckBox(QString::fromUtf16(captions[static_cast<size_t>(n)]), m_group);
        box->setObjectName(names::CheckBoxPrefix + QString::number(n));
        boxes->addWidget(box);
        m_boxes[static_cast<size_t>(n)] = box;
    }
    m_clear = new QPushButton(u"Очистити помилки"_s, this);
    m_clear->setObjectName(names::BitBtn1);
    auto *read = new QPushButton(u"Отримати дані"_s, this);
    read->setObjectName(names::BitBtn5);
    auto *close = new QPushButton(u"Закрити вікно"_s, this);
    close->setObjectName(names::BitBtn6);
    // Push buttons in a dialog are auto-default, so Enter could press one of them. Switching this
    // off keeps a stray Enter from clearing the errors.
    for (QPushButton *b : {m_clear, read, close})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_clear);
    buttons->addWidget(read);
    buttons->addWidget(close);
    m_backup = new QLabel(this);
    m_backup->setObjectName(u"lbClearBackup"_s);
    m_backup->setWordWrap(true);
    m_backup->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_backup->hide();
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_strip);
    column->addWidget(m_group, 1);
    column->addWidget(m_backup);
    column->addLayout(buttons);
    resize(466, 233);

    connect(m_clear, &QPushButton::clicked, this, &GasErrorsWindow::clearErrors);
    connect(read, &QPushButton::clicked, this, &GasErrorsWindow::readData);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(&bench.gasImages(), &GasMemoryImages::errorsAnswered, this, &GasErrorsWindow::applyAnswer);
    connect(this, &TrackedDialog::closed, this, [this] { m_bench.gasImages().errorsWindowOpen = false; });
}

// Reads the boxes, not the shared images, so it gives all false between openAndRead and the
// answer.
GasErrorBits GasErrorsWindow::shown() const
{
    GasErrorBits out{};
    for (int n = 0; n < kGasErrorBits; ++n)
        out[static_cast<size_t>(n)] = m_boxes[static_cast<size_t>(n)]->isChecked();
    return out;
}

void GasErrorsWindow::openAndRead()
{
    m_backup->clear();
    m_backup->hide();
    // Old ticks would pass for current errors while the new read is still pending.
    for (QCheckBox *b : m_boxes)
        b->setChecked(false);
    m_bench.gasImages().errorsWindowOpen = true;
    readData();
    show();
    raise();
}

void GasErrorsWindow::setPending()
{
    m_strip->setPending();
    // Reading and closing stay possible during an exchange, so a read can be repeated if no answer
    // comes.
    m_clear->setEnabled(false);
}

void GasErrorsWindow::applyAnswer()
{
    const GasErrorBits &bits = m_bench.gasImages().errors();
    for (int n = 0; n < kGasErrorBits; ++n)
        m_boxes[static_cast<size_t>(n)]->setChecked(bits[static_cast<size_t>(n)]);
    m_clear->setEnabled(true);
    m_strip->setDone();
}

void GasErrorsWindow::clearErrors()
{
    // Cleared errors are gone from the controller: the ones last read are
    // kept first, and nothing is cleared when they could not be.
    const ClearBackup kept =
        backUpBeforeClearing(m_bench.logs().logDir(), u"gbo-errors"_s, u"Помилки газоблока перед очищенням"_s,
                             gasErrorLines(m_bench.gasImages().errors()), &m_bench.logs().gasTech());
    // The notice is shown before the result is tested, so the user also learns of a failed backup,
    // after which nothing is sent.
    m_backup->setText(kept.notice());
    m_backup->show();
    if (!kept.ok())
        return;
    // Clearing and reading share one command code; the write flag makes the difference.
    GasCommand c;
    c.command = gascmd::Errors;
    c.write = true;
    m_bench.queueGasCommand(c);
    setPending();
}

void GasErrorsWindow::readData()
{
    GasCommand c;
    c.command = gascmd::Errors;
    m_bench.queueGasCommand(c);
    setPending();
}

} // namespace ventrak
