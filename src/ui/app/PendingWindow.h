#pragma once

#include <QDialog>

namespace ventrak {

// Stands in for a window whose part is not built yet: it keeps the window's
// name and caption in the registry and says plainly that nothing is there.
class PendingWindow : public QDialog {
    Q_OBJECT
public:
    explicit PendingWindow(QWidget *parent = nullptr);

    static QString notBuiltText();
};

} // namespace ventrak
