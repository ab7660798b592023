// The firmware editor over the sample image: opening by type and mode, the
// list, the value and table editors, comparison, replacement, calibration
// files, saving, undo / redo and the main window's question at shutdown.
#include "support/UiTestSupport.h"
#include "ui/ObjectNames.h"

#include "core/firmware/CalibrationListModel.h"
#include "core/firmware/FirmwareCatalogueFiles.h"
#include "core/firmware/FirmwareImage.h"
#include "core/firmware/FirmwareModel.h"
#include "core/firmware/FirmwareValues.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "ui/firmware/FirmwareEditorWindow.h"
#include "ui/firmware/FirmwareTypeDialog.h"
#include "ui/firmware/ParameterEditDialog.h"
#include "ui/firmware/TableEditorDialog.h"
#include "ui/widgets/CurveEditor.h"
#include "core/text/NumberGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <cmath>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

namespace n = names::fw;
// Offsets of the two windows in the sample file. A catalogue entry's address counts from the start
// of its window, so a byte in the file is found at offset plus address: address 0x10 in mode 1 is
// file byte 0x50010, in mode 2 it is 0x60010.
constexpr qint64 kMode1 = 0x50000;
constexpr qint64 kMode2 = 0x60000;

// Gives each test a fresh directory, its own copy of the sample and a real main window. The
// editor's questions, messages and file choosers are replaced by callbacks that answer from the
// members below and log what was said, so a command runs through without waiting for a person.
class FirmwareEditorTest : public ::testing::Test {
protected:
    // Declared before main, so it is destroyed after it: the windows are gone before their data
    // directory is deleted.
    QTemporaryDir tmp;
    std::unique_ptr<TestMainWindow> main;
    // Borrowed from the main window. The fixture does not delete it, and nothing may use it once
    // main is reset.
    FirmwareEditorWindow *editor = nullptr;
    QStringList messages;
    QStringList questions;
    // The callbacks capture this and read answer, window and nextFile when they are called, so a
    // test can change them between two commands and the next question gets the new reply.
    bool answer = true;
    std::optional<qint64> window = kMode1;
    // Shared by the open and the save chooser. Set it just before the command that needs it:
    // openSample leaves the sample's path here, and comparison, export and import read the same
    // member.
    QString nextFile;
    QString sample;

    QString data() const { return tmp.filePath(u"data"_s); }

    // The order matters: the directories and the sample must exist before the window is built on
    // those paths, and the callbacks must be in place before the menu action shows the editor,
    // because showing it can already report a message.
    void SetUp() override
    {
        QDir().mkpath(tmp.filePath(u"bin"_s));
        QDir().mkpath(data());
        sample = tmp.filePath(u"sample.bin"_s);
        // Tests save into this copy, so the built sample keeps its bytes for the next test.
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + u"/FLASH/sample.bin"_s, sample))
            << "the build makes FLASH/sample.bin beside the tests";
        main = std::make_unique<TestMainWindow>(
            AppPaths(QCoreApplication::applicationDirPath(), data(), tmp.filePath(u"share"_s)));
        editor = windowAs<FirmwareEditorWindow>(*main, names::fmExplorer);
        ASSERT_NE(editor, nullptr);
        editor->inform = [this](const QString &t) { messages.append(t); };
        editor->confirm = [this](const QString &q) {
            questions.append(q);
            return answer;
        };
        editor->chooseWindow = [this] { return window; };
        editor->chooseOpenFile = [this](const QString &, const QString &, int) { return nextFile; };
        editor->chooseSaveFile = [this](const QString &, const QString &, int) { return nextFile; };
        // The dialogs hold a callback of their own. It is copied from the editor's, so this must
        // follow the assignment above; after that, messages from the editor and both dialogs land
        // in one list in the order they were given.
        editor->parameterDialog()->inform = editor->inform;
        editor->tableDialog()->inform = editor->inform;
        main->menuAction(names::mmnChipExplorer)->trigger();
        ASSERT_TRUE(editor->isVisible());
    }
    void TearDown() override
    {
        // The windows are hidden rather than closed: hide() sends no close event, so no close
        // handler runs during cleanup. The casts give the braced list one element type, which the
        // loop needs.
        for (QWidget *w : {static_cast<QWidget *>(editor->tableDialog()), static_cast<QWidget *>(editor->parameterDialog()),
                           static_cast<QWidget *>(editor)})
            w->hide();
        main.reset();
    }

    FirmwareModel &fw() { return *editor->firmware(); }
    // Opens through the same command as the user does, with the two choosers answered in advance.
    // The ASSERT leaves only this helper, not the test that called it, so after a failure the
    // test's own checks still run.
    void openSample(qint64 offset = kMode1)
    {
        window = offset;
        nextFile = sample;
        editor->openCommand();
        ASSERT_TRUE(fw().isOpen()) << messages.join(u'\n').toStdString();
    }
    CatalogueEntry entry(const QString &id) const { return editor->catalogue().find(id).value(); }
    // Selects the calibration's group and focuses its row.
    void focus(const QString &id, bool root = false)
    {
        // The group comes first so that the row is in the list when focusCalibration looks for it.
        // Group 0 is the root, which lists the whole catalogue; root = true stays there instead of
        // going to the entry's own group.
        editor->selectGroup(root ? 0 : entry(id).group);
        ASSERT_TRUE(editor->focusCalibration(id)) << id.toStdString();
    }
    // Reads what the list shows, not the image. It moves the selected group and the focused row as
    // a side effect. Column 1 is the image's value; column 2, the compared value, exists only
    // while a comparison runs.
    QString valueText(const QString &id, int column = 1)
    {
        focus(id);
        return editor->list()->currentIndex().siblingAtColumn(column).data().toString();
    }
    // Uses EXPECT because an ASSERT cannot stand in a function that returns a value. The search
    // covers nested children too, so the name alone is enough wherever the control sits.
    template <class W>
    W *child(QWidget *parent, const QString &name)
    {
        W *w = parent->findChild<W *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // QAbstractButton is the common base of push and tool buttons, so one helper serves both.
    // click() does nothing on a disabled button.
    void click(QWidget *parent, const QString &name) { child<QAbstractButton>(parent, name)->click(); }
    // Reads the file again at each call, so it shows what is on disk and not what the editor holds
    // in memory.
    QByteArray fileWindow(const QString &path, qint64 offset)
    {
        return readFile(path).mid(offset, kFirmwareWindowSize);
    }
    // A copy of the sample with `changes` (window address → byte) in its mode-1 window.
    QString changedCopy(const QList<QPair<int, char>> &changes)
    {
        // The sample stays as it is. Only bytes in the mode-1 window of the copy change, so a
        // comparison has to be made with the sample open in mode 1 to see them.
        QByteArray bytes = readFile(sample);
        for (const auto &c : changes)
            bytes[kMode1 + c.first] = c.second;
        const QString path = tmp.filePath(u"changed.bin"_s);
        writeFile(path, bytes);
        return path;
    }
    // The dialog is returned even when it did not open, since the function has a value to return.
    // The logged messages go into the failure text because openCalibration may answer with a
    // message instead of a dialog.
    TableEditorDialog *openTable(const QString &id)
    {
        focus(id);
        editor->openCalibration();
        TableEditorDialog *t = editor->tableDialog();
        EXPECT_TRUE(t->isVisible()) << messages.join(u'\n').toStdString();
        return t;
    }
    void mouse(QWidget *w, QEvent::Type type, QPoint at)
    {
        // The last button argument is the state after the event: at a release the left button is
        // already up, while a press or a move still has it down. sendEvent delivers at once, so
        // the handlers have run when this returns.
        QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    }
    // Ctrl+key typed into `focus`, a control of an active window.
    void keys(QWidget *focus, Qt::Key key)
    {
        QWidget *w = focus->window();
        // Shortcuts and keyboard focus work only in the active window, so the test waits for
        // activation before it sets the focus and types. Without the wait the key could arrive too
        // early and the shortcut would not fire.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        focus->setFocus();
        QTest::keyClick(focus, key, Qt::ControlModifier);
    }
};

// Opens mode 2 on purpose: the fixture's default is mode 1, so the image can match only if the
// editor really used the offset that was chosen.
TEST_F(FirmwareEditorTest, OpensTheChosenWindowAndListsGroups)
{
    EXPECT_FALSE(child<QTreeWidget>(editor, n::RzTreeView1)->isEnabled());
    EXPECT_FALSE(child<QAction>(editor, n::N18)->isEnabled());
    openSample(kMode2);
    EXPECT_EQ(editor->windowTitle(), u"Редактор прошивок (sample.bin)"_s);
    EXPECT_EQ(fw().image(), fileWindow(sample, kMode2));
    EXPECT_FALSE(fw().isModified());
    EXPECT_TRUE(child<QTreeWidget>(editor, n::RzTreeView1)->isEnabled());
    for (const QString &name : {n::N18, n::N4, n::N13, n::pmSave, n::pmMergeFile})
        EXPECT_TRUE(child<QAction>(editor, name)->isEnabled()) << name.toStdString();
    // Merging needs a compared image, so this action stays disabled after a plain open. It becomes
    // available once a comparison has started.
    EXPECT_FALSE(child<QAction>(editor, n::pmMerge)->isEnabled());
    EXPECT_EQ(read(Ini(main->iniPath()), keys::LFile), sample);

    // "Форсунки" lists only group 11; the root lists all with group names.
    editor->selectGroup(11);
    const int rows = editor->listModel()->rowCount();
    ASSERT_EQ(rows, editor->catalogue().entriesOfGroup(11).size());
    // Without this check an empty group would let the loop below pass without testing a single
    // row.
    ASSERT_GT(rows, 0);
    for (int r = 0; r < rows; ++r)
        EXPECT_EQ(editor->listModel()->entryAt(r)->group, 11);
    editor->selectGroup(0);
    EXPECT_EQ(editor->listModel()->rowCount(), editor->catalogue().entries.size());
    // In the root's list the rows of different groups stand together, so each name carries its
    // group in braces at the end.
    EXPECT_TRUE(editor->list()->model()->index(0, 0).data().toString().endsWith(u"{Маска помилок}"_s));
    EXPECT_FALSE(editor->list()->model()->index(0, 0).data(Qt::DecorationRole).isNull());
}

// An open that fails must leave the image, the file name, the offset and the title as they were.
// If the name alone moved on, the next save would write the old image into the wrong file.
TEST_F(FirmwareEditorTest, FailedOpenKeepsTheImageAndTheFileToSave)
{
    openSample();
    const QByteArray before = fw().image();
    // A file too short for the window, and a missing one.
    const QString shortFile = tmp.filePath(u"short.bin"_s);
    // 0x50000 + 1000 bytes make 328680: the file reaches the start of the window but ends inside
    // it, so the reader does find bytes there, just too few.
    writeFile(shortFile, readFile(sample).left(int(kMode1) + 1000));
    for (const QString &bad : {shortFile, tmp.filePath(u"missing.bin"_s)}) {
        // Cleared for each file, so the count of one below belongs to this attempt alone.
        messages.clear();
        nextFile = bad;
        editor->openCommand();
        ASSERT_EQ(messages.size(), 1) << bad.toStdString();
        EXPECT_TRUE(messages.first().startsWith(kFirmwareLoadError));
        EXPECT_EQ(fw().image(), before);
        EXPECT_EQ(fw().fileName(), sample);
        EXPECT_EQ(fw().imageOffset(), kMode1);
        EXPECT_EQ(editor->windowTitle(), u"Редактор прошивок (sample.bin)"_s);
    }
    // Saving still goes to the first file, whole and unmixed; the short file stays as it was.
    const QByteArray shortBytes = readFile(shortFile);
    editor->saveCommand();
    EXPECT_EQ(fileWindow(sample, kMode1), before);
    EXPECT_EQ(readFile(shortFile), shortBytes);
}

TEST_F(FirmwareEditorTest, ValueDialogStoresWhatWasTyped)
{
    openSample();
    struct Case {
        const char16_t *id;
        const char16_t *typed; // constants: the text; options: "0"/"1" for the item
        QByteArray expected;   // bytes from the entry's address on
    };
    // Values are scaled by their decimals and stored low byte first. 12,34 with two decimals is
    // 1234, 0x04D2, so D2 04. -1,5 with one decimal is -15, 0xFFF1, so F1 FF. The one-byte
    // constant is unsigned: 255 is FF and not -1.
    const Case cases[] = {
        {u"C_IDLE_PID_P", u"12,34", QByteArray("\xD2\x04", 2)},  // 2 bytes, decimals 2
        {u"C_WARM_TEMP", u"255", QByteArray("\xFF", 1)},         // 1 byte: its largest value
        {u"C_MISFIRE_LIM", u"-1,5", QByteArray("\xF1\xFF", 2)},  // 2 bytes, decimals 1
        {u"C_MISFIRE_LIM", u"-1.5", QByteArray("\xF1\xFF", 2)},  // a point works too
    };
    ParameterEditDialog *d = editor->parameterDialog();
    for (const Case &c : cases) {
        const QString id = QString::fromUtf16(c.id);
        const CatalogueEntry e = entry(id);
        focus(id);
        editor->openCalibration();
        ASSERT_TRUE(d->isVisible()) << id.toStdString();
        EXPECT_TRUE(child<QLineEdit>(d, n::EditParamName)->text().startsWith(e.name + u" ("_s));
        // The dialog serves constants and options alike. The item box belongs to options and has
        // to stay hidden for a number.
        EXPECT_FALSE(child<QComboBox>(d, n::cbBit)->isVisible());
        child<QLineEdit>(d, n::EditNum)->setText(QString::fromUtf16(c.typed));
        click(d, n::BitBtn1);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(fw().image().mid(e.address, c.expected.size()), c.expected) << id.toStdString();
        EXPECT_TRUE(fw().isModified());
    }
    // The list formats the stored bytes anew: 1234 with two decimals comes back as 12,34, then a
    // space and the units. The later cases wrote to other addresses, so this value still stands.
    EXPECT_EQ(valueText(u"C_IDLE_PID_P"_s), u"12,34 "_s + entry(u"C_IDLE_PID_P"_s).units);

    // Not a number: refused with a message, the dialog stays, nothing stored.
    const QByteArray before = fw().image();
    focus(u"C_WARM_TEMP"_s);
    editor->openCalibration();
    child<QLineEdit>(d, n::EditNum)->setText(u"12a"_s);
    messages.clear();
    click(d, n::BitBtn1);
    // The open dialog lets the user correct the text. BitBtn2 then leaves without storing, so the
    // image must equal the copy taken before.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(messages.size(), 1);
    click(d, n::BitBtn2);
    EXPECT_EQ(fw().image(), before);
}

// A value the calibration's bytes cannot hold is refused before anything is
// stored (the low bits alone would store 99999 as -31073); a value finer than
// the calibration is shown as it will be stored before it is.
TEST_F(FirmwareEditorTest, ValueDialogShowsTheRangeAndRefusesWhatTheBytesCannotHold)
{
    openSample();
    ParameterEditDialog *d = editor->parameterDialog();
    const QByteArray before = fw().image();
    focus(u"C_START_RPM"_s);
    editor->openCalibration();
    ASSERT_TRUE(d->isVisible());
    // These limits are those of a signed 16-bit value with no decimals. With decimals the same two
    // bytes hold a smaller range: one decimal would end at 3276,7.
    EXPECT_EQ(child<QLabel>(d, u"lbRange"_s)->text(), u"Допустимо: від -32768 до 32767 об/хв"_s);
    child<QLineEdit>(d, n::EditNum)->setText(u"99999"_s);
    // The preview label follows the text while it is typed, so the range shows up here before the
    // confirm button has been pressed.
    EXPECT_TRUE(child<QLabel>(d, u"lbStored"_s)->text().contains(u"від -32768 до 32767"_s));
    messages.clear();
    click(d, n::BitBtn1);
    EXPECT_TRUE(d->isVisible());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().contains(u"C_START_RPM"_s)) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(u"99999"_s)) << messages.first().toStdString();
    click(d, n::BitBtn2);
    EXPECT_EQ(fw().image(), before);
    // A refused value followed by cancel must not mark the image either, unlike a confirmed
    // dialog, which marks it even when no byte changes.
    EXPECT_FALSE(fw().isModified());

    // Two decimals: 12,345 is shown as 12,34 first, stored at the second press.
    const CatalogueEntry pid = entry(u"C_IDLE_PID_P"_s);
    focus(u"C_IDLE_PID_P"_s);
    editor->openCalibration();
    child<QLineEdit>(d, n::EditNum)->setText(u"12.345"_s);
    EXPECT_TRUE(child<QLabel>(d, u"lbStored"_s)->text().startsWith(u"Буде збережено: 12,34 "_s))
        << child<QLabel>(d, u"lbStored"_s)->text().toStdString();
    // 12,345 times 100 is 1234,5, which two decimals cannot hold; it is kept as 1234, or 12,34.
    // The first press only puts that text into the field and leaves the dialog open. The second
    // press finds a value that fits exactly and stores it.
    click(d, n::BitBtn1);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(child<QLineEdit>(d, n::EditNum)->text(), u"12,34"_s);
    EXPECT_EQ(fw().image(), before);
    click(d, n::BitBtn1);
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(fw().image().mid(pid.address, 2), QByteArray("\xD2\x04", 2));
}

TEST_F(FirmwareEditorTest, OptionDialogClearsOnlyItsBit)
{
    openSample();
    const CatalogueEntry e = entry(u"Option_E0130"_s);
    ASSERT_EQ(e.bit, 3);
    // Start from a byte with bit 3 and some neighbours set.
    fw().change(u"prepare"_s, [&](QByteArray &img) {
        // Written straight into the image before the dialog opens, so the test does not depend on
        // the sample's own byte and the dialog reads this one.
        img[e.address] = char(0x5B);
        return true;
    });
    focus(u"Option_E0130"_s);
    editor->openCalibration();
    ParameterEditDialog *d = editor->parameterDialog();
    auto *box = child<QComboBox>(d, n::cbBit);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->currentText(), u"Увімкнено"_s);
    box->setCurrentIndex(0);
    click(d, n::BitBtn1);
    // 0x5B is 0101 1011. Clearing bit 3, which is worth 8, gives 0101 0011, or 0x53. Bits 6, 4, 1
    // and 0 belong to other settings and have to survive.
    EXPECT_EQ(quint8(fw().image()[e.address]), 0x53);
    EXPECT_EQ(valueText(u"Option_E0130"_s), u"Вимкнено"_s);

    // Confirming without a change still marks the image modified.
    editor->save();
    // Saving resets the flag. Without that it would still be set by the first edit, and the last
    // check would prove nothing.
    ASSERT_FALSE(fw().isModified());
    focus(u"Option_E0130"_s);
    editor->openCalibration();
    click(d, n::BitBtn1);
    EXPECT_TRUE(fw().isModified());
}

TEST_F(FirmwareEditorTest, UndoRedoKeysAndTheChangedList)
{
    openSample();
    const CatalogueEntry e = entry(u"C_WARM_TEMP"_s);
    // The sample's own byte is kept so that undo can be checked against it rather than against a
    // number written into the test.
    const char original = fw().image()[e.address];
    focus(u"C_WARM_TEMP"_s);
    editor->openCalibration();
    child<QLineEdit>(editor->parameterDialog(), n::EditNum)->setText(u"77"_s);
    click(editor->parameterDialog(), n::BitBtn1);
    ASSERT_EQ(fw().image()[e.address], char(77));
    QListWidget *changed = editor->changedList();
    ASSERT_EQ(changed->count(), 1);
    EXPECT_TRUE(changed->item(0)->text().startsWith(e.name));

    keys(editor->list(), Qt::Key_Z);
    EXPECT_EQ(fw().image()[e.address], original);
    // The changed list follows the image through undo and redo: the entry goes when its change is
    // taken back and returns when it is repeated.
    EXPECT_EQ(changed->count(), 0);
    EXPECT_TRUE(fw().canRedo());
    keys(editor->list(), Qt::Key_Y);
    EXPECT_EQ(fw().image()[e.address], char(77));
    EXPECT_EQ(changed->count(), 1);
    EXPECT_EQ(valueText(u"C_WARM_TEMP"_s), OutSS(77, 0) + u' ' + e.units);
}

// Follows one edit from the stored bytes to the working curve and back. The dialog works on its
// own copy; the image changes only on confirm, and then only in the bytes of the edited points.
TEST_F(FirmwareEditorTest, TableEditor2DOperationsRangeAndConfirm)
{
    openSample();
    const CatalogueEntry e = entry(u"T_START_FUEL"_s); // divisor 10
    ASSERT_EQ(e.divisor, 10);
    const QByteArray image = fw().image();
    TableEditorDialog *t = openTable(u"T_START_FUEL"_s);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->windowTitle(), u"Редагування 2D таблиці ("_s + e.name + u')');
    EXPECT_FALSE(child<QComboBox>(t, n::cbIzoline)->isVisible());
    EXPECT_FALSE(child<QTableWidget>(t, n::sgHeat)->isVisible());
    EXPECT_TRUE(t->compareValues().isEmpty()); // comparison off: no compared curve
    const QList<qint16> raw = readTableRaw(image, e.address, e.points);
    const QVector<double> start = t->workingValues();
    for (int p = 0; p < e.points; ++p)
        EXPECT_DOUBLE_EQ(start[p], raw[p] / 10.0);

    // "+" 0,5 on points 2..4 changes exactly those; the image's curve stays.
    t->setRangeSelectMode(true);
    // Both ends belong to the range, so 2 to 4 means three points.
    t->setRange(2, 4);
    child<QDoubleSpinBox>(t, n::edVal)->setValue(0.5);
    click(t, n::btnPlus);
    const QVector<double> after = t->workingValues();
    for (int p = 0; p < e.points; ++p)
        EXPECT_DOUBLE_EQ(after[p], start[p] + (p >= 2 && p <= 4 ? 0.5 : 0.0)) << p;
    EXPECT_EQ(t->imageValues(), start);
    EXPECT_EQ(fw().image(), image); // nothing before "Ок"

    // Moving the start past the end drags the end along.
    child<QSlider>(t, n::tbStart)->setValue(9);
    EXPECT_EQ(t->range(), (PointRange{9, 9}));

    // "/" by 0 is refused with a message and changes nothing.
    messages.clear();
    // The refused division must leave no undo step. The single Ctrl+Z below would otherwise take
    // back the division and not the "+", and the curve would not return to its start.
    child<QDoubleSpinBox>(t, n::edVal)->setValue(0);
    click(t, n::btnDil);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(t->workingValues(), after);

    // Ctrl+Z in the table editor takes the "+" back, Ctrl+Y brings it again.
    keys(t->chart(), Qt::Key_Z);
    EXPECT_EQ(t->workingValues(), start);
    keys(t->chart(), Qt::Key_Y);
    EXPECT_EQ(t->workingValues(), after);

    click(t, n::BitBtn1);
    EXPECT_FALSE(t->isVisible());
    const QList<qint16> stored = readTableRaw(fw().image(), e.address, e.points);
    // At divisor 10 an increase of 0,5 is 5 in the stored number. The difference is checked on the
    // raw values, so a rounding error of one step would show.
    for (int p = 0; p < e.points; ++p)
        EXPECT_EQ(stored[p], raw[p] + (p >= 2 && p <= 4 ? 5 : 0)) << p;
    // The table takes two bytes a point from its address on. The slice before it and the slice
    // after it must be unchanged, which catches a write that starts too early or runs too long.
    EXPECT_EQ(fw().image().left(e.address), image.left(e.address));
    EXPECT_EQ(fw().image().mid(e.address + 2 * e.points), image.mid(e.address + 2 * e.points));
}

TEST_F(FirmwareEditorTest, TableEditorOkWithoutChangeAndCancelKeepTheBytes)
{
    openSample();
    const QByteArray image = fw().image();
    TableEditorDialog *t = openTable(u"T_START_FUEL"_s);
    click(t, n::BitBtn1);
    // Each raw value is divided by 10 for the curve and multiplied back on confirm. A product just
    // under the whole number, if simply cut, would lower the stored value by one, and this
    // comparison would find it.
    EXPECT_EQ(fw().image(), image); // divisor 10 round trip
    EXPECT_TRUE(fw().isModified());

    // Clears the flag set by the confirm above, so that the second half can show that cancel
    // leaves it alone.
    editor->save();
    t = openTable(u"T_START_FUEL"_s);
    click(t, n::btnPlus);
    click(t, n::BitBtn2);
    EXPECT_EQ(fw().image(), image);
    EXPECT_FALSE(fw().isModified());
}

TEST_F(FirmwareEditorTest, DraggingSnapsToQuarterSteps)
{
    openSample();
    const CatalogueEntry e = entry(u"T_IDLE_UOZ"_s); // divisor 4
    ASSERT_EQ(e.divisor, 4);
    TableEditorDialog *t = openTable(u"T_IDLE_UOZ"_s);
    QCoreApplication::processEvents();
    // The layout and the axes must be up to date before values are turned into pixels; otherwise
    // the press could miss the point.
    t->chart()->replot();
    QCustomPlot *chart = t->chart();
    const int p = 5;
    const QPoint from = t->pointPixel(p);
    // Both targets lie off the quarter grid (7,13 times 4 is 28,52 and 21,38 times 4 is 85,52), so
    // the result cannot be a step by chance. The one on the far side of 15 is taken, which makes
    // the drag at least 6 units long.
    const double target = t->workingValues()[p] > 15 ? 7.13 : 21.38;
    // Only the height changes, since a point keeps its place along the curve. The axis turns the
    // target value into a pixel row.
    const QPoint to(from.x(), int(std::lround(chart->yAxis->coordToPixel(target))));
    mouse(chart, QEvent::MouseButtonPress, from);
    mouse(chart, QEvent::MouseMove, to);
    mouse(chart, QEvent::MouseButtonRelease, to);
    const double v = t->workingValues()[p];
    // The tolerance leaves room for one quarter step and for rounding to whole pixels.
    EXPECT_NEAR(v, target, 0.3);
    EXPECT_DOUBLE_EQ(v * 4, std::round(v * 4)) << v;
    EXPECT_NE(v, t->imageValues()[p]);
    click(t, n::BitBtn1);
    EXPECT_EQ(readTableRaw(fw().image(), e.address, e.points)[p], qint16(std::lround(v * 4)));
}

// The isolines lie one after another, each with two bytes a point, so isoline k begins at address
// + k × points × 2. In the heat map a row is an isoline and a column is a point.
TEST_F(FirmwareEditorTest, TableEditor3DSetsAllIsolinesAndShowsTheHeatMap)
{
    openSample();
    const CatalogueEntry e = entry(u"T_UOZ"_s);
    const int isolines = editor->catalogue().isolineCount(e);
    ASSERT_EQ(isolines, 16);
    const QByteArray image = fw().image();
    TableEditorDialog *t = openTable(u"T_UOZ"_s);
    auto *box = child<QComboBox>(t, n::cbIzoline);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->count(), isolines);
    EXPECT_TRUE(child<QLabel>(t, n::lbIzoLine)->text().startsWith(u"Вибір ізолінії ("_s));
    auto *heat = child<QTableWidget>(t, n::sgHeat);
    ASSERT_TRUE(heat->isVisible());
    EXPECT_EQ(heat->rowCount(), isolines);
    EXPECT_EQ(heat->columnCount(), e.points);

    // Another isoline redraws the curves from its own bytes.
    t->selectIsoline(7);
    const QList<qint16> raw7 = readTableRaw(image, e.address + 7 * e.points * 2, e.points);
    EXPECT_DOUBLE_EQ(t->imageValues()[3], raw7[3] / double(e.divisor));
    EXPECT_TRUE(heat->selectionModel()->isRowSelected(7, {}));

    // With this box checked an operation covers the same points on each isoline and not just the
    // selected one. That is why row 12 of the heat map shows the new value although isoline 7 is
    // selected.
    child<QCheckBox>(t, n::cb3D)->setChecked(true);
    t->setRange(3, 5);
    child<QDoubleSpinBox>(t, n::edVal)->setValue(0);
    // Puts the operand itself into the selected points, where the "+" button adds it to what is
    // there.
    click(t, n::btnGet);
    EXPECT_EQ(heat->item(12, 4)->text(), u"0"_s);
    click(t, n::BitBtn1);

    const QByteArray now = fw().image();
    for (int k = 0; k < isolines; ++k) {
        const QList<qint16> raw = readTableRaw(now, e.address + k * e.points * 2, e.points);
        const QList<qint16> old = readTableRaw(image, e.address + k * e.points * 2, e.points);
        for (int p = 0; p < e.points; ++p)
            EXPECT_EQ(raw[p], p >= 3 && p <= 5 ? 0 : old[p]) << k << ',' << p;
    }
    const int end = e.address + isolines * e.points * 2;
    EXPECT_EQ(now.left(e.address), image.left(e.address));
    EXPECT_EQ(now.mid(end), image.mid(end));
}

TEST_F(FirmwareEditorTest, CompareMarksReplaceAndStop)
{
    openSample();
    const CatalogueEntry uoz = entry(u"T_UOZ"_s);
    const CatalogueEntry fan = entry(u"C_FAN_ON"_s);
    // The two changed bytes lie in calibrations of two groups. Byte 100 of the table is in isoline
    // 3: an isoline takes 32 bytes, three of them end at 96, and 4 more bytes lead to point 2.
    const QString other = changedCopy({{uoz.address + 100, char(0x55)}, {fan.address, char(99)}});

    // With a group selected the command only says so.
    editor->selectGroup(13);
    nextFile = other;
    editor->compareCommand();
    EXPECT_FALSE(fw().isComparing());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), u"Перед вибором прошивки для порівняння, виберіть групу \"Всі калібрування\"!"_s);
    EXPECT_FALSE(child<QAction>(editor, n::N4)->isChecked());

    editor->selectGroup(0);
    // The chooser still returns the same file. Only the selected group differs from the refused
    // attempt above, so the group is what decided it.
    editor->compareCommand();
    ASSERT_TRUE(fw().isComparing());
    // The compared file is remembered under a key of its own, apart from the file being edited.
    EXPECT_EQ(read(Ini(main->iniPath()), keys::LFileP), other);
    EXPECT_TRUE(child<QAction>(editor, n::N4)->isChecked());
    EXPECT_TRUE(child<QAction>(editor, n::pmMerge)->isEnabled());
    EXPECT_TRUE(child<QLabel>(editor, n::lbPro)->isVisible());
    EXPECT_EQ(child<QLabel>(editor, n::lbPro)->text(), u"Порівнюється з прошивкою - changed.bin (Значення 2)"_s);
    EXPECT_EQ(editor->listModel()->columnCount(), 3);
    EXPECT_EQ(editor->listModel()->differingGroups(), (QSet<int>{uoz.group, fan.group}));
    EXPECT_EQ(valueText(u"C_FAN_ON"_s, 2), u"99 "_s + fan.units);

    // Replace the 3D table: exactly its 512 bytes come over.
    const QByteArray before = fw().image();
    // Reading the fan value above moved the list to its group, so the root is selected again
    // before the table is focused.
    focus(u"T_UOZ"_s, true);
    editor->replaceFromCompared();
    EXPECT_EQ(questions.last(), u"Замінити даними з прошивки що порiвнюються?"_s);
    QByteArray expected = before;
    // 512 bytes are 16 isolines of 16 points with two bytes each. The expected image is the old
    // one with just this block exchanged, so the fan constant, which also differs, must keep its
    // old value.
    expected.replace(uoz.address, 512, fw().compareImage().mid(uoz.address, 512));
    EXPECT_EQ(fw().image(), expected);
    // Guards the comparison above: if both images held the same table, replacing nothing would
    // pass too.
    EXPECT_NE(fw().image(), before);
    // The mark of a difference that is gone stays until comparison ends.
    EXPECT_TRUE(editor->listModel()->differingGroups().contains(uoz.group));

    // The same command ends a running comparison, and the marks, the label and the third column go
    // with it.
    editor->compareCommand();
    EXPECT_FALSE(fw().isComparing());
    EXPECT_TRUE(editor->listModel()->differingGroups().isEmpty());
    EXPECT_FALSE(child<QLabel>(editor, n::lbPro)->isVisible());
    EXPECT_EQ(editor->listModel()->columnCount(), 2);
}

// Closing the editor with a group selected and showing it again resets the
// selection with lastSelectedNode: the list is the root's again, and a
// comparison starts from the root and marks every group that differs.
TEST_F(FirmwareEditorTest, ReopenedEditorComparesFromTheRoot)
{
    openSample();
    const CatalogueEntry uoz = entry(u"T_UOZ"_s);
    const CatalogueEntry fan = entry(u"C_FAN_ON"_s);
    // If both entries shared a group, the expected set would shrink to one element and could no
    // longer show that more than one group is marked.
    ASSERT_NE(uoz.group, fan.group);
    const QString other = changedCopy({{uoz.address + 100, char(0x55)}, {fan.address, char(99)}});
    editor->selectGroup(fan.group);
    ASSERT_EQ(editor->listModel()->rowCount(), editor->catalogue().entriesOfGroup(fan.group).size());

    // Closing only puts the window away. The object and its open image stay, so the comparison
    // below needs no new open.
    editor->close();
    main->menuAction(names::mmnChipExplorer)->trigger();
    ASSERT_TRUE(editor->isVisible());
    // -1 means that no group has been chosen since the window was shown. The tree's current item
    // is the root all the same, and its stored group number 0 is what the last check here reads.
    EXPECT_EQ(editor->selectedGroup(), -1);
    EXPECT_EQ(editor->listModel()->rowCount(), editor->catalogue().entries.size());
    const QTreeWidgetItem *current = child<QTreeWidget>(editor, n::RzTreeView1)->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->data(0, Qt::UserRole).toInt(), 0);

    nextFile = other;
    editor->compareCommand();
    ASSERT_TRUE(fw().isComparing()) << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(editor->listModel()->differingGroups(), (QSet<int>{uoz.group, fan.group}));
}

// The catalogue's refused lines: the window says which were skipped, each
// time it is shown, and lists every other calibration.
class FirmwareEditorSkippedLines : public FirmwareEditorTest {
protected:
    // The damaged catalogue has to be in the data directory before the base SetUp runs, because
    // the window built there loads it. The rest of the fixture is then the same as for the other
    // tests.
    void SetUp() override
    {
        const QString shipped = QString::fromUtf8(VENTRAK_SOURCE_DIR "/data/CONFIG");
        const QString config = QDir(data()).filePath(u"CONFIG"_s);
        ASSERT_TRUE(QDir().mkpath(config));
        for (const QString &name : QDir(shipped).entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(shipped).filePath(name), QDir(config).filePath(name)));
        const QString catalogue = QDir(config).filePath(kFirmwareCatalogueFile);
        // Counted from the shipped files before any line is added, so the test needs no fixed
        // number of calibrations.
        shippedEntries = loadFirmwareCatalogue(shipped).entries.size();
        QByteArray bytes = readFile(catalogue);
        // Without a line end here, the first bad text would be glued to the last calibration and
        // spoil a good entry.
        if (!bytes.endsWith('\n'))
            bytes += "\r\n";
        bytes += "this line is no calibration\r\n";
        // Taken between the two additions: the number of line ends is now the number, counted from
        // 1, of the first bad line. Three good lines and this one give 4, and the second bad line
        // is then lineCount + 1.
        lineCount = int(bytes.count('\n'));
        bytes += "C_BAD second bad line\r\n";
        // A copied file keeps the permissions of its source, which may be read-only. The copy is
        // therefore removed and written as a new file.
        QFile::remove(catalogue);
        writeFile(catalogue, bytes);
        FirmwareEditorTest::SetUp();
    }
    qsizetype shippedEntries = 0;
    int lineCount = 0;
};

TEST_F(FirmwareEditorSkippedLines, WindowSaysWhichLinesWereSkipped)
{
    ASSERT_EQ(messages.size(), 1);
    const QString &text = messages.first();
    EXPECT_TRUE(text.startsWith(u"Рядки каталогу калібрувань, яких не вдалося прочитати, пропущено (2):\n"_s))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"Каталог калібрувань, рядок %1: "_s.arg(lineCount))) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Каталог калібрувань, рядок %1: "_s.arg(lineCount + 1))) << text.toStdString();
    // The good entries must still be there in full: skipping a line may not stop the reading or
    // cost a neighbour.
    EXPECT_EQ(editor->catalogue().entries.size(), shippedEntries);

    openSample();
    // Opening an image adds no second report. Only showing the window again does, which the count
    // of two below confirms.
    EXPECT_EQ(messages.size(), 1);
    editor->close();
    main->menuAction(names::mmnChipExplorer)->trigger();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages.last(), text);
}

TEST_F(FirmwareEditorTest, ExportImportAndWrongSizeRefused)
{
    openSample();
    const CatalogueEntry e = entry(u"C_WARM_TEMP"_s); // one byte
    fw().change(u"prepare"_s, [&](QByteArray &img) {
        img[e.address] = char(0x7F);
        return true;
    });
    const QByteArray image = fw().image();
    nextFile = tmp.filePath(u"warm"_s); // no extension: the kind's is added
    focus(u"C_WARM_TEMP"_s);
    editor->exportCalibration();
    EXPECT_EQ(messages.last(), u"Ok!"_s);
    // A one-byte constant is exported as two bytes, low byte first, so 0x7F becomes 7F 00.
    EXPECT_EQ(readFile(nextFile + u".bin1"_s), QByteArray("\x7F\x00", 2));

    fw().change(u"clear"_s, [&](QByteArray &img) {
        // Cleared so that the import has something to restore. Otherwise the image would match
        // even if the import did nothing.
        img[e.address] = 0;
        return true;
    });
    // Export adds the extension itself, but the name in nextFile does not change, so the test has
    // to add it to find the file again.
    nextFile += u".bin1"_s;
    editor->importCalibration();
    EXPECT_EQ(fw().image(), image);

    // A 2D table file one byte short: a message and nothing written.
    const QString bad = tmp.filePath(u"short.Bin2"_s);
    // A full file for this table has 32 bytes, 16 points of two bytes. The content is uniform and
    // not zero, so a partial import would be seen in the image.
    writeFile(bad, QByteArray(31, '\x01'));
    nextFile = bad;
    messages.clear();
    focus(u"T_START_FUEL"_s);
    editor->importCalibration();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages.first().isEmpty());
    EXPECT_EQ(fw().image(), image);

    // Unsupported calibrations only say so.
    messages.clear();
    focus(u"C_RESERVED1"_s);
    editor->openCalibration();
    EXPECT_EQ(messages, QStringList{u"В даній версії програми ще не реалізовано"_s});
}

TEST_F(FirmwareEditorTest, SavingMode2WritesOnlyItsWindow)
{
    openSample(kMode2);
    const QByteArray original = readFile(sample);
    const CatalogueEntry e = entry(u"C_WARM_TEMP"_s);
    fw().change(u"edit"_s, [&](QByteArray &img) {
        // Inverting the bits gives a different byte whatever the sample holds, so the final check
        // against the original cannot fail by coincidence.
        img[e.address] = char(quint8(img[e.address]) ^ 0xFF);
        return true;
    });
    answer = false;
    editor->saveCommand();
    EXPECT_EQ(readFile(sample), original); // "No" saves nothing
    answer = true;
    editor->saveCommand();
    EXPECT_EQ(messages.last(), u"Збережено!"_s);
    EXPECT_FALSE(fw().isModified());
    const QByteArray saved = readFile(sample);
    ASSERT_EQ(saved.size(), original.size());
    // The saved file is compared in three pieces: before the window, the window itself and the
    // rest. Only the middle piece may change, which also keeps the mode-1 window intact.
    EXPECT_EQ(saved.left(int(kMode2)), original.left(int(kMode2)));
    EXPECT_EQ(saved.mid(kMode2, kFirmwareWindowSize), fw().image());
    EXPECT_EQ(saved.mid(kMode2 + kFirmwareWindowSize), original.mid(kMode2 + kFirmwareWindowSize));
    EXPECT_EQ(saved.mid(kMode2 + e.address, 1), fw().image().mid(e.address, 1));
    EXPECT_NE(saved[kMode2 + e.address], original[kMode2 + e.address]);
}

TEST_F(FirmwareEditorTest, SaveFailureKeepsTheModifiedFlag)
{
    openSample();
    fw().change(u"edit"_s, [](QByteArray &img) {
        img[10] = char(img[10] + 1);
        return true;
    });
    // The file shrank under the editor: nothing is written.
    const QByteArray shortBytes = readFile(sample).left(1000);
    // The file now has 1000 bytes while its window begins at 0x50000. The save has to notice this
    // before it writes, or it would leave a damaged or stretched file.
    writeFile(sample, shortBytes);
    editor->saveCommand();
    EXPECT_TRUE(messages.last().startsWith(kFirmwareSaveError));
    // The edit exists only in memory now. With the flag kept, the user can still save it and will
    // still be asked at shutdown.
    EXPECT_TRUE(fw().isModified());
    EXPECT_EQ(readFile(sample), shortBytes);
}

TEST_F(FirmwareEditorTest, HelpPagesByNamePrefix)
{
    QStringList opened;
    // Records the requested path in place of opening a page, so the test can compare paths and
    // nothing appears on the screen.
    editor->openPage = [&opened](const QString &p) { opened.append(p); };
    const QString help = main->paths().helpDir();
    // The page name is the text before the first space. The prefix picks the folder: C_ leads to
    // const, Option_ to other and T_ to table. A name with none of them opens nothing and gives a
    // message.
    editor->showHelp(u"C_IDLE_RPM Оберти"_s);
    editor->showHelp(u"Option_ADS Адсорбер"_s);
    editor->showHelp(u"T_UOZ Кут"_s);
    editor->showHelp(u"Xyz без префікса"_s);
    EXPECT_EQ(opened, (QStringList{QDir(help).filePath(u"const/C_IDLE_RPM.html"_s),
                                   QDir(help).filePath(u"other/Option_ADS.html"_s),
                                   QDir(help).filePath(u"table/T_UOZ.html"_s)}));
    EXPECT_EQ(messages, QStringList{u"Відсутній файл довідки для цього параметру!"_s});

    // The dialogs' help buttons ask for the page of their calibration.
    openSample();
    focus(u"C_IDLE_RPM"_s);
    editor->openCalibration();
    click(editor->parameterDialog(), n::SpeedButton1);
    ASSERT_EQ(opened.size(), 4);
    EXPECT_TRUE(opened.last().endsWith(u"const/C_IDLE_RPM.html"_s));
    click(editor->parameterDialog(), n::BitBtn2);
}

TEST_F(FirmwareEditorTest, ShutdownQuestionYesSavesTheImage)
{
    openSample();
    const CatalogueEntry e = entry(u"C_WARM_TEMP"_s);
    fw().change(u"edit"_s, [&](QByteArray &img) {
        img[e.address] = char(42);
        return true;
    });
    // Must exist before close() is called: the question is a modal box that holds up close() until
    // someone answers it.
    ModalAnswerer yes(QMessageBox::Yes);
    main->close();
    ASSERT_FALSE(yes.texts().isEmpty());
    EXPECT_EQ(yes.texts().first(), u"Ви робили зміни у прошивці, бажаєте їх зберегти?"_s);
    // Read from disk at window offset plus address, so this proves that the image was written and
    // not merely that the flag was reset.
    EXPECT_EQ(readFile(sample).at(kMode1 + e.address), char(42));
    EXPECT_FALSE(fw().isModified());
    EXPECT_EQ(messages.last(), u"Збережено!"_s);
}

TEST_F(FirmwareEditorTest, ShutdownQuestionNoLeavesTheFile)
{
    openSample();
    const QByteArray original = readFile(sample);
    fw().change(u"edit"_s, [](QByteArray &img) {
        img[3] = char(img[3] + 1);
        return true;
    });
    ModalAnswerer no(QMessageBox::No);
    main->close();
    // One question and no more: after "No" the shutdown may not ask again about the same change.
    ASSERT_EQ(no.texts().size(), 1);
    EXPECT_EQ(readFile(sample), original);
}

} // namespace

namespace {

// Types `text` into cell (row, column) of `grid` the way a person does:
// the cell's editor opened, the text typed, then Enter or Esc.
void typeCell(QTableWidget *grid, int row, int column, const QString &text, Qt::Key end)
{
    grid->setCurrentCell(row, column);
    // The grid creates its line editor only when editing begins, so the cell is opened first and
    // the editor is then looked up by the cell's index.
    grid->editItem(grid->item(row, column));
    auto *line = qobject_cast<QLineEdit *>(grid->indexWidget(grid->model()->index(row, column)));
    ASSERT_NE(line, nullptr);
    // The old text is selected so that typing replaces it; otherwise the new characters would be
    // added to the old number.
    line->selectAll();
    QTest::keyClicks(line, text);
    QTest::keyClick(line, end);
    QCoreApplication::processEvents(); // Enter commits through a queued call
}

} // namespace

TEST_F(FirmwareEditorTest, TableGridShowsTheValuesAndEditsThemAsOneStepEach)
{
    openSample();
    const CatalogueEntry e = entry(u"T_START_FUEL"_s); // divisor 10
    TableEditorDialog *t = openTable(u"T_START_FUEL"_s);
    CurveEditor *c = t->curveEditor();
    QTableWidget *grid = c->pointGrid();
    ASSERT_TRUE(grid->isVisible());
    ASSERT_EQ(grid->rowCount(), e.points);
    const QVector<double> start = t->workingValues();
    // Every point's value on the chart and in the grid, with the decimal comma.
    const QStringList marks = c->valueMarkTexts();
    ASSERT_EQ(marks.size(), e.points);
    for (int p = 0; p < e.points; ++p) {
        // One decimal is enough at divisor 10, because a step of the stored number is 0,1.
        EXPECT_EQ(marks[p], shownNumber(start[p], 1, u',')) << p;
        EXPECT_EQ(grid->item(p, 0)->text(), marks[p]) << p;
        EXPECT_EQ(grid->verticalHeaderItem(p)->text(), pointLabel(e.xStart, e.xStep, p));
    }

    // Enter stores a typed value (either decimal point), Esc drops it.
    typeCell(grid, 2, 0, u"12.3"_s, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(t->workingValues()[2], 12.3);
    EXPECT_EQ(grid->item(2, 0)->text(), u"12,3"_s);
    EXPECT_EQ(c->valueMarkTexts()[2], u"12,3"_s);
    typeCell(grid, 2, 0, u"45,6"_s, Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(t->workingValues()[2], 12.3);
    // Beyond what 16 bits hold at divisor 10: held to 3276,7 and said why.
    typeCell(grid, 3, 0, u"5000"_s, Qt::Key_Return);
    // 5000 times 10 is 50000, above the largest signed 16-bit value 32767. The value is held at
    // the limit, and 32767 / 10 is 3276,7.
    EXPECT_DOUBLE_EQ(t->workingValues()[3], 3276.7);
    EXPECT_TRUE(c->notice().contains(u"обмежено до 3276,7"_s)) << c->notice().toStdString();
    // Not a number: refused, nothing changes.
    const QVector<double> typed = t->workingValues();
    typeCell(grid, 4, 0, u"1 000"_s, Qt::Key_Return);
    EXPECT_EQ(t->workingValues(), typed);
    EXPECT_FALSE(c->notice().isEmpty());

    // Each typed value is one undo step.
    keys(t->chart(), Qt::Key_Z);
    // Of the four entries typed, only two changed the table: the one dropped with Esc and the one
    // refused left no step. The first Ctrl+Z therefore takes back point 3 and the second takes
    // back point 2.
    EXPECT_DOUBLE_EQ(t->workingValues()[3], start[3]);
    keys(t->chart(), Qt::Key_Z);
    EXPECT_EQ(t->workingValues(), start);
    EXPECT_EQ(grid->item(2, 0)->text(), shownNumber(start[2], 1, u','));

    // The operations on points 1..4, each undone by one Ctrl+Z.
    struct OpCase {
        QString button;
        double operand;
        std::function<double(int p)> expected;
    };
    const QList<OpCase> ops = {
        {names::curve::btnSet, 2.5, [](int) { return 2.5; }},
        {names::curve::btnAdd, 0.5, [&](int p) { return start[p] + 0.5; }},
        {names::curve::btnMultiply, 2, [&](int p) { return start[p] * 2; }},
        {names::curve::btnInterpolate, 0,
         [&](int p) {
             // Points 1 and 4 keep their values, and those between lie on the straight line: point
             // 2 at one third of the way, point 3 at two thirds.
             const double v = start[1] + (start[4] - start[1]) * (p - 1) / 3.0;
             // The table holds tenths and cuts the rest: 12,37 becomes 123,7, then 123, then 12,3.
             // Rounding to six places first keeps a true 12,3 from dropping to 12,2 when its
             // product comes out just below 123.
             return std::trunc(std::round(v * 10 * 1e6) / 1e6) / 10; // what the table holds
         }},
        {names::curve::btnSmooth, 0,
         [&](int p) {
             if (p == 1 || p == 4)
                 return start[p];
             // A point counts twice and each neighbour once, so 10, 20, 10 gives (10 + 40 + 10) /
             // 4 = 15. The neighbours are the values from before the operation, not ones already
             // smoothed. The two ends of the selection stay.
             const double v = (start[p - 1] + 2 * start[p] + start[p + 1]) / 4;
             return std::trunc(std::round(v * 10 * 1e6) / 1e6) / 10;
         }},
    };
    for (const OpCase &op : ops) {
        // The four numbers are first row, first column, last row and last column, both ends
        // included. A 2D table has its points as rows in column 0.
        c->selectCells({1, 0, 4, 0});
        c->operandBox()->setValue(op.operand);
        click(t, op.button);
        const QVector<double> after = t->workingValues();
        for (int p = 0; p < e.points; ++p)
            EXPECT_NEAR(after[p], p >= 1 && p <= 4 ? op.expected(p) : start[p], 1e-9)
                << op.button.toStdString() << " point " << p;
        // Undo restores the start for the next operation as well, so each case works on the same
        // curve. An operation that made more than one step would fail here.
        keys(t->chart(), Qt::Key_Z);
        EXPECT_EQ(t->workingValues(), start) << op.button.toStdString();
    }

    // Ctrl+C: the selected values as tab-separated text with the decimal comma.
    c->selectCells({0, 0, 2, 0});
    keys(grid, Qt::Key_C);
    EXPECT_EQ(QApplication::clipboard()->text(), shownNumber(start[0], 1, u',') + u'\n'
                                                       + shownNumber(start[1], 1, u',') + u'\n'
                                                       + shownNumber(start[2], 1, u',') + u'\n');
    // Ctrl+V of three values into three selected points, "," and "." alike.
    QApplication::clipboard()->setText(u"1,5\n2.5\r\n3\n"_s);
    c->selectCells({5, 0, 7, 0});
    keys(grid, Qt::Key_V);
    QVector<double> pasted = start;
    pasted[5] = 1.5;
    pasted[6] = 2.5;
    pasted[7] = 3;
    EXPECT_EQ(t->workingValues(), pasted);
    // The wrong shape is refused with a message; nothing changes.
    messages.clear();
    // The clipboard still holds three values while only two cells are selected.
    c->selectCells({0, 0, 1, 0});
    keys(grid, Qt::Key_V);
    EXPECT_EQ(t->workingValues(), pasted);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(u"Вставка не виконана"_s)) << messages.first().toStdString();
    // The refused paste left no step behind, so this takes back the successful one.
    keys(t->chart(), Qt::Key_Z);
    EXPECT_EQ(t->workingValues(), start);
    keys(t->chart(), Qt::Key_Y);
    EXPECT_EQ(t->workingValues(), pasted);

    click(t, n::BitBtn1);
    const QList<qint16> stored = readTableRaw(fw().image(), e.address, e.points);
    // The pasted 1,5 and 2,5 are stored in tenths, as 15 and 25.
    EXPECT_EQ(stored[5], 15);
    EXPECT_EQ(stored[6], 25);
}

TEST_F(FirmwareEditorTest, TableGridOfA3DTablePastesABlockAndFitsTheWindow)
{
    openSample();
    const CatalogueEntry e = entry(u"T_UOZ"_s);
    const int isolines = editor->catalogue().isolineCount(e);
    TableEditorDialog *t = openTable(u"T_UOZ"_s);
    CurveEditor *c = t->curveEditor();
    QTableWidget *grid = c->tableGrid();
    ASSERT_TRUE(grid->isVisible());
    EXPECT_FALSE(c->pointGrid()->isVisible());
    // At the window's own size every point's column is in view.
    QCoreApplication::processEvents();
    // The position of the last column plus its width is the right edge of the grid's content. It
    // must lie within the visible width, or the user would have to scroll.
    const int lastRight = grid->horizontalHeader()->sectionViewportPosition(e.points - 1)
        + grid->horizontalHeader()->sectionSize(e.points - 1);
    EXPECT_LE(lastRight, grid->viewport()->width());
    // A lower limit on the width, so the columns cannot be made to fit by shrinking them until the
    // numbers no longer show.
    EXPECT_GE(grid->horizontalHeader()->sectionSize(0), 30);

    // A 2 × 2 block from a spreadsheet into isolines 3..4, points 5..6.
    QApplication::clipboard()->setText(u"1\t2\n3\t4,25\n"_s);
    // Here the rows are isolines and the columns are points. Tabs separate the columns of the
    // pasted text and line ends its rows, so 4,25 belongs to isoline 4, point 6.
    c->selectCells({3, 5, 4, 6});
    keys(grid, Qt::Key_V);
    EXPECT_DOUBLE_EQ(t->workingValues(3)[5], 1);
    EXPECT_DOUBLE_EQ(t->workingValues(3)[6], 2);
    EXPECT_DOUBLE_EQ(t->workingValues(4)[5], 3);
    // The value is cut to a whole number of table steps. At divisor 4 it would stay 4,25; at
    // divisor 10 it would become 42 and so 4,2.
    EXPECT_DOUBLE_EQ(t->workingValues(4)[6], std::trunc(4.25 * e.divisor) / e.divisor);
    // Interpolating a row runs along the points of that isoline.
    c->selectCells({0, 0, 0, e.points - 1});
    click(t, names::curve::btnInterpolate);
    const QVector<double> row0 = t->workingValues(0);
    // The step between the first two points is the slope of the whole row. One table step of
    // tolerance is allowed because the points between the ends are cut to the table's resolution.
    EXPECT_NEAR(row0[1] - row0[0], (row0[e.points - 1] - row0[0]) / (e.points - 1), 1.0 / e.divisor);
    ASSERT_GE(isolines, 5);
    // The two undo steps are the interpolation and then the paste, which returned its whole block
    // in one step.
    keys(t->chart(), Qt::Key_Z);
    keys(t->chart(), Qt::Key_Z);
    // imageValues() gives the curve of the selected isoline, so isoline 3 has to be selected
    // before the two are compared.
    t->selectIsoline(3);
    EXPECT_EQ(t->workingValues(3), t->imageValues());
    click(t, n::BitBtn2);
}
