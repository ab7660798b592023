#pragma once

#include <QRect>
#include <QScrollBar>

namespace ventrak {

// A scroll bar over the records of a long log, moved at every step of the
// explorer's replay. Over tens of thousands of records its slider moves a
// pixel every hundred steps or so, yet a scroll bar repaints itself (and the
// panel under it) at every new value. This one repaints for a new value only
// when the value changes what it shows: where the slider is, or whether it
// stands at either end.
class RecordScrollBar : public QScrollBar {
    Q_OBJECT
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Look {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look &) const = default;
    };
    Look look() const;

    // What the last paint showed; nothing before the first.
    Look m_shown;
    bool m_painted = false;
};

} // namespace ventrak
