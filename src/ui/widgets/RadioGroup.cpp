/*
 * Builds a grid of radio buttons whose ids in the button group are their item indexes, so
 * selection, lookup and change reports all go through that id. The group is exclusive, so checking
 * one button unchecks the previous one, and a click and setItemIndex() reach listeners through the
 * same toggle signal.
 */
#include "ui/widgets/RadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace ventrak {

RadioGroup::RadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(title, parent), m_buttons(new QButtonGroup(this))
{
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setVerticalSpacing(2);
    const int cols = columns < 1 ? 1 : columns;
    // Rounds up: 5 items in 2 columns give 3 rows, so item 3 lands at row 0, column 1. An empty
    // list gives 0 rows, but then the loop that divides by it does not run.
    const int rows = (int(items.size()) + cols - 1) / cols;
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        m_buttons->addButton(button, i);
        // Items fill the first column top to bottom, then the next.
        layout->addWidget(button, i % rows, i / rows);
    }
    // Moving the selection toggles two buttons; just the one switched on is reported, so clearing
    // the selection emits nothing.
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            emit itemIndexChanged(id);
    });
}

int RadioGroup::itemIndex() const
{
    return m_buttons->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *b = m_buttons->button(index)) {
        b->setChecked(true);
        return;
    }
    // Unchecking needs a non-exclusive group for a moment.
    m_buttons->setExclusive(false);
    for (QAbstractButton *b : m_buttons->buttons())
        b->setChecked(false);
    m_buttons->setExclusive(true);
}

int RadioGroup::count() const
{
    return int(m_buttons->buttons().size());
}

QStringList RadioGroup::items() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out.append(m_buttons->button(i)->text());
    return out;
}

} // namespace ventrak
