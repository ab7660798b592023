#include "ui/app/WindowRegistry.h"

namespace ventrak {

void WindowRegistry::record(const QString &name, QWidget *window)
{
    for (Entry &e : m_entries) {
        if (e.name == name && !e.window) {
            e.window = window;
            e.build.reset();
            return;
        }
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
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).name != name)
            continue;
        if (!m_entries.at(i).window && m_entries.at(i).build) {
            // Taken off every entry of the group first: building runs once,
            // also when the build itself asks for one of its own names.
            const std::shared_ptr<std::function<void()>> build = m_entries.at(i).build;
            for (Entry &e : m_entries)
                if (e.build == build)
                    e.build.reset();
            (*build)();
        }
        return m_entries.at(i).window;
    }
    return nullptr;
}

QWidget *WindowRegistry::built(const QString &name) const
{
    for (const Entry &e : m_entries)
        if (e.name == name)
            return e.window;
    return nullptr;
}

} // namespace ventrak
