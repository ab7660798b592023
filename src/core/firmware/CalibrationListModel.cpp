/*
 * Lists the calibrations of one catalogue group as table rows, with a second value column while
 * two firmware images are compared. A refill copies captions, value texts and icons into rows, and
 * the view is served from those copies, so a change in the images shows only after another refill.
 * Groups found to differ are collected in a separate set that outlives the rows.
 */
#include "core/firmware/CalibrationListModel.h"

#include "core/firmware/FirmwareModel.h"
#include "core/firmware/FirmwareValues.h"

namespace ventrak {

CalibrationListModel::CalibrationListModel(const FirmwareCatalogueFiles &catalogue, const FirmwareModel &firmware,
                                           QObject *parent)
    : QAbstractTableModel(parent)
    , m_catalogue(catalogue)
    , m_firmware(firmware)
{
}

void CalibrationListModel::setGroup(int group)
{
    m_group = group;
    refill();
}

// Rows keep their icons; only the set of differing groups is emptied.
void CalibrationListModel::clearMarks()
{
    m_differing.clear();
    emit marksChanged();
}

void CalibrationListModel::refill()
{
    beginResetModel();
    m_rows.clear();
    // Read inside the reset, so the column count changes together with the rows.
    m_comparing = m_firmware.isComparing();
    // Refilling only adds marks, so those from groups shown earlier stay until clearMarks, and a
    // larger set size is enough to detect a change.
    const bool marksBefore = !m_differing.isEmpty();
    const int before = int(m_differing.size());
    if (m_group >= 0 && m_firmware.isOpen()) {
        const QByteArray &a = m_firmware.image();
        const QByteArray &b = m_firmware.compareImage();
        for (const CatalogueEntry &e : m_catalogue.entriesOfGroup(m_group)) {
            Row row;
            row.entry = e;
            row.caption = m_group == 0 ? e.name + QStringLiteral(" {") + NameParam(e.group) + u'}' : e.name;
            row.value1 = calibrationValueText(a, e);
            // A constant without a size has nothing to compare: it gets no icon and never marks
            // its group.
            const bool noValue = e.kind == CalibrationKind::Constant && e.size < 1;
            switch (e.kind) {
            case CalibrationKind::Option:
                row.icon = optionBit(a, e) ? OptionOnIcon : OptionOffIcon;
                break;
            case CalibrationKind::Constant:
                row.icon = noValue ? NoIcon : ConstantIcon;
                break;
            case CalibrationKind::Table2D:
                row.icon = Table2DIcon;
                break;
            case CalibrationKind::Table3D:
                row.icon = Table3DIcon;
                break;
            }
            if (m_comparing) {
                row.value2 = calibrationValueText(b, e);
                if (!noValue) {
                    const bool equal = calibrationsEqual(a, b, e);
                    // While comparing, the result replaces the icon of the calibration's kind.
                    row.icon = equal ? EqualIcon : DifferIcon;
                    // Marked under the entry's own group, which can differ from the group shown:
                    // group 0 adds that group's name to each caption.
                    if (!equal)
                        m_differing.insert(e.group);
                }
            }
            m_rows.append(row);
        }
    }
    endResetModel();
    if (int(m_differing.size()) != before || marksBefore != !m_differing.isEmpty())
        emit marksChanged();
}

// The pointer leads into the row list, so it must not be kept across a refill. Null for a row out
// of range.
const CatalogueEntry *CalibrationListModel::entryAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row].entry : nullptr;
}

int CalibrationListModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int CalibrationListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : (m_comparing ? 3 : 2);
}

QVariant CalibrationListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &r = m_rows[index.row()];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return r.caption;
        case 1:
            return r.value1;
        case 2:
            return r.value2;
        default:
            return {};
        }
    }
    if (role == IconRole && index.column() == 0)
        return r.icon;
    return {};
}

QVariant CalibrationListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("Назва параметру");
    case 1:
        return m_comparing ? QStringLiteral("Значення 1") : QStringLiteral("Значення");
    case 2:
        return QStringLiteral("Значення 2");
    default:
        return {};
    }
}

} // namespace ventrak
