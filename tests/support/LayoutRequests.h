#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace ventrak::testing {

// Layout passes asked of a window: a child's new size hint climbs to it.
class LayoutRequests : public QObject {
public:
    explicit LayoutRequests(QWidget *window) { window->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

} // namespace ventrak::testing
