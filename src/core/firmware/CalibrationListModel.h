#pragma once

#include "core/firmware/FirmwareCatalogueFiles.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>

namespace ventrak {

class FirmwareModel;

// The firmware editor's calibration list for one tree node: name, value and,
// while comparing, the compared image's value; icons by role and the
// difference marks of the groups.
class CalibrationListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Icon indexes of the tree and the list.
    enum Icon {
        NoIcon = -1,
        RootIcon = 0,
        GroupIcon = 1,
        GroupSelectedIcon = 2,
        OptionOnIcon = 5,
        OptionOffIcon = 6,
        ConstantIcon = 7,
        Table2DIcon = 8,
        Table3DIcon = 9,
        EqualIcon = 10,
        DifferIcon = 11,
        GroupDifferIcon = 12,
        GroupDifferSelectedIcon = 13,
    };
    static constexpr int IconRole = Qt::UserRole + 1;

    CalibrationListModel(const FirmwareCatalogueFiles &catalogue, const FirmwareModel &firmware,
                         QObject *parent = nullptr);

    // Tree node 0 (all) .. 25; −1: nothing selected, empty list.
    void setGroup(int group);
    int group() const { return m_group; }
    // Rebuilds the rows from the images (after every change and on compare).
    void refill();
    // Groups that hold a difference; added by refills, cleared only here.
    const QSet<int> &differingGroups() const { return m_differing; }
    void clearMarks();

    const CatalogueEntry *entryAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void marksChanged();

private:
    struct Row {
        CatalogueEntry entry;
        QString caption;
        QString value1;
        QString value2;
        int icon = NoIcon;
    };
    const FirmwareCatalogueFiles &m_catalogue;
    const FirmwareModel &m_firmware;
    int m_group = -1;
    bool m_comparing = false;
    QList<Row> m_rows;
    QSet<int> m_differing;
};

} // namespace ventrak
