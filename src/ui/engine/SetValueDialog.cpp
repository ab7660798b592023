/*
 * Edits one actuator value and asks for raw values to be written through writeRequested. prepare()
 * stores the command whose scale and display format the other methods use, so it has to come
 * before showValue() and the press slots. Buttons, the plus and minus keys and the wheel all end
 * in pressPlus() or pressMinus(), which step from whatever the field holds at that moment. A press
 * does not advance the field; the text changes when showValue() is called or the user types.
 */
#include "ui/engine/SetValueDialog.h"

#include "core/engine/ControlDisplay.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace ventrak {

SetValueDialog::SetValueDialog(QWidget *parent) : TrackedDialog(parent)
{
    setCentredOnParent(true);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    setModal(true);

    m_caption = new QLabel(this);
    m_caption->setObjectName(u"Label1"_s);
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setWordWrap(true);
    QFont captionFont = m_caption->font();
    captionFont.setBold(true);
    m_caption->setFont(captionFont);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(u"EditParam"_s);
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont big = m_edit->font();
    big.setPointSize(24);
    big.setBold(true);
    m_edit->setFont(big);
    m_edit->setMinimumWidth(200);

    m_minus = new QToolButton(this);
    m_minus->setObjectName(u"SpeedButton1"_s);
    m_minus->setText(QString(QChar(0x2212)));
    m_minus->setToolTip(u"Для зменшення можна користуватись клавішою \"-\" на клавіатурі"_s);
    m_plus = new QToolButton(this);
    m_plus->setObjectName(u"SpeedButton2"_s);
    m_plus->setText(u"+"_s);
    m_plus->setToolTip(u"Для збільшення можна користуватись клавішою \"+\" на клавіатурі"_s);
    for (QToolButton *b : {m_minus, m_plus}) {
        b->setFont(big);
        b->setFixedSize(48, 48);
        // Without focus of their own the buttons leave the cursor in the value field when clicked.
        b->setFocusPolicy(Qt::NoFocus);
    }

    auto *group = new QGroupBox(u"Множник"_s, this);
    group->setObjectName(u"rgMnozhnyk"_s);
    m_multiplier = new QButtonGroup(group);
    auto *one = new QRadioButton(u"1"_s, group);
    auto *ten = new QRadioButton(u"10"_s, group);
    one->setObjectName(u"rgMnozhnyk1"_s);
    ten->setObjectName(u"rgMnozhnyk10"_s);
    // The ids 0 and 1 stand for the steps 1 and 10; opening() translates them, so the two places
    // must agree.
    m_multiplier->addButton(one, 0);
    m_multiplier->addButton(ten, 1);
    one->setChecked(true);
    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(one);
    groupLayout->addWidget(ten);

    m_wheel = new QCheckBox(u"Задіяти колеско миші"_s, this);
    m_wheel->setObjectName(u"cbWheel"_s);
    m_wheel->setToolTip(u"Якщо увімкнено, то можна керувати з допомогою колеска на мишці"_s);

    m_marker = new QPushButton(u"Мітка"_s, this);
    m_marker->setObjectName(u"sbAdd"_s);
    m_apply = new QPushButton(u"Застосувати"_s, this);
    m_apply->setObjectName(u"BitBtn1"_s);
    // As the default button it also answers Enter pressed in the value field.
    m_apply->setDefault(true);
    m_close = new QPushButton(u"Закрити"_s, this);
    m_close->setObjectName(u"BitBtn2"_s);

    auto *valueRow = new QHBoxLayout;
    valueRow->addWidget(m_minus);
    valueRow->addWidget(m_edit, 1);
    valueRow->addWidget(m_plus);
    auto *optionsRow = new QHBoxLayout;
    optionsRow->addWidget(group);
    optionsRow->addWidget(m_wheel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_marker);
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_caption);
    layout->addLayout(valueRow);
    layout->addLayout(optionsRow);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_minus, &QToolButton::clicked, this, &SetValueDialog::pressMinus);
    connect(m_plus, &QToolButton::clicked, this, &SetValueDialog::pressPlus);
    connect(m_apply, &QPushButton::clicked, this, &SetValueDialog::pressApply);
    connect(m_marker, &QPushButton::clicked, this, &SetValueDialog::markerPressed);
    connect(m_close, &QPushButton::clicked, this, &QDialog::close);

    // The dialog sees the keys and the wheel before its controls do.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void SetValueDialog::prepare(const ControlCommand &command)
{
    // The command has to be stored first, because showValue() formats with its displayFormat.
    // Showing 0 also resets m_lastValue, so a value of the previous command cannot come back after
    // an unreadable entry.
    m_command = command;
    m_caption->setText(command.caption);
    showValue(0);
}

void SetValueDialog::showValue(double value)
{
    // Kept as a number beside the text: it is the fallback when the user leaves something in the
    // field that does not parse.
    m_lastValue = value;
    m_edit->setText(formatDisplayPattern(value, m_command.displayFormat));
}

QString SetValueDialog::valueText() const
{
    return m_edit->text();
}

double SetValueDialog::currentShown()
{
    // A typed but not yet applied value counts here, so a step starts from the user's own entry
    // and not from the last reported value.
    if (const auto v = parseDisplayValue(m_edit->text()))
        return *v;
    showValue(m_lastValue);
    return m_lastValue;
}

void SetValueDialog::pressPlus()
{
    emit writeRequested(controlSteppedRaw(currentShown(), m_command.scale, m_step, 1));
}

void SetValueDialog::pressMinus()
{
    emit writeRequested(controlSteppedRaw(currentShown(), m_command.scale, m_step, -1));
}

void SetValueDialog::pressApply()
{
    const auto v = parseDisplayValue(m_edit->text());
    if (!v) {
        // Nothing a technician could mean: show the ECU's value again
        // rather than write a guess to an actuator.
        showValue(m_lastValue);
        return;
    }
    emit writeRequested(controlRawFromShown(*v, m_command.scale));
}

void SetValueDialog::opening()
{
    // The multiplier is read once per showing: id 1 gives 10, anything else gives 1. Choosing
    // another multiplier while the dialog is open takes effect the next time it opens.
    m_step = m_multiplier->checkedId() == 1 ? 10 : 1;
    // Part of a notch left from the previous showing must not count towards the first step of this
    // one.
    m_wheelRemainder = 0;
    m_edit->setFocus();
}

bool SetValueDialog::handleKey(QKeyEvent *event)
{
    // Negative values are typed in parentheses, as the field shows them:
    // the minus key always steps down.
    const QString text = event->text();
    if (event->key() == Qt::Key_Plus || text == u"+"_s) {
        pressPlus();
        return true;
    }
    if (event->key() == Qt::Key_Minus || text == u"-"_s) {
        pressMinus();
        return true;
    }
    return false;
}

bool SetValueDialog::handleWheel(QWheelEvent *event)
{
    if (!m_wheel->isChecked())
        return false;
    // One press per notch; fine-grained wheels add up to a notch first.
    m_wheelRemainder += event->angleDelta().y();
    // A notch is 120 units. Three events of 50 add up to 150: one press, and 30 stays for later. A
    // following event of -120 leaves -90, which is not yet a step down.
    while (m_wheelRemainder >= QWheelEvent::DefaultDeltasPerStep) {
        m_wheelRemainder -= QWheelEvent::DefaultDeltasPerStep;
        pressPlus();
    }
    while (m_wheelRemainder <= -QWheelEvent::DefaultDeltasPerStep) {
        m_wheelRemainder += QWheelEvent::DefaultDeltasPerStep;
        pressMinus();
    }
    // Consumed even when no full notch was reached, so the control under the pointer does not
    // scroll as well.
    return true;
}

bool SetValueDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true keeps the sign out of the line edit; other keys go on to the control, so
    // digits and parentheses can be typed.
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent *>(event)))
        return true;
    if (event->type() == QEvent::Wheel && handleWheel(static_cast<QWheelEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void SetValueDialog::wheelEvent(QWheelEvent *event)
{
    if (handleWheel(event))
        event->accept();
    else
        QDialog::wheelEvent(event);
}

} // namespace ventrak

namespace ventrak {

// Covers keys that reach the dialog itself, which its children's event filter does not see.
void SetValueDialog::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QDialog::keyPressEvent(event);
}

} // namespace ventrak
