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

private:
    QLabel *m_label = nullptr;
    QToolButton *m_close = nullptr;
};

} // namespace ventrak
