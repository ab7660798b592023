/*
 * Lays out a diagnostic visit as HTML in a QTextDocument and prints it to an A4 PDF.
 * buildReportDocument appends the sections to one string in reading order, draws the charts as
 * images and registers them as document resources that the img tags name, then parses the string
 * in one go. The small helpers return HTML fragments; most escape their text, while row and the
 * line lambda take cells that are already HTML. writeReportPdf prints into memory and passes the
 * finished bytes on to be written. Fonts and painting need a QGuiApplication, which
 * makeReportApplication creates.
 */
#include "report/ReportDocument.h"

#include "core/files/AtomicFile.h"

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

const QString kFontFamily = u"DejaVu Sans"_s;
// Chart pictures are drawn large and shown at the text column's width.
constexpr int kChartWidth = 1800;
constexpr int kChartHeight = 420;
constexpr int kChartShownWidth = 640;

// Escaping comes first, or the inserted br tags would be escaped too. "\r\n" is replaced before
// the single characters so that one Windows line break does not become two.
QString esc(const QString &text)
{
    QString out = text.toHtmlEscaped();
    out.replace(u"\r\n"_s, u"<br/>"_s).replace(u'\n', u"<br/>"_s).replace(u'\r', u"<br/>"_s);
    return out;
}

// The result is escaped HTML; passing it through esc again would show the entities as text.
QString orDash(const QString &text)
{
    return text.trimmed().isEmpty() ? u"—"_s : esc(text.trimmed());
}

// An invalid time gives an empty string, so a table cell stays blank.
QString timeText(const QDateTime &t)
{
    return t.isValid() ? t.toString(u"HH:mm:ss"_s) : QString();
}

QString unitName(VisitUnit unit)
{
    switch (unit) {
    case VisitUnit::Engine:
        return u"ЕБК (збережені)"_s;
    case VisitUnit::EngineCurrent:
        return u"ЕБК (поточні)"_s;
    case VisitUnit::Gas:
        return u"ГБО (ЕЕПРОМ)"_s;
    }
    return {};
}

QString heading(const QString &text)
{
    return u"<h2 style=\"font-size:12pt; margin-top:14px; margin-bottom:4px;\">"_s + esc(text) + u"</h2>"_s;
}

// Takes plain text, not HTML: any tags in it would be printed literally.
QString plain(const QString &text)
{
    return u"<p>"_s + esc(text) + u"</p>"_s;
}

// The table is left open: the caller appends its rows and the closing tag. Headers are escaped
// here, unlike the cells in row.
QString tableStart(const QStringList &headers)
{
    QString h = u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\" "
                u"style=\"border-collapse:collapse; border-color:#808080;\"><tr>"_s;
    for (const QString &c : headers)
        h += u"<th bgcolor=\"#e8e8e8\" align=\"left\">"_s + esc(c) + u"</th>"_s;
    return h + u"</tr>"_s;
}

// Cells go in as they are, so that they can hold line breaks from codesHtml; the caller must
// escape plain text first.
QString row(const QStringList &cellsHtml)
{
    QString h = u"<tr>"_s;
    for (const QString &c : cellsHtml)
        h += u"<td>"_s + c + u"</td>"_s;
    return h + u"</tr>"_s;
}

// The codes of a reading, one per line: "P0130 - Давач кисню №1: ..." as the
// window shows them; names for readings without codes.
QString codesHtml(const ErrorsReading &r)
{
    // A refusal is tested before the empty list, otherwise a unit that refused would be reported
    // as having no errors.
    if (r.refused)
        return u"Блок відмовив у читанні помилок"_s;
    if (r.codes.isEmpty())
        return u"Помилок немає"_s;
    QStringList lines;
    for (const VisitCode &c : r.codes) {
        // An entry without a code shows its text, and a code without a text gets a note that it is
        // not in the list. When both are present the text alone is printed, so it has to carry the
        // code itself.
        if (c.code.isEmpty())
            lines << esc(c.text);
        else if (c.text.isEmpty())
            lines << esc(c.code) + u" (немає в переліку помилок)"_s;
        else
            lines << esc(c.text);
    }
    return lines.join(u"<br/>"_s);
}

QString valuesTable(const QList<VisitValue> &values)
{
    QString h = tableStart({u"Парам."_s, u"Знач."_s, u"Од.вим."_s, u"Назва параметру"_s});
    for (const VisitValue &v : values)
        h += row({esc(v.name), esc(v.value), esc(v.units), esc(v.title)});
    return h + u"</table>"_s;
}

// Nice round steps for an axis from lo to hi.
double niceStep(double span)
{
    // Written as a negation so that NaN is caught along with zero and negative spans, for which
    // the logarithm below is useless.
    if (!(span > 0))
        return 1;
    // Aims at about five intervals and rounds the step up to 1, 2, 5 or 10 times a power of ten: a
    // span of 43 gives 8.6, magnitude 1, step 10.
    const double raw = span / 5;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (raw <= m * mag)
            return m * mag;
    }
    // The magnitude is chosen so that raw lies below ten times it, so the loop normally returns;
    // this covers a rounding error in the logarithm.
    return 10 * mag;
}

QImage chartImage(const ReportSeries &s)
{
    QImage img(kChartWidth, kChartHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(kFontFamily);
    f.setPixelSize(26);
    p.setFont(f);
    // The margins hold the texts: 150 pixels on the left for value labels, 50 above for the title,
    // 60 below for position labels and 40 on the right. The curve area is 1610 × 310.
    const QRect plot(150, 50, kChartWidth - 190, kChartHeight - 110);
    p.setPen(Qt::black);
    p.drawText(QRect(plot.left(), 4, plot.width(), 40), Qt::AlignLeft | Qt::AlignVCenter, s.title);

    // These defaults give an empty series a frame with axes from 0 to 1.
    double lo = 0, hi = 1, tStart = 0, tEnd = 1;
    if (!s.values.isEmpty()) {
        const auto [mn, mx] = std::minmax_element(s.values.begin(), s.values.end());
        lo = *mn;
        hi = *mx;
        // First and last are taken as the ends of the axis, so positions must be in ascending
        // order. The end is kept at least 1 past the start, since xPix divides by the difference.
        tStart = s.positions.isEmpty() ? 0.0 : s.positions.first();
        tEnd = std::max(tStart + 1.0, s.positions.isEmpty() ? 1.0 : s.positions.last());
    }
    // A flat series would make yPix divide by zero. A constant 5 is widened to 4..6, so its line
    // runs through the middle.
    if (hi - lo < 1e-9) {
        lo -= 1;
        hi += 1;
    }
    const double step = niceStep(hi - lo);
    // The limits move outwards to whole steps, so that grid lines fall on both edges: values from
    // 13 to 56 with step 10 give an axis of 10..60.
    lo = std::floor(lo / step) * step;
    hi = std::ceil(hi / step) * step;
    const QLocale locale;
    // Pixel rows grow downwards, so larger values are subtracted from the bottom edge.
    const auto yPix = [&](double v) { return plot.bottom() - (v - lo) / (hi - lo) * plot.height(); };
    const auto xPix = [&](double t) { return plot.left() + (t - tStart) / (tEnd - tStart) * plot.width(); };

    p.setPen(QPen(QColor(0xd0, 0xd0, 0xd0), 1));
    // Repeated addition drifts a little; the half step of slack keeps the line at hi from being
    // lost.
    for (double v = lo; v <= hi + step / 2; v += step) {
        const double y = yPix(v);
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
    p.setPen(Qt::black);
    for (double v = lo; v <= hi + step / 2; v += step) {
        const double y = yPix(v);
        p.drawText(QRectF(0, y - 16, plot.left() - 10, 32), Qt::AlignRight | Qt::AlignVCenter,
                   locale.toString(v, 'f', step < 1 ? 1 : 0));
    }
    const double tStep = niceStep(tEnd - tStart);
    // Ticks start at the first multiple of the step inside the range: 3..50 with step 10 gives 10,
    // 20 and so on to 50. This axis is not widened to whole steps, so the slack is just enough for
    // rounding and no tick lands beyond the plot.
    for (double t = std::ceil(tStart / tStep) * tStep; t <= tEnd + tStep / 100; t += tStep) {
        const double x = xPix(t);
        p.drawText(QRectF(x - 60, plot.bottom() + 6, 120, 32), Qt::AlignHCenter | Qt::AlignTop,
                   locale.toString(t, 'f', 0) + u' ' + s.positionUnit);
    }
    p.drawRect(plot);
    if (!s.values.isEmpty()) {
        QPainterPath path;
        // Stops at the shorter list, so a value without a position is not drawn.
        for (qsizetype i = 0; i < s.values.size() && i < s.positions.size(); ++i) {
            const QPointF pt(xPix(s.positions[i]), yPix(s.values[i]));
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        p.setPen(QPen(QColor(0, 0, 0xff), 3));
        p.drawPath(path);
    }
    return img;
}

QString errorsSection(const Visit &visit)
{
    QString h = heading(u"Помилки"_s);
    // A unit that was read and had no errors still has a reading in the list, so this sentence
    // appears just when there was neither a reading nor a clearing.
    if (visit.errors().isEmpty() && visit.clearings().isEmpty())
        return h + plain(u"Помилки під час візиту не читалися."_s);
    if (!visit.clearings().isEmpty()) {
        h += u"<p><b>Стирання помилок</b></p>"_s;
        h += tableStart({u"Час"_s, u"Блок"_s, u"До стирання"_s, u"Після стирання"_s});
        for (const ErrorsClearing &c : visit.clearings()) {
            // An absent reading differs from one without codes: the first prints that errors were
            // not read, the second that there are none.
            const QString before = c.before ? codesHtml(*c.before) : u"не читалися"_s;
            QString after;
            // A rejected clearing takes precedence over any reading made after it.
            if (c.refused)
                after = u"Блок відхилив стирання"_s;
            else
                after = c.after ? codesHtml(*c.after) : u"не читалися"_s;
            h += row({timeText(c.time), esc(unitName(c.unit)), before, after});
        }
        h += u"</table>"_s;
    }
    if (!visit.errors().isEmpty()) {
        h += u"<p><b>Прочитані помилки</b></p>"_s;
        h += tableStart({u"Час"_s, u"Блок"_s, u"Помилки"_s});
        for (const ErrorsReading &r : visit.errors())
            h += row({timeText(r.time), esc(unitName(r.unit)), codesHtml(r)});
        h += u"</table>"_s;
    }
    return h;
}

} // namespace

std::unique_ptr<QTextDocument> buildReportDocument(const ReportInput &in)
{
    auto doc = std::make_unique<QTextDocument>();
    QFont font(kFontFamily);
    font.setPointSizeF(9);
    doc->setDefaultFont(font);
    // The printed margin comes from QTextDocument's own page layout, so the document adds nothing
    // to it.
    doc->setDocumentMargin(0);
    const Visit &visit = in.visit;
    const ReportFields &f = in.fields;
    const QLocale locale;

    QString h = u"<html><body>"_s;
    h += u"<h1 style=\"font-size:16pt; margin-bottom:2px;\">Звіт про діагностику</h1>"_s;
    h += u"<table cellspacing=\"0\" cellpadding=\"2\">"_s;
    // Appends a row to h through the reference, so it may be called only between opening a table
    // and closing it. The label is escaped here; the value must already be HTML.
    const auto line = [&h](const QString &label, const QString &valueHtml) {
        h += u"<tr><td><b>"_s + esc(label) + u"</b></td><td>"_s + valueHtml + u"</td></tr>"_s;
    };
    line(u"Сервіс:"_s, orDash(f.workshop));
    line(u"Майстер:"_s, orDash(f.technician));
    line(u"Дата і час звіту:"_s, esc(f.made.toString(u"dd.MM.yyyy HH:mm"_s)));
    if (visit.started().isValid())
        line(u"Початок візиту:"_s, esc(visit.started().toString(u"dd.MM.yyyy HH:mm"_s)));
    h += u"</table>"_s;

    h += heading(u"Автомобіль"_s);
    h += u"<table cellspacing=\"0\" cellpadding=\"2\">"_s;
    line(u"Державний номер:"_s, orDash(f.registration));
    line(u"VIN:"_s, orDash(f.vin));
    line(u"Пробіг, км:"_s, orDash(f.mileage));
    h += u"</table>"_s;

    // Charts and marks come in beside the visit, so they are checked separately; any one of them
    // brings the full layout. There, passports, errors, snapshots and charts state their own
    // absence, while service records and actuator tests are left out when empty.
    if (visit.nothingRead() && in.charts.isEmpty() && in.marks.isEmpty()) {
        h += heading(u"Результати"_s);
        h += plain(u"Під час візиту з блоків керування нічого не прочитано: немає паспортів, помилок, "
                   u"знімків параметрів і графіків. Звіт містить лише дані автомобіля та висновок."_s);
    } else {
        h += heading(u"Паспорти блоків керування"_s);
        if (visit.enginePassport().isEmpty() && visit.gasPassport().isEmpty()) {
            h += plain(u"Паспорти не прочитано."_s);
        } else {
            h += u"<table cellspacing=\"0\" cellpadding=\"2\">"_s;
            if (!visit.enginePassport().isEmpty())
                line(u"ЕБК:"_s, esc(visit.enginePassport().trimmed()));
            if (!visit.gasPassport().isEmpty())
                line(u"ГБО:"_s, esc(visit.gasPassport().trimmed()));
            h += u"</table>"_s;
        }

        h += errorsSection(visit);

        if (!visit.service().isEmpty()) {
            // Only the latest service reading is printed, however many the visit holds.
            const ServiceReading &s = visit.service().last();
            h += heading(u"Сервісні записи"_s);
            h += plain(u"Прочитано о "_s + timeText(s.time));
            h += valuesTable(s.rows);
        }

        if (!visit.actuatorTests().isEmpty()) {
            h += heading(u"Перевірки виконавчих механізмів"_s);
            h += tableStart({u"Час"_s, u"Перевірка"_s, u"Стан / значення"_s});
            for (const ActuatorTest &t : visit.actuatorTests()) {
                // A range is printed when the test has a later time than its start, as in
                // 10:15:02–10:15:30; with no valid end, or an equal one, the start stands alone.
                const QString when = t.last.isValid() && t.last != t.started
                    ? timeText(t.started) + u"–"_s + timeText(t.last)
                    : timeText(t.started);
                h += row({when, esc(t.name), t.values.isEmpty() ? u"—"_s : esc(t.values.join(u" → "_s))});
            }
            h += u"</table>"_s;
        }

        h += heading(u"Знімки параметрів"_s);
        if (visit.snapshots().isEmpty()) {
            h += plain(u"Знімків параметрів не знято."_s);
        } else {
            for (const VisitSnapshot &s : visit.snapshots()) {
                h += u"<p><b>Знімок о "_s + timeText(s.time) + u"</b></p>"_s;
                if (s.engine.isEmpty() && s.gas.isEmpty())
                    h += plain(u"Таблиці параметрів були порожні."_s);
                if (!s.engine.isEmpty()) {
                    // The engine table is captioned only when a gas table follows; the gas table
                    // always has its caption, so a table without one is the engine's.
                    if (!s.gas.isEmpty())
                        h += plain(u"ЕБК:"_s);
                    h += valuesTable(s.engine);
                }
                if (!s.gas.isEmpty()) {
                    h += plain(u"ГБО:"_s);
                    h += valuesTable(s.gas);
                }
            }
        }

        // Marks have no heading of their own and follow the snapshots under theirs, with the label
        // as the title.
        for (const ReportMark &m : in.marks) {
            h += u"<p><b>"_s + esc(m.label) + u"</b></p>"_s;
            h += valuesTable(m.values);
        }

        h += heading(u"Графіки"_s);
        if (in.charts.isEmpty()) {
            h += plain(u"Даних для графіків немає."_s);
        } else {
            if (!in.chartsCaption.isEmpty())
                h += plain(in.chartsCaption);
            for (qsizetype i = 0; i < in.charts.size(); ++i) {
                // The resource and the img tag must use the same name, or the picture is not
                // found; the index keeps names apart within the document.
                const QString name = u"chart%1.png"_s.arg(i);
                doc->addResource(QTextDocument::ImageResource, QUrl(name), chartImage(in.charts[i]));
                // Both arg calls apply to the last literal alone, so the name is not touched. The
                // height follows the picture's proportions in whole numbers: 640 × 420 / 1800
                // gives 149.
                h += u"<p><img src=\""_s + name + u"\" width=\"%1\" height=\"%2\"/></p>"_s.arg(kChartShownWidth).arg(
                    kChartShownWidth * kChartHeight / kChartWidth);
            }
        }
    }

    h += heading(u"Висновок"_s);
    h += f.conclusion.trimmed().isEmpty() ? plain(u"—"_s) : u"<p>"_s + esc(f.conclusion.trimmed()) + u"</p>"_s;
    h += u"<p><br/>Майстер: ____________________ "_s + esc(f.technician) + u"</p>"_s;
    h += u"</body></html>"_s;
    // Parsed after the pictures are registered, so that the image names can be resolved.
    doc->setHtml(h);
    return doc;
}

bool writeReportPdf(const ReportInput &input, const QString &path, QString *error)
{
    // Printing goes to memory, so the target path is not touched until the whole PDF exists.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer, which holds a pointer to the buffer, before the
        // buffer is closed and its bytes are read.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageOrientation(QPageLayout::Portrait);
        // The document keeps its own margin of 2 cm around the text when it
        // is printed; the page adds none of its own.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        writer.setTitle(u"Звіт про діагностику"_s);
        writer.setCreator(u"Ventrak"_s);
        writer.setResolution(300);
        std::unique_ptr<QTextDocument> doc = buildReportDocument(input);
        doc->print(&writer);
    }
    buffer.close();
    if (buffer.data().isEmpty()) {
        // The caller may pass null when it does not want the reason.
        if (error)
            *error = u"Не вдалося побудувати звіт."_s;
        return false;
    }
    return writeFileAtomically(path, buffer.data(), {}, error);
}

std::unique_ptr<QCoreApplication> makeReportApplication(int &argc, char **argv)
{
    // The platform must be chosen before QGuiApplication is constructed, since it reads the
    // variable then. "offscreen" lets fonts and painting work without a display; a value already
    // set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps referring to argc and argv, so both must stay valid as long as the returned
    // application lives.
    return std::make_unique<QGuiApplication>(argc, argv);
}

} // namespace ventrak
