/*
 * Decodes raw engine answers into the batch structs that the user interface receives. Positions
 * are 1-based in the receive buffer, and the description tables say which position, length, code
 * and bit each grid row reads. Grid lists get one entry per table row, null where the row has no
 * position, so an index always means the same row. Apart from the tables and settings passed in,
 * the functions keep no state between answers; text formatting and locale parsing depend on the
 * default locale.
 */
#include "core/engine/EngineDecode.h"

#include "core/engine/KLine.h"
#include "core/tables/DecodeCodes.h"
#include "core/tables/DescriptionTables.h"
#include "core/tables/FuelConsumption.h"
#include "core/tables/NumberFormat.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak {



namespace {

// Reports a missing cell the same way as a non-numeric one, so callers need to check only ok.
int cellInt(const QStringList &row, int i, bool *ok)
{
    if (i >= row.size()) {
        *ok = false;
        return 0;
    }
    return row.at(i).trimmed().toInt(ok);
}

int cellIntOr(const QStringList &row, int i, int fallback)
{
    bool ok = false;
    const int v = cellInt(row, i, &ok);
    return ok ? v : fallback;
}

// A position outside the frame reads as a clear bit, so a short answer switches things off instead
// of reading past the buffer.
bool bitAt(const QByteArray &rx, int pos, int bit)
{
    if (pos < 1 || pos > rx.size())
        return false;
    return (static_cast<unsigned char>(rx.at(pos - 1)) >> bit) & 1;
}

// Reads back a number that was formatted for display: "0,46" becomes "0.46" before conversion. It
// expects text without thousands grouping.
double parseLocaleNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.replace(QLocale().decimalPoint(), u"."_s);
    t.replace(u',', u'.');
    return t.toDouble(ok);
}

std::optional<int> rawValue(const QByteArray &rx, int pos, int count) { return rawFieldValue(rx, pos, count); }

std::optional<double> number(const QByteArray &rx, int pos, int count, int code, int bit)
{
    return DOut(rx, pos, count, code, bit);
}

// A negative bitCell stands for a grid without a bit column and passes bit "0". Missing cells
// reach DOutS as empty strings.
QString rowText(const QByteArray &rx, const QStringList &row, int startCell, int countCell, int codeCell, int bitCell,
                const DecodeContext &ctx = {})
{
    return DOutS(rx, row.value(startCell), row.value(countCell), row.value(codeCell),
                 bitCell >= 0 ? row.value(bitCell) : u"0"_s, ctx);
}

// The grids skip null entries (rows the answer does not cover), so a row the
// answer does cover must carry a non-null text even when it is empty: a code-10
// bit back at 0 clears its "Так".
QString writtenText(const QString &text)
{
    return text.isNull() ? QString(QLatin1StringView("")) : text;
}

// Positions of the values decoded without the tables. Both layouts are filled by member order, so
// a new member must be added at the same place in each initializer.
struct FixedPositions {
    int n, angle, t, valve, valveCount, s, sCount;
    int status1, status2, status3;
};

} // namespace

// First reads the few fixed values, then walks the live table, and last fills the chart points,
// fuel text and indicators. The fixed values come first because the computed fuel rows need them.
EngineDiagBatch decodeDiagnostics(const EngineTables &tables, const QByteArray &rx, bool extended,
                                  const EngineDecodeSettings &st)
{
    EngineDiagBatch b;
    b.extended = extended;
    const FixedPositions fp = extended ? FixedPositions{13, 17, 19, 43, 2, 47, 2, 35, 36, 76}
                                       : FixedPositions{28, 32, 34, 48, st.ecuType == 0 ? 1 : 2, 46, 1, 24, 25, 26};
    const int n = rawValue(rx, fp.n, 2).value_or(0);
    const int t = int(std::trunc(number(rx, fp.t, 2, 2, 0).value_or(0)));
    const int s = rawValue(rx, fp.s, fp.sCount).value_or(0);

    if (!extended) {
        // Offset 11 is position 12 in the 1-based count; a short frame gives fewer than four
        // bytes.
        b.configBytes = rx.mid(11, 4);
        b.klav = 1.0;
        b.klavText = u"KLZ="_s + formatFixed(1.0L, 4);
    }

    b.liveValues.reserve(tables.live.size());
    DecodeContext ctx;
    ctx.gasFormula = st.gasFormulaFlag;
    for (int r = 0; r < tables.live.size(); ++r) {
        const QStringList &row = tables.live.at(r);
        bool ok = false;
        const int p = cellInt(row, 4, &ok);
        QString value;
        // Cell 4 is a frame position from 1 to 221, or one of two markers: 222 and 333 name the
        // computed fuel figures. Any other content leaves the value null.
        if (ok && p > 0 && p < 222) {
            value = rowText(rx, row, 4, 5, 6, 8, ctx);
        } else if (ok && p == 222) {
            value = RozhidG(n, st.injectionType, st.injectorFlow, t);
        } else if (ok && p == 333) {
            value = RozhidS(n, s, st.injectorFlow, st.injectionType, t);
        }
        b.liveValues.append(value);
        // These two rows also feed values outside the grid, found by name. Klav is taken from
        // extended answers only, since normal ones have already set it to 1.0. If the text doesn't
        // parse, the optional keeps its earlier state.
        const QString name = row.value(0).trimmed();
        if (!value.isNull()) {
            if (extended && name == u"Klav"_s) {
                bool numOk = false;
                const double v = parseLocaleNumber(value, &numOk);
                if (numOk) {
                    b.klav = v;
                    b.klavText = u"KLZ="_s + value;
                }
            } else if (name == u"Alam1"_s) {
                bool numOk = false;
                const double v = parseLocaleNumber(value, &numOk);
                if (numOk) {
                    b.alam1 = v;
                    b.alam1Text = u"U lambda = "_s + value;
                }
            }
        }
    }

    {
        ChartPoints c;
        c.rpm = n;
        c.ignitionAngle = number(rx, fp.angle, 2, 1, 0).value_or(0);
        c.idleValve = rawValue(rx, fp.valve, fp.valveCount).value_or(0);
        b.points = c;
        if (st.drawCharts)
            b.charts = c;
    }
    // With s above 0 the text gives consumption per 100 km; at 0, or when the field yields no
    // value, it gives consumption per hour.
    b.fuelText = s > 0 ? RozhidS(n, s, st.injectorFlow, st.injectionType, t) + u" л/100 км "_s
                       : RozhidG(n, st.injectionType, st.injectorFlow, t) + u" л/год "_s;

    using I = Indicator;
    auto &ind = b.indicators;
    // The pairs below repeat kExtendedIndicatorSources and kNormalIndicatorSources in
    // IndicatorBits.h, so a changed position has to be changed in both places.
    const auto set = [&](I i, int pos, int bit) { ind[std::size_t(i)] = bitAt(rx, pos, bit); };
    if (extended) {
        set(I::Prg, 36, 6);
        set(I::Stb, 35, 4);
        set(I::Xx, 35, 1);
        set(I::Pxx, 35, 3);
        set(I::Prv, 35, 7);
        set(I::Ptn, 35, 2);
        set(I::Prs, 35, 0);
        set(I::Dtn, 36, 3);
        set(I::Err, 36, 2);
        set(I::Tab, 76, 4);
        set(I::Obm, 36, 7);
        set(I::Force, 76, 0);
        set(I::Uoz, 76, 1);
        set(I::Rxx, 76, 3);
        // While the window is closed the list stays empty. When open, the mask with 7 keeps the
        // bit number within one byte, and a clear bit gives an empty non-null string that erases
        // an old "Так".
        if (st.flagsWindowOpen) {
            for (const QStringList &row : tables.flags) {
                bool ok = false;
                const int p = cellInt(row, 4, &ok);
                if (ok && p > 0)
                    b.flagsValues.append(bitAt(rx, p, cellIntOr(row, 5, 0) & 7) ? u"Так"_s : QString(u""_s));
                else
                    b.flagsValues.append(QString());
            }
        }
    } else {
        set(I::Prg, 26, 7);
        set(I::Stb, 24, 4);
        set(I::Xx, 24, 1);
        set(I::Pxx, 24, 3);
        set(I::Prv, 24, 7);
        set(I::Ptn, 24, 2);
        set(I::Prs, 24, 0);
        set(I::Dtn, 25, 3);
        set(I::Err, 25, 2);
        set(I::Tab, 26, 4);
        // Normal answers have no source for this lamp.
        ind[std::size_t(I::Obm)] = false;
        set(I::Force, 26, 0);
        set(I::Uoz, 26, 1);
        set(I::Rxx, 26, 3);
    }
    return b;
}

EngineGridBatch decodeWindowGrid(EngineGridBatch::Kind kind, const QList<QStringList> &rows, const QByteArray &rx)
{
    EngineGridBatch b;
    b.kind = kind;
    for (const QStringList &row : rows) {
        bool ok = false;
        const int p = cellInt(row, 4, &ok);
        if (ok && p > 0)
            b.values.append(writtenText(rowText(rx, row, 4, 5, 6, -1)));
        else
            b.values.append(QString());
    }
    return b;
}

// Takes the throttle voltage from an ADC answer, whose position depends on the ECU model; other
// models give nullopt and the dialog gets no update.
std::optional<CalibrationBatch> calibrationFromAdc(int ecuType, const QByteArray &rx)
{
    int pos = 0;
    if (ecuType == 0 || ecuType == 1)
        pos = 30;
    else if (ecuType == 2)
        pos = 28;
    else
        return std::nullopt;
    const auto v = number(rx, pos, 2, 6, 0);
    if (!v)
        return std::nullopt;
    CalibrationBatch c;
    c.voltageText = DOutS(rx, pos, 2, 6, 0);
    // The bar counts thousandths: 2.5 becomes 2500, and values beyond 0..5000 stop at the ends.
    c.progress = std::clamp(int(std::trunc(*v * 1000)), 0, 5000);
    return c;
}

// Here the position is in cell 3 and the bit in cell 4, one column earlier than in the flags
// table. The result is in the form mergeCurrentErrors expects.
CurrentErrorsBatch decodeCurrentErrors(const QList<QStringList> &rows, const QByteArray &rx)
{
    CurrentErrorsBatch b;
    for (const QStringList &row : rows) {
        bool ok = false;
        const int p = cellInt(row, 3, &ok);
        if (ok && p > 0)
            b.values.append(bitAt(rx, p, cellIntOr(row, 4, 0) & 7) ? u"Так"_s : QString(u""_s));
        else
            b.values.append(QString());
    }
    return b;
}

// Position 12 tells the outcome: 0x58 means codes follow, 0x7F means refusal. With anything else
// both flags stay false and the memo is empty.
StoredErrorsBatch decodeStoredErrors(const QStringList &catalogue, const QByteArray &rx)
{
    StoredErrorsBatch b;
    QStringList lines;
    const auto at = [&](int pos) { return pos >= 1 && pos <= rx.size() ? int(static_cast<unsigned char>(rx.at(pos - 1))) : -1; };
    if (at(12) == 0x58) {
        b.read = true;
        const int c = std::max(0, at(13));
        if (c > 0) {
            const QString separator(99, u'=');
            lines << u"Виявлено помилки в кількості - "_s + QString::number(c) + u" шт."_s << separator;
            for (int i = 1; i <= c; ++i) {
                // Each code takes three bytes from position 14 on, and the third is not read: code
                // 1 is at 14 and 15, code 2 at 17 and 18.
                const int hi = at(3 * i + 11);
                const int lo = at(3 * i + 12);
                if (hi < 0 || lo < 0)
                    break; // a count larger than the answer: show what it holds
                const QString line = lookupTroubleCode(catalogue, quint8(hi), quint8(lo));
                b.codes << troubleCodeText(quint8(hi), quint8(lo));
                // The batch gets an entry even without a catalogue text, so codes and lines stay
                // parallel; the memo skips the empty ones.
                b.lines << line;
                if (!line.isEmpty())
                    lines << line;
            }
            lines << separator;
        } else {
            lines << u"Помилки ЕСКД, відсутні."_s;
        }
    }
    if (at(12) == 0x7F) {
        b.refused = true;
        lines << u"Блок керування відхилив запит на отримання помилок ЕСКД!"_s;
    }
    b.memoText = lines.join(u'\n');
    return b;
}

// The accept flag tells which step was answered, the finish or the start. A refusal sets only the
// instruction, so the button keeps its caption and the same step can be repeated.
CalibrationBatch calibrationAnswer(bool accept, bool positive)
{
    CalibrationBatch c;
    if (!accept) {
        if (positive) {
            c.buttonText = u"Прийняти"_s;
            c.instruction = u"Процедуру калібрування датчика положення дросельної заслінки запущено. Натисніть на "
                            u"педаль акселератора до упору та натисніть кнопку \"Прийняти\"."_s;
        } else {
            c.instruction = u"Блок керування відхилив команду запуску процедури калібрування дросельної заслінки. "
                            u"За потреби повторіть спробу ще раз."_s;
        }
    } else {
        if (positive) {
            c.buttonText = u"Почати"_s;
            c.instruction = u"Успішно завершено."_s;
        } else {
            c.instruction = u"Блок керування відхилив команду завершення процедури калібрування дросельної "
                            u"заслінки. За потреби повторіть спробу ще раз."_s;
        }
    }
    return c;
}

// Identifies the answer by the request that caused it: the local identifier gives the type, then
// the request must match that type's read or write. Other requests give nullopt.
std::optional<ControlAnswerBatch> decodeControlAnswer(const QByteArray &request, const QByteArray &rx)
{
    if (request.size() != 9 || !request.startsWith(QByteArray::fromHex("8510F130")))
        return std::nullopt;
    const auto lid = std::uint8_t(request.at(4));
    int type = 0;
    for (int t = 2; t <= 19; ++t)
        if (kline::controlLocalId(t) == lid)
            type = t;
    if (type == 0)
        return std::nullopt;
    const bool isRead = request == kline::controlRequest(type, kline::ControlMode::Read);
    // Only the first six bytes are compared, so a write matches whatever value it carries.
    const bool isWrite = request.left(6) == kline::controlRequest(type, kline::ControlMode::Write).left(6);
    if (!isRead && !isWrite)
        return std::nullopt;
    ControlAnswerBatch b;
    b.type = type;
    if (kline::controlIsOnOff(type)) {
        // The state is the byte at position 16, so the frame needs at least 16 bytes.
        if (rx.size() < 16)
            return std::nullopt;
        b.onOffState = static_cast<unsigned char>(rx.at(15));
        return b;
    }
    // The identifier selects the decode code for the two-byte value; all identifiers but these two
    // use code 0.
    const int code = lid == 0x44 ? 1 : lid == 0x43 ? 2 : 0;
    const auto v = number(rx, 16, 2, code, 0);
    if (!v)
        return std::nullopt;
    b.value = v;
    b.valueText = DOutS(rx, 16, 2, code, 0);
    return b;
}

} // namespace ventrak
