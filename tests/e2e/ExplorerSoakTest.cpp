// The program itself playing a log at full speed in the explorer while the
// log is cut short, grown with junk, replaced by another file and removed
// under it, over and over: it must keep running and quit on time with its
// screenshots, never end by a signal.
#include "support/E2eSupport.h"
#include "support/LogBuilder.h"
#include "support/WaitFor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <random>

using namespace Qt::StringLiterals;

namespace {

QByteArray driveLog(int records, unsigned seed)
{
    ventrak::testing::LogBuilder b(u".LOGS12"_s);
    std::mt19937 rng(seed);
    for (int i = 0; i < records; ++i) {
        const int r = b.addRecord(i % 50 == 0);
        for (int p = 13; p < 13 + b.kind().engineLength; ++p)
            b.setByte(r, p, int(rng() & 0xFF));
    }
    return b.bytes();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

TEST(ExplorerSoak, PlaysOnWhileTheLogIsCutGrownReplacedAndRemoved)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath(u"drive.logs12"_s);
    const QByteArray whole = driveLog(3000, 1);
    writeFile(log, whole);
    const QString shots = dir.filePath(u"shots"_s);

    QProcess p;
    QProcessEnvironment env = ventrak::e2e::environmentWithLocale(u"uk_UA.UTF-8"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    p.setProcessEnvironment(env);
    const int runMs = ventrak::testing::scaledMs(4000);
    p.start(QString::fromUtf8(VENTRAK_BIN_DIR "/ventrak"),
            {u"--data-dir"_s, dir.path(), u"--open-log"_s, log, u"--play"_s, u"100"_s, u"--screenshot"_s, shots,
             u"--screenshot-after"_s, QString::number(runMs)});
    ASSERT_TRUE(p.waitForStarted(ventrak::testing::scaledMs(10000)));

    std::mt19937 rng(7);
    const qint64 L = 160;
    QElapsedTimer t;
    t.start();
    int changes = 0;
    while (p.state() != QProcess::NotRunning && t.elapsed() < runMs + ventrak::testing::scaledMs(20000)) {
        switch (changes++ % 5) {
        case 0: // cut short, inside a record
            QFile::resize(log, qint64(rng() % 3000) * L + qint64(rng() % L));
            break;
        case 1: // grown with bytes that are no records
        {
            QFile f(log);
            if (f.open(QIODevice::Append)) {
                QByteArray junk(int(rng() % 5000), '\0');
                for (char &c : junk)
                    c = char(rng());
                f.write(junk);
            }
            break;
        }
        case 2: // replaced by another, shorter log
        {
            const QString fresh = dir.filePath(u"fresh.logs12"_s);
            writeFile(fresh, driveLog(200 + int(rng() % 800), rng()));
            QFile::remove(log);
            QFile::rename(fresh, log);
            break;
        }
        case 3: // removed
            QFile::remove(log);
            break;
        default: // back whole
            writeFile(log, whole);
            break;
        }
        p.waitForFinished(40);
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(3000);
        FAIL() << "ventrak did not quit after its screenshots";
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << "ended by a signal after " << changes << " changes";
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_GT(changes, 20);
    EXPECT_GT(QFileInfo(shots + u"/fmLogExplorer.png"_s).size(), 0) << p.readAllStandardOutput().toStdString();
}

} // namespace
