#pragma once

#include "core/logs/ExportRange.h"

#include <QDialog>

class QLineEdit;

namespace ventrak {

class RadioGroup;

// "Експорт логфайлу": where to export (workbook or array) and the record
// range; "Почати" checks the range and stays open with a message while a
// check fails.
class LogExportDialog : public QDialog {
    Q_OBJECT
public:
    explicit LogExportDialog(QWidget *parent = nullptr);

    // Before each showing: the range 0..last and what the checks need.
    void prepare(int lastRecord, const QString &extension);

    ExportTarget target() const;
    int begin() const;
    int end() const;

    // The message of the first failing check (nullopt: accepted); shown by
    // "Почати", public for the tests.
    std::optional<QString> check() const;

public slots:
    void start();

private:
    void targetChanged(int index);

    RadioGroup *m_target = nullptr;
    QLineEdit *m_begin = nullptr;
    QLineEdit *m_end = nullptr;
    int m_last = -1;
    QString m_extension;
};

} // namespace ventrak
