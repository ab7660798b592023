// The editor's image state: every change is one step of undo/redo, and the
// list of calibrations changed since opening follows the image.
#include "core/firmware/FirmwareModel.h"
#include "core/firmware/FirmwareValues.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ventrak;

namespace {

// The two-byte size decides which bytes count for this entry: address 20 covers bytes 20 and 21,
// so a change to either one marks it as changed.
CatalogueEntry constantAt(int address, const char *name)
{
    CatalogueEntry e;
    e.name = QString::fromUtf8(name);
    e.kind = CalibrationKind::Constant;
    e.address = address;
    e.size = 2;
    return e;
}

// Members are destroyed in reverse order, so the model goes before the temporary directory that
// holds its file.
struct OpenedModel {
    QTemporaryDir dir;
    FirmwareModel model;
    OpenedModel()
    {
        QFile f(dir.filePath(QStringLiteral("fw.bin")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file ends exactly where the 27008-byte window at 0x30000 ends, the shortest length
        // that still holds it.
        f.write(QByteArray(0x30000 + 27008, '\x01'));
        // Closing flushes the buffered bytes to disk before the model reads the file by name.
        f.close();
        EXPECT_TRUE(model.open(f.fileName(), 0x30000));
    }
};

} // namespace

TEST(FirmwareModel, UndoAndRedoWalkTheHistory)
{
    OpenedModel m;
    FirmwareModel &model = m.model;
    const QByteArray opened = model.image();
    EXPECT_FALSE(model.canUndo());
    ASSERT_TRUE(model.change(QStringLiteral("перша"), [](QByteArray &b) { return storeConstant(b, 10, 2, 1234); }));
    const QByteArray afterFirst = model.image();
    ASSERT_TRUE(model.change(QStringLiteral("друга"), [](QByteArray &b) { return storeConstant(b, 20, 2, -1); }));
    const QByteArray afterSecond = model.image();
    EXPECT_EQ(model.undoText(), QStringLiteral("друга"));

    ASSERT_TRUE(model.undo());
    EXPECT_EQ(model.image(), afterFirst);
    ASSERT_TRUE(model.undo());
    EXPECT_EQ(model.image(), opened);
    EXPECT_FALSE(model.undo());
    // Undoing back to the opened bytes does not clear the modified flag.
    EXPECT_TRUE(model.isModified());
    ASSERT_TRUE(model.redo());
    EXPECT_EQ(model.image(), afterFirst);

    // A new change drops what could be redone.
    ASSERT_TRUE(model.change(QStringLiteral("третя"), [](QByteArray &b) { return storeConstant(b, 30, 2, 5); }));
    EXPECT_FALSE(model.canRedo());
    EXPECT_NE(model.image(), afterSecond);
}

TEST(FirmwareModel, RefusedOrEmptyChanges)
{
    OpenedModel m;
    FirmwareModel &model = m.model;
    const QByteArray opened = model.image();
    // The callback edits the bytes first and then returns false, so the edit has to be dropped
    // with the refusal.
    EXPECT_FALSE(model.change(QStringLiteral("x"), [](QByteArray &b) {
        b[0] = 9;
        return false;
    }));
    EXPECT_EQ(model.image(), opened);
    EXPECT_FALSE(model.isModified());
    // Returning true is not enough: a callback that alters the image's length is refused too.
    EXPECT_FALSE(model.change(QStringLiteral("size"), [](QByteArray &b) {
        b.append('x');
        return true;
    }));
    EXPECT_EQ(model.image(), opened);
    // Confirming without a change still marks the image modified, but adds no step.
    EXPECT_TRUE(model.change(QStringLiteral("same"), [](QByteArray &) { return true; }));
    EXPECT_TRUE(model.isModified());
    EXPECT_FALSE(model.canUndo());
}

TEST(FirmwareModel, ChangedSinceOpenFollowsTheImage)
{
    OpenedModel m;
    FirmwareModel &model = m.model;
    const QList<CatalogueEntry> entries = {constantAt(10, "C_A"), constantAt(20, "C_B"), constantAt(30, "C_C")};
    EXPECT_TRUE(model.changedSinceOpen(entries).isEmpty());
    // Writes one byte at 21, the high byte of C_B (bytes 20 and 21). C_A and C_C lie elsewhere, so
    // only C_B may be listed.
    ASSERT_TRUE(model.change(QStringLiteral("b"), [](QByteArray &b) { return storeConstant(b, 21, 1, 7); }));
    const auto changed = model.changedSinceOpen(entries);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().name, QStringLiteral("C_B"));
    // The list comes from comparing bytes with the opened image, so undoing the edit empties it
    // again.
    ASSERT_TRUE(model.undo());
    EXPECT_TRUE(model.changedSinceOpen(entries).isEmpty());
}
