#pragma once

class QCoreApplication;

namespace ventrak::testing {

// Makes the application object of a test executable. Executables whose tests
// show widgets name one that makes a QApplication; the rest get a
// QCoreApplication.
using ApplicationFactory = QCoreApplication *(*)(int &argc, char **argv);
bool useApplicationFactory(ApplicationFactory factory);

} // namespace ventrak::testing
