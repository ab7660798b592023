#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ventrak::test {

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

// Builds a line with each text placed at its 1-based column.
struct LineBuilder {
    QString line;
    LineBuilder &at(int column, const QString &text)
    {
        if (line.size() < column - 1)
            line += QString(column - 1 - line.size(), QLatin1Char(' '));
        line = line.left(column - 1) + text + line.mid(column - 1 + text.size());
        return *this;
    }
};

// One line of a live parameter table (the engine's Table<N>.cfg, the gas
// TableGBO.cfg), each field's text at the column the file gives it.
inline QString liveLine(const QString &name, const QString &units, const QString &start, const QString &count,
                        const QString &code, const QString &bit, const QString &bg, const QString &fg,
                        const QString &full)
{
    return LineBuilder{}
        .at(1, name)
        .at(8, units)
        .at(18, start)
        .at(22, count)
        .at(24, code)
        .at(27, bit)
        .at(29, bg)
        .at(32, fg)
        .at(35, full)
        .line;
}

} // namespace ventrak::test
