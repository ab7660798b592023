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

} // namespace ventrak::test
