/*
 * Collects the vehicle fields, the conclusion and the chart source from the form and joins them
 * with the current visit into a report, saved as PDF or shown in a print preview. Both routes
 * gather through reportInput, stop with a message if it gives an error, and then store the vehicle
 * fields through rememberVehicle. The fields are stored under a key made from the visit's
 * passports, and refresh reads them back by the same key. The constructor fills only the summary,
 * so the vehicle fields stay blank until refresh is called.
 */
#include "ui/app/ReportDialog.h"

#include "core/app/Workbench.h"
#include "core/report/ReportNames.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "report/ReportDocument.h"
#include "ui/ObjectNames.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QVBoxLayout>

#include <limits>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// Names only the kinds of data the visit holds. Two error readings and one snapshot, with nothing
// else, give "У звіті: читань помилок: 2, знімків: 1."
QString visitSummary(const Visit &v)
{
    if (v.nothingRead())
        return u"Під час візиту з блоків керування ще нічого не прочитано."_s;
    QStringList parts;
    if (!v.enginePassport().isEmpty())
        parts << u"паспорт ЕБК"_s;
    if (!v.gasPassport().isEmpty())
        parts << u"паспорт ГБО"_s;
    if (!v.errors().isEmpty())
        parts << u"читань помилок: %1"_s.arg(v.errors().size());
    if (!v.clearings().isEmpty())
        parts << u"стирань: %1"_s.arg(v.clearings().size());
    if (!v.actuatorTests().isEmpty())
        parts << u"перевірок: %1"_s.arg(v.actuatorTests().size());
    if (!v.snapshots().isEmpty())
        parts << u"знімків: %1"_s.arg(v.snapshots().size());
    return u"У звіті: "_s + parts.join(u", "_s) + u'.';
}

} // namespace

ReportDialog::ReportDialog(Workbench &bench, QWidget *parent) : QDialog(parent), m_bench(bench)
{
    setObjectName(names::fmReport);
    setWindowTitle(u"Звіт про діагностику"_s);
    auto *layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(names::lbReportSummary);
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    auto *vehicle = new QGroupBox(u"Автомобіль"_s, this);
    auto *form = new QFormLayout(vehicle);
    m_registration = new QLineEdit(vehicle);
    m_registration->setObjectName(names::edRegistration);
    m_registration->setMaxLength(20);
    m_vin = new QLineEdit(vehicle);
    m_vin->setObjectName(names::edVin);
    m_vin->setMaxLength(17);
    m_mileage = new QLineEdit(vehicle);
    m_mileage->setObjectName(names::edMileage);
    m_mileage->setMaxLength(10);
    form->addRow(u"Державний номер"_s, m_registration);
    form->addRow(u"VIN"_s, m_vin);
    form->addRow(u"Пробіг, км"_s, m_mileage);
    layout->addWidget(vehicle);

    auto *charts = new QGroupBox(u"Графіки"_s, this);
    auto *chartsForm = new QFormLayout(charts);
    m_fromVisit = new QRadioButton(u"Останні хвилини візиту"_s, charts);
    m_fromVisit->setObjectName(names::rbChartsVisit);
    m_fromVisit->setChecked(true);
    m_minutes = new QSpinBox(charts);
    m_minutes->setObjectName(names::seChartMinutes);
    // The limit is kChartKeepMs in whole minutes, rounded down, so no longer span than that can be
    // asked for.
    m_minutes->setRange(1, int(Visit::kChartKeepMs / 60000));
    m_minutes->setValue(5);
    m_minutes->setSuffix(u" хв"_s);
    chartsForm->addRow(m_fromVisit, m_minutes);
    // Both radio buttons have the same parent, which makes them exclusive: checking this one
    // clears the other, and setLogSource relies on that.
    m_fromLog = new QRadioButton(u"Лог діагностики"_s, charts);
    m_fromLog->setObjectName(names::rbChartsLog);
    auto *logRow = new QHBoxLayout;
    m_logPath = new QLineEdit(charts);
    m_logPath->setObjectName(names::edChartLog);
    auto *browse = new QPushButton(u"Вибрати…"_s, charts);
    logRow->addWidget(m_logPath);
    logRow->addWidget(browse);
    chartsForm->addRow(m_fromLog, logRow);
    connect(browse, &QPushButton::clicked, this, &ReportDialog::chooseLog);
    layout->addWidget(charts);

    layout->addWidget(new QLabel(u"Висновок"_s, this));
    m_conclusion = new QPlainTextEdit(this);
    m_conclusion->setObjectName(names::mmConclusion);
    m_conclusion->setMinimumHeight(90);
    layout->addWidget(m_conclusion);

    m_saved = new QLabel(this);
    m_saved->setObjectName(names::lbReportSaved);
    m_saved->setWordWrap(true);
    m_saved->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_saved);

    auto *buttons = new QDialogButtonBox(this);
    auto *previewButton = buttons->addButton(u"Перегляд і друк"_s, QDialogButtonBox::ActionRole);
    previewButton->setObjectName(names::btPreview);
    auto *save = buttons->addButton(u"Зберегти PDF"_s, QDialogButtonBox::ActionRole);
    save->setObjectName(names::btSavePdf);
    auto *newVisit = buttons->addButton(u"Новий візит"_s, QDialogButtonBox::ResetRole);
    newVisit->setObjectName(names::btNewVisit);
    newVisit->setToolTip(u"Забути все прочитане і почати новий візит"_s);
    buttons->addButton(u"Закрити"_s, QDialogButtonBox::RejectRole);
    connect(previewButton, &QPushButton::clicked, this, &ReportDialog::preview);
    connect(save, &QPushButton::clicked, this, [this] { savePdf(); });
    connect(newVisit, &QPushButton::clicked, this, [this] {
        if (QMessageBox::question(this, windowTitle(), u"Забути все прочитане під час цього візиту?"_s)
            != QMessageBox::Yes)
            return;
        m_bench.newVisit();
        // refresh leaves the conclusion alone, so the text about the old visit has to be cleared
        // here.
        m_conclusion->clear();
        refresh();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Only the summary follows the visit as it changes. Calling refresh here would overwrite
    // vehicle fields the user is still typing.
    connect(&m_bench, &Workbench::visitChanged, this, [this] { m_summary->setText(visitSummary(m_bench.visit())); });
    m_summary->setText(visitSummary(m_bench.visit()));
    resize(520, 560);
}

// Replaces whatever is typed in the three vehicle fields with the values stored for the present
// passports, and drops the note about the last saved file. The chart source and the conclusion
// keep their state.
void ReportDialog::refresh()
{
    const Visit &v = m_bench.visit();
    m_summary->setText(visitSummary(v));
    const VehicleFields f =
        readVehicleFields(Ini(m_bench.iniPath()), reportPassportKey(v.enginePassport(), v.gasPassport()));
    m_registration->setText(f.registration);
    m_vin->setText(f.vin);
    m_mileage->setText(f.mileage);
    m_saved->clear();
}

// The range is kept as given and reaches addLogToReport only when reportInput runs; nothing is
// read from the log here.
void ReportDialog::setLogSource(const QString &path, int first, int last)
{
    m_logPath->setText(QDir::toNativeSeparators(path));
    m_logFirst = first;
    m_logLast = last;
    m_fromLog->setChecked(true);
}

void ReportDialog::chooseLog()
{
    const QString path = QFileDialog::getOpenFileName(this, u"Лог діагностики для графіків"_s,
                                                      m_bench.paths().logDir(), u"Логи (*.log* *.logs*)"_s);
    if (path.isEmpty())
        return;
    // A file picked by hand has no selected range, so 0 to the largest int takes in the whole log.
    setLogSource(path, 0, std::numeric_limits<int>::max());
}

// Reads the widgets, the ini file and the clock anew on each call and shows no message itself. The
// error text is written only on failure, so callers pass an empty string and test whether it is
// still empty. The input is returned even when the log could not be added.
ReportInput ReportDialog::reportInput(QString *error) const
{
    ReportInput in;
    in.visit = m_bench.visit();
    const Ini ini(m_bench.iniPath());
    in.fields.workshop = read(ini, keys::ReportWorkshop);
    in.fields.technician = read(ini, keys::ReportTechnician);
    in.fields.made = QDateTime::currentDateTime();
    in.fields.registration = m_registration->text().simplified();
    in.fields.vin = m_vin->text().simplified();
    in.fields.mileage = m_mileage->text().simplified();
    in.fields.conclusion = m_conclusion->toPlainText();
    // With the log chosen but its path blank, the charts come from the visit, as if the first
    // button were checked.
    if (m_fromLog->isChecked() && !m_logPath->text().trimmed().isEmpty()) {
        QString why;
        // The log is added whether or not the caller wants the reason; the null check guards only
        // the copying of the text.
        if (!addLogToReport(m_bench.paths().configDir(), m_bench.iniPath(), QDir::fromNativeSeparators(m_logPath->text().trimmed()),
                            m_logFirst, m_logLast, in, &why)
            && error)
            *error = why;
    } else {
        // The spin box counts minutes and visitCharts takes seconds: 5 becomes 300, while the
        // caption keeps the 5.
        const int seconds = m_minutes->value() * 60;
        in.charts = visitCharts(in.visit, seconds);
        in.chartsCaption = u"Останні %1 хв візиту."_s.arg(m_minutes->value());
    }
    return in;
}

// The key is taken from the visit at the time of the call, so fields typed before a passport was
// read are stored under the key that includes it. The three values are passed by position and must
// stay in the order registration, VIN, mileage.
void ReportDialog::rememberVehicle()
{
    const Visit &v = m_bench.visit();
    Ini ini(m_bench.iniPath());
    writeVehicleFields(ini, reportPassportKey(v.enginePassport(), v.gasPassport()),
                       {m_registration->text(), m_vin->text(), m_mileage->text()});
}

QString ReportDialog::savePdf()
{
    QString error;
    const ReportInput in = reportInput(&error);
    if (!error.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), error);
        return {};
    }
    // Stored before anything is written to disk, so a folder or PDF failure below does not lose
    // what was typed.
    rememberVehicle();
    const QString dir = m_bench.paths().reportDir();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(dir)) {
        QMessageBox::warning(this, windowTitle(), u"Не вдалося створити папку %1."_s.arg(QDir::toNativeSeparators(dir)));
        return {};
    }
    // The file name uses the same time and registration as the report's contents, because both
    // come from the one gathered input.
    const QString path = QDir(dir).filePath(reportFileName(in.fields.made, in.fields.registration));
    if (!writeReportPdf(in, path, &error)) {
        QMessageBox::warning(this, windowTitle(), error);
        return {};
    }
    m_saved->setText(u"Звіт збережено: "_s + QDir::toNativeSeparators(path));
    return path;
}

// The caller gets a dialog that deletes itself on closing. The preview dialog does not own a
// printer passed to it, so the printer is deleted on the destroyed signal, by which time the
// dialog's own destructor has finished with it.
QDialog *ReportDialog::makePreview()
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer->setDocName(u"Звіт про діагностику"_s);
    auto *dialog = new QPrintPreviewDialog(printer, this);
    dialog->setObjectName(names::fmReportPreview);
    dialog->setWindowTitle(u"Звіт про діагностику — перегляд"_s);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QObject::destroyed, this, [printer] { delete printer; });
    connect(dialog, &QPrintPreviewDialog::paintRequested, this, &ReportDialog::paintPreview);
    return dialog;
}

// The preview may ask for painting more than once, for example after a page setting changes, and
// each time the report is gathered again. No error is collected here; preview checks for one
// before the dialog opens.
void ReportDialog::paintPreview(QPrinter *printer)
{
    const ReportInput in = reportInput();
    buildReportDocument(in)->print(printer);
}

void ReportDialog::preview()
{
    QString error;
    // Called only for its error; the input itself is dropped, since paintPreview gathers its own.
    reportInput(&error);
    if (!error.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), error);
        return;
    }
    rememberVehicle();
    QDialog *dialog = makePreview();
    dialog->resize(900, 1000);
    // The hook has to run before exec, which blocks until the preview is closed.
    if (m_previewHook)
        m_previewHook(dialog);
    // The dialog is deleted once it closes, so the pointer must not be used after this call.
    dialog->exec();
}

} // namespace ventrak
