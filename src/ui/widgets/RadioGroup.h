#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

namespace ventrak {

// A titled group of radio buttons addressed by item index, with "no
// selection" as index -1 (a stored index out of range shows nothing).
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString &title, const QStringList &items, int columns = 1, QWidget *parent = nullptr);

    int itemIndex() const;
    void setItemIndex(int index);
    int count() const;
    QStringList items() const;

signals:
    void itemIndexChanged(int index);

private:
    QButtonGroup *m_buttons = nullptr;
};

} // namespace ventrak
