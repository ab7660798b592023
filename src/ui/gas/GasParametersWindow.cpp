/*
 * Builds the dialog that shows the gas controller's parameters on tabbed pages and sends them
 * back. A request goes into the Workbench's gas command queue and locks the edits until
 * paramsAnswered arrives; the answer then fills the draft, and the draft fills the edits. Typed
 * text reaches the draft only through commitEdit, and a write sends the draft's whole set, so the
 * draft rather than the edits holds the current values. A read has to be answered before a write
 * can go out.
 */
#include "ui/gas/GasParametersWindow.h"

#include "core/app/Workbench.h"
#include "core/tables/NumberFormat.h"
#include "ui/ObjectNames.h"
#include "ui/gas/GasExchangeStrip.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

GasParametersWindow::GasParametersWindow(Workbench &bench, QWidget *parent) : TrackedDialog(parent), m_bench(bench)
{
    setModal(true);
    setCentredOnParent(true);
    m_strip = new GasExchangeStrip(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(names::PageControl1);
    const auto &edits = gasParamEdits();
    const auto &fields = gasParamFields();
    for (int page = 0; page < kGasParamPages; ++page) {
        auto *sheet = new QWidget(m_pages);
        auto *grid = new QGridLayout(sheet);
        grid->setColumnStretch(0, 1);
        grid->setVerticalSpacing(2);
        int count = 0;
        const auto order = gasParamPageOrder(page, &count);
        for (int row = 0; row < count; ++row) {
            // `row` is only the place on the page; `i` is the parameter's index in the shared
            // tables, and m_edits, the draft and the lambda below all use `i`.
            const int i = order[static_cast<size_t>(row)];
            const GasParamEdit &e = edits[static_cast<size_t>(i)];
            auto *label = new QLabel(QString::fromUtf16(e.label), sheet);
            auto *edit = new QLineEdit(sheet);
            edit->setObjectName(QLatin1StringView(fields[static_cast<size_t>(i)].control));
            edit->setFixedWidth(70);
            edit->setAlignment(Qt::AlignRight);
            edit->setToolTip(QString::fromUtf16(e.hint) + u"\nДіапазон: "_s + formatFixed(e.minimum, e.decimals)
                             + u" … "_s + formatFixed(e.maximum, e.decimals));
            label->setBuddy(edit);
            grid->addWidget(label, row, 0);
            grid->addWidget(edit, row, 1);
            m_edits[static_cast<size_t>(i)] = edit;
            connect(edit, &QLineEdit::editingFinished, this, [this, i] { commitEdit(i); });
        }
        // The empty row after the last edit takes the spare height, so a page with few parameters
        // keeps its rows together at the top.
        grid->setRowStretch(count, 1);
        m_pages->addTab(sheet, gasParamPageTitle(page));
    }
    // showValue dereferences m_edits for every index, so the page orders together have to cover
    // every parameter, and this loop has to follow the one that creates the edits.
    for (int i = 0; i < kGasParamCount; ++i)
        showValue(i);

    m_range = new QLabel(this);
    m_range->setObjectName(names::lbRange);
    m_range->setStyleSheet(u"QLabel { color: #b00000; }"_s);
    m_write = new QPushButton(u"Передати дані"_s, this);
    m_write->setObjectName(names::BitBtn1);
    m_read = new QPushButton(u"Отримати дані"_s, this);
    m_read->setObjectName(names::BitBtn5);
    m_close = new QPushButton(u"Закрити вікно"_s, this);
    m_close->setObjectName(names::BitBtn6);
    // In a QDialog, Enter would otherwise press an auto-default button; here it only finishes the
    // edit.
    for (QPushButton *b : {m_write, m_read, m_close})
        b->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_range, 1);
    buttons->addWidget(m_write);
    buttons->addWidget(m_read);
    buttons->addWidget(m_close);
    auto *column = new QVBoxLayout(this);
    column->addWidget(m_strip);
    column->addWidget(m_pages, 1);
    column->addLayout(buttons);
    resize(569, 318);

    connect(m_write, &QPushButton::clicked, this, &GasParametersWindow::writeData);
    connect(m_read, &QPushButton::clicked, this, &GasParametersWindow::readData);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);
    connect(&bench.gasImages(), &GasMemoryImages::paramsAnswered, this, &GasParametersWindow::applyAnswer);
    connect(this, &TrackedDialog::closed, this, [this] { m_bench.gasImages().paramsWindowOpen = false; });
}

void GasParametersWindow::openAndRead()
{
    m_bench.gasImages().paramsWindowOpen = true;
    m_range->clear();
    GasCommand c;
    c.command = gascmd::Params;
    m_bench.queueGasCommand(c);
    setPending();
    show();
    raise();
}

// Locks the edits and the write button until applyAnswer unlocks them. Reading and closing stay
// available, so data can be requested again if no answer comes.
void GasParametersWindow::setPending()
{
    m_strip->setPending();
    for (QLineEdit *e : m_edits)
        e->setEnabled(false);
    m_write->setEnabled(false);
}

// Replaces the whole draft with the answered values, so edits not yet written are lost. setRead
// comes first because showValue takes its text from the draft.
void GasParametersWindow::applyAnswer()
{
    m_draft.setRead(m_bench.gasImages().params());
    for (int i = 0; i < kGasParamCount; ++i) {
        showValue(i);
        m_edits[static_cast<size_t>(i)]->setEnabled(true);
    }
    m_write->setEnabled(true);
    m_pages->setEnabled(true);
    m_close->setEnabled(true);
    m_strip->setDone();
}

void GasParametersWindow::showValue(int index)
{
    const GasParamEdit &e = gasParamEdits()[static_cast<size_t>(index)];
    m_edits[static_cast<size_t>(index)]->setText(formatFixed(m_draft.values()[static_cast<size_t>(index)], e.decimals));
}

// Moves one edit's text into the draft; false means only that the text could not be read as a
// number. A value out of range still counts as success, being limited and shown again: with a
// range of 0 … 100, a typed 120 becomes 100.
bool GasParametersWindow::commitEdit(int index)
{
    QLineEdit *edit = m_edits[static_cast<size_t>(index)];
    const GasParamEdit &e = gasParamEdits()[static_cast<size_t>(index)];
    const QString shown = formatFixed(m_draft.values()[static_cast<size_t>(index)], e.decimals);
    // Comparing texts keeps digits the edit doesn't show: a value of 1.26 displayed with one
    // decimal stays 1.26 when focus merely passes through.
    if (edit->text() == shown)
        return true;
    const TypedNumber typed = readGasParam(index, edit->text());
    if (!typed.ok()) {
        // The text stays for the technician to mend; the field keeps its value.
        m_range->setText(typed.error);
        return false;
    }
    bool clamped = false;
    m_draft.setTyped(index, *typed.value, &clamped);
    showValue(index);
    if (clamped)
        m_range->setText(u"%1: значення обмежено діапазоном %2 … %3"_s.arg(QString::fromUtf16(e.label),
                                                                            formatFixed(e.minimum, e.decimals),
                                                                            formatFixed(e.maximum, e.decimals)));
    else
        m_range->clear();
    return true;
}

void GasParametersWindow::writeData()
{
    // A value typed but not yet confirmed with Enter or Tab counts as typed;
    // a text that is not a number stops the write with its reason shown.
    for (int i = 0; i < kGasParamCount; ++i) {
        QLineEdit *edit = m_edits[static_cast<size_t>(i)];
        // A disabled edit is skipped, since the awaited answer will overwrite its text.
        if (edit->isEnabled() && !commitEdit(i)) {
            // Copied before the focus moves: the edit losing focus may emit editingFinished, and
            // its commitEdit can rewrite m_range.
            const QString why = m_range->text();
            // The page has to be in front before its edit can take the focus.
            m_pages->setCurrentIndex(gasParamEdits()[static_cast<size_t>(i)].page);
            edit->setFocus();
            edit->selectAll();
            m_range->setText(why + u" Дані не передано."_s);
            return;
        }
    }
    // Taken after the loop, so it includes values committed just now; it is empty while there is
    // nothing read to base a write on.
    const std::optional<GasParamValues> values = m_draft.forWrite();
    if (!values) {
        m_range->setText(u"Спочатку отримайте дані з блоку керування"_s);
        return;
    }
    GasCommand c;
    c.command = gascmd::Params;
    c.write = true;
    c.params = *values;
    m_bench.queueGasCommand(c);
    setPending();
}

void GasParametersWindow::readData()
{
    GasCommand c;
    c.command = gascmd::Params;
    m_bench.queueGasCommand(c);
    setPending();
}

} // namespace ventrak
