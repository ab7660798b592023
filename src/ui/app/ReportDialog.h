#pragma once

#include "core/report/ReportData.h"

#include <QDialog>

#include <functional>
#include <limits>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QPrinter;

namespace ventrak {

class Workbench;

// "Звіт про діагностику": the vehicle fields and the conclusion, where the
// charts come from, then the preview (print) or a PDF in the REPORT folder.
// The report itself is laid out by the one layout the command line uses.
class ReportDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReportDialog(Workbench &bench, QWidget *parent = nullptr);

    // Fills the fields for the visit as it stands (vehicle fields as last
    // typed for its passport).
    void refresh();
    // What the report shows now.
    ReportInput reportInput(QString *error = nullptr) const;
    // Saves the PDF into REPORT; the path, or empty with the reason shown.
    QString savePdf();
    // Builds the preview dialog (not shown); tests look at it, the button
    // shows it.
    QDialog *makePreview();
    // The log explorer's report: its charts over a range and the marks.
    void setLogSource(const QString &path, int first, int last);
    void setPreviewHook(std::function<void(QDialog *)> hook) { m_previewHook = std::move(hook); }

private:
    void preview();
    void rememberVehicle();
    void chooseLog();
    void paintPreview(QPrinter *printer);

    Workbench &m_bench;
    QLabel *m_summary = nullptr;
    QLineEdit *m_registration = nullptr;
    QLineEdit *m_vin = nullptr;
    QLineEdit *m_mileage = nullptr;
    QPlainTextEdit *m_conclusion = nullptr;
    QRadioButton *m_fromVisit = nullptr;
    QRadioButton *m_fromLog = nullptr;
    QSpinBox *m_minutes = nullptr;
    QLineEdit *m_logPath = nullptr;
    QLabel *m_saved = nullptr;
    int m_logFirst = 0;
    int m_logLast = std::numeric_limits<int>::max(); // the whole log
    std::function<void(QDialog *)> m_previewHook;
};

} // namespace ventrak
