/*
 * Turns one calibration of the firmware image into editable text and back: tables and curves as
 * tab-separated rows, options and constants as a single value. Both table directions start from
 * shapeOf, which derives the header, point labels and isoline count from the catalogue entry and
 * its list, so an import is compared with the same labels an export writes. The image holds a
 * table isoline after isoline while the text has one row per point, so both loops transpose
 * through k * points + p. Both setters write into a copy of the image and assign it back as their
 * last step, which leaves the caller's bytes unchanged on a refusal.
 */
#include "core/firmware/CalibrationText.h"

#include "core/firmware/FirmwareValues.h"
#include "core/firmware/TableEditorMath.h"
#include "core/text/NumberGrid.h"
#include "core/text/TypedNumber.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// Returns false in all cases, so a bool function can report and leave in one statement; functions
// returning an optional call it and then return nullopt themselves. A null `error` drops the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// A label as one field: tabs and line breaks would split it.
QString field(QString text)
{
    // Each separator becomes one blank, so the column count of the row stays right. The ends are
    // trimmed because the import trims its header cells before comparing them with these.
    text.replace(u'\t', u' ');
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text.trimmed();
}

// What the text of a table must look like: `header` has isolines + 1 fields, the point caption
// first, and `pointLabels` has one label per point. A curve counts as one isoline.
struct TableShape {
    int isolines = 1;
    QStringList header;
    QStringList pointLabels;
};

// Checks kind, point count, isoline list and address range in that order; callers may read the
// table's bytes once it returns a shape. `list` is consulted for a 3D table alone, so a curve may
// pass null.
std::optional<TableShape> shapeOf(const QByteArray &image, const CatalogueEntry &e, const IsolineList *list,
                                  QString *error)
{
    TableShape s;
    if (e.kind != CalibrationKind::Table2D && e.kind != CalibrationKind::Table3D) {
        fail(error, u"«%1» не є таблицею: для неї є fw get і fw set."_s.arg(e.name));
        return std::nullopt;
    }
    if (e.points < 1) {
        fail(error, u"Таблиця «%1» не має точок."_s.arg(e.name));
        return std::nullopt;
    }
    s.header.append(field(e.xCaption));
    if (e.kind == CalibrationKind::Table3D) {
        if (!list || list->labels.isEmpty()) {
            fail(error, u"Не знайдено файл %1 зі списком ізоліній."_s.arg(u"List%1.cfg"_s.arg(e.isolineList)));
            return std::nullopt;
        }
        s.isolines = int(list->labels.size());
        for (const QString &l : list->labels)
            s.header.append(field(l));
    } else {
        // A curve without a value-axis caption uses its name as the column title, so that the
        // column can still be recognised on import.
        s.header.append(field(e.yCaption.isEmpty() ? e.name : e.yCaption));
    }
    // Two bytes per value, multiplied in 64 bits so that large counts can't wrap round before the
    // range test. With 16 isolines of 16 points the table takes 512 bytes, so the last address
    // that fits is image.size() - 512.
    const qint64 bytes = qint64(s.isolines) * e.points * 2;
    if (e.address < 0 || e.address + bytes > image.size()) {
        fail(error, u"Таблиця «%1» лежить поза вікном калібрувань."_s.arg(e.name));
        return std::nullopt;
    }
    for (int p = 0; p < e.points; ++p)
        s.pointLabels.append(pointLabel(e.xStart, e.xStep, p));
    return s;
}

// Keeps a zero divisor out of the scaling. parseCatalogueLine refuses one for tables, but an entry
// filled in another way can still hold it.
int divisorOf(const CatalogueEntry &e) { return e.divisor == 0 ? 1 : e.divisor; }

} // namespace

std::optional<QString> calibrationTableText(const QByteArray &image, const CatalogueEntry &e, const IsolineList *list,
                                            QString *error)
{
    const std::optional<TableShape> s = shapeOf(image, e, list, error);
    if (!s)
        return std::nullopt;
    const QList<qint16> raw = readTableRaw(image, e.address, s->isolines * e.points);
    QList<QStringList> rows{s->header};
    for (int p = 0; p < e.points; ++p) {
        QStringList row{s->pointLabels[p]};
        // Picks point p out of each isoline in turn: with 4 points, isoline 2 at point 1 is raw[2
        // * 4 + 1], the tenth value.
        for (int k = 0; k < s->isolines; ++k)
            row.append(tsvNumber(tableValue(raw[k * e.points + p], divisorOf(e)), u'.'));
        rows.append(row);
    }
    return formatTsv(rows);
}

// Works from the outside in: row count, header, then each row's width, label and cells. The first
// mismatch ends the import with its reason, before anything is written.
bool setCalibrationTableText(QByteArray &image, const CatalogueEntry &e, const IsolineList *list, const QString &text,
                             QString *error)
{
    const std::optional<TableShape> s = shapeOf(image, e, list, error);
    if (!s)
        return false;
    const QList<QStringList> rows = splitTsv(text);
    if (rows.size() != e.points + 1)
        return fail(error, u"Таблиця «%1» має %2 точок: потрібно рядок заголовка і %2 рядків, а в тексті %3 рядків."_s
                               .arg(e.name)
                               .arg(e.points)
                               .arg(rows.size()));
    QStringList header = rows.first();
    for (QString &h : header)
        h = h.trimmed();
    if (header.size() != s->header.size())
        return fail(error, u"Рядок заголовка має %1 стовпців, а таблиця «%2» — %3 (підпис точок і %4 ізоліній)."_s
                               .arg(header.size())
                               .arg(e.name)
                               .arg(s->header.size())
                               .arg(s->header.size() - 1));
    // Starts at 1, so the point caption in column 0 is not compared. The isoline labels must match
    // in order, as a column's position alone decides which isoline it is written to; c + 1 is the
    // column number counted from 1.
    for (int c = 1; c < header.size(); ++c)
        if (header[c] != s->header[c])
            return fail(error, u"Стовпець %1 заголовка: «%2», а в таблиці «%3»."_s.arg(c + 1).arg(header[c], s->header[c]));
    const CellLimits limits = tableValueLimits(divisorOf(e));
    // Gives a list of the right size to index into; the loops below replace each element.
    QList<qint16> raw = readTableRaw(image, e.address, s->isolines * e.points);
    for (int p = 0; p < e.points; ++p) {
        const QStringList &row = rows[p + 1];
        if (row.size() != s->header.size())
            return fail(error, u"Рядок %1 (точка «%2») має %3 полів, а потрібно %4."_s.arg(p + 2)
                                   .arg(s->pointLabels[p])
                                   .arg(row.size())
                                   .arg(s->header.size()));
        // Rows are matched by position, so a label in the wrong place means that its values would
        // land on another point. p + 2 is the row number in the text: one for the header and one
        // for counting from 1.
        if (row.first().trimmed() != s->pointLabels[p])
            return fail(error, u"Рядок %1: точка «%2», а в таблиці «%3»."_s.arg(p + 2).arg(row.first().trimmed(),
                                                                                          s->pointLabels[p]));
        for (int k = 0; k < s->isolines; ++k) {
            const QString where = e.kind == CalibrationKind::Table3D
                ? u"Точка «%1», ізолінія «%2»"_s.arg(s->pointLabels[p], s->header[k + 1])
                : u"Точка «%1»"_s.arg(s->pointLabels[p]);
            const TypedNumber n = parseWrittenNumber(row[k + 1]);
            // ok() is tested first because `value` is dereferenced right after it. Infinity and
            // NaN are refused here, before the limits and the conversion to 16 bits.
            if (!n.ok() || !std::isfinite(*n.value))
                return fail(error, where + u": «"_s + row[k + 1].trimmed().left(40) + u"» не є числом."_s);
            // A number beyond the limits is refused rather than stored as the nearest limit, so
            // what was typed is not changed silently.
            if (holdToLimits(*n.value, limits).held)
                return fail(error, where + u": значення %1 поза межами %2…%3."_s.arg(numberForMessage(*n.value, 6),
                                                                                   numberForMessage(limits.minimum, 6),
                                                                                   numberForMessage(limits.maximum, 6)));
            raw[k * e.points + p] = tableRawFromValue(*n.value, divisorOf(e));
        }
    }
    // The copy is where a failing write would end up; `image` gets the new bytes after
    // writeTableRaw has succeeded.
    QByteArray out = image;
    if (!writeTableRaw(out, e.address, raw))
        return fail(error, u"Таблиця «%1» лежить поза вікном калібрувань."_s.arg(e.name));
    image = out;
    return true;
}

std::optional<QString> calibrationScalarText(const QByteArray &image, const CatalogueEntry &e, QString *error)
{
    if (e.kind == CalibrationKind::Option)
        return QString::number(optionBit(image, e));
    if (e.kind != CalibrationKind::Constant) {
        fail(error, u"«%1» — таблиця: для неї є fw table."_s.arg(e.name));
        return std::nullopt;
    }
    // Has to come before the read and the power of ten below, which both rely on a size and a
    // decimal count that are supported.
    if (!constantRange(e.size, e.decimals)) {
        fail(error, u"Константа «%1» має розмір або кількість знаків, яких програма не читає."_s.arg(e.name));
        return std::nullopt;
    }
    const qint64 raw = constantRaw(image, e);
    // The sign is kept apart because integer division loses it for small values: raw -5 with 2
    // decimals gives 0 and 05, and the text must be "-0.05".
    const QString sign = raw < 0 ? u"-"_s : QString();
    const qint64 a = raw < 0 ? -raw : raw;
    qint64 scale = 1;
    for (int i = 0; i < e.decimals; ++i)
        scale *= 10;
    QString text = sign + QString::number(a / scale);
    // Pads the fraction with leading zeros: raw 1205 with 2 decimals is 12 and 5, written "12.05"
    // and not "12.5". Integer arithmetic keeps the digits exact.
    if (e.decimals > 0)
        text += u'.' + QString::number(a % scale).rightJustified(e.decimals, u'0');
    return text;
}

bool setCalibrationScalarText(QByteArray &image, const CatalogueEntry &e, const QString &text, QString *error)
{
    const QString t = text.trimmed();
    if (e.kind == CalibrationKind::Option) {
        // Needs no initial value: two branches assign it and the third returns.
        bool on;
        if (t == u"1"_s || t == u"Увімкнено"_s)
            on = true;
        else if (t == u"0"_s || t == u"Вимкнено"_s)
            on = false;
        else
            return fail(error, u"Опція «%1» приймає 1 або 0, а не «%2»."_s.arg(e.name, t.left(40)));
        QByteArray out = image;
        if (!setOptionBit(out, e.address, e.bit, on))
            return fail(error, u"Опція «%1» лежить поза вікном калібрувань."_s.arg(e.name));
        image = out;
        return true;
    }
    if (e.kind != CalibrationKind::Constant)
        return fail(error, u"«%1» — таблиця: для неї є fw table … --set."_s.arg(e.name));
    // Parsing and range checks for the constant's size and decimals happen in this call; an empty
    // `raw` is the refusal, with its reason in `error`.
    const ConstantInput in = readConstantInput(t, e);
    if (!in.raw)
        return fail(error, u"«%1»: %2"_s.arg(e.name, in.error));
    QByteArray out = image;
    if (!storeConstant(out, e.address, e.size, *in.raw))
        return fail(error, u"Константа «%1» лежить поза вікном калібрувань."_s.arg(e.name));
    image = out;
    return true;
}

} // namespace ventrak
