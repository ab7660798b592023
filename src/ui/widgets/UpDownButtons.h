#pragma once

#include <QWidget>

namespace ventrak {

// A pair of small arrow buttons beside an edit: one step up or down.
class UpDownButtons : public QWidget {
    Q_OBJECT
public:
    explicit UpDownButtons(QWidget *parent = nullptr);

public slots:
    // +1 up, -1 down: what a click on either arrow does.
    void step(int direction);

signals:
    void stepped(int direction);
};

} // namespace ventrak
