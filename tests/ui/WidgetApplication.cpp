// The widget tests run under a QApplication.
#include "support/QtAppEnvironment.h"

#include <QApplication>

namespace {

const bool widgets = ventrak::testing::useApplicationFactory(
    [](int &argc, char **argv) -> QCoreApplication * { return new QApplication(argc, argv); });

} // namespace
