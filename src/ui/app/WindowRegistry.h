#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <initializer_list>

namespace ventrak {

// The program's windows, each registered once by the subsystem that creates
// it, with its objectName (from ObjectNames.h) and caption. Subsystems keep
// their typed pointers; the registry serves what looks at every window at
// once: shutdown, --show, screenshots and the tests.
class WindowRegistry {
public:
    struct Entry {
        QString name;
        QWidget *window = nullptr;
    };

    // Names the window, gives it its caption, hides it and records it.
    template <class W>
    W *add(W *window, const QString &name, const QString &caption)
    {
        window->setObjectName(name);
        window->setWindowTitle(caption);
        window->hide();
        m_entries.append({name, window});
        return window;
    }

    // Windows still to be built: each stands in as a PendingWindow under its
    // name and caption, so the name is taken and its item says so.
    struct Pending {
        const QString &name;
        const char16_t *caption;
    };
    void addPending(QWidget *parent, std::initializer_list<Pending> windows);

    const QList<Entry> &entries() const { return m_entries; }
    // A window by its objectName (command-line options name windows this way).
    QWidget *find(const QString &name) const
    {
        for (const Entry &e : m_entries)
            if (e.name == name)
                return e.window;
        return nullptr;
    }

private:
    QList<Entry> m_entries;
};

} // namespace ventrak
