#pragma once

#include <QLabel>

namespace ventrak {

// A one-line label that never cuts its text off at the border: what does
// not fit ends in "…", and the whole text is then its tooltip. text() is
// what is drawn; fullText() what was set.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
    const QString &fullText() const { return m_fullText; }
    bool isElided() const { return text() != m_fullText; }

    // The label takes the width its layout gives it, not its text's.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elide();

    QString m_fullText;
};

} // namespace ventrak
