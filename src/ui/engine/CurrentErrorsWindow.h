#pragma once

#include "ui/widgets/TrackedDialog.h"

class QCheckBox;
class QTabWidget;

namespace ventrak {

class ParamTableModel;

// "Помилки поточні (Мікас)": every error of the list with its state, and
// the errors active now. While "Запам`ятовувати помилки" is ticked an error
// once shown stays shown.
class CurrentErrorsWindow : public TrackedDialog {
    Q_OBJECT
public:
    explicit CurrentErrorsWindow(QWidget *parent = nullptr);

    ParamTableModel *allModel() const { return m_all; }
    ParamTableModel *activeModel() const { return m_active; }
    bool keepErrors() const;

    // The list loaded at a connection.
    void setRows(const QList<QStringList> &rows);
    // One current-errors answer: the value of every row of the full list.
    void applyAnswer(const QStringList &values);

private:
    void rebuildActive();

    ParamTableModel *m_all = nullptr;
    ParamTableModel *m_active = nullptr;
    QTabWidget *m_tabs = nullptr;
    QCheckBox *m_keep = nullptr;
};

} // namespace ventrak
