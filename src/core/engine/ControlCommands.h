#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace ventrak {

// The commands of the "Керування (Мікас)" submenu: which dialog each opens,
// how its value is scaled for the ECU and how the dialog shows it. The
// requests themselves belong to the link (KLine.h).
struct ControlCommand {
    enum class Dialog { Calibration, SetValue, OnOff, None };

    QString caption;  // the item's caption, shown in the dialog
    int type = 0;     // controlType
    Dialog dialog = Dialog::None;
    int scale = 1;         // raw value = shown value × scale
    QString displayFormat; // number pattern of the value field
};

// In menu order.
const QList<ControlCommand> &controlCommands();
// nullptr for an unknown type.
const ControlCommand *controlCommandByType(int type);

} // namespace ventrak
