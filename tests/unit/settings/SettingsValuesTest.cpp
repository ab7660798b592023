// Numbers of Ventrak.ini as the program gets them: inside the range of their
// key, whatever the file holds, with one note for each value not used as
// the file has it.
#include "core/settings/IniDocument.h"
#include "core/settings/SettingsKeys.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

// Collects the notes the readers send while it lives.
class NoteCollector {
public:
    // Registers under its own address, and the callback keeps that pointer. The destructor must
    // remove the listener under the same address, or a later note would be appended to a dead
    // object.
    NoteCollector()
    {
        setSettingsNoteListener(this, [this](const QString &n) { notes.append(n); });
    }
    ~NoteCollector() { removeSettingsNoteListener(this); }
    QStringList notes;
};

// One raw line of the file and what reading it must give. The key is held by pointer, so it has to
// outlive the registered case.
struct IntCase {
    const char *line; // under its section
    const IntKey *key;
    int expected;
    const char *noteHas; // nullptr: no note
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of IntCase.
// Failures then show the settings line instead of the struct's raw bytes.
void PrintTo(const IntCase &c, std::ostream *os)
{
    *os << c.line;
}

class IntValues : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntValues, StayInTheirRangeWithOneNote)
{
    const IntCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Ventrak.ini"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Raw bytes are written instead of using the typed write, so malformed text reaches the reader
    // as it stands. The section comes from the key, so a case needs only its own line.
    f.write("[" + c.key->section.toUtf8() + "]\r\n" + QByteArray(c.line) + "\r\n");
    // Closing flushes the text to disk before Ini opens the same path.
    f.close();

    // Must exist before the Ini, so that notes sent while opening or reading are both caught.
    NoteCollector collected;
    const Ini ini(path);
    EXPECT_EQ(read(ini, *c.key), c.expected);
    if (!c.noteHas) {
        EXPECT_TRUE(collected.notes.isEmpty()) << collected.notes.join(u'|').toStdString();
        return;
    }
    // Stops the test on a wrong count, since first() on an empty list is not allowed.
    ASSERT_EQ(collected.notes.size(), 1);
    const QString note = collected.notes.first();
    EXPECT_TRUE(note.contains(QString::fromUtf8(c.noteHas))) << note.toStdString();
    // The note names the key and is one line.
    EXPECT_TRUE(note.contains(c.key->key.toString())) << note.toStdString();
    EXPECT_FALSE(note.contains(u'\n'));
}

// The note fragment matters where two paths give the same number: TimeOut=-5000 yields 500 as the
// lower bound, TimeOut=1 000 yields 500 as the default. Digits too long for an int still count as
// a whole number and clamp, so VZ=2147483648 gives 5000, not the default 100. Not every key
// clamps: EngineTechLog=7 falls to 0, not to the nearer bound 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, IntValues,
    ::testing::Values(
        // Spin fields clamp to the dialog's ranges.
        IntCase{"TimeOut=-5000", &keys::TimeOut, 500, "поза межами 500..10000"},
        IntCase{"TimeOut=750", &keys::TimeOut, 750, nullptr},
        IntCase{"TimeOut=10001", &keys::TimeOut, 10000, "взято 10000"},
        IntCase{"TimeOut=99999999999999999999999", &keys::TimeOut, 10000, "взято 10000"},
        IntCase{"TimeOut=-99999999999999999999999", &keys::TimeOut, 500, "взято 500"},
        IntCase{"VZ=-100", &keys::VZ, 10, "поза межами 10..5000"},
        IntCase{"VZ=2147483647", &keys::VZ, 5000, "взято 5000"},
        IntCase{"VZ=2147483648", &keys::VZ, 5000, "взято 5000"},
        IntCase{"VZ= 10 ", &keys::VZ, 10, nullptr},
        IntCase{"VZ2=0", &keys::VZ2, 10, "взято 10"},
        IntCase{"TimeOut2=-1", &keys::TimeOut2, 500, "взято 500"},
        IntCase{"Fors=501", &keys::Fors, 500, "поза межами 0..500"},
        // Not a whole number: the default.
        IntCase{"VZ=abc", &keys::VZ, 100, "не ціле число, взято типове 100"},
        IntCase{"VZ=", &keys::VZ, 100, "порожнє значення, взято типове 100"},
        IntCase{"VZ=150.5", &keys::VZ, 100, "не ціле число"},
        IntCase{"VZ=1e3", &keys::VZ, 100, "не ціле число"},
        IntCase{"VZ=0x64", &keys::VZ, 100, "не ціле число"},
        IntCase{"VZ=-", &keys::VZ, 100, "не ціле число"},
        IntCase{"TimeOut=1 000", &keys::TimeOut, 500, "не ціле число"},
        // Lists and radio groups: beyond the items is "nothing chosen".
        IntCase{"SpeedEBK=5", &keys::SpeedEBK, -1, "нічого не вибрано"},
        IntCase{"SpeedEBK=-1", &keys::SpeedEBK, -1, nullptr},
        IntCase{"SpeedEBK=2", &keys::SpeedEBK, 2, nullptr},
        IntCase{"SpeedGas=2147483647", &keys::SpeedGas, -1, "нічого не вибрано"},
        IntCase{"BlokTyp=-100", &keys::BlokTyp, -1, "нічого не вибрано"},
        IntCase{"BlokTyp=x", &keys::BlokTyp, 2, "взято типове 2"},
        IntCase{"Potik=4", &keys::Potik, -1, "нічого не вибрано"},
        // Wake-up timings wrap in 8 bits: every integer means something.
        IntCase{"TiniL=300", &keys::TiniL, 300, nullptr},
        IntCase{"TiniL=-5", &keys::TiniL, -5, nullptr},
        IntCase{"TiniL=1.5", &keys::TiniL, 25, "не ціле число"},
        // The recorder's switches are 0 or 1.
        IntCase{"EngineTechLog=7", &keys::RecordEngineTechLog, 0, "поза межами 0..1"},
        IntCase{"AutoFreq=0", &keys::AutoFreq, 1, "взято 1"},
        IntCase{"AcpHeight=99999999", &keys::AcpPlacement.height, keys::kPlacementLimit, "взято"}));

// A missing key is not the same as an empty one: VZ= with no value sends a note, while an absent
// VZ gives 100 silently.
TEST(SettingsValues, MissingKeysAndFilesGiveDefaultsWithoutNotes)
{
    QTemporaryDir dir;
    NoteCollector collected;
    const Ini ini(dir.filePath(u"Ventrak.ini"_s));
    for (const IntKey &k : allIntKeys())
        EXPECT_EQ(read(ini, k), k.def) << k.key.toString().toStdString();
    EXPECT_TRUE(collected.notes.isEmpty());
}

// Unreadable text is replaced by the default, so a default outside its range would let a forbidden
// value through.
TEST(SettingsValues, EveryDefaultLiesInItsOwnRange)
{
    for (const IntKey &k : allIntKeys()) {
        EXPECT_GE(k.def, k.lo) << k.key.toString().toStdString();
        EXPECT_LE(k.def, k.hi) << k.key.toString().toStdString();
        if (k.outOfRange == OutOfRange::NoChoice) {
            // NoChoice keys answer -1 for anything beyond their items, and a stored -1 must read
            // back without a note, so the range has to begin there.
            EXPECT_EQ(k.lo, -1) << k.key.toString().toStdString();
        }
    }
    for (const DoubleKey &k : allDoubleKeys()) {
        EXPECT_GE(k.def, k.lo);
        EXPECT_LE(k.def, k.hi);
    }
}

TEST(SettingsValues, RealsAndBooleans)
{
    // Parsed from memory, with value and note returned together, so no listener or file is needed.
    // AutoKlz and AutoAlam are stored as Klz and Alam, which keeps them apart from AutoKLZ and
    // AutoALAM.
    const IniDocument doc = IniDocument::parse("[AUTO]\nAutoKLZ=5\nAutoALAM=0,3\nAutoStep=nan\nKlz=так\nAlam=2\n"
                                               "[GRAFIK03_B]\nAlgoritm=99\nNumByte=13\n");
    const Checked<double> klz = readChecked(doc, keys::AutoKLZ);
    // 5 lies above the range and is cut to its upper bound.
    EXPECT_DOUBLE_EQ(klz.value, 1.25);
    EXPECT_TRUE(klz.note.contains(u"AutoKLZ=5"_s)) << klz.note.toStdString();
    // The comma is read as a decimal separator, giving 0.3, which is then raised to the lower
    // bound 0.45.
    EXPECT_DOUBLE_EQ(readChecked(doc, keys::AutoALAM).value, 0.45);
    // NaN has to be refused as text: comparisons with it are false, so a plain check against the
    // bounds could miss it.
    const Checked<double> step = readChecked(doc, keys::AutoStep);
    EXPECT_DOUBLE_EQ(step.value, 0.001);
    EXPECT_TRUE(step.note.contains(u"не число"_s)) << step.note.toStdString();
    // A word is not accepted as a boolean, so the default, true, is used and a note says so.
    const Checked<bool> on = readChecked(doc, keys::AutoKlz);
    EXPECT_TRUE(on.value);
    EXPECT_FALSE(on.note.isEmpty());
    // Any doubt about the source of this value is ruled out by the default being false: 2 itself
    // reads as true, and without a note.
    const Checked<bool> alam = readChecked(doc, keys::AutoAlam);
    EXPECT_TRUE(alam.value);
    EXPECT_TRUE(alam.note.isEmpty());
    // Sections named at run time check their keys the same way.
    const Checked<int> code = readChecked(doc, keys::gasChart::Algoritm, keys::gasChartSuffix(3, u"B"));
    // 99 is outside the key's range and reads as 1, the same value an absent key gives. The note
    // must spell out the section built from the suffix.
    EXPECT_EQ(code.value, 1);
    EXPECT_TRUE(code.note.contains(u"[GRAFIK03_B] Algoritm=99"_s)) << code.note.toStdString();
    EXPECT_EQ(readChecked(doc, keys::gasChart::NumByte, keys::gasChartSuffix(3, u"B")).value, 13);
}

TEST(SettingsValues, ANoteOfGarbageStaysOneShortLine)
{
    // Two control characters and 500 letters: quoted whole, this would break the length limit and
    // put unprintable characters into the note.
    const QString garbage = u"x\x01\x7f"_s + QString(500, u'я');
    const Checked<int> c = checkValue(garbage, keys::VZ, u"CONNECT");
    EXPECT_EQ(c.value, 100);
    EXPECT_LT(c.note.size(), 160);
    // The bound 0x20 also rules out line breaks and tabs, which keeps the note on one line.
    for (const QChar ch : c.note)
        EXPECT_GE(ch.unicode(), 0x20);
}

} // namespace
