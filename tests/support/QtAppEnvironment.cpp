// The application object every test executable runs under: link threads,
// ports, QProcess and widgets all want one in the test thread. Numbers are
// formatted as on the target systems, and widgets draw offscreen unless the
// environment names another platform.
#include "support/QtAppEnvironment.h"

#include "core/common/EventLoops.h"

#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>

namespace ventrak::testing {

namespace {

ApplicationFactory &factory()
{
    static ApplicationFactory made = nullptr;
    return made;
}

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The threads run the event loops the programs give them.
        choosePlainEventLoops(factory() != nullptr);
        if (qgetenv("QT_QPA_PLATFORM").isEmpty())
            qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        static int argc = 1;
        static char name[] = "ventrak_tests";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            m_app = factory() ? factory()(argc, argv) : new QCoreApplication(argc, argv);
        QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    QCoreApplication *m_app = nullptr;
};

const auto *registered = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

} // namespace

bool useApplicationFactory(ApplicationFactory made)
{
    factory() = made;
    return true;
}

} // namespace ventrak::testing
