// The calibration list of one tree node, its values, icons and the
// difference marks of the groups while comparing.
#include "core/firmware/CalibrationListModel.h"
#include "core/firmware/FirmwareModel.h"
#include "core/firmware/FirmwareValues.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ventrak;

namespace {

// The fields not passed in are the same for every entry: with 4 points of 2 bytes, a curve covers
// 8 bytes from its address.
CatalogueEntry entry(int group, const char *name, CalibrationKind kind, int address)
{
    CatalogueEntry e;
    e.group = group;
    e.name = QString::fromUtf8(name);
    e.kind = kind;
    e.address = address;
    e.size = 2;
    e.points = 4;
    e.divisor = 1;
    e.units = QStringLiteral("об/хв");
    e.supported = true;
    return e;
}

// Builds the catalogue in memory and writes two firmware files that differ in one byte. Only the
// first is opened; a test that compares passes b to startCompare itself.
struct Fixture {
    QTemporaryDir dir;
    FirmwareCatalogueFiles catalogue;
    FirmwareModel firmware;
    QString a, b;
    Fixture()
    {
        catalogue.catalogueRead = true;
        catalogue.entries = {entry(2, "Option_A опція", CalibrationKind::Option, 10),
                             entry(11, "C_FLOW потік", CalibrationKind::Constant, 20),
                             entry(11, "T_CURVE крива", CalibrationKind::Table2D, 40),
                             entry(8, "C_IDLE оберти", CalibrationKind::Constant, 60)};
        QByteArray file(0x50000 + 27008, '\0');
        // Catalogue addresses count from offset 0x50000 of the file, so this sets the byte of the
        // option at address 10 and turns it on.
        file[0x50000 + 10] = char(0x01);
        a = write(QStringLiteral("a.bin"), file);
        // T_CURVE covers addresses 40 to 47, so byte 41 changes this entry and no other. File a is
        // already written and keeps its zero there.
        file[0x50000 + 41] = char(0x01); // T_CURVE differs
        b = write(QStringLiteral("b.bin"), file);
        EXPECT_TRUE(firmware.open(a, 0x50000));
    }
    // Returns the full path for open or startCompare. The file is closed on return, before either
    // of them reads it.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

QString cell(const CalibrationListModel &m, int row, int column)
{
    return m.data(m.index(row, column), Qt::DisplayRole).toString();
}

int icon(const CalibrationListModel &m, int row)
{
    return m.data(m.index(row, 0), CalibrationListModel::IconRole).toInt();
}

} // namespace

TEST(CalibrationList, RootListsEverythingWithGroupNames)
{
    Fixture f;
    CalibrationListModel list(f.catalogue, f.firmware);
    // Group 0 is the root: it lists all entries and appends the group name in braces. A group of
    // its own, such as 11 below, shows the bare names.
    list.setGroup(0);
    ASSERT_EQ(list.rowCount(), 4);
    EXPECT_EQ(list.columnCount(), 2);
    EXPECT_EQ(cell(list, 1, 0), QStringLiteral("C_FLOW потік {Виконуючі механізми->Форсунки}"));
    EXPECT_EQ(cell(list, 0, 1), QStringLiteral("Увімкнено"));
    EXPECT_EQ(icon(list, 0), CalibrationListModel::OptionOnIcon);
    EXPECT_EQ(icon(list, 1), CalibrationListModel::ConstantIcon);
    EXPECT_EQ(icon(list, 2), CalibrationListModel::Table2DIcon);
    EXPECT_EQ(list.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Значення"));

    list.setGroup(11);
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(cell(list, 0, 0), QStringLiteral("C_FLOW потік"));
    EXPECT_EQ(list.entryAt(1)->name, QStringLiteral("T_CURVE крива"));
    // Group 11 has rows 0 and 1, so row 2 is past the end and gives a null pointer, which callers
    // must check.
    EXPECT_EQ(list.entryAt(2), nullptr);
}

TEST(CalibrationList, ComparisonMarksStayUntilCleared)
{
    Fixture f;
    CalibrationListModel list(f.catalogue, f.firmware);
    ASSERT_TRUE(f.firmware.startCompare(f.b, 0x50000));
    // The comparison is started first, so filling the list finds both images, adds a third column
    // and replaces the kind icons with equal or differ.
    list.setGroup(0);
    EXPECT_EQ(list.columnCount(), 3);
    EXPECT_EQ(list.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Значення 2"));
    EXPECT_EQ(icon(list, 0), CalibrationListModel::EqualIcon);
    EXPECT_EQ(icon(list, 2), CalibrationListModel::DifferIcon);
    // C_FLOW in the same group is equal; one differing entry is enough to mark the group.
    EXPECT_EQ(list.differingGroups(), QSet<int>{11});

    // Replacing removes the difference from the row, not the group's mark.
    ASSERT_TRUE(f.firmware.change(QStringLiteral("replace"), [&](QByteArray &img) {
        // Copies T_CURVE from the compared image into the open one. The expected 8 is its size in
        // bytes, 4 points of 2 bytes.
        return replaceCalibration(img, f.firmware.compareImage(), f.catalogue.entries[2], 0) == 8;
    }));
    // Refilling works out the icons again but only adds group marks; clearMarks is what removes
    // them.
    list.refill();
    EXPECT_EQ(icon(list, 2), CalibrationListModel::EqualIcon);
    EXPECT_EQ(list.differingGroups(), QSet<int>{11});
    list.clearMarks();
    EXPECT_TRUE(list.differingGroups().isEmpty());

    f.firmware.stopCompare();
    list.refill();
    EXPECT_EQ(list.columnCount(), 2);
    EXPECT_EQ(icon(list, 2), CalibrationListModel::Table2DIcon);
}
