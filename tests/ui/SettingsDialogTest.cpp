/*
 * Opens the settings dialog over a temporary settings file and checks the three places a setting
 * lives: the control, the file and the shared state the program runs on. A test may first write
 * the file; the dialog then loads it, controls are found by object name and changed, and saving or
 * cancelling ends the round. Loading fills the controls only, while saving writes the file and
 * passes some values on to the shared state. The list of serial ports comes from the tests, so
 * results do not depend on the machine.
 */
#include "support/UiTestSupport.h"

#include "ui/app/SettingsDialog.h"
#include "core/common/SharedState.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "ui/widgets/RadioGroup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

// Each test gets a fresh fixture, so the folder starts without a settings file and the shared
// state with its defaults. The dialog works on this state object, which as a member outlives the
// dialogs made in the test bodies.
class SettingsDialogTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    SharedState state;
    QString ini() const { return tmp.filePath(u"Ventrak.ini"_s); }
    // The ports the system lists, whatever this machine has.
    QList<PortDescription> present{{u"/dev/ttyS0"_s, {}, {}, {}},
                                   {u"/dev/ttyACM0"_s, {}, {}, {}},
                                   {u"/dev/ttyUSB0"_s, u"FT232R USB UART"_s, u"FTDI"_s, {}}};
    std::unique_ptr<SettingsDialog> dialog()
    {
        auto d = std::make_unique<SettingsDialog>(state, ini());
        d->setQuietMessages(true);
        // Set before loadFromFile, which picks default ports from this list when the file names
        // none. The lambda returns the member as it is at the time of the call.
        d->setPortSource([this] { return present; });
        d->loadFromFile();
        return d;
    }
    template <class W>
    static W *control(SettingsDialog &d, const char16_t *name)
    {
        // Both name and widget class must match, so a control that was renamed or turned into
        // another kind of widget fails here, with its name in the message.
        W *w = d.findChild<W *>(QString::fromUtf16(name));
        EXPECT_NE(w, nullptr) << QString::fromUtf16(name).toStdString();
        return w;
    }
};

} // namespace

// No file is written first, so whatever the controls show comes from defaults and from the ports
// present.
TEST_F(SettingsDialogTest, NoSettingsFileShowsTheDefaults)
{
    auto d = dialog();
    // A new file takes the ports present, USB adapters first, and the lists
    // still offer every port. The dialog shows the gas port the link would
    // use, so saving an untouched dialog never moves the gas link onto the
    // engine's port.
    EXPECT_EQ(control<QComboBox>(*d, u"cbComPort")->currentText(), u"/dev/ttyUSB0"_s);
    EXPECT_EQ(control<QComboBox>(*d, u"cbComPort2")->currentText(), u"/dev/ttyACM0"_s);
    for (const char16_t *list : {u"cbComPort", u"cbComPort2"}) {
        auto *combo = control<QComboBox>(*d, list);
        ASSERT_EQ(combo->count(), 3);
        for (const PortDescription &p : present)
            EXPECT_GE(combo->findText(p.path), 0) << p.path.toStdString();
    }
    EXPECT_EQ(control<QComboBox>(*d, u"cbSpeedEBK")->currentIndex(), 0);
    EXPECT_EQ(control<QComboBox>(*d, u"cbSpeedGas")->currentIndex(), 0);
    EXPECT_EQ(control<QSpinBox>(*d, u"seTimeOut")->value(), 500);
    EXPECT_EQ(control<QSpinBox>(*d, u"seVZ")->value(), 100);
    EXPECT_EQ(control<QSpinBox>(*d, u"seTimeOut2")->value(), 500);
    EXPECT_EQ(control<QSpinBox>(*d, u"seVZ2")->value(), 100);
    EXPECT_EQ(control<QLineEdit>(*d, u"edTiniL")->text(), u"25"_s);
    EXPECT_EQ(control<QLineEdit>(*d, u"edTWuP")->text(), u"50"_s);
    EXPECT_EQ(control<RadioGroup>(*d, u"rgPotik")->itemIndex(), 0);
    EXPECT_EQ(control<RadioGroup>(*d, u"rgPotik2")->itemIndex(), 0);
    EXPECT_EQ(control<RadioGroup>(*d, u"rgBlokTyp")->itemIndex(), 2);
    EXPECT_EQ(control<RadioGroup>(*d, u"rgTypDiagn")->itemIndex(), 0);
    EXPECT_EQ(control<RadioGroup>(*d, u"rgTypDiagnG")->itemIndex(), 0);
    EXPECT_EQ(control<RadioGroup>(*d, u"rgVprysk")->itemIndex(), 0);
    EXPECT_EQ(control<QSpinBox>(*d, u"seFors")->value(), 128);
    EXPECT_TRUE(control<QCheckBox>(*d, u"cbOutWindow")->isChecked());

    // Saving an untouched dialog writes the shown defaults out, ports included, so the gas port is
    // then named in the file itself.
    ASSERT_TRUE(d->store());
    const Ini file(ini());
    EXPECT_TRUE(file.contains(u"CONNECT", u"Comport2"));
    EXPECT_EQ(read(file, keys::Comport), u"/dev/ttyUSB0"_s);
    EXPECT_EQ(read(file, keys::Comport2), u"/dev/ttyACM0"_s);
    EXPECT_EQ(read(file, keys::TWuP), 50);
}

TEST_F(SettingsDialogTest, CaptionsRangesListsAndHints)
{
    auto d = dialog();
    EXPECT_EQ(d->windowTitle(), u"Налагодження"_s);
    auto *tabs = control<QTabWidget>(*d, u"pcNastr");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), u"Мікас"_s);
    EXPECT_EQ(tabs->tabText(1), u"Газоблок"_s);
    EXPECT_EQ(control<QPushButton>(*d, u"btnSave")->text(), u"Зберегти"_s);
    EXPECT_EQ(control<QPushButton>(*d, u"btnCancel")->text(), u"Відмовитись"_s);

    // The limits are those the widgets enforce. Stored values outside them are pulled to the
    // nearer end when loaded, as the clamping test shows.
    const struct {
        const char16_t *name;
        int lo, hi;
    } spins[] = {{u"seTimeOut", 500, 10000}, {u"seVZ", 10, 5000}, {u"seTimeOut2", 500, 10000},
                 {u"seVZ2", 10, 5000},       {u"seFors", 0, 500}};
    for (const auto &s : spins) {
        auto *w = control<QSpinBox>(*d, s.name);
        EXPECT_EQ(w->minimum(), s.lo);
        EXPECT_EQ(w->maximum(), s.hi);
    }
    EXPECT_EQ(control<QSpinBox>(*d, u"seTimeOut")->toolTip(), u"500..10000"_s);
    EXPECT_EQ(control<QSpinBox>(*d, u"seVZ")->toolTip(), u"100..5000"_s);

    // Collects the entries in order, and the order matters: the file stores the index, not the
    // text. Moving an entry would give existing settings files another meaning.
    auto items = [](QComboBox *c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out.append(c->itemText(i));
        return out;
    };
    EXPECT_EQ(items(control<QComboBox>(*d, u"cbSpeedEBK")),
              (QStringList{u"10400 бод/сек."_s, u"38400 бод/сек."_s, u"57600 бод/сек."_s}));
    EXPECT_EQ(items(control<QComboBox>(*d, u"cbSpeedGas")),
              (QStringList{u"9600 бод/сек."_s, u"19200 бод/сек."_s, u"38400 бод/сек."_s, u"57600 бод/сек."_s,
                           u"115200 бод/сек."_s}));
    EXPECT_EQ(control<QComboBox>(*d, u"cbSpeedEBK")->toolTip(), u"Швидкість обміну даними через діагностичну лінію."_s);
    EXPECT_EQ(control<QComboBox>(*d, u"cbComPort")->toolTip(),
              u"Комунікаційний порт до якого підключено K-Line\nадаптер для обміну з блоком керування через\n"
              u"діагностичний роз`єм"_s);

    // One list serves both priority groups, so the engine and gas sides must stay worded alike.
    const QStringList priority = {u"середній"_s, u"низький"_s, u"дуже низький"_s, u"найнижчий"_s};
    const QString priorityHint =
        u"Пріоритет потоку що відповідає за обмін даними з ЕБК. Якщо на комп`ютері відчуваються тормоза, слід зменшити пріоритет."_s;
    for (const char16_t *name : {u"rgPotik", u"rgPotik2"}) {
        auto *g = control<RadioGroup>(*d, name);
        EXPECT_EQ(g->title(), u"Пріоритет потоку"_s);
        EXPECT_EQ(g->items(), priority);
        EXPECT_EQ(g->toolTip(), priorityHint);
    }
    EXPECT_EQ(control<RadioGroup>(*d, u"rgBlokTyp")->title(), u"Тип блоку керування за замовчуванням"_s);
    EXPECT_EQ(control<RadioGroup>(*d, u"rgBlokTyp")->items(),
              (QStringList{u"Мікас 7.6"_s, u"Мікас 10.3"_s, u"Мікас 11.3 (10.3+)"_s, u"Микас 11.4"_s}));
    EXPECT_EQ(control<RadioGroup>(*d, u"rgTypDiagn")->items(),
              (QStringList{u"Звичайна діагностика"_s, u"Розширена діагностика"_s}));
    EXPECT_EQ(control<RadioGroup>(*d, u"rgTypDiagnG")->items(),
              (QStringList{u"Стислі діагностичні дані"_s, u"Розширені діагностичні дані"_s}));
    EXPECT_EQ(control<RadioGroup>(*d, u"rgVprysk")->items(), (QStringList{u"Фазоване"_s, u"Попарно паралельне"_s}));
    EXPECT_EQ(control<RadioGroup>(*d, u"rgVprysk")->toolTip(),
              u"Тип впорскування, використовується при обчисленні миттєвої витрати пального."_s);
    EXPECT_EQ(control<QSpinBox>(*d, u"seFors")->toolTip(),
              u"Продуктивність форсунки, для обчислення миттєвої витрати пального."_s);
    EXPECT_EQ(control<QCheckBox>(*d, u"cbOutWindow")->text(), u"Після з`єднання відкривати вікно діагностики"_s);
}

// Indexes, unlike spin values, are not moved to the nearest valid one: the control shows no choice
// at all.
TEST_F(SettingsDialogTest, OutOfRangeStoredIndexesShowNoSelectionAndStoreMinusOne)
{
    // The numbers fail on both sides and at the edge. Potik has four entries, 0 to 3, so 4 is the
    // first one too many, as is 2 for the two entries of TypDiagnG; -3 is below the range.
    writeFile(ini(), "[CONNECT]\nSpeedEBK=5\nSpeedGas=-3\nComport=/dev/ttyFAKE9\n"
                     "[SYSTEM]\nBlokTyp=9\nPotik=4\nTypDiagnG=2\n");
    auto d = dialog();
    EXPECT_EQ(control<QComboBox>(*d, u"cbSpeedEBK")->currentIndex(), -1);
    EXPECT_EQ(control<QComboBox>(*d, u"cbSpeedGas")->currentIndex(), -1);
    EXPECT_EQ(control<RadioGroup>(*d, u"rgBlokTyp")->itemIndex(), -1);
    EXPECT_EQ(control<RadioGroup>(*d, u"rgPotik")->itemIndex(), -1);
    EXPECT_EQ(control<RadioGroup>(*d, u"rgTypDiagnG")->itemIndex(), -1);
    // A stored port that the system lacks is offered and kept.
    EXPECT_EQ(control<QComboBox>(*d, u"cbComPort")->currentText(), u"/dev/ttyFAKE9"_s);

    ASSERT_TRUE(d->store());
    const Ini file(ini());
    // Saving writes what the control shows, so the stored 5 becomes -1 and the earlier number is
    // gone from the file.
    EXPECT_EQ(read(file, keys::SpeedEBK), -1);
    EXPECT_EQ(read(file, keys::SpeedGas), -1);
    EXPECT_EQ(read(file, keys::BlokTyp), -1);
    EXPECT_EQ(read(file, keys::Potik), -1);
    EXPECT_EQ(read(file, keys::TypDiagnG), -1);
    EXPECT_EQ(read(file, keys::Comport), u"/dev/ttyFAKE9"_s);
}

TEST_F(SettingsDialogTest, APortTheSystemDoesNotListCanBeTypedIn)
{
    auto d = dialog();
    auto *port = control<QComboBox>(*d, u"cbComPort2");
    ASSERT_TRUE(port->isEditable());
    // Changes only the text of the editable field and adds no entry to the list, so the save must
    // take the text and not the selected index.
    port->setEditText(u"/dev/pts/7"_s);
    ASSERT_TRUE(d->store());
    EXPECT_EQ(read(Ini(ini()), keys::Comport2), u"/dev/pts/7"_s);
    // Reloading must bring the name back although the port list still lacks it.
    d->loadFromFile();
    EXPECT_EQ(port->currentText(), u"/dev/pts/7"_s);
}

// An adapter plugged in and out while the dialog is open: the lists follow
// within a second, each port with its maker, model and serial number, and a
// name typed by hand stays exactly as typed in both lists.
TEST_F(SettingsDialogTest, PortListsFollowAdaptersPluggedInAndOutKeepingWhatWasTyped)
{
    const PortDescription ftdi{u"/dev/ttyUSB0"_s, u"FT232R USB UART"_s, u"FTDI"_s, u"A50285BI"_s};
    const PortDescription ch340{u"/dev/ttyUSB1"_s, u"USB Serial"_s, u"QinHeng Electronics"_s, {}};
    // Hides the fixture's member of the same name. The dialog is built by hand below because
    // dialog() is tied to that member. Declared before the dialog, this list also outlives it,
    // which the capture by reference needs.
    QList<PortDescription> present{ftdi};
    auto d = std::make_unique<SettingsDialog>(state, ini());
    d->setQuietMessages(true);
    d->setPortSource([&present] { return present; });
    d->loadFromFile();
    d->setModal(false);
    // show() returns at once, where exec() would block, so the test can change the port list while
    // the dialog is open.
    d->show();

    auto *engine = control<QComboBox>(*d, u"cbComPort");
    auto *gas = control<QComboBox>(*d, u"cbComPort2");
    const QString byId = u"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"_s;
    // A name the port list does not hold stands in the engine field, while the gas field takes an
    // entry from the list. The two ways of choosing must both survive a refresh.
    engine->setEditText(byId);
    gas->setCurrentIndex(gas->findText(u"/dev/ttyUSB0"_s));
    // Guards the line above: had the port been missing, findText would give -1 and clear the
    // selection.
    ASSERT_EQ(gas->currentText(), u"/dev/ttyUSB0"_s);
    const int row = engine->findText(u"/dev/ttyUSB0"_s);
    ASSERT_GE(row, 0);
    EXPECT_EQ(engine->itemData(row, Qt::ToolTipRole).toString(), u"/dev/ttyUSB0 — FTDI, FT232R USB UART, № A50285BI"_s);

    present = {ftdi, ch340}; // plugged in
    // The refresh runs on its own time, so the test waits for the new port in both lists before
    // looking at the texts.
    ASSERT_TRUE(waitFor([&] { return engine->findText(u"/dev/ttyUSB1"_s) >= 0 && gas->findText(u"/dev/ttyUSB1"_s) >= 0; }));
    EXPECT_EQ(engine->currentText(), byId);
    EXPECT_EQ(gas->currentText(), u"/dev/ttyUSB0"_s);

    present = {ch340}; // the first one pulled out
    // The port is gone from the engine's list even though the gas field still names it; the checks
    // below show that this text is kept.
    ASSERT_TRUE(waitFor([&] { return engine->findText(u"/dev/ttyUSB0"_s) < 0; }));
    EXPECT_EQ(engine->currentText(), byId);
    // The chosen port that went away is still the gas link's port.
    EXPECT_EQ(gas->currentText(), u"/dev/ttyUSB0"_s);
    ASSERT_TRUE(d->store());
    EXPECT_EQ(read(Ini(ini()), keys::Comport), byId);
    EXPECT_EQ(read(Ini(ini()), keys::Comport2), u"/dev/ttyUSB0"_s);
}

TEST_F(SettingsDialogTest, SpinFieldsClampStoredValuesToTheirRanges)
{
    // One value below its range, one above it and one negative: 20 becomes 500, 99999 becomes 5000
    // and -4 becomes 0.
    writeFile(ini(), "[CONNECT]\nTimeOut=20\nVZ=99999\n[SYSTEM]\nFors=-4\n");
    auto d = dialog();
    EXPECT_EQ(control<QSpinBox>(*d, u"seTimeOut")->value(), 500);
    EXPECT_EQ(control<QSpinBox>(*d, u"seVZ")->value(), 5000);
    EXPECT_EQ(control<QSpinBox>(*d, u"seFors")->value(), 0);
}

TEST_F(SettingsDialogTest, SaveWritesEveryKeyAndAppliesTheLiveOnes)
{
    // A comment and a section the dialog knows nothing of. Both must come through the save byte
    // for byte, with the dialog's own sections placed after them.
    writeFile(ini(), "; technician's note\n[OTHER]\nX=1\n");
    auto d = dialog();
    control<QComboBox>(*d, u"cbSpeedEBK")->setCurrentIndex(2);
    control<QComboBox>(*d, u"cbSpeedGas")->setCurrentIndex(4);
    control<QSpinBox>(*d, u"seTimeOut")->setValue(1500);
    control<QSpinBox>(*d, u"seVZ")->setValue(40);
    control<QSpinBox>(*d, u"seTimeOut2")->setValue(2500);
    control<QSpinBox>(*d, u"seVZ2")->setValue(20);
    control<QLineEdit>(*d, u"edTiniL")->setText(u"300"_s);
    // The spaces around the number are accepted and the file gets plain 50. This is also the
    // default; the other controls are set to something other than theirs, so a key left unwritten
    // would show.
    control<QLineEdit>(*d, u"edTWuP")->setText(u" 50 "_s);
    control<RadioGroup>(*d, u"rgPotik")->setItemIndex(3);
    control<RadioGroup>(*d, u"rgPotik2")->setItemIndex(1);
    control<RadioGroup>(*d, u"rgBlokTyp")->setItemIndex(0);
    control<RadioGroup>(*d, u"rgTypDiagn")->setItemIndex(1);
    control<RadioGroup>(*d, u"rgTypDiagnG")->setItemIndex(1);
    control<RadioGroup>(*d, u"rgVprysk")->setItemIndex(1);
    control<QSpinBox>(*d, u"seFors")->setValue(220);
    control<QCheckBox>(*d, u"cbOutWindow")->setChecked(false);

    // Uses the button and not store() directly, so that closing with Accepted is checked as well.
    control<QPushButton>(*d, u"btnSave")->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    const Ini file(ini());
    EXPECT_EQ(read(file, keys::SpeedEBK), 2);
    EXPECT_EQ(read(file, keys::SpeedGas), 4);
    EXPECT_EQ(read(file, keys::TimeOut), 1500);
    EXPECT_EQ(read(file, keys::VZ), 40);
    EXPECT_EQ(read(file, keys::TimeOut2), 2500);
    EXPECT_EQ(read(file, keys::VZ2), 20);
    EXPECT_EQ(read(file, keys::TiniL), 300);
    EXPECT_EQ(read(file, keys::TWuP), 50);
    EXPECT_EQ(read(file, keys::Potik), 3);
    EXPECT_EQ(read(file, keys::Potik2), 1);
    EXPECT_EQ(read(file, keys::BlokTyp), 0);
    EXPECT_EQ(read(file, keys::TypDiagn), 1);
    EXPECT_EQ(read(file, keys::TypDiagnG), 1);
    EXPECT_EQ(read(file, keys::Vprysk), 1);
    EXPECT_EQ(read(file, keys::Fors), 220);
    EXPECT_FALSE(read(file, keys::OutWindow));
    EXPECT_TRUE(readFile(ini()).startsWith("; technician's note\n[OTHER]\nX=1\n"));

    // These values reach the running program at once, without a new start.
    EXPECT_EQ(state.timeoutMs.load(), 1500);
    EXPECT_EQ(state.vzMs.load(), 40);
    EXPECT_EQ(state.gasTimeoutMs.load(), 2500);
    EXPECT_EQ(state.gasVzMs.load(), 20);
    EXPECT_EQ(state.injectionType.load(), 1);
    EXPECT_EQ(state.injectorFlow.load(), 220);
    // The file keeps 300, but the live value is 44, which is 300 modulo 256. The rest is what
    // remains of TWuP: 50 - 44 = 6.
    EXPECT_EQ(state.tiniL.load(), 44);
    EXPECT_EQ(state.twupRest.load(), 6);
    // The model and the diagnostics types wait for the next start.
    EXPECT_EQ(state.ecuType.load(), 2);
    EXPECT_EQ(state.diagType.load(), 1);
}

// One pair of texts for the two timing fields, with the outcome expected: whether TiniL gets into
// the file before the save stops, and which key the error names.
struct BadTiming {
    const char16_t *tiniL;
    const char16_t *twup;
    bool tiniLWritten;
    const char16_t *field;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadTiming. A failed case then reads "abc/50" instead of raw bytes.
void PrintTo(const BadTiming &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.tiniL).toStdString() << '/' << QString::fromUtf16(c.twup).toStdString();
}

class SettingsDialogBadTiming : public SettingsDialogTest, public ::testing::WithParamInterface<BadTiming> {};

// A save goes step by step and is not undone as a whole: what was written before the bad field
// stays in the file and in the shared state.
TEST_P(SettingsDialogBadTiming, StopsAtTheBadFieldKeepingTheEarlierSteps)
{
    const BadTiming c = GetParam();
    auto d = dialog();
    control<QSpinBox>(*d, u"seTimeOut")->setValue(1200);
    control<QSpinBox>(*d, u"seFors")->setValue(300);
    control<RadioGroup>(*d, u"rgBlokTyp")->setItemIndex(3);
    // Set along with valid changes in other controls, so the test can tell the steps that went
    // through from those that did not.
    control<QLineEdit>(*d, u"edTiniL")->setText(QString::fromUtf16(c.tiniL));
    control<QLineEdit>(*d, u"edTWuP")->setText(QString::fromUtf16(c.twup));

    control<QPushButton>(*d, u"btnSave")->click();
    EXPECT_NE(d->result(), QDialog::Accepted); // stays open for a correction
    EXPECT_TRUE(d->storeError().contains(QString::fromUtf16(c.field))) << d->storeError().toStdString();
    EXPECT_TRUE(d->storeError().contains(u"цілим числом"_s));

    const Ini file(ini());
    // Steps 1-4 are written and applied.
    EXPECT_EQ(read(file, keys::TimeOut), 1200);
    EXPECT_EQ(read(file, keys::Fors), 300);
    EXPECT_EQ(read(file, keys::BlokTyp), 3);
    EXPECT_EQ(state.timeoutMs.load(), 1200);
    EXPECT_EQ(state.injectorFlow.load(), 300);
    // Steps 5-6 stop at the bad field.
    EXPECT_EQ(file.contains(u"CONNECT", u"TiniL"), c.tiniLWritten);
    EXPECT_FALSE(file.contains(u"CONNECT", u"edTWuP"));
    // The live pair changes only when both fields are good. Even where TiniL was written as 30,
    // the state keeps the 25 and 25 it started with.
    EXPECT_EQ(state.tiniL.load(), 25);
    EXPECT_EQ(state.twupRest.load(), 25);
}

// The bad texts are letters, nothing, a fraction, a letter O in place of a zero, and a number too
// large for a 32-bit integer. A bad TWuP is always paired with a good TiniL, since the first bad
// field ends the save.
INSTANTIATE_TEST_SUITE_P(Fields, SettingsDialogBadTiming,
                         ::testing::Values(BadTiming{u"abc", u"50", false, u"TiniL"},
                                           BadTiming{u"", u"50", false, u"TiniL"},
                                           BadTiming{u"2.5", u"50", false, u"TiniL"},
                                           BadTiming{u"30", u"5O", true, u"TWuP"},
                                           BadTiming{u"30", u"99999999999", true, u"TWuP"}),
                         [](const ::testing::TestParamInfo<BadTiming> &info) {
                             // Test names must be unique within the suite. The index runs over the
                             // whole list, giving BadTiniL0 to BadTiniL2 and then BadTWuP3 and
                             // BadTWuP4.
                             return std::string(info.param.tiniLWritten ? "BadTWuP" : "BadTiniL") +
                                    std::to_string(info.index);
                         });

TEST_F(SettingsDialogTest, CancelWritesNothing)
{
    const QByteArray before = "[CONNECT]\nTimeOut=700\n";
    writeFile(ini(), before);
    auto d = dialog();
    control<QSpinBox>(*d, u"seTimeOut")->setValue(3000);
    // A text that saving would refuse; cancelling does not check it and closes all the same.
    control<QLineEdit>(*d, u"edTiniL")->setText(u"bad"_s);
    control<QPushButton>(*d, u"btnCancel")->click();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(readFile(ini()), before);
    // Still the default and not the 700 from the file, which shows that loading alone does not
    // touch the shared state either.
    EXPECT_EQ(state.timeoutMs.load(), 500);

    // The same with no file at all: opening the dialog and leaving it must not create one.
    QTemporaryDir empty;
    SharedState other;
    SettingsDialog fresh(other, empty.filePath(u"Ventrak.ini"_s));
    fresh.loadFromFile();
    fresh.findChild<QPushButton *>(u"btnCancel"_s)->click();
    EXPECT_FALSE(QFile::exists(empty.filePath(u"Ventrak.ini"_s)));
}

TEST_F(SettingsDialogTest, ReopeningReadsTheFileAgain)
{
    auto d = dialog();
    control<QSpinBox>(*d, u"seVZ")->setValue(777);
    writeFile(ini(), "[CONNECT]\nVZ=250\n");
    // The same dialog loads again, and the file wins: the unsaved 777 is dropped for 250.
    d->loadFromFile();
    EXPECT_EQ(control<QSpinBox>(*d, u"seVZ")->value(), 250);
}

TEST_F(SettingsDialogTest, ReopensOnTheTabLastShown)
{
    auto d = dialog();
    auto *tabs = control<QTabWidget>(*d, u"pcNastr");
    ASSERT_NE(tabs, nullptr);
    // Filled from inside the running dialog and compared only after the last opening.
    QList<int> tabsAtOpening;
    // Each opening: note the tab it shows, then go to the other one and leave.
    auto leaveOnOtherTab = [&] {
        tabsAtOpening.append(tabs->currentIndex());
        // Switches between tabs 0 and 1 only; the third tab takes no part.
        tabs->setCurrentIndex(1 - tabs->currentIndex());
        // Leaves by cancelling, so the tab must be remembered even when the settings are thrown
        // away.
        control<QPushButton>(*d, u"btnCancel")->click();
    };
    for (int i = 0; i < 3; ++i) {
        // Queued before the dialog opens, because execFromFile blocks until it is closed. The
        // timer fires in the dialog's own event loop and ends it; without it the test would hang.
        QTimer::singleShot(0, d.get(), leaveOnOtherTab);
        d->execFromFile();
    }
    EXPECT_EQ(tabsAtOpening, (QList<int>{0, 1, 0}));
}

TEST_F(SettingsDialogTest, TheReportTabKeepsTheWorkshopAndTheTechnician)
{
    {
        // The block ends this object's life before the dialog opens the same file.
        Ini file(ini());
        write(file, keys::ReportWorkshop, u"СТО «Дельта»"_s);
    }
    auto d = dialog();
    auto *tabs = control<QTabWidget>(*d, u"pcNastr");
    EXPECT_EQ(tabs->tabText(2), u"Звіт"_s);
    EXPECT_EQ(control<QLineEdit>(*d, u"edWorkshop")->text(), u"СТО «Дельта»"_s);
    // Spaces at the ends go and runs inside shrink to one, so the file gets the words with single
    // spaces between them.
    control<QLineEdit>(*d, u"edTechnician")->setText(u"  Іван   Петренко "_s);
    ASSERT_TRUE(d->store());
    const Ini file(ini());
    EXPECT_EQ(read(file, keys::ReportTechnician), u"Іван Петренко"_s);
    // The workshop was loaded but not edited, and the save must write it back unchanged, quotes
    // and Cyrillic letters included.
    EXPECT_EQ(read(file, keys::ReportWorkshop), u"СТО «Дельта»"_s);
}
