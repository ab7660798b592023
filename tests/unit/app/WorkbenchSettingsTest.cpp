// What the application core makes of a bad Ventrak.ini and of damaged
// description tables: it starts, uses what it can, says what it could not
// use, and writes nothing over the technician's files.
#include "support/WaitFor.h"
#include "core/app/Workbench.h"
#include "core/engine/EngineDiagnostics.h"
#include "core/tables/ParamTableModel.h"
#include "core/text/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

class WorkbenchSettings : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString data() const { return tmp.filePath(u"data"_s); }
    QString ini() const { return data() + u"/Ventrak.ini"_s; }
    AppPaths paths() const { return AppPaths(tmp.filePath(u"bin"_s), data(), tmp.filePath(u"share"_s)); }

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(data())); }
    void put(const QString &path, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A description table of a heading line and `rows` lines of junk.
    static QByteArray junkTable(int rows)
    {
        QByteArray junk = "Heading line\n";
        for (int i = 0; i < rows; ++i)
            junk += "%$#@!" + QByteArray::number(i) + " garbage garbage garbage \x01\x02 ~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n";
        return junk;
    }
    // The faults a Workbench tells, a line each.
    static QStringList faultLines(const Workbench &bench)
    {
        QStringList lines;
        for (const TableFault &f : bench.tableFaults())
            lines.append(formatFault(f));
        return lines;
    }
    // The shipped tables in the data folder's CONFIG, to be damaged one by one.
    void copyShippedTables() const
    {
        const QDir shipped(QString::fromUtf8(VENTRAK_SOURCE_DIR "/data/CONFIG"));
        QDir().mkpath(data() + u"/CONFIG"_s);
        for (const QString &name : shipped.entryList({u"*.cfg"_s}, QDir::Files))
            QFile::copy(shipped.filePath(name), data() + u"/CONFIG/"_s + name);
    }
};

TEST_F(WorkbenchSettings, BadValuesAreClampedAndEachLeavesOneLineInTheTechnologyLog)
{
    put(ini(), "[CONNECT]\r\nTimeOut=-5000\r\nVZ=abc\r\nTimeOut2=2147483647\r\nVZ2=50\r\n[SYSTEM]\r\nFors=1.5\r\n");
    Workbench bench(paths());
    bench.startUp();
    EXPECT_EQ(bench.state().timeoutMs.load(), 500);
    EXPECT_EQ(bench.state().vzMs.load(), 100);
    EXPECT_EQ(bench.state().gasTimeoutMs.load(), 10000);
    EXPECT_EQ(bench.state().gasVzMs.load(), 50);
    EXPECT_EQ(bench.state().injectorFlow.load(), 128);

    // Read again (the settings saved, a connection): still one note each.
    bench.settingsChanged();
    const QStringList notes = bench.settingsNotes();
    ASSERT_EQ(notes.size(), 4) << notes.join(u'\n').toStdString();

    // The technology log switched on later begins with them; one switched on
    // before a new note gets it at once.
    ASSERT_TRUE(bench.logs().setEngineTechLog(true));
    const QString log = decodeCp1251(bytesOf(data() + u"/LOG/LOG.TXT"_s));
    for (const char *key : {"TimeOut=-5000", "VZ=abc", "TimeOut2=2147483647", "Fors=1.5"})
        EXPECT_EQ(log.count(QString::fromLatin1(key)), 1) << key << "\n" << log.toStdString();
    EXPECT_EQ(log.count(u"\r\n"_s), 4);
    bench.shutdown();
    // Reading never writes.
    EXPECT_EQ(bytesOf(ini()),
              QByteArray("[CONNECT]\r\nTimeOut=-5000\r\nVZ=abc\r\nTimeOut2=2147483647\r\nVZ2=50\r\n[SYSTEM]\r\nFors=1.5\r\n"));
}

TEST_F(WorkbenchSettings, TheRecorderTechnologyLogsGetTheNotesToo)
{
    put(ini(), "[CONNECT]\nVZ2=-7\n");
    Workbench bench(paths());
    bench.startUp();
    ASSERT_TRUE(bench.logs().setGasTechLog(true));
    EXPECT_TRUE(decodeCp1251(bytesOf(data() + u"/LOG/LOG_GAZ.TXT"_s)).contains(u"VZ2=-7"_s));
    EXPECT_EQ(bench.state().gasVzMs.load(), 10);
}

TEST_F(WorkbenchSettings, AnUnparsableFileIsReportedAndKept)
{
    QByteArray noise("[CONNECT]\r\nTimeOut=900\r\nVZ=50\rjunk\x98\x01\r\n");
    put(ini(), noise);
    Workbench bench(paths());
    bench.startUp();
    const QString notice = bench.settingsFileNotice();
    EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(ini()))) << notice.toStdString();
    EXPECT_TRUE(notice.contains(u"не розпізнано"_s)) << notice.toStdString();
    // What could be read is used.
    EXPECT_EQ(bench.state().timeoutMs.load(), 900);
    bench.shutdown();
    EXPECT_EQ(bytesOf(ini()), noise);
}

TEST_F(WorkbenchSettings, AGoodOrMissingFileHasNothingToTell)
{
    Workbench none(paths());
    none.startUp();
    EXPECT_TRUE(none.settingsFileNotice().isEmpty());
    none.shutdown();
    put(ini(), "[CONNECT]\r\nTimeOut=900\r\n");
    Workbench good(paths());
    good.startUp();
    EXPECT_TRUE(good.settingsFileNotice().isEmpty());
    EXPECT_TRUE(good.settingsNotes().isEmpty());
}

TEST_F(WorkbenchSettings, ResetMovesTheFileAsideByteForByte)
{
    QByteArray noise;
    for (int i = 0; i < 2048; ++i)
        noise.append(char((i * 131 + 7) & 0xFF));
    put(ini(), noise);
    Workbench bench(paths());
    QString error;
    const QString aside = bench.resetSettings(&error);
    ASSERT_FALSE(aside.isEmpty()) << error.toStdString();
    EXPECT_EQ(bytesOf(aside), noise);
    EXPECT_FALSE(QFileInfo::exists(ini()));
    bench.startUp();
    EXPECT_EQ(bench.state().timeoutMs.load(), 500);
    EXPECT_TRUE(bench.settingsFileNotice().contains(QDir::toNativeSeparators(aside)))
        << bench.settingsFileNotice().toStdString();
}

// --- description tables ---------------------------------------------------------

TEST_F(WorkbenchSettings, MissingLiveTableIsNamed)
{
    copyShippedTables();
    ASSERT_TRUE(QFile::remove(data() + u"/CONFIG/Table103S.cfg"_s));
    Workbench bench(paths());
    bench.startUp();
    bench.state().ecuType = 2;
    bench.state().diagType = 0;
    bench.checkTables();
    EXPECT_EQ(faultLines(bench), QStringList{u"Table103S.cfg: файл відсутній"_s});

    // Extended diagnostics need another table: nothing to tell.
    bench.state().diagType = 1;
    bench.checkTables();
    EXPECT_TRUE(bench.tableFaults().isEmpty());
}

// Checked ahead in a thread at start-up: start-up's check tells what a check
// of the moment tells; a later check reads the files again.
TEST_F(WorkbenchSettings, TablesCheckedAheadTellWhatACheckOfTheMomentTells)
{
    copyShippedTables();
    put(data() + u"/CONFIG/Table103S.cfg"_s, junkTable(5));
    ASSERT_TRUE(QFile::remove(data() + u"/CONFIG/ErrorListP.cfg"_s));
    const auto choose = [](Workbench &b) {
        b.state().ecuType = 2;
        b.state().diagType = 0;
        b.state().gasDiagType = 0;
    };
    Workbench now(paths());
    now.startUp();
    choose(now);
    now.checkTables();
    ASSERT_GE(now.tableFaults().size(), 2);

    Workbench ahead(paths());
    ahead.checkTablesAhead();
    ahead.startUp();
    choose(ahead);
    ahead.checkTables();
    EXPECT_EQ(faultLines(ahead), faultLines(now));

    // Tables put right after start-up are read again.
    const QDir shipped(QString::fromUtf8(VENTRAK_SOURCE_DIR "/data/CONFIG"));
    for (const QString &name : {u"Table103S.cfg"_s, u"ErrorListP.cfg"_s}) {
        QFile::remove(data() + u"/CONFIG/"_s + name);
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), data() + u"/CONFIG/"_s + name));
    }
    ahead.checkTables();
    EXPECT_TRUE(ahead.tableFaults().isEmpty()) << faultLines(ahead).join(u'\n').toStdString();
}

TEST_F(WorkbenchSettings, JunkTableIsNamedByLineAndShowsNoJunkRows)
{
    copyShippedTables();
    put(data() + u"/CONFIG/Table103S.cfg"_s, junkTable(20));
    Workbench bench(paths());
    bench.startUp();
    bench.state().ecuType = 2;
    bench.state().diagType = 0;
    bench.checkTables();
    const QList<TableFault> faults = bench.tableFaults();
    ASSERT_FALSE(faults.isEmpty());
    EXPECT_TRUE(formatFault(faults.first()).startsWith(u"Table103S.cfg:2: "_s)) << formatFault(faults.first()).toStdString();
    EXPECT_TRUE(bench.loadLiveTable());
    EXPECT_EQ(bench.engineDiagnostics().liveModel()->rowCount(), 0);
}

TEST_F(WorkbenchSettings, OneBadLineLeavesTheOtherRows)
{
    copyShippedTables();
    QFile f(data() + u"/CONFIG/Table103S.cfg"_s);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    const int rows = int(lines.size()) - 1;
    ASSERT_GT(rows, 3);
    lines[2] = "JUNK   xx        abc x yy";
    put(data() + u"/CONFIG/Table103S.cfg"_s, lines.join('\n') + '\n');
    Workbench bench(paths());
    bench.startUp();
    bench.state().diagType = 0;
    bench.loadLiveTable();
    EXPECT_EQ(bench.engineDiagnostics().liveModel()->rowCount(), rows - 1);
}

} // namespace

namespace {

// A new Ventrak.ini names no port: the links take the ports present, USB
// adapters first, not the COM1/COM2 of another system.
TEST_F(WorkbenchSettings, ANewSettingsFileTakesThePresentPortsUsbFirst)
{
    Workbench bench(paths());
    bench.setPortListSource([] {
        return QList<PortDescription>{{u"/dev/ttyS0"_s, {}, {}, {}}, {u"/dev/ttyUSB0"_s, {}, {}, {}}};
    });
    bench.startUp();
    EXPECT_EQ(bench.linkPorts().engine, u"/dev/ttyUSB0"_s);
    EXPECT_EQ(bench.gasPortName(), u"/dev/ttyS0"_s);
    // Nothing is written until the user saves the settings.
    EXPECT_FALSE(QFile::exists(ini()));

    // A port the user chose stays chosen.
    put(ini(), "[CONNECT]\r\nComport=/dev/ttyS0\r\nComport2=/dev/ttyUSB0\r\n");
    bench.settingsChanged();
    EXPECT_EQ(bench.linkPorts().engine, u"/dev/ttyS0"_s);
    EXPECT_EQ(bench.gasPortName(), u"/dev/ttyUSB0"_s);
}

// Listed ahead in a thread at start-up: the same ports as a listing of the
// moment, once; a later look lists again (a port unplugged since is gone).
TEST_F(WorkbenchSettings, PortsListedAheadNameTheSamePortsAsAListingOfTheMoment)
{
    Workbench bench(paths());
    bench.listPortsAhead();
    bench.startUp();
    const LinkPorts now = defaultLinkPorts(presentPorts());
    EXPECT_EQ(bench.gasPortName(), now.gas);
    EXPECT_EQ(bench.linkPorts().engine, now.engine);
    // A list the tests give is never overtaken by one listed ahead.
    Workbench given(paths());
    given.setPortListSource([] { return QList<PortDescription>{{u"/dev/ttyUSB7"_s, {}, {}, {}}}; });
    given.listPortsAhead();
    given.startUp();
    EXPECT_EQ(given.gasPortName(), u"/dev/ttyUSB7"_s);
    given.settingsChanged();
    EXPECT_EQ(given.gasPortName(), u"/dev/ttyUSB7"_s);
}

// A listing that goes on until the test lets it end (or, should something
// wait for it, until a ceiling far beyond any start-up).
struct HeldListing {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    PortListSource source(QList<PortDescription> ports)
    {
        return [released = released, done = done, ports] {
            released.wait_for(std::chrono::milliseconds(ventrak::testing::scaledMs(20000)));
            *done = true;
            return ports;
        };
    }
};

// Start-up does not wait for the ports listed ahead: nothing it shows names
// a port. The names come from that list once it is here or first needed.
TEST_F(WorkbenchSettings, StartUpDoesNotWaitForThePortsListedAhead)
{
    HeldListing held;
    Workbench bench(paths());
    bench.listPortsAhead(held.source({{u"/dev/ttyS0"_s, {}, {}, {}}, {u"/dev/ttyUSB3"_s, {}, {}, {}}}));
    bench.startUp();
    EXPECT_FALSE(held.done->load());
    held.release.set_value();
    EXPECT_EQ(bench.gasPortName(), u"/dev/ttyS0"_s);
    EXPECT_TRUE(held.done->load());

    // Ports Ventrak.ini names are named at once, the list still being made.
    put(ini(), "[CONNECT]\r\nComport=/dev/ttyS1\r\nComport2=/dev/ttyS2\r\n");
    HeldListing again;
    Workbench named(paths());
    named.listPortsAhead(again.source({{u"/dev/ttyUSB0"_s, {}, {}, {}}}));
    named.startUp();
    EXPECT_EQ(named.gasPortName(), u"/dev/ttyS2"_s);
    EXPECT_FALSE(again.done->load());
    again.release.set_value();
}

} // namespace
