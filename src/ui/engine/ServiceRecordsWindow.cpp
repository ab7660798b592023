#include "ui/engine/ServiceRecordsWindow.h"

#include <QHeaderView>
#include <QTableView>

namespace ventrak {

ServiceRecordsWindow::ServiceRecordsWindow(QWidget *parent) : EngineGridWindow({50, 75, 50, 315}, 15, false, parent)
{
    // The heading row is as high as the rows here, not two pixels more.
    grid()->horizontalHeader()->setFixedHeight(15);
    resize(503, 433);
}

} // namespace ventrak
