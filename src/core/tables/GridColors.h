#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace ventrak {

// Colour codes of grid rows as 0xAARRGGBB; nullopt stands for the button-face
// colour of the desktop.
std::optional<quint32> intToColor(int code);
// A text colour cell: not an integer gives black.
std::optional<quint32> textColorOf(const QString &codeCell);
// A background cell: not an integer gives the button-face colour (nullopt).
std::optional<quint32> backgroundColorOf(const QString &codeCell);

} // namespace ventrak
