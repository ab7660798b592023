#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace ventrak {

class MainWindow;

// The program's windows in the order they are created at start-up.
struct WindowSpec {
    QString name;    // objectName, e.g. fmNastr
    QString caption; // window title
};

const QList<WindowSpec> &windowTable();

// Creates the window of one entry, hidden, owned by the main window. A part
// that builds a window adds its class here (WindowTable.cpp); an entry
// without a class yet gets a PendingWindow.
QWidget *createAppWindow(const WindowSpec &spec, MainWindow &main);

} // namespace ventrak
