#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace ventrak::testing {

// Counts the events of one type an object receives (watched from the start
// when given, else once installed as its event filter).
class EventCount : public QObject {
public:
    explicit EventCount(QEvent::Type type, QObject *watched = nullptr) : m_type(type)
    {
        if (watched)
            watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

// Layout passes asked of a window: a child's new size hint climbs to it.
class LayoutRequests : public EventCount {
public:
    explicit LayoutRequests(QWidget *window) : EventCount(QEvent::LayoutRequest, window) {}
};

} // namespace ventrak::testing
