// ventrak and ventrak-cli on a Ventrak.ini that is not a settings file:
// both start, neither writes over it, and --reset-settings keeps it aside.
#include "support/E2eSupport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using ventrak::e2e::environmentWithLocale;
using ventrak::e2e::ProgramRun;

namespace {

// Hides the e2e helper of the same name, which is why this file imports single names instead of
// the whole namespace: a two-argument call would otherwise be ambiguous. The offscreen platform
// lets the window program run without a display.
ProgramRun runProgram(const QString &program, const QStringList &args)
{
    QProcessEnvironment env = environmentWithLocale(u"C.UTF-8"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return ventrak::e2e::runProgram(program, args, env, 60000);
}

// A linear congruential generator: unsigned arithmetic wraps modulo 2^32 and the top byte is kept,
// since the low bits repeat with short periods. The same seed gives the same bytes, so a failure
// can be repeated. Seed 7 first becomes 1025555898, whose top byte is 61, the character '='.
QByteArray randomBytes(int size, quint32 seed)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes.append(char(seed >> 24));
    }
    return bytes;
}

// A file that cannot be opened reads as empty, so comparing with non-empty bytes also fails when
// the file is gone.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the former content. The file is closed on return, so the bytes are on disk before a
// program starts. A failed assertion leaves only this helper, not the calling test.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class SettingsFile : public ::testing::Test {
protected:
    // Each test gets its own fixture object and so a fresh folder. Screenshots go beside the data
    // folder, not into it, and stay out of its listings.
    QTemporaryDir tmp;
    QString data() const { return tmp.filePath(u"data"_s); }
    QString shots() const { return tmp.filePath(u"shots"_s); }
    QString ini() const { return data() + u"/Ventrak.ini"_s; }
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(data())); }
    QStringList windowArgs(const QStringList &more = {}) const
    {
        return QStringList{u"--data-dir"_s, data(), u"--screenshot"_s, shots(), u"--screenshot-after"_s, u"300"_s} + more;
    }
};

TEST_F(SettingsFile, WindowStartsOnRandomBytesAndLeavesThemAlone)
{
    const QByteArray noise = randomBytes(4096, 7);
    put(ini(), noise);
    const ProgramRun run = runProgram(u"ventrak"_s, windowArgs());
    ASSERT_TRUE(run.finished) << "ventrak did not quit by itself";
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo::exists(shots() + u"/fmMainForm.png"_s)) << run.out.toStdString();
    EXPECT_EQ(bytesOf(ini()), noise);
    // The pattern would also match a copy set aside as Ventrak-*.ini, so the exact list shows that
    // none was made.
    EXPECT_EQ(QDir(data()).entryList({u"*.ini"_s}, QDir::Files), QStringList{u"Ventrak.ini"_s});
}

TEST_F(SettingsFile, ResetSettingsKeepsTheBrokenFileBesideTheNewOne)
{
    const QByteArray noise = randomBytes(4096, 11);
    put(ini(), noise);
    const ProgramRun run = runProgram(u"ventrak"_s, windowArgs({u"--reset-settings"_s}));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QStringList aside = QDir(data()).entryList({u"Ventrak-*.ini"_s}, QDir::Files);
    // Must stop the test here, because first() below needs a non-empty list.
    ASSERT_EQ(aside.size(), 1) << QDir(data()).entryList().join(u' ').toStdString();
    EXPECT_EQ(bytesOf(data() + u"/"_s + aside.first()), noise);
    EXPECT_TRUE(run.err.contains(aside.first())) << run.err.toStdString();
    // Whatever was written since is a settings file of its own.
    if (QFileInfo::exists(ini())) {
        EXPECT_NE(bytesOf(ini()), noise);
    }

    // Once more: the new file goes aside too, the first one stays.
    put(ini(), "[CONNECT]\r\nTimeOut=900\r\n");
    const ProgramRun again = runProgram(u"ventrak"_s, windowArgs({u"--reset-settings"_s}));
    ASSERT_TRUE(again.finished);
    // Had the second run reused the first name, the count would be 1.
    EXPECT_EQ(QDir(data()).entryList({u"Ventrak-*.ini"_s}, QDir::Files).size(), 2);
    EXPECT_EQ(bytesOf(data() + u"/"_s + aside.first()), noise);
}

TEST_F(SettingsFile, HelpNamesResetSettings)
{
    const ProgramRun run = runProgram(u"ventrak"_s, {u"--help"_s});
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.out.contains(u"--reset-settings"_s)) << run.out.toStdString();
}

TEST_F(SettingsFile, RecorderStartsOnAFolderInPlaceOfTheFileAndSaysSo)
{
    // A directory under the settings file's name exists but cannot be opened as a file.
    ASSERT_TRUE(QDir().mkpath(ini()));
    const ProgramRun run = runProgram(u"ventrak-cli"_s, {u"record"_s, u"--data-dir"_s, data(), u"--engine"_s, u"--seconds"_s, u"1"_s});
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.err.contains(u"не розпізнано"_s)) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(ini()).isDir());
}

TEST_F(SettingsFile, RecorderWritesEachBadValueToTheTechnologyLog)
{
    put(ini(), "[CONNECT]\r\nComport=/nonexistent/tty\r\nTimeOut=-5000\r\nVZ=abc\r\n[RECORD]\r\nEngineTechLog=1\r\n");
    const QByteArray before = bytesOf(ini());
    const ProgramRun run = runProgram(u"ventrak-cli"_s, {u"record"_s, u"--data-dir"_s, data(), u"--engine"_s, u"--seconds"_s, u"1"_s});
    ASSERT_TRUE(run.finished);
    const QByteArray log = bytesOf(data() + u"/LOG/LOG.TXT"_s);
    // Exactly one mention is required: a missing log reads as empty and counts 0, a repeated
    // report counts 2.
    EXPECT_EQ(log.count("TimeOut=-5000"), 1) << log.toStdString();
    EXPECT_EQ(log.count("VZ=abc"), 1) << log.toStdString();
    EXPECT_EQ(bytesOf(ini()), before);
}

} // namespace
