#include "ui/app/Screenshots.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

// The name a window is saved under; empty for an unnamed window that is not
// a message (nothing to tell it by).
QString shotName(QWidget *w, const QString &dir)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (!qobject_cast<QMessageBox *>(w))
        return {};
    for (int n = 1;; ++n) {
        const QString name = n == 1 ? u"message"_s : u"message-%1"_s.arg(n);
        if (!QFileInfo::exists(QDir(dir).filePath(name + u".png"_s)))
            return name;
    }
}

bool grabOne(QWidget *w, const QString &dir, QStringList &written)
{
    const QString name = shotName(w, dir);
    if (name.isEmpty())
        return false;
    const QString file = QDir(dir).filePath(name + u".png"_s);
    if (!w->grab().save(file))
        return false;
    written.append(file);
    return true;
}

void print(const QStringList &files)
{
    for (const QString &f : files)
        std::printf("%s\n", qPrintable(f));
    std::fflush(stdout);
}

} // namespace

QStringList grabVisibleWindows(const QString &dir)
{
    QDir().mkpath(dir);
    QStringList written;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (w->isVisible())
            grabOne(w, dir, written);
    }
    return written;
}

void takeScreenshotsAndQuit(const QString &dir, int delayMs)
{
    QTimer::singleShot(delayMs, qApp, [dir] {
        print(grabVisibleWindows(dir));
        // A modal message runs an event loop of its own, and the code that
        // opened it goes on (and may open another) only once it is closed:
        // each is closed here, the ones opened after the shots saved first.
        // quit() waits for the main loop, so it is asked on every tick; a
        // window that refuses to close ends with the loops after a while.
        auto seen = std::make_shared<QList<QPointer<QWidget>>>();
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                seen->append(w);
        auto ticks = std::make_shared<int>(0);
        auto *closer = new QTimer(qApp);
        QObject::connect(closer, &QTimer::timeout, qApp, [dir, seen, ticks] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                if (!seen->contains(modal)) {
                    QStringList written;
                    grabOne(modal, dir, written);
                    print(written);
                    seen->append(modal);
                }
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
            if (++*ticks < 100)
                QApplication::quit();
            else
                QCoreApplication::exit(0);
        });
        closer->start(20);
    });
}

} // namespace ventrak
