#pragma once

#include <QFrame>

class QLabel;
class QToolButton;

namespace ventrak {

// A bar across the main window with what the program has to tell without
// stopping the work: a settings file kept because it could not be parsed,
// damaged description tables. Hidden while there is nothing to tell; its
// close button hides it until the text changes.
class NoticeBar : public QFrame {
    Q_OBJECT
public:
    explicit NoticeBar(QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const;
    // The height it takes from the window: 0 while hidden.
    int takenHeight() const;

signals:
    // Shown, hidden or resized: what is left for the charts changed.
    void takenHeightChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label = nullptr;
    QToolButton *m_close = nullptr;
};

} // namespace ventrak
