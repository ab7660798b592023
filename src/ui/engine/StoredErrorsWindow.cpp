/*
 * Shows the stored error text and passes the user's wishes on as signals, without reading or
 * clearing anything itself. The buttons and the check box are wired straight to readRequested,
 * clearRequested and watchClicked, and the owner answers through setMemoText() and
 * setBackupNotice().
 */
#include "ui/engine/StoredErrorsWindow.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ventrak {

StoredErrorsWindow::StoredErrorsWindow(QWidget *parent) : TrackedDialog(parent)
{
    setCentredOnParent(true);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(u"Memo1"_s);
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    m_read = new QPushButton(u"Прочитати"_s, this);
    m_read->setObjectName(u"BitBtn1"_s);
    m_read->setToolTip(u"Повторно прочитати помилки з пам`ті ЕБК"_s);
    m_clear = new QPushButton(u"Стерти помилки"_s, this);
    m_clear->setObjectName(u"BitBtn2"_s);
    m_clear->setToolTip(u"Стерти помилки з пам`яті ЕБК"_s);
    m_watch = new QCheckBox(u"Слідкувати за помилками постійно"_s, this);
    m_watch->setObjectName(u"CheckBox1"_s);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_read);
    buttons->addWidget(m_clear);
    buttons->addSpacing(12);
    buttons->addWidget(m_watch);
    buttons->addStretch(1);
    m_backup = new QLabel(this);
    m_backup->setObjectName(u"lbClearBackup"_s);
    m_backup->setWordWrap(true);
    m_backup->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Hidden explicitly, so that showing the window does not show the empty label with it;
    // setBackupNotice() reveals it.
    m_backup->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_memo, 1);
    layout->addWidget(m_backup);
    layout->addLayout(buttons);

    connect(m_read, &QPushButton::clicked, this, &StoredErrorsWindow::readRequested);
    connect(m_clear, &QPushButton::clicked, this, &StoredErrorsWindow::clearRequested);
    // clicked, unlike toggled, is not emitted by setChecked(), so a change made from code does not
    // come back as a user request.
    connect(m_watch, &QCheckBox::clicked, this, &StoredErrorsWindow::watchClicked);
    resize(640, 360);
}

void StoredErrorsWindow::setMemoText(const QString &text)
{
    // Replaces the whole text; a caller that wants to keep earlier lines has to pass them in
    // again.
    m_memo->setPlainText(text);
}

QString StoredErrorsWindow::memoText() const
{
    return m_memo->toPlainText();
}

void StoredErrorsWindow::setBackupNotice(const QString &text)
{
    m_backup->setText(text);
    // An empty notice hides the label, and the layout gives its space back to the memo.
    m_backup->setVisible(!text.isEmpty());
}

QString StoredErrorsWindow::backupNotice() const
{
    return m_backup->text();
}

bool StoredErrorsWindow::watching() const
{
    return m_watch->isChecked();
}

} // namespace ventrak
