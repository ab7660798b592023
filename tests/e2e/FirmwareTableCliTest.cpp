// ventrak-cli fw table / get / set on the sample firmware file the build
// generates: every table of the shipped catalogue goes out as text and back
// without a byte changing; an edited value changes only its own bytes; a
// value the table cannot hold is refused naming the cell.
#include "support/E2eSupport.h"
#include "core/firmware/FirmwareCatalogueFiles.h"
#include "core/firmware/FirmwareImage.h"
#include "core/firmware/FirmwareValues.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;
using ventrak::e2e::ProgramRun;
using ventrak::e2e::runProgram;

namespace {

// A fixture loads the shipped catalogue and gives each test a private copy of the sample firmware,
// which the tool then reads and writes. The tests send table text out and back in, edit a single
// cell, and get and set single values. After each step the copy is compared with known bytes, so a
// stray write anywhere in the file shows up. Mode 1, the tool's default, starts at this offset,
// and catalogue addresses count from there.
constexpr qint64 kMode1 = 0x50000;

QString binDir() { return QString::fromUtf8(VENTRAK_BIN_DIR); }
QString samplePath() { return QDir(binDir()).filePath(u"FLASH/sample.bin"_s); }

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The assertion makes this a void function. When it fails inside SetUp, GoogleTest does not run
// the test body.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

ProgramRun fw(const QStringList &args) { return runProgram(u"ventrak-cli"_s, QStringList{u"fw"_s} + args); }

class FirmwareTableCli : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, so the tests can rely on a catalogue that was read
    // and a sample holding the whole window of mode 1.
    void SetUp() override
    {
        files = loadFirmwareCatalogue(QDir(binDir()).filePath(u"CONFIG"_s));
        ASSERT_TRUE(files.catalogueRead);
        sample = readAll(samplePath());
        ASSERT_GE(sample.size(), kMode1 + kFirmwareWindowSize);
        copy = dir.filePath(u"copy.bin"_s);
        writeAll(copy, sample);
    }
    // The same path is used for each text and truncated each time, so only the latest text exists.
    // EXPECT is used because an ASSERT cannot appear in a function that returns a value.
    QString writeText(const QString &text)
    {
        const QString path = dir.filePath(u"table.tsv"_s);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        return path;
    }
    FirmwareCatalogueFiles files;
    QByteArray sample;
    // Each test has its own fixture object and so its own folder, which is deleted with it. Edits
    // in one test cannot reach another.
    QTemporaryDir dir;
    QString copy;
};

} // namespace

TEST_F(FirmwareTableCli, EveryShippedTableGoesOutAndBackByteForByte)
{
    int tables = 0;
    for (const CatalogueEntry &e : files.entries) {
        // Constants, options and unsupported entries are passed over, since only the two table
        // kinds have a text form here.
        if (!e.supported || (e.kind != CalibrationKind::Table2D && e.kind != CalibrationKind::Table3D))
            continue;
        ++tables;
        const QString id = calibrationId(e.name);
        const ProgramRun out = fw({u"table"_s, copy, id});
        ASSERT_EQ(out.exitCode, 0) << id.toStdString() << out.err.toStdString();
        const QStringList lines = out.out.split(u'\n', Qt::SkipEmptyParts);
        // One line for the column heads and one for each point.
        ASSERT_EQ(lines.size(), e.points + 1) << id.toStdString();
        // A 3D table has a value column for each isoline and a 2D table has just one. The check
        // below adds one for the leading column with the point's own value.
        const int columns = e.kind == CalibrationKind::Table3D ? files.isolineCount(e) : 1;
        EXPECT_EQ(lines.first().split(u'\t').size(), columns + 1) << id.toStdString();
        EXPECT_TRUE(lines[1].startsWith(QString::number(e.xStart) + u'\t')) << lines[1].toStdString();

        const ProgramRun back = fw({u"table"_s, copy, id, u"--set"_s, writeText(out.out)});
        EXPECT_EQ(back.exitCode, 0) << id.toStdString() << back.err.toStdString();
        // The copy carries over to the next table, so this is an ASSERT: going on with altered
        // bytes would blame later tables for an earlier error.
        ASSERT_EQ(readAll(copy), sample) << id.toStdString();
    }
    // Without a lower bound the test would pass when the catalogue offered no table at all.
    EXPECT_GT(tables, 5);
}

TEST_F(FirmwareTableCli, AnEditedValueChangesOnlyItsBytesAndABadOneIsRefused)
{
    const auto e = files.find(u"T_START_FUEL"_s);
    // The divisor matters for the numbers below: with 10, the text 12,3 is stored as the raw value
    // 123.
    ASSERT_TRUE(e && e->kind == CalibrationKind::Table2D && e->divisor == 10);
    const ProgramRun out = fw({u"table"_s, copy, u"T_START_FUEL"_s});
    ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
    QStringList lines = out.out.split(u'\n', Qt::SkipEmptyParts);
    QStringList row = lines[3].split(u'\t'); // point 2
    row[1] = u"12,3"_s;                      // a spreadsheet's decimal comma
    lines[3] = row.join(u'\t');
    const ProgramRun set = fw({u"table"_s, copy, u"T_START_FUEL"_s, u"--set"_s, writeText(lines.join(u'\n'))});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    const QByteArray now = readAll(copy);
    // Two points of two bytes each come before point 2, hence four bytes past the table's address.
    const qint64 at = kMode1 + e->address + 2 * 2;
    EXPECT_EQ(readTableRaw(now, int(at), 1).first(), 123);
    // The bytes before and after the two edited ones are compared separately, which covers the
    // rest of the file.
    EXPECT_EQ(now.left(at), sample.left(at));
    EXPECT_EQ(now.mid(at + 2), sample.mid(at + 2));

    // Out of the 16-bit range, not a number, a row short: refused, file as it was.
    struct Bad {
        QString value;
        QString said;
    };
    // With the divisor 10 the value 4000 would be stored as 40000, above the 32767 that a signed
    // 16-bit number can hold.
    for (const Bad &b : {Bad{u"4000"_s, u"поза межами"_s}, Bad{u"abc"_s, u"не є числом"_s}}) {
        row[1] = b.value;
        lines[3] = row.join(u'\t');
        const ProgramRun bad = fw({u"table"_s, copy, u"T_START_FUEL"_s, u"--set"_s, writeText(lines.join(u'\n'))});
        EXPECT_EQ(bad.exitCode, 1);
        // The message must name the point by the text of its first column, so that a user can find
        // the row in a spreadsheet.
        EXPECT_TRUE(bad.err.contains(u"Точка «"_s + row[0] + u'»')) << bad.err.toStdString();
        EXPECT_TRUE(bad.err.contains(b.said)) << bad.err.toStdString();
        // The comparison is with the file after the accepted edit, not with the sample, since 12,3
        // is already stored.
        EXPECT_EQ(readAll(copy), now);
    }
    lines.removeLast();
    const ProgramRun shortText = fw({u"table"_s, copy, u"T_START_FUEL"_s, u"--set"_s, writeText(lines.join(u'\n'))});
    EXPECT_EQ(shortText.exitCode, 1);
    EXPECT_FALSE(shortText.err.isEmpty());
    EXPECT_EQ(readAll(copy), now);
}

TEST_F(FirmwareTableCli, ScalarsGetAndSet)
{
    const auto idle = files.find(u"C_IDLE_RPM"_s);
    const auto fan = files.find(u"Option_FAN2"_s);
    ASSERT_TRUE(idle && fan);
    const ProgramRun get = fw({u"get"_s, copy, u"C_IDLE_RPM"_s});
    ASSERT_EQ(get.exitCode, 0) << get.err.toStdString();
    // The value comes out bare, without the unit that fw diff prints, so a script can use it
    // directly.
    EXPECT_EQ(get.out, u"850\n"_s);
    ASSERT_EQ(fw({u"set"_s, copy, u"C_IDLE_RPM"_s, u"777"_s}).exitCode, 0);
    EXPECT_EQ(fw({u"get"_s, copy, u"C_IDLE_RPM"_s}).out, u"777\n"_s);
    // An option is written and read as 1 or 0, not as the words fw diff uses for it.
    ASSERT_EQ(fw({u"set"_s, copy, u"Option_FAN2"_s, u"1"_s}).exitCode, 0);
    EXPECT_EQ(fw({u"get"_s, copy, u"Option_FAN2"_s}).out, u"1\n"_s);
    const ProgramRun bad = fw({u"set"_s, copy, u"C_IDLE_RPM"_s, u"99999999"_s});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_FALSE(bad.err.isEmpty());
    EXPECT_EQ(fw({u"get"_s, copy, u"T_UOZ"_s}).exitCode, 1); // a table has fw table

    // Back to the sample's values: the file is the sample again.
    ASSERT_EQ(fw({u"set"_s, copy, u"C_IDLE_RPM"_s, u"850"_s}).exitCode, 0);
    ASSERT_EQ(fw({u"set"_s, copy, u"Option_FAN2"_s, u"0"_s}).exitCode, 0);
    // Equality with the whole sample shows that each set changed nothing but its own value, and
    // that the refused one left nothing behind.
    EXPECT_EQ(readAll(copy), sample);
}
