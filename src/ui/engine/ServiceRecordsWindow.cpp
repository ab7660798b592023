#include "ui/engine/ServiceRecordsWindow.h"

namespace ventrak {

ServiceRecordsWindow::ServiceRecordsWindow(QWidget *parent) : EngineGridWindow({50, 75, 50, 315}, 15, false, parent)
{
    resize(503, 433);
}

} // namespace ventrak
