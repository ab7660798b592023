// ventrak-cli map show / check: a gas map text file read without a window,
// with the editor's labels, values and refusals.
#include "support/E2eSupport.h"

#include "core/maps/MapTextFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;
using namespace ventrak::e2e;

namespace {

// Drives ventrak-cli as a child process and compares its exit code, standard output and standard
// error with expected text. Each map file is written into a temporary folder owned by the test, so
// that folder has to outlive the runs that read from it. The tests keep three outcomes apart: 0
// for a map that was read, 1 for a map or file that is refused, and 2 for a wrong command line.
// The usage cases need no file at all.
ProgramRun cli(const QStringList &args)
{
    // The locale is fixed because the expected strings are compared literally, decimal commas
    // included; the machine's own locale must not decide the result.
    return runProgram(u"ventrak-cli"_s, args, environmentWithLocale(u"uk_UA.UTF-8"_s));
}

// The path is returned even when opening fails, so such a failure shows up only in the checks on
// the program's run. On return the QFile is destroyed, which flushes and closes it before the
// child process reads the file.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

TEST(MapCli, ShowPrintsEveryPointWithTheEditorsLabel)
{
    QTemporaryDir dir;
    QVector<double> curve(32, 1.0);
    curve[31] = 0.5;
    // One step above 1: low byte first, $01, $04 is 0x0401 = 1025, and 1025 / 1024 = 1.0009765625.
    // It shows that the printout does not round the value.
    curve[1] = 1.0009765625; // $01, $04
    const QString pgaz = writeFile(dir, u"PGaz.TXT"_s, mapFileText(GasMap::pressureMap, curve));
    const ProgramRun run = cli({u"map"_s, u"show"_s, pgaz, u"--map"_s, u"pressureMap"_s});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    // Asserted, not expected, because the fixed indexes below would run past the end of a shorter
    // list.
    ASSERT_EQ(lines.size(), 32) << run.out.toStdString();
    EXPECT_EQ(lines[0], u"0\t155 / 0,874\t1"_s);
    EXPECT_EQ(lines[1], u"1\t163 / 0,936\t1,0009765625"_s);
    // The axis rises by 8 per point: 155 + 31 * 8 = 403.
    EXPECT_EQ(lines[31], u"31\t403 / 2,808\t0,5"_s);

    // The axis of the controller the editor would have read.
    const ProgramRun moved = cli({u"map"_s, u"show"_s, pgaz, u"--map"_s, u"pressureMap"_s, u"--axis-start"_s, u"43"_s});
    EXPECT_EQ(moved.exitCode, 0);
    // Only the label moves with the axis start; the value of point 0 is still 1.
    EXPECT_TRUE(moved.out.startsWith(u"0\t43 / 0,000\t1\n"_s)) << moved.out.toStdString();

    // absMpxMap stands at ADC 43 + 8k; a sensor map shows byte - 40.
    const QString mpx = writeFile(dir, u"PaRes.TXT"_s, "Edata $00, $04, $00, $04, $00, $05\r\n");
    const ProgramRun abs = cli({u"map"_s, u"show"_s, mpx, u"--map"_s, u"absMpxMap"_s});
    EXPECT_EQ(abs.exitCode, 0);
    const QStringList absLines = abs.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(absLines.size(), 16);
    // Point 2 takes the third byte pair: $00, $05 is 0x0500 = 1280, and 1280 / 1024 = 1.25. Its
    // label starts at 43 + 2 * 8 = 59.
    EXPECT_EQ(absLines[2], u"2\t59 / 95\t1,25"_s);
    // The fields the short file does not reach read 0, and it says how many.
    EXPECT_EQ(absLines[3], u"3\t67 / 142\t0"_s);
    // 16 points of two bytes need 32 fields and the file has 6, which leaves 26. The note goes to
    // the error stream, so the table on standard output stays plain, and the exit code is still 0.
    EXPECT_EQ(abs.err, u"Ok!\nПолів, яких немає у файлі (прочитано як 0): 26.\n"_s);
    const QString sensor = writeFile(dir, u"TarDred.TXT"_s, "Edata $00, $8C\r\n");
    const ProgramRun red = cli({u"map"_s, u"show"_s, sensor, u"--map"_s, u"reducerTempSensorMap"_s});
    // Here a point is a single byte: $00 gives 0 - 40 = -40 and $8C gives 140 - 40 = 100.
    EXPECT_TRUE(red.out.startsWith(u"0\t0,00 / 0\t-40\n1\t0,16 / 8\t100\n"_s)) << red.out.toStdString();
}

TEST(MapCli, CheckAnswersAsTheEditorWould)
{
    QTemporaryDir dir;
    const QString good = writeFile(dir, u"Freq.TXT"_s, mapFileText(GasMap::rpmMap, QVector<double>(28, 1.0)));
    ProgramRun run = cli({u"map"_s, u"check"_s, good, u"--map"_s, u"rpmMap"_s});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_EQ(run.out, u"Ok!\n"_s);

    QByteArray wrapped = "Edata 999";
    for (int i = 1; i < 32; ++i)
        wrapped += ", 999";
    const QString bad = writeFile(dir, u"PGaz.TXT"_s, wrapped + "\r\n");
    run = cli({u"map"_s, u"check"_s, bad, u"--map"_s, u"pressureMap"_s});
    EXPECT_EQ(run.exitCode, 1);
    // Positions count from 1: "Edata " takes six characters, so the first field begins at
    // character 7. The first bad field is the one reported, though all 32 are out of range.
    EXPECT_EQ(run.out, u"Файл графіка "_s + bad
                           + u" не завантажено. Рядок 1, поле 1 (символ 7): «999» не вміщується в байт графіка (0..255).\n"_s);
    // show refuses it the same way, on the error stream.
    run = cli({u"map"_s, u"show"_s, bad, u"--map"_s, u"pressureMap"_s});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains(u"«999» не вміщується в байт"_s)) << run.err.toStdString();

    const QString empty = writeFile(dir, u"TGaz.TXT"_s, QByteArray());
    run = cli({u"map"_s, u"check"_s, empty, u"--map"_s, u"gasTempMap"_s});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, u"Файл графіка "_s + empty + u" не завантажено. Файл порожній.\n"_s);

    // A map the editor does not load from files.
    run = cli({u"map"_s, u"check"_s, good, u"--map"_s, u"pwmMap"_s});
    EXPECT_EQ(run.exitCode, 1);
    // The same file passed for rpmMap above, so the refusal comes from the chosen map and not from
    // the contents.
    EXPECT_EQ(run.out, u"Графік «2D Графік наповнення ШІМ від напруги мережі» не завантажується з файлу.\n"_s);
}

TEST(MapCli, WrongUsageExitsTwoWithTheReason)
{
    // The test never creates f.txt, so each reason must come from the arguments alone. The key
    // "rpm" checks that a mere beginning of rpmMap is not accepted.
    const struct {
        QStringList args;
        const char16_t *reason;
    } cases[] = {
        {{u"map"_s}, u"show or check?"},
        {{u"map"_s, u"list"_s, u"f.txt"_s, u"--map"_s, u"rpmMap"_s}, u"show or check?"},
        {{u"map"_s, u"check"_s, u"f.txt"_s}, u"--map KEY is needed"},
        {{u"map"_s, u"check"_s, u"f.txt"_s, u"--map"_s, u"rpm"_s}, u"no map 'rpm'; KEY is one of pressureMap"},
        {{u"map"_s, u"check"_s, u"--map"_s, u"rpmMap"_s}, u"no FILE"},
        {{u"map"_s, u"check"_s, u"f.txt"_s, u"--map"_s}, u"--map needs a value"},
        {{u"map"_s, u"show"_s, u"f.txt"_s, u"--map"_s, u"pressureMap"_s, u"--axis-start"_s, u"x"_s},
         u"--axis-start is 0..255, not x"},
        {{u"map"_s, u"show"_s, u"f.txt"_s, u"--map"_s, u"pressureMap"_s, u"--all"_s}, u"unknown option --all"},
    };
    for (const auto &c : cases) {
        const ProgramRun run = cli(c.args);
        EXPECT_EQ(run.exitCode, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.args.join(u' ').toStdString();
        // Matched as a part of the message, so a reason may be followed by more text, such as the
        // remaining map keys.
        EXPECT_TRUE(run.err.contains(QString::fromUtf16(c.reason))) << run.err.toStdString();
    }
    const ProgramRun help = cli({u"map"_s, u"--help"_s});
    // Help that was asked for is a success and goes to standard output, unlike the refusals above.
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(u"usage: ventrak-cli map show|check FILE --map KEY"_s)) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(u"\"Загрузити\""_s));
}

} // namespace
