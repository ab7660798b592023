#include "core/logs/ExportRange.h"

using namespace Qt::StringLiterals;

namespace ventrak {

std::optional<QString> checkExportRange(ExportTarget target, int begin, int end, int lastRecord,
                                        const QString &extension)
{
    if (end > lastRecord)
        return u"Значення кінця діапазону не може бути більшим за "_s + QString::number(lastRecord);
    if (end < begin)
        return u"Значення початку діапазону не може бути більшим значення кінця діапазону!"_s;
    // Both exports use every record of the range, its end included, so a
    // range of six records (10 to 15, or a whole log of six) is the least
    // accepted.
    if (qint64(end) - begin <= 4)
        return u"Діапазон має бути білшим ніж на 5 одиниць!"_s;
    if (target == ExportTarget::Array && extension.toUpper() != u".LOGS12"_s)
        return u"Доступно тільки для логів що мають розшинення \"logs12\"!"_s;
    if (begin < 0)
        return u"Значення початку діапазону не може бути від'ємним!"_s;
    return std::nullopt;
}

QString exportConfirmation(ExportTarget target)
{
    const QString tail = u"\n\rЦе може зайняти дуже багато часу."_s;
    return target == ExportTarget::Workbook ? u"Ви дійсно бажаєте вигрузити дані в файл MicrosoftExcel?"_s + tail
                                            : u"Ви дійсно бажаєте вигрузити дані в масив?"_s + tail;
}

} // namespace ventrak
