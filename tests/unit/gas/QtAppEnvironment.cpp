// The link tests need a Qt event loop in the test thread.
#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

class QtAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QCoreApplication keeps using argc and argv after its constructor returns, so they must
        // outlive SetUp.
        static int argc = 1;
        static char name[] = "unit_gas";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            m_app = new QCoreApplication(argc, argv);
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

// Static initialisation registers this before the tests run; googletest owns the environment and
// deletes it.
const auto *registered = ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

} // namespace
