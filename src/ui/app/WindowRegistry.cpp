/*
 * Keeps windows in a list searched by name, where a reserved name has a null window and a build
 * function until find() first asks for it.
 */
#include "ui/app/WindowRegistry.h"

namespace ventrak {

qsizetype WindowRegistry::indexOf(const QString &name) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i).name == name)
            return i;
    return -1;
}

void WindowRegistry::record(const QString &name, QWidget *window)
{
    const qsizetype i = indexOf(name);
    // Fills a reserved entry in place; if the name already has a window, a second entry is
    // appended and lookups keep returning the first.
    if (i >= 0 && !m_entries.at(i).window) {
        m_entries[i].window = window;
        m_entries[i].build.reset();
        return;
    }
    m_entries.append({name, window, {}});
}

void WindowRegistry::addLater(std::initializer_list<QString> names, std::function<void()> build)
{
    const auto shared = std::make_shared<std::function<void()>>(std::move(build));
    for (const QString &name : names)
        m_entries.append({name, nullptr, shared});
}

QWidget *WindowRegistry::find(const QString &name) const
{
    const qsizetype i = indexOf(name);
    if (i < 0)
        return nullptr;
    // The local copy keeps the function alive while the entries let go of it.
    if (const std::shared_ptr<std::function<void()>> build = m_entries.at(i).build) {
        // Taken off every entry of the group first: building runs once,
        // also when the build itself asks for one of its own names.
        for (Entry &e : m_entries)
            if (e.build == build)
                e.build.reset();
        (*build)();
    }
    // The index still holds after the build, since entries are only appended.
    return m_entries.at(i).window;
}

QWidget *WindowRegistry::built(const QString &name) const
{
    const qsizetype i = indexOf(name);
    return i < 0 ? nullptr : m_entries.at(i).window;
}

} // namespace ventrak
