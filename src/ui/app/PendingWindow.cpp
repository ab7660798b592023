#include "ui/app/PendingWindow.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

PendingWindow::PendingWindow(QWidget *parent) : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(notBuiltText(), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    resize(320, 120);
}

QString PendingWindow::notBuiltText()
{
    return u"Ця функція ще не реалізована."_s;
}

} // namespace ventrak
