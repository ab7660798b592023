#pragma once

#include <QWidget>

namespace ventrak {

class LogExplorerModel;

// A thin strip along the charts: where in the whole log the search matched
// (darker where more records matched), with the records the charts show
// framed. A click goes to the record under it.
class LogMatchStrip : public QWidget {
    Q_OBJECT
public:
    explicit LogMatchStrip(LogExplorerModel *model, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {200, 8}; }
    // The record a click at x goes to.
    int recordAt(int x) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    LogExplorerModel *m_model;
};

} // namespace ventrak
