#pragma once

#include <QString>

#include <optional>

namespace ventrak::sim {

// The four "Мікас" models, numbered as the application's ecuType.
enum class EcuModel { M76 = 0, M103 = 1, M113 = 2, M114 = 3 };

std::optional<EcuModel> ecuModelFromName(const QString &name); // "7.6", "10.3", "11.3", "11.4"
QString ecuModelName(EcuModel model);

} // namespace ventrak::sim
