// ventrak-cli fw on the sample firmware file the build generates: diff lists
// exactly the calibrations changed in a copy, with both values.
#include "support/E2eSupport.h"
#include "core/firmware/FirmwareCatalogueFiles.h"
#include "core/firmware/FirmwareImage.h"
#include "core/firmware/FirmwareValues.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;
using ventrak::e2e::ProgramRun;
using ventrak::e2e::runProgram;

namespace {

// The tests run ventrak-cli fw on the generated sample firmware and on altered copies of it. The
// diff test makes its changes through the core library, not the tool, so the tool's output is
// checked against an independent edit. The second test sends a table from one mode to the other
// through export and import, then tries files the tool has to refuse. The sample itself is only
// read; what is changed is written to a temporary folder.
ProgramRun runCli(const QStringList &args)
{
    return runProgram(u"ventrak-cli"_s, args);
}

QString samplePath()
{
    return QDir(QString::fromUtf8(VENTRAK_BIN_DIR)).filePath(u"FLASH/sample.bin"_s);
}

// A file that cannot be opened gives an empty array, the same as an empty file, so the diff test
// checks the size before it uses the bytes.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(FirmwareCli, DiffListsExactlyTheChangedCalibrations)
{
    // The catalogue gives the addresses, sizes and bits used below, so the edits follow the
    // shipped configuration and not numbers copied into the test.
    const FirmwareCatalogueFiles files =
        loadFirmwareCatalogue(QDir(QString::fromUtf8(VENTRAK_BIN_DIR)).filePath(u"CONFIG"_s));
    ASSERT_TRUE(files.catalogueRead);
    const auto idle = files.find(u"C_IDLE_RPM"_s);
    const auto fan = files.find(u"Option_FAN2"_s);
    const auto curve = files.find(u"T_IDLE_RPM"_s);
    ASSERT_TRUE(idle && fan && curve);

    const QByteArray sample = readAll(samplePath());
    // The window of mode 1 starts at 0x50000 and must lie wholly inside the file. The next line
    // dereferences its result without a check and relies on this.
    ASSERT_GE(sample.size(), 0x50000 + kFirmwareWindowSize);
    QByteArray window = *firmwareWindowFromBytes(sample, 0x50000);
    ASSERT_TRUE(storeConstant(window, idle->address, idle->size, 777));
    ASSERT_TRUE(setOptionBit(window, fan->address, fan->bit, true));
    QList<qint16> points = readTableRaw(window, curve->address, curve->points);
    // One point out of the table's 16 is moved, which is where the "1 з 16" expected below comes
    // from.
    points[3] += 50;
    ASSERT_TRUE(writeTableRaw(window, curve->address, points));

    QTemporaryDir dir;
    const QString changed = dir.filePath(u"changed.bin"_s);
    {
        QFile f(changed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The edited window is put back at the same offset, so the changed file differs from the
        // sample only inside mode 1.
        f.write(*patchFirmwareWindow(sample, 0x50000, window));
    }
    const ProgramRun run = runCli({u"fw"_s, u"diff"_s, samplePath(), changed, u"--type"_s, u"11"_s, u"--mode"_s, u"1"_s});
    // Status 1 here means that differences were found, as with the usual diff tool; the run
    // against mode 2 below ends with 0.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Three edits must give exactly three lines. The assertion also protects the indexing that
    // follows.
    ASSERT_EQ(lines.size(), 3) << run.out.toStdString();
    // In catalogue order, with both values.
    EXPECT_TRUE(lines[0].startsWith(fan->name + u"\tВимкнено\tУвімкнено"_s)) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(idle->name + u"\t850 об/хв\t777 об/хв"_s)) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith(curve->name + u'\t')) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains(u"1 з 16"_s)) << lines[2].toStdString();

    // The same file against itself, and mode 2 left as it was: nothing listed.
    const ProgramRun same = runCli({u"fw"_s, u"diff"_s, samplePath(), changed, u"--mode"_s, u"2"_s});
    EXPECT_EQ(same.exitCode, 0) << same.out.toStdString() << same.err.toStdString();
    EXPECT_TRUE(same.out.isEmpty());
}

TEST(FirmwareCli, ExportImportRoundTripAndRefusals)
{
    QTemporaryDir dir;
    const QString copy = dir.filePath(u"copy.bin"_s);
    ASSERT_TRUE(QFile::copy(samplePath(), copy));
    const QString curveFile = dir.filePath(u"uoz.Bin3"_s);
    // Mode 2's ignition table into mode 1 of the copy.
    ASSERT_EQ(runCli({u"fw"_s, u"export"_s, samplePath(), u"T_UOZ"_s, curveFile, u"--mode"_s, u"2"_s}).exitCode, 0);
    // The file holds the bare table: 16 by 16 values of two bytes, 512 bytes in all.
    EXPECT_EQ(readAll(curveFile).size(), 16 * 16 * 2);
    // Without --mode the import goes to mode 1, and so does the diff after it, which therefore
    // sees the imported table.
    ASSERT_EQ(runCli({u"fw"_s, u"import"_s, copy, u"T_UOZ"_s, curveFile}).exitCode, 0);
    const ProgramRun diff = runCli({u"fw"_s, u"diff"_s, samplePath(), copy});
    EXPECT_EQ(diff.out.count(u'\n'), 1) << diff.out.toStdString();
    EXPECT_TRUE(diff.out.startsWith(u"T_UOZ "_s));

    // A calibration file of the wrong size, a short firmware file: a message, nothing written.
    const QByteArray before = readAll(copy);
    // The 512 bytes exported from T_UOZ do not have the size T_FUEL needs, so the import has to
    // stop before it writes.
    const ProgramRun wrong = runCli({u"fw"_s, u"import"_s, copy, u"T_FUEL"_s, curveFile});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(wrong.err.contains(u"Нічого не змінено"_s)) << wrong.err.toStdString();
    EXPECT_EQ(readAll(copy), before);
    const QString shortFile = dir.filePath(u"short.bin"_s);
    {
        QFile f(shortFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The cut leaves 0x60000 bytes, too few for the window of mode 2.
        f.write(before.left(0x60000));
    }
    const ProgramRun tooShort = runCli({u"fw"_s, u"list"_s, shortFile, u"--mode"_s, u"2"_s});
    EXPECT_EQ(tooShort.exitCode, 1);
    EXPECT_TRUE(tooShort.err.contains(u"закороткий"_s)) << tooShort.err.toStdString();
    // The file is just as short here, yet the status is 2 and not 1: a mode that does not exist is
    // wrong usage, whatever the file holds.
    EXPECT_EQ(runCli({u"fw"_s, u"list"_s, shortFile, u"--mode"_s, u"3"_s}).exitCode, 2);
}
