#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <memory>

namespace ventrak {

// The program's windows, each registered once by the subsystem that creates
// it, with its objectName (from ObjectNames.h) and caption. Subsystems keep
// their typed pointers; the registry serves what looks at every window at
// once: shutdown, --show, screenshots and the tests.
//
// Windows that work on files alone (the log explorer, the firmware editor,
// the report) are registered by name at start-up and built when first asked
// for: a start-up does not pay for windows most sessions never open.
class WindowRegistry {
public:
    struct Entry {
        QString name;
        QWidget *window = nullptr; // null until a window registered with addLater() is built
        std::shared_ptr<std::function<void()>> build;
    };

    // Names the window, gives it its caption, hides it and records it (in the
    // place its name holds when it was registered with addLater()).
    template <class W>
    W *add(W *window, const QString &name, const QString &caption)
    {
        window->setObjectName(name);
        window->setWindowTitle(caption);
        window->hide();
        record(name, window);
        return window;
    }

    // Takes the names now; `build` creates and add()s the windows of all of
    // them the first time one of them is asked for with find().
    void addLater(std::initializer_list<QString> names, std::function<void()> build);

    // Windows still to be built: each stands in as a PendingWindow under its
    // name and caption, so the name is taken and its item says so.
    struct Pending {
        const QString &name;
        const char16_t *caption;
    };
    void addPending(QWidget *parent, std::initializer_list<Pending> windows);

    // Every name, with its window where it was built.
    const QList<Entry> &entries() const { return m_entries; }
    // A window by its objectName (command-line options name windows this
    // way), built now when it was registered with addLater().
    QWidget *find(const QString &name) const;
    // The window only when it was built already.
    QWidget *built(const QString &name) const;

private:
    qsizetype indexOf(const QString &name) const;
    void record(const QString &name, QWidget *window);

    // Building a window on first use is not a change anyone asking by name sees.
    mutable QList<Entry> m_entries;
};

} // namespace ventrak
