// --help and --version of every executable and command: answered at once,
// with exit status 0, without a display, a port or a data folder.
#include "support/E2eSupport.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using ventrak::e2e::environmentWithLocale;
using ventrak::e2e::ProgramRun;

namespace {

ProgramRun runProgram(const QString &program, const QStringList &args, const QString &locale = u"C.UTF-8"_s)
{
    QProcessEnvironment env = environmentWithLocale(locale);
    // No window system to fall back on: a program that would open one fails.
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    return ventrak::e2e::runProgram(program, args, env);
}

struct LineCase {
    const char16_t *program;
    QStringList args;
    int exitCode;
    const char16_t *outStartsWith; // the first bytes of standard output; empty: a refusal
    const char16_t *outContains;   // somewhere in it
};

void PrintTo(const LineCase &c, std::ostream *os)
{
    *os << QString::fromUtf16(c.program).toStdString() << ' ' << c.args.join(u' ').toStdString();
}

class CommandLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(CommandLine, AnswersAtOnce)
{
    const LineCase &c = GetParam();
    const ProgramRun run = runProgram(QString::fromUtf16(c.program), c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
    const QString starts = QString::fromUtf16(c.outStartsWith);
    if (starts.isEmpty()) {
        // Refused: the reason goes to standard error, nothing to standard output.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_FALSE(run.err.isEmpty());
        return;
    }
    EXPECT_TRUE(run.out.startsWith(starts)) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QString::fromUtf16(c.outContains))) << run.out.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Versions, CommandLine,
    ::testing::Values(LineCase{u"ventrak", {u"--version"_s}, 0, u"ventrak 6.15\n", u""},
                      LineCase{u"ventrak", {u"--data-dir"_s, u"/nonexistent"_s, u"--version"_s}, 0,
                               u"ventrak 6.15\n", u""},
                      LineCase{u"ventrak-cli", {u"--version"_s}, 0, u"ventrak-cli 6.15\n", u""},
                      LineCase{u"ventrak-sim", {u"--version"_s}, 0, u"ventrak-sim 6.15\n", u""}));

INSTANTIATE_TEST_SUITE_P(
    Help, CommandLine,
    ::testing::Values(
        LineCase{u"ventrak", {u"--help"_s}, 0, u"Usage: ", u"--data-dir"},
        LineCase{u"ventrak", {u"-h"_s}, 0, u"Usage: ", u"--demo"},
        LineCase{u"ventrak-sim", {u"--help"_s}, 0, u"Usage: ", u"--faults"},
        LineCase{u"ventrak-cli", {u"--help"_s}, 0, u"usage: ventrak-cli <command>", u"ventrak-cli record"},
        LineCase{u"ventrak-cli", {u"-h"_s}, 0, u"usage: ventrak-cli <command>", u"ventrak-cli tables check"},
        LineCase{u"ventrak-cli", {u"decode"_s, u"--help"_s}, 0, u"usage: ventrak-cli decode --code C", u"--gas-formula"},
        // Help wins over whatever else is on the line, even an incomplete option.
        LineCase{u"ventrak-cli", {u"decode"_s, u"--code"_s, u"--help"_s}, 0, u"usage: ventrak-cli decode", u"--bit"},
        LineCase{u"ventrak-cli", {u"tables"_s, u"--help"_s}, 0, u"usage: ventrak-cli tables check", u"--data-dir"},
        LineCase{u"ventrak-cli", {u"tables"_s, u"check"_s, u"--help"_s}, 0, u"usage: ventrak-cli tables check",
                 u"DIR"},
        // Help instead of a recording: nothing is opened, nothing waits.
        LineCase{u"ventrak-cli", {u"record"_s, u"--help"_s}, 0, u"usage: ventrak-cli record", u"--seconds"},
        LineCase{u"ventrak-cli", {u"fw"_s, u"--help"_s}, 0, u"usage: ventrak-cli fw", u"fw diff A B"},
        LineCase{u"ventrak-cli", {u"fw"_s, u"diff"_s, u"-h"_s}, 0, u"usage: ventrak-cli fw", u"--mode 1|2"},
        LineCase{u"ventrak-cli", {u"record"_s, u"--engine"_s, u"-h"_s}, 0, u"usage: ventrak-cli record",
                 u"--engine"}));

INSTANTIATE_TEST_SUITE_P(
    Refused, CommandLine,
    ::testing::Values(LineCase{u"ventrak-cli", {}, 2, u"", u""},
                      LineCase{u"ventrak-cli", {u"nosuch"_s, u"--help"_s}, 2, u"", u""},
                      LineCase{u"ventrak-cli", {u"record"_s, u"--nosuch"_s}, 2, u"", u""},
                      // Wrong usage is status 2 for every program, the reason on standard error.
                      LineCase{u"ventrak-sim", {u"--nosuch"_s}, 2, u"", u""},
                      LineCase{u"ventrak-sim", {u"--gas"_s, u"stray"_s}, 2, u"", u""},
                      LineCase{u"ventrak-sim", {u"--engine"_s}, 2, u"", u""},
                      LineCase{u"ventrak", {u"--nosuch"_s}, 2, u"", u""},
                      LineCase{u"ventrak", {u"--data-dir"_s}, 2, u"", u""},
                      LineCase{u"ventrak", {u"a.logs12"_s, u"b.logs12"_s}, 2, u"", u""},
                      LineCase{u"ventrak", {u"a.logs12"_s, u"--open-log"_s, u"b.logs12"_s}, 2, u"", u""}));

// ventrak-cli's texts are UTF-8 whatever the locale: a Ukrainian message
// survives a plain C locale and a legacy 8-bit one alike.
TEST(CommandLineLocale, CliWritesUtf8WhateverTheLocale)
{
    for (const QString &locale : {u"C"_s, u"POSIX"_s, u"uk_UA.KOI8-U"_s, u"C.UTF-8"_s}) {
        const ProgramRun run = runProgram(u"ventrak-cli"_s, {u"log"_s, u"info"_s, u"/nonexistent/x.logs12"_s}, locale);
        EXPECT_EQ(run.exitCode, 1) << locale.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(u"Не вдалося"_s)) << locale.toStdString() << ": " << run.err.toStdString();
    }
}

} // namespace
