#pragma once

#include "ui/widgets/TrackedDialog.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace ventrak {

// "Помилки (Мікас)": the stored trouble codes as the receiver writes them,
// with a re-read, a clear and the "follow always" switch.
class StoredErrorsWindow : public TrackedDialog {
    Q_OBJECT
public:
    explicit StoredErrorsWindow(QWidget *parent = nullptr);

    void setMemoText(const QString &text);
    QString memoText() const;
    bool watching() const;
    // Where the codes were kept before a clear, or why nothing was cleared.
    void setBackupNotice(const QString &text);
    QString backupNotice() const;

signals:
    void readRequested();
    void clearRequested();
    // The check box was clicked; its new state.
    void watchClicked(bool on);

private:
    QPlainTextEdit *m_memo = nullptr;
    QPushButton *m_read = nullptr;
    QPushButton *m_clear = nullptr;
    QCheckBox *m_watch = nullptr;
    QLabel *m_backup = nullptr;
};

} // namespace ventrak
