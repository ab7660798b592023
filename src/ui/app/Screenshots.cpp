#include "ui/app/Screenshots.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace ventrak {

QStringList grabVisibleWindows(const QString &dir)
{
    QDir().mkpath(dir);
    QStringList written;
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        if (!w->isVisible() || w->objectName().isEmpty())
            continue;
        const QString file = QDir(dir).filePath(w->objectName() + u".png"_s);
        if (w->grab().save(file))
            written.append(file);
    }
    return written;
}

} // namespace ventrak
