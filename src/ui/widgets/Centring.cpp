/*
 * Moves a widget so its middle lies on the middle of its parent's window.
 */
#include "ui/widgets/Centring.h"

#include <QWidget>

namespace ventrak {

void centreOnOwner(QWidget *widget)
{
    if (!widget || !widget->parentWidget())
        return;
    widget->move(widget->parentWidget()->window()->frameGeometry().center() - widget->rect().center());
}

} // namespace ventrak
