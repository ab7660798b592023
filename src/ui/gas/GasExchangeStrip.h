#pragma once

#include <QWidget>

class QFrame;
class QLabel;

namespace ventrak {

// The exchange status at the top of a gas window: a red shape and blue text
// while a transfer is pending, olive and yellow once the answer is applied,
// and a plain warning when the link is gone.
class GasExchangeStrip : public QWidget {
    Q_OBJECT
public:
    explicit GasExchangeStrip(QWidget *parent = nullptr);

    void setPending();
    void setDone();
    // The link went away or never came: what the window could not do.
    void setLinkDown(const QString &text);
    bool pending() const { return m_pending; }
    QString text() const;

private:
    void paint(const char *shape, const char *textColour, const QString &text);

    QFrame *m_shape = nullptr;
    QLabel *m_label = nullptr;
    bool m_pending = false;
};

} // namespace ventrak
