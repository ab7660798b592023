/*
 * Asks where a log export goes and which records it covers, and accepts only a range that passes
 * the checks. The caller runs prepare() before showing the dialog; start() then runs check() and
 * accepts or shows the refusal, after which target(), begin() and end() give the answer. The two
 * edit fields count for the array target alone.
 */
#include "ui/logs/LogExportDialog.h"

#include "ui/ObjectNames.h"
#include "ui/widgets/RadioGroup.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

LogExportDialog::LogExportDialog(QWidget *parent) : QDialog(parent)
{
    setModal(true);
    setWindowTitle(u"Експорт логфайлу"_s);
    auto *layout = new QHBoxLayout(this);
    m_target = new RadioGroup(u"Куди вигружати"_s, {u"MicrosoftExcel"_s, u"Масив"_s}, 2, this);
    m_target->setObjectName(names::logs::rgExport);
    m_target->setItemIndex(0);
    layout->addWidget(m_target);

    auto *range = new QGroupBox(u"Діапазон"_s, this);
    auto *form = new QFormLayout(range);
    m_begin = new QLineEdit(range);
    m_begin->setObjectName(names::logs::edBegin);
    m_end = new QLineEdit(range);
    m_end->setObjectName(names::logs::edEnd);
    form->addRow(u"Початок"_s, m_begin);
    form->addRow(u"Кінець"_s, m_end);
    layout->addWidget(range);

    auto *buttons = new QVBoxLayout;
    auto *ok = new QPushButton(u"Почати"_s, this);
    ok->setObjectName(names::logs::Button1);
    ok->setDefault(true);
    auto *cancel = new QPushButton(u"Відмовитись"_s, this);
    cancel->setObjectName(names::logs::Button2);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &LogExportDialog::start);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_target, &RadioGroup::itemIndexChanged, this, &LogExportDialog::targetChanged);
    // Index 0 was set before the signal was connected, so the slot is called by hand; without it
    // the range fields would start out enabled for the workbook.
    targetChanged(0);
    setFixedSize(sizeHint().expandedTo(QSize(378, 123)));
}

// The last record is kept as well as shown: end() returns it for a workbook and check() measures
// the range against it, so a value left from an earlier log would spoil both.
void LogExportDialog::prepare(int lastRecord, const QString &extension)
{
    m_last = lastRecord;
    m_extension = extension;
    m_begin->setText(u"0"_s);
    m_end->setText(QString::number(lastRecord));
}

ExportTarget LogExportDialog::target() const
{
    return m_target->itemIndex() == 1 ? ExportTarget::Array : ExportTarget::Workbook;
}

int LogExportDialog::begin() const
{
    // The workbook always takes the whole log.
    return target() == ExportTarget::Workbook ? 0 : m_begin->text().trimmed().toInt();
}

// For an array, text that is not an integer reads as 0 here, so the value means something only
// after check() has accepted it.
int LogExportDialog::end() const
{
    return target() == ExportTarget::Workbook ? m_last : m_end->text().trimmed().toInt();
}

void LogExportDialog::targetChanged(int index)
{
    m_begin->setEnabled(index == 1);
    m_end->setEnabled(index == 1);
}

std::optional<QString> LogExportDialog::check() const
{
    // The text is parsed here first because begin() and end() cannot report bad input: "abc" would
    // reach the range check as record 0. The workbook ignores the fields, so their text is not
    // looked at.
    if (target() == ExportTarget::Array) {
        bool okBegin = false, okEnd = false;
        const QString b = m_begin->text().trimmed(), e = m_end->text().trimmed();
        b.toInt(&okBegin);
        e.toInt(&okEnd);
        if (!okBegin)
            return u"\"%1\" не є цілим числом."_s.arg(b);
        if (!okEnd)
            return u"\"%1\" не є цілим числом."_s.arg(e);
    }
    return checkExportRange(target(), begin(), end(), m_last, m_extension);
}

void LogExportDialog::start()
{
    if (const auto refused = check()) {
        QMessageBox::warning(this, windowTitle(), *refused);
        return;
    }
    accept();
}

} // namespace ventrak
