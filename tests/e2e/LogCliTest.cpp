// A log recorded from ventrak-sim by ventrak-cli record, read back by the
// batch tools: ventrak-cli log info, csv, xlsx and arr.
#include "support/WaitFor.h"
#include "support/E2eSupport.h"
#include "support/LogBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

using namespace Qt::StringLiterals;
using namespace ventrak::e2e;

namespace {

// A simulator feeds a short recording, and the batch tools then have to agree with each other
// about that one log: the test computes search hits and statistics from the CSV text and compares
// them with log find and log stats. Further tests use built logs, one cut short during an export
// and one with bytes missing in the middle. Expected counts follow from the record length of 160
// bytes. The locale is Ukrainian, so numbers in the table have a decimal comma.
ProgramRun cli(const QStringList &args)
{
    return runProgram(u"ventrak-cli"_s, args, environmentWithLocale(u"uk_UA.UTF-8"_s), 60000);
}

TEST(LogCli, RecordedLogReadBackByTheBatchTools)
{
    SimProcess sim({u"--engine"_s, u"10.3"_s, u"--gas"_s, u"--scenario"_s, u"idle"_s, u"--seed"_s, u"11"_s});
    // Empty port names would go into the settings file below and make the recording fail for a
    // less obvious reason.
    ASSERT_FALSE(sim.engine.isEmpty());
    ASSERT_FALSE(sim.gas.isEmpty());
    QTemporaryDir dir;
    {
        QFile ini(dir.filePath(u"Ventrak.ini"_s));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Both names are passed in one arg() call, so a percent sign in the first would not be
        // taken as a place for the second.
        ini.write(u"[CONNECT]\r\nComport=%1\r\nSpeedEBK=2\r\nTimeOut=500\r\nVZ=20\r\n"
                  u"Comport2=%2\r\nSpeedGas=2\r\nTimeOut2=500\r\nVZ2=50\r\n"
                  u"[SYSTEM]\r\nBlokTyp=1\r\nTypDiagn=1\r\nTypDiagnG=1\r\n"
                  u"[RECORD]\r\nCombinedLog=1\r\n"_s.arg(sim.engine, sim.gas)
                      .toUtf8());
    }
    // The recording time is scaled like the timeouts, so slow builds still collect enough records.
    const ProgramRun rec = cli({u"record"_s, u"--data-dir"_s, dir.path(), u"--engine"_s, u"--gas"_s, u"--seconds"_s, ventrak::testing::scaledSeconds(5)});
    ASSERT_EQ(rec.exitCode, 0) << rec.err.toStdString();
    const QStringList logs = QDir(dir.filePath(u"LOG"_s)).entryList({u"*.logs11"_s}, QDir::Files);
    ASSERT_EQ(logs.size(), 1);
    const QString log = dir.filePath(u"LOG/"_s + logs.first());
    const qint64 size = QFileInfo(log).size();
    // More than six whole records are needed later, where ranges up to record 6 are asked for.
    ASSERT_GT(size, 160 * 6);

    const ProgramRun info = cli({u"log"_s, u"info"_s, log});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(u"kind: S11\n"_s)) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(u"record-length: 160\n"_s));
    EXPECT_TRUE(info.out.contains(u"records: %1\n"_s.arg(size / 160)));
    EXPECT_TRUE(info.out.contains(u"marked: 0\n"_s));

    const ProgramRun csv = cli({u"log"_s, u"csv"_s, log, u"--data-dir"_s, dir.path()});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    QStringList lines = csv.out.split(u'\n');
    // The output ends with a line break, so splitting leaves one empty piece. Taking it off leaves
    // the heads and one line for each record.
    ASSERT_EQ(lines.takeLast(), QString());
    ASSERT_EQ(lines.size(), size / 160 + 1);
    const QStringList header = lines.first().split(u';');
    ASSERT_EQ(header.value(1), u"N (об/хв)"_s);
    const int twat = int(header.indexOf(u"TWat (град)"_s));
    const int ubat = int(header.indexOf(u"UBat (В)"_s));
    // A missing title gives -1, so this check has to pass before the index is used in the loop.
    ASSERT_GT(twat, 0);
    ASSERT_GT(ubat, 0);
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(u';');
        ASSERT_EQ(f.size(), header.size()) << i;
        // The simulated engine idles; the texts use the locale's comma.
        const int n = f[1].toInt();
        EXPECT_GE(n, 500) << i;
        EXPECT_LE(n, 1600) << i;
        EXPECT_GE(f[twat].toInt(), -40) << i;
        EXPECT_TRUE(f[ubat].contains(u','));
        const double volts = QString(f[ubat]).replace(u',', u'.').toDouble();
        EXPECT_GT(volts, 12.0) << i;
        EXPECT_LT(volts, 15.5) << i;
    }
    // log find and log stats agree with the table's texts for every record.
    const auto column = [&](const QString &title) {
        // A title that is not found gives -1 and so an empty list, which the size checks after the
        // calls would catch.
        const int c = int(header.indexOf(title));
        std::vector<double> values;
        for (int i = 1; i < lines.size() && c > 0; ++i)
            values.push_back(QString(lines[i].split(u';').value(c)).replace(u',', u'.').toDouble());
        return values;
    };
    const std::vector<double> speed = column(u"N (об/хв)"_s), water = column(u"TWat (град)"_s),
                              lambda2 = column(u"Alam2 (В)"_s);
    ASSERT_EQ(speed.size(), std::size_t(lines.size() - 1));
    ASSERT_EQ(lambda2.size(), speed.size());
    std::vector<double> sortedSpeed = speed;
    std::sort(sortedSpeed.begin(), sortedSpeed.end());
    // The lower middle value is taken, not an average, so the median is a speed that really
    // occurs. With 7 or 8 records it is the one at index 3. The searches use it as a limit, which
    // tests values exactly equal to it.
    const double median = sortedSpeed[(sortedSpeed.size() + 1) / 2 - 1];
    // Each search is written twice, as text for the tool and as a function over the parsed
    // columns. Between them they cover a plain comparison, an or, and a negated group with a
    // decimal comma. The second matches at least three records, because three speeds are no
    // greater than sortedSpeed[2].
    const struct {
        QString expr;
        std::function<bool(std::size_t)> keep;
    } searches[] = {
        {u"N > %1"_s.arg(median), [&](std::size_t r) { return speed[r] > median; }},
        {u"TWat >= %1 || N <= %2"_s.arg(water[0] + 1).arg(sortedSpeed[2]),
         [&](std::size_t r) { return water[r] >= water[0] + 1 || speed[r] <= sortedSpeed[2]; }},
        {u"!(Alam2 > 0,5) && N != %1"_s.arg(speed[0]),
         [&](std::size_t r) { return !(lambda2[r] > 0.5) && speed[r] != speed[0]; }},
    };
    for (const auto &s : searches) {
        QString want;
        int count = 0;
        for (std::size_t r = 0; r < speed.size(); ++r)
            if (s.keep(r)) {
                // Records are numbered from 0 and listed in file order, one to a line.
                want += QString::number(r) + u'\n';
                ++count;
            }
        const ProgramRun found = cli({u"log"_s, u"find"_s, log, s.expr, u"--data-dir"_s, dir.path()});
        // Finding nothing is status 1 without being an error, as with grep.
        EXPECT_EQ(found.exitCode, count > 0 ? 0 : 1) << s.expr.toStdString() << found.err.toStdString();
        EXPECT_EQ(found.out, want) << s.expr.toStdString();
        const ProgramRun counted = cli({u"log"_s, u"find"_s, log, s.expr, u"--count"_s, u"--data-dir"_s, dir.path()});
        EXPECT_EQ(counted.out, QString::number(count) + u'\n') << s.expr.toStdString();
    }
    const ProgramRun bad = cli({u"log"_s, u"find"_s, log, u"N > 3 && Nope"_s});
    EXPECT_EQ(bad.exitCode, 2);
    // The caret has to stand under the unknown name. "N > 3 && " is nine characters long, so nine
    // spaces come before it.
    EXPECT_TRUE(bad.err.contains(u"N > 3 && Nope\n         ^ Невідомий параметр «Nope»"_s)) << bad.err.toStdString();
    const ProgramRun stats = cli({u"log"_s, u"stats"_s, log, u"N"_s, u"Alam2"_s, u"--where"_s,
                                  u"N > %1"_s.arg(median), u"--data-dir"_s, dir.path()});
    ASSERT_EQ(stats.exitCode, 0) << stats.err.toStdString();
    const QStringList statLines = stats.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(statLines.size(), 3) << stats.out.toStdString();
    EXPECT_EQ(statLines[0], u"name\tcount\tmin\tmean\tmax\tp5\tp50\tp95"_s);
    for (const auto &[line, values] : {std::pair{statLines[1], &speed}, std::pair{statLines[2], &lambda2}}) {
        std::vector<double> kept;
        for (std::size_t r = 0; r < speed.size(); ++r)
            if (speed[r] > median)
                kept.push_back((*values)[r]);
        std::sort(kept.begin(), kept.end());
        // If every speed were the same, none would lie above the median. The assertion stops the
        // test before front() and back() are used on an empty list.
        ASSERT_FALSE(kept.empty());
        const double mean = std::accumulate(kept.begin(), kept.end(), 0.0) / double(kept.size());
        // Percentiles follow the nearest-rank rule and are always values from the data. With 10
        // values, p5 is rank 1 (index 0), p50 is rank 5 (index 4) and p95 is rank 10 (index 9).
        const auto rank = [&](double p) { return kept[std::size_t(std::max(1.0, std::ceil(p / 100 * kept.size())) - 1)]; };
        const QStringList f = line.split(u'\t');
        ASSERT_EQ(f.size(), 8) << line.toStdString();
        EXPECT_EQ(f[1].toLongLong(), qint64(kept.size()));
        EXPECT_DOUBLE_EQ(f[2].toDouble(), kept.front());
        // The mean is calculated and may differ in its last digits, so it gets a tolerance. The
        // other figures are values taken from the log.
        EXPECT_NEAR(f[3].toDouble(), mean, 1e-6);
        EXPECT_DOUBLE_EQ(f[4].toDouble(), kept.back());
        EXPECT_DOUBLE_EQ(f[5].toDouble(), rank(5));
        EXPECT_DOUBLE_EQ(f[6].toDouble(), rank(50));
        EXPECT_DOUBLE_EQ(f[7].toDouble(), rank(95));
    }
    const ProgramRun part = cli({u"log"_s, u"csv"_s, log, u"--from"_s, u"2"_s, u"--to"_s, u"4"_s});
    // Both ends of the range are included: records 2, 3 and 4 and the line of heads make four
    // lines.
    EXPECT_EQ(part.out.count(u'\n'), 4);
    const ProgramRun outside = cli({u"log"_s, u"csv"_s, log, u"--to"_s, QString::number(size / 160)});
    // Records count from 0, so the record count itself is one past the last record, and asking for
    // it is wrong usage.
    EXPECT_EQ(outside.exitCode, 2);

    const ProgramRun xlsx = cli({u"log"_s, u"xlsx"_s, log, dir.filePath(u"out.xlsx"_s)});
    EXPECT_EQ(xlsx.exitCode, 0) << xlsx.err.toStdString();
    EXPECT_GT(QFileInfo(dir.filePath(u"out.xlsx"_s)).size(), 1000);
    // The array export is for ".logs12" logs only.
    const ProgramRun arr = cli({u"log"_s, u"arr"_s, log, u"--begin"_s, u"0"_s, u"--end"_s, u"6"_s, u"--data-dir"_s, dir.path()});
    EXPECT_EQ(arr.exitCode, 1);
    EXPECT_TRUE(arr.err.contains(u"logs12"_s));
    // The log itself is untouched by all of it.
    EXPECT_EQ(QFileInfo(log).size(), size);
}

// A ".LOGS12" log whose engine speed is 1000 + i % 3000 in record i.
QString writeLog12(const QString &dir, int records)
{
    ventrak::testing::LogBuilder b(u".LOGS12"_s);
    for (int i = 0; i < records; ++i) {
        b.addRecord();
        b.setWord(i, 13, 1000 + i % 3000);
    }
    return b.write(dir);
}

TEST(LogCli, CsvOfALogCutShortWhileItRunsStopsWithAMessage)
{
    QTemporaryDir dir;
    constexpr int records = 40000, left = 5000;
    const QString log = writeLog12(dir.path(), records);
    // The process is driven by hand because the file has to change while the program is still
    // running, which cli() does not allow.
    QProcess p;
    p.setProcessEnvironment(environmentWithLocale(u"uk_UA.UTF-8"_s));
    p.start(QDir(QString::fromUtf8(VENTRAK_BIN_DIR)).filePath(u"ventrak-cli"_s),
            {u"log"_s, u"csv"_s, log, u"--data-dir"_s, dir.path()});
    // Unread, the table fills the pipe and the program waits on it a few
    // hundred records in; the log is cut short there, then the rest is read.
    QByteArray out;
    // Twenty lines prove that the export is under way before the file is touched.
    while (out.count('\n') < 20 && p.waitForReadyRead(ventrak::testing::scaledMs(10000)))
        out += p.readAllStandardOutput();
    ASSERT_GE(out.count('\n'), 20);
    // The cut falls on a record boundary, at 5000 * 160 = 800000 bytes, so no partial record
    // confuses the count.
    ASSERT_TRUE(QFile::resize(log, qint64(left) * 160));
    ASSERT_TRUE(p.waitForFinished(ventrak::testing::scaledMs(60000)));
    out += p.readAllStandardOutput();
    const QString err = QString::fromUtf8(p.readAllStandardError());
    ASSERT_EQ(p.exitStatus(), QProcess::NormalExit) << "ended by a signal: " << err.toStdString();
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(err.contains(u"зменшився під час читання"_s)) << err.toStdString();
    EXPECT_TRUE(err.contains(u"Експорт зупинено на записі %1"_s.arg(left))) << err.toStdString();
    // The header and the records the file still held.
    EXPECT_EQ(out.count('\n'), left + 1);
}

TEST(LogCli, InfoOfATornLogSaysWhereTheRecordsAreMisaligned)
{
    QTemporaryDir dir;
    ventrak::testing::LogBuilder b(u".LOGS12"_s);
    b.addRecords(300);
    // One mark is placed in the record about to be damaged, so the count shows whether that record
    // is left out.
    for (int r : {10, 150, 200, 250})
        b.setMarked(r, true);
    // Record 200 lost 57 of its bytes: the writer failed in it and went on.
    QByteArray bytes = b.bytes();
    // The gap starts 40 bytes into record 200, at byte 32040. Of its 160 bytes 103 remain, at
    // 32000 to 32102, so the next whole record starts at 32103 and becomes record 200.
    bytes.remove(200 * 160 + 40, 57);
    const QString log = dir.filePath(u"torn.logs12"_s);
    {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const ProgramRun info = cli({u"log"_s, u"info"_s, log});
    ASSERT_EQ(info.exitCode, 0) << info.err.toStdString();
    EXPECT_TRUE(info.out.contains(u"records: 299\n"_s)) << info.out.toStdString();
    EXPECT_TRUE(info.out.contains(u"misaligned: bytes 32000..32102 (103 bytes) after record 199, records realign at "
                                  u"byte 32103 with record 200\n"_s))
        << info.out.toStdString();
    // The torn record's mark is no record's; the count follows the record
    // count and the tears (which need no pass), with the time its pass took.
    EXPECT_TRUE(info.out.contains(u"marked: 3\n"_s)) << info.out.toStdString();
    EXPECT_LT(info.out.indexOf(u"misaligned: "_s), info.out.indexOf(u"marked: "_s)) << info.out.toStdString();
    // The time varies from run to run, so only its form is checked: digits, a point and three
    // decimals, at the very end of the output.
    EXPECT_TRUE(QRegularExpression(u"\nmarked: 3\nmarks-counted-in: \\d+\\.\\d{3} s\n$"_s).match(info.out).hasMatch())
        << info.out.toStdString();
    const ProgramRun csv = cli({u"log"_s, u"csv"_s, log, u"--data-dir"_s, dir.path()});
    ASSERT_EQ(csv.exitCode, 0) << csv.err.toStdString();
    // The torn record is left out of the table as well: 299 records and the line of heads.
    EXPECT_EQ(csv.out.count(u'\n'), 299 + 1);
}

TEST(LogCli, HelpAndRefusals)
{
    const ProgramRun help = cli({u"log"_s, u"--help"_s});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.contains(u"log arr FILE --begin B --end E"_s));
    const ProgramRun sub = cli({u"log"_s, u"csv"_s, u"--help"_s});
    EXPECT_EQ(sub.exitCode, 0);
    QTemporaryDir dir;
    const QString foreign = dir.filePath(u"notes.log"_s);
    QFile f(foreign);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a log\n");
    // Closing flushes the text to disk, so the program sees the content and not an empty file.
    f.close();
    const ProgramRun refused = cli({u"log"_s, u"info"_s, foreign});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(u"невідоме"_s)) << refused.err.toStdString();
    const ProgramRun missing = cli({u"log"_s, u"info"_s, dir.filePath(u"none.log1"_s)});
    // A file that is missing or not recognised gives status 1, while the unknown subcommand below
    // gives 2.
    EXPECT_EQ(missing.exitCode, 1);
    const ProgramRun usage = cli({u"log"_s, u"frobnicate"_s, foreign});
    EXPECT_EQ(usage.exitCode, 2);
}

} // namespace
