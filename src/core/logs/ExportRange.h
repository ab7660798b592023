#pragma once

#include <QString>

#include <optional>

namespace ventrak {

enum class ExportTarget { Workbook, Array };

// The checks of the export dialog, in order; the message of the first that
// fails, nullopt when the range is accepted. `extension` is the log's upper
// case extension.
std::optional<QString> checkExportRange(ExportTarget target, int begin, int end, int lastRecord,
                                        const QString &extension);

// The dialog's confirmation questions.
QString exportConfirmation(ExportTarget target);

} // namespace ventrak
