// The one entry point of the widget tests: a QApplication for every test,
// numbers formatted as on the target systems.
#include <QApplication>
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Ukrainian, QLocale::Ukraine));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
