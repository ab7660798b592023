#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace ventrak {

enum class CalibrationKind { Option = 0, Constant = 1, Table2D = 2, Table3D = 3 };

// One line of the calibration catalogue (EKSPL103.cfg), fields cut out by
// fixed character columns.
struct CatalogueEntry {
    int group = 0;
    QString name;
    CalibrationKind kind = CalibrationKind::Option;
    int address = 0;
    int size = 0;
    int decimals = 0;
    int bit = 0;
    QString units;
    int points = 0;
    int xStart = 0;
    int xStep = 0;
    int yMin = 0;
    int yMax = 0;
    QString xCaption;
    QString yCaption;
    int divisor = 1;
    bool supported = false;
    bool online = false;
    int isolineList = 0;
    int lineNumber = 0; // 1-based line of the catalogue file
};

struct CatalogueParse {
    QList<CatalogueEntry> entries;
    QStringList errors; // one Ukrainian message per refused line
};

// One line; false with a reason when a field is not a number or out of range.
bool parseCatalogueLine(const QString &line, CatalogueEntry &entry, QString *error = nullptr);
// The line that parseCatalogueLine reads back as `entry` (fields padded
// to their columns; a field too long for its columns is cut).
QString formatCatalogueLine(const CatalogueEntry &entry);
// Every non-blank line; refused lines are left out and named in `errors`.
CatalogueParse parseCatalogue(const QStringList &lines);

// An isoline list (List<n>.cfg): the caption of the isoline parameter, then
// one label per isoline.
struct IsolineList {
    QString caption;
    QStringList labels;
};
IsolineList parseIsolineList(const QStringList &lines);

// Isoline count that the comparison marks use, from the list number alone.
int isolineCountForCompare(int listNumber);

// Bytes a calibration occupies in the window (options: the one byte).
int calibrationByteCount(const CatalogueEntry &entry, int isolines);

// Checks of a catalogue against the window and its isoline lists; one message
// per fault. `isolineCounts[n]` is the label count of List<n>.cfg, -1 when missing.
QStringList checkCatalogue(const QList<CatalogueEntry> &entries, const QList<int> &isolineCounts);

// Group name shown in the all-calibrations view; empty for unknown numbers.
QString NameParam(int group);
// The tree caption of node `index` (0 root .. 25) and its parent (-1 root).
QString groupTreeCaption(int index);
int groupTreeParent(int index);
inline constexpr int kGroupCount = 25;

// The name without "/" and "\" (default file names).
QString ukr(const QString &text);

// Help page of a calibration, relative to the HELP folder ("const/C_X.html"),
// or empty when the name has no known prefix.
QString helpPageFor(const QString &calibrationName);

} // namespace ventrak
