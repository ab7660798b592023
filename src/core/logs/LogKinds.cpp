/*
 * Derives the byte layout of a diagnostic log's records from its file name alone. LogFile::open()
 * takes the extension with logExtensionOf() and passes it to logKindForExtension(), whose lengths
 * then drive the record offsets and separator checks. An unknown extension gives nullopt, and the
 * log is refused before its file is opened.
 */
#include "core/logs/LogKinds.h"

#include "core/logs/DiagnosticLogs.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

constexpr int kGasShortFrame = 34;
constexpr int kGasExtendedFrame = 45;

} // namespace

std::optional<LogKind> logKindForExtension(const QString &extension)
{
    const QString ext = extension.toUpper();
    LogKind k;
    k.extension = ext;
    if (ext == u".LOG8"_s || ext == u".LOG9"_s) {
        const bool extended = ext == u".LOG9"_s;
        k.family = LogKind::Family::GasOnly;
        k.kindCode = extended ? u"Gb"_s : u"G"_s;
        k.gasLength = extended ? kGasExtendedFrame : kGasShortFrame;
        k.recordLength = k.gasLength + 2;
        // Frame byte k (from 1) is record byte k − 1, that is log position k + 12.
        k.gasOffset = 12;
        k.gasTable = extended ? u"TableGBO.cfg"_s : u"TableGBOs.cfg"_s;
        return k;
    }
    int digit = -1;
    int gasType = -1;
    if (ext.size() == 5 && ext.startsWith(u".LOG"_s)) {
        digit = ext.at(4).digitValue();
    } else if (ext.size() == 7 && ext.startsWith(u".LOGS"_s)) {
        gasType = ext.at(5).digitValue();
        digit = ext.at(6).digitValue();
        if (gasType != 0 && gasType != 1)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // digitValue() gives −1 for a character that is no digit, so this check refuses those as well
    // as 8 and 9 after .LOGS.
    if (digit < 0 || digit > 7)
        return std::nullopt;
    const bool extended = digit < 4;
    k.family = extended ? LogKind::Family::Extended : LogKind::Family::Normal;
    k.ecuType = digit % 4;
    k.engineLength = engineLogPartLength(extended, k.ecuType);
    k.engineTable = extended ? u"Table103.cfg"_s : (k.ecuType == 0 ? u"Table76S.cfg"_s : u"Table103S.cfg"_s);
    if (gasType < 0) {
        k.kindCode = u"B"_s + QString::number(digit);
        k.recordLength = k.engineLength + 2;
        return k;
    }
    k.kindCode = u"S"_s + QString::number(gasType) + QString::number(digit);
    // The gas part starts at frame byte 5, so 34 − 5 = 29 bytes reach frame byte 33, and 45 − 5 =
    // 40 reach byte 44.
    k.gasLength = (gasType == 1 ? kGasExtendedFrame : kGasShortFrame) - 5;
    // Each part is followed by two bytes of its own: 116 engine and 29 gas bytes make 116 + 2 + 29
    // + 2 = 149.
    k.recordLength = k.engineLength + 2 + k.gasLength + 2;
    // The gas part starts at record byte E + 2 with frame byte 5, so frame
    // byte k lies at log position E + 10 + k (126 with the 116-byte part).
    k.gasOffset = k.engineLength + 10;
    k.gasTable = gasType == 1 ? u"TableGBO.cfg"_s : u"TableGBOs.cfg"_s;
    return k;
}

QString logExtensionOf(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    return name.mid(dot).toUpper();
}

QString logBaseNameOf(const QString &fileName)
{
    const QString name = QFileInfo(fileName).fileName().toUpper();
    const QString ext = logExtensionOf(fileName);
    // indexOf() finds an empty string at 0, so without this return a name with no dot would come
    // back empty.
    if (ext.isEmpty())
        return name;
    return name.left(name.indexOf(ext));
}

} // namespace ventrak
