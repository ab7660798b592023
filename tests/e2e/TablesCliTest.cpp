/*
 * Runs the built ventrak-cli as a separate process and judges it by exit code, standard output and
 * standard error. runCli() fixes the locale, waits for the end and hands back a CliRun, which each
 * test compares with the expected text. The tests cover decoding of single values, the check of
 * table folders and an unknown command. Tables are damaged only in a temporary copy, so the
 * shipped CONFIG folder stays as it is for the other tests.
 */
#include "support/WaitFor.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct CliRun {
    // Stays -1 when the program does not start, does not finish in time or crashes, so such a run
    // never looks like success.
    int exitCode = -1;
    QString out;
    QString err;
};

// LC_ALL overrides the other locale variables, so the caller's own settings cannot change the
// decimal sign in the output. On a timeout the default CliRun is returned with empty texts, and
// the QProcess destructor kills the child.
CliRun runCli(const QStringList &args, const QString &locale = u"uk_UA.UTF-8"_s)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LC_ALL"_s, locale);
    env.insert(u"LANG"_s, locale);
    p.setProcessEnvironment(env);
    p.start(QDir(QString::fromUtf8(VENTRAK_BIN_DIR)).filePath(u"ventrak-cli"_s), args);
    CliRun run;
    if (!p.waitForFinished(ventrak::testing::scaledMs(30000)))
        return run;
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

TEST(CliDecode, PrintsTheFieldText)
{
    // The expected texts include the final newline, as the whole output is compared. Code 13 shows
    // seconds as h:mm:ss: 0x0E8D is 3725, that is 3600 + 2 * 60 + 5, hence 1:02:05. For code 10,
    // byte 08 has bit 3 set and gives the word, while F7 has every bit but that one and gives an
    // empty line.
    const struct {
        QStringList args;
        const char16_t *text;
    } cases[] = {
        {{u"--code"_s, u"1"_s, u"--bytes"_s, u"FFCE"_s}, u"-4,9\n"},
        {{u"--code"_s, u"1"_s, u"--bytes"_s, u"FF FF"_s}, u"-0,1\n"},
        {{u"--code"_s, u"1"_s, u"--bytes"_s, u"8000"_s}, u"-3276,7\n"},
        {{u"--code"_s, u"1"_s, u"--bytes"_s, u"000A"_s}, u"1,0\n"},
        {{u"--code"_s, u"5"_s, u"--bytes"_s, u"00"_s}, u"-40\n"},
        {{u"--code"_s, u"8"_s, u"--bytes"_s, u"2B"_s}, u"0\n"},
        {{u"--code"_s, u"8"_s, u"--bytes"_s, u"8F"_s}, u"0,780\n"},
        {{u"--code"_s, u"13"_s, u"--bytes"_s, u"3B"_s}, u"0:00:59\n"},
        {{u"--code"_s, u"13"_s, u"--bytes"_s, u"0E8D"_s}, u"1:02:05\n"},
        {{u"--code"_s, u"10"_s, u"--bit"_s, u"3"_s, u"--bytes"_s, u"08"_s}, u"Так\n"},
        {{u"--code"_s, u"10"_s, u"--bit"_s, u"3"_s, u"--bytes"_s, u"F7"_s}, u"\n"},
        {{u"--code"_s, u"11"_s, u"--gas-formula"_s, u"1"_s, u"--bytes"_s, u"0064"_s}, u"161\n"},
        {{u"--code"_s, u"11"_s, u"--gas-formula"_s, u"0"_s, u"--bytes"_s, u"0064"_s}, u"338\n"},
    };
    for (const auto &c : cases) {
        const CliRun run = runCli(QStringList{u"decode"_s} + c.args);
        EXPECT_EQ(run.exitCode, 0) << c.args.join(u' ').toStdString() << run.err.toStdString();
        EXPECT_EQ(run.out, QString::fromUtf16(c.text)) << c.args.join(u' ').toStdString();
    }
}

TEST(CliDecode, FollowsTheEnvironmentLocale)
{
    // 0x0118 is 280, shown with two decimals. The C locale puts a point where the Ukrainian
    // default of runCli() would put a comma.
    const CliRun run = runCli({u"decode"_s, u"--code"_s, u"2"_s, u"--bytes"_s, u"0118"_s}, u"C"_s);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, u"2.80\n"_s);
}

TEST(CliDecode, RefusesWhatCannotBeDecoded)
{
    // In order: a code out of range, too many bytes, a digit that is not hex, a code that is not a
    // number, no code, --bytes without its value, an odd number of digits, and an unknown gas
    // formula.
    const QList<QStringList> bad{
        {u"--code"_s, u"14"_s, u"--bytes"_s, u"01"_s},
        {u"--code"_s, u"0"_s, u"--bytes"_s, u"010203"_s},
        {u"--code"_s, u"0"_s, u"--bytes"_s, u"0G"_s},
        {u"--code"_s, u"x"_s, u"--bytes"_s, u"01"_s},
        {u"--bytes"_s, u"01"_s},
        {u"--code"_s, u"0"_s, u"--bytes"_s},
        {u"--code"_s, u"0"_s, u"--bytes"_s, u"012"_s},
        {u"--code"_s, u"0"_s, u"--bytes"_s, u"01"_s, u"--gas-formula"_s, u"2"_s},
    };
    for (const QStringList &args : bad) {
        const CliRun run = runCli(QStringList{u"decode"_s} + args);
        EXPECT_NE(run.exitCode, 0) << args.join(u' ').toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << args.join(u' ').toStdString();
        // A run that timed out would also have a nonzero code and no output, so the message is
        // what shows a real refusal.
        EXPECT_FALSE(run.err.isEmpty());
    }
}

TEST(CliTables, ShippedTablesPass)
{
    const CliRun run = runCli({u"tables"_s, u"check"_s});
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString();
    EXPECT_TRUE(run.out.startsWith(u"OK"_s)) << run.out.toStdString();
}

TEST(CliTables, NamesTheFaultyLine)
{
    QTemporaryDir dir;
    const QDir shipped(QDir(QString::fromUtf8(VENTRAK_BIN_DIR)).filePath(u"CONFIG"_s));
    for (const QString &name : shipped.entryList({u"*.cfg"_s}, QDir::Files))
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), dir.filePath(name)));
    // Line 4 of the engine table gets decode code 21.
    QFile f(dir.filePath(u"Table103.cfg"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(f.readAll()).split(u"\r\n"_s);
    f.close();
    lines[3] = lines[3].left(23) + u"21"_s + lines[3].mid(25);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(lines.join(u"\r\n"_s).toUtf8());
    f.close();
    // A second fault of another kind: both must appear in the same report, so the check may not
    // stop at the first.
    ASSERT_TRUE(QFile::remove(dir.filePath(u"Acp76.cfg"_s)));

    const CliRun run = runCli({u"tables"_s, u"check"_s, dir.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(u"Table103.cfg:4: код: 21"_s)) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(u"Acp76.cfg: файл відсутній"_s)) << run.out.toStdString();

    // What decides is whether the data folder has a CONFIG folder, not what is in it. Without one
    // the shipped tables are checked and pass; once an empty one exists, it is checked itself and
    // fails.
    QTemporaryDir dataDir;
    const CliRun viaDataDir = runCli({u"tables"_s, u"check"_s, u"--data-dir"_s, dataDir.path()});
    EXPECT_EQ(viaDataDir.exitCode, 0) << "a data folder without CONFIG uses the shipped tables";
    ASSERT_TRUE(QDir(dataDir.path()).mkdir(u"CONFIG"_s));
    const CliRun emptyConfig = runCli({u"tables"_s, u"check"_s, u"--data-dir"_s, dataDir.path()});
    EXPECT_EQ(emptyConfig.exitCode, 1) << "its own CONFIG folder is the one checked";
}

TEST(Cli, UnknownCommandFails)
{
    const CliRun run = runCli({u"frobnicate"_s});
    // Differs from the 1 that a failed table check returns, so a script can tell a mistyped
    // command from faulty tables.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains(u"unknown command"_s));
}

} // namespace
