#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <vector>

namespace ventrak {

// The averaged table of an array file: rows of absolute-pressure ADC codes
// 43..163, columns of engine speed / 50 rpm 0..108.
struct ArrTable {
    static constexpr int kFirstRow = 43;
    static constexpr int kLastRow = 163;
    static constexpr int kRows = kLastRow - kFirstRow + 1; // 121
    static constexpr int kColumns = 109;

    std::vector<double> cells = std::vector<double>(kRows * kColumns, 0.0);

    // i: pressure code 43..163, j: column 0..108.
    double &at(int i, int j) { return cells[std::size_t((i - kFirstRow) * kColumns + j)]; }
    double at(int i, int j) const { return cells[std::size_t((i - kFirstRow) * kColumns + j)]; }
};

// The text of an arr file: 121 lines of 109 numbers, each followed by ";",
// lines ended by CR LF; numbers in the general format with up to 15
// significant digits and the locale's decimal separator, no group separator.
QByteArray arrFileText(const ArrTable &table, const QLocale &locale = QLocale());

// Writes the file whole or not at all (a temporary file replaces the old one);
// refused when `path` is one of `inputs` (the log it was computed from).
bool writeArrFile(const QString &path, const ArrTable &table, const QLocale &locale, QString *error = nullptr,
                  const QStringList &inputs = {});

// What the map editor's overlay reads back: line by line from row 43, each
// field up to its semicolon. A field takes "," or "." as its decimal point
// whatever the locale (never as a group separator), so a file written on a
// desktop with the other point reads the same; `locale` is not needed. A field that is not a number stores 0 and adds
// "ip=" + row + "  ipf=" + column to `faults`; rows the file does not reach
// stay 0; lines past row 163 are ignored.
struct ArrRead {
    ArrTable table;
    QStringList faults;
    bool opened = false;
    QString error; // why the file could not be read
};
ArrRead parseArrText(const QByteArray &text, const QLocale &locale = QLocale());
ArrRead readArrFile(const QString &path, const QLocale &locale = QLocale());

} // namespace ventrak
