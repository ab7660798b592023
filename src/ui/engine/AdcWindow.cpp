/*
 * Shows a four-column engine grid with 13-pixel highlighted rows, opening at 503 by 209.
 */
#include "ui/engine/AdcWindow.h"

namespace ventrak {

AdcWindow::AdcWindow(QWidget *parent) : EngineGridWindow({50, 75, 50, 315}, 13, true, parent)
{
    resize(503, 209);
}

} // namespace ventrak
