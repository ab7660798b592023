/*
 * Shows a four-column engine grid with 13-pixel highlighted rows, taller than the ADC one.
 */
#include "ui/engine/EngineModesWindow.h"

namespace ventrak {

EngineModesWindow::EngineModesWindow(QWidget *parent) : EngineGridWindow({45, 35, 50, 360}, 13, true, parent)
{
    resize(503, 433);
}

} // namespace ventrak
