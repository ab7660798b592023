/*
 * Provides a small dialog with one centred sentence, and registers one such dialog for each listed
 * entry under that entry's name and caption.
 */
#include "ui/app/PendingWindow.h"

#include "ui/app/WindowRegistry.h"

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

void WindowRegistry::addPending(QWidget *parent, std::initializer_list<Pending> windows)
{
    // The caption is read as UTF-16 up to its terminating zero.
    for (const Pending &p : windows)
        add(new PendingWindow(parent), p.name, QString::fromUtf16(p.caption));
}

} // namespace ventrak
