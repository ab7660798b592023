#pragma once

#include <QSize>
#include <QWidget>

class QLabel;

namespace ventrak {

// A place in a layout for a label whose text changes at every answer or
// step of a log. A label asks its parent's layout to be laid out again at
// each new text (QLabel::setText updates its geometry whatever its size
// hint), and the request climbs to the window: the whole window was laid out
// again each time, and a main window's layout even starts an animation per
// dock and bar. Held here, outside any layout, the label repaints its text
// alone. The holder stands in the layout with the label's size hints, policy
// and limits, and passes a change of the hints on to the layout.
class LabelHolder : public QWidget {
    Q_OBJECT
public:
    // Takes `label` as its child; the label's size policy and limits as they
    // are now are the holder's.
    explicit LabelHolder(QLabel *label, QWidget *parent = nullptr);

    QLabel *label() const { return m_label; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void passHintsOn();

    QLabel *m_label;
    // The label's hints as the layout last heard them.
    QSize m_hint, m_minimumHint;
};

} // namespace ventrak
