#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "support/WaitFor.h"

#include "core/app/Workbench.h"
#include "core/settings/AppPaths.h"
#include "ui/app/MainWindow.h"

namespace ventrak::testing {

// Closes the next modal message box (or dialog) as soon as it shows,
// remembering its text, so a test can act on a command that asks or tells.
class ModalAnswerer : public QObject {
public:
    explicit ModalAnswerer(QMessageBox::StandardButton button = QMessageBox::Ok) : m_button(button)
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }
    const QStringList &texts() const { return m_texts; }

private:
    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            m_texts.append(box->text());
            if (QAbstractButton *b = box->button(m_button))
                b->click();
            else
                box->reject();
        }
    }
    QMessageBox::StandardButton m_button;
    QTimer m_timer;
    QStringList m_texts;
};

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A main window over a Workbench of its own, for tests that need no other
// handle on the core (the Workbench is built first and goes last).
struct OwnWorkbench {
    explicit OwnWorkbench(const AppPaths &paths, Workbench::PortFactory ports = {})
        : ownWorkbench(paths, std::move(ports))
    {
    }
    Workbench ownWorkbench;
};
class TestMainWindow : private OwnWorkbench, public MainWindow {
public:
    explicit TestMainWindow(const AppPaths &paths, Workbench::PortFactory ports = {})
        : OwnWorkbench(paths, std::move(ports)), MainWindow(ownWorkbench)
    {
    }
};

// A window of the registry as its class; null when it is not one.
template <class W>
W *windowAs(const MainWindow &main, const QString &name)
{
    return qobject_cast<W *>(main.window(name));
}

} // namespace ventrak::testing
