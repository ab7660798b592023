#include "core/logs/ArrFile.h"

#include "core/files/AtomicFile.h"
#include "core/files/RegularFile.h"
#include "core/text/TypedNumber.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// A file much larger than a full table of long numbers is not an arr file.
constexpr qint64 kMaxArrFileSize = 16 * 1024 * 1024;

QString numberText(double v, const QLocale &locale)
{
    if (v == 0)
        return u"0"_s;
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 15);
}

} // namespace

QByteArray arrFileText(const ArrTable &table, const QLocale &locale)
{
    QString text;
    text.reserve(ArrTable::kRows * ArrTable::kColumns * 4);
    for (int i = ArrTable::kFirstRow; i <= ArrTable::kLastRow; ++i) {
        for (int j = 0; j < ArrTable::kColumns; ++j) {
            text += numberText(table.at(i, j), locale);
            text += u';';
        }
        text += u"\r\n"_s;
    }
    return text.toUtf8();
}

bool writeArrFile(const QString &path, const ArrTable &table, const QLocale &locale, QString *error,
                  const QStringList &inputs)
{
    return writeFileAtomically(path, arrFileText(table, locale), inputs, error);
}

ArrRead parseArrText(const QByteArray &bytes, const QLocale &)
{
    ArrRead r;
    r.opened = true;
    const QString text = QString::fromUtf8(bytes);
    const QStringList lines = text.split(u'\n');
    int i = ArrTable::kFirstRow;
    for (qsizetype k = 0; k < lines.size() && i <= ArrTable::kLastRow; ++k, ++i) {
        QStringView line(lines.at(k));
        if (line.endsWith(u'\r'))
            line.chop(1);
        // A trailing empty piece after the last line break is not a row.
        if (k == lines.size() - 1 && line.isEmpty())
            break;
        for (int j = 0; j < ArrTable::kColumns; ++j) {
            const qsizetype semi = line.indexOf(u';');
            const QStringView field = semi < 0 ? line : line.left(semi);
            line = semi < 0 ? QStringView() : line.mid(semi + 1);
            // The file may come from a desktop with the other decimal point:
            // "," and "." are both the point and never a group separator,
            // so "1,125" is 1.125 whatever this desktop's locale.
            const TypedNumber n = parseWrittenNumber(field);
            double v = n.ok() ? *n.value : 0.0;
            if (!n.ok()) {
                r.faults.append(u"ip=%1  ipf=%2"_s.arg(i).arg(j));
            }
            r.table.at(i, j) = v;
        }
    }
    return r;
}

ArrRead readArrFile(const QString &path, const QLocale &locale)
{
    QString error;
    const auto bytes = readRegularFile(path, kMaxArrFileSize, &error);
    if (!bytes) {
        ArrRead r;
        r.error = error;
        return r;
    }
    return parseArrText(*bytes, locale);
}

} // namespace ventrak
