// The calibration window of a firmware file: offsets by type and mode,
// refusal of short files, and saving that never leaves a mixed file.
#include "core/firmware/FirmwareImage.h"
#include "core/firmware/FirmwareModel.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ventrak;

namespace {

// Every byte tells its own file offset, so a window read from the wrong
// place shows at once.
QByteArray countingFile(qint64 size)
{
    QByteArray b(qsizetype(size), '\0');
    for (qint64 i = 0; i < size; ++i)
        b[qsizetype(i)] = char((i * 7 + (i >> 8)) & 0xFF);
    return b;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

TEST(FirmwareWindow, OffsetsByTypeAndMode)
{
    struct Case {
        FirmwareType type;
        int mode;
        std::optional<qint64> offset;
    };
    const Case cases[] = {
        {FirmwareType::Mikas103, 1, 0x20000}, {FirmwareType::Mikas103, 2, 0x30000},
        {FirmwareType::Mikas113, 1, 0x50000}, {FirmwareType::Mikas113, 2, 0x60000},
        {FirmwareType::Mikas76, 1, std::nullopt}, {FirmwareType::Mikas113, 3, std::nullopt},
        {FirmwareType::Mikas103, 0, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(firmwareWindowOffset(c.type, c.mode), c.offset) << int(c.type) << " mode " << c.mode;
}

TEST(FirmwareWindow, ReadsTheBytesAtTheOffset)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    const QByteArray file = countingFile(0x70000);
    writeFile(path, file);
    for (qint64 offset : {qint64(196608), qint64(327680)}) {
        QString error;
        const auto window = readFirmwareWindow(path, offset, &error);
        ASSERT_TRUE(window) << error.toStdString();
        EXPECT_EQ(*window, file.mid(offset, 27008)) << offset;
    }
}

TEST(FirmwareWindow, ShortOrMissingFileIsRefusedWithAReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("short.bin"));
    // One byte short of the 11.3 mode-2 window.
    writeFile(path, countingFile(0x60000 + 27008 - 1));
    QString error;
    EXPECT_FALSE(readFirmwareWindow(path, 0x60000, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("закороткий"))) << error.toStdString();
    EXPECT_TRUE(readFirmwareWindow(path, 0x50000));
    error.clear();
    EXPECT_FALSE(readFirmwareWindow(dir.filePath(QStringLiteral("none.bin")), 0x20000, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(FirmwareWindow, FailedOpenKeepsThePreviousImageAndFile)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.bin"));
    const QString shortFile = dir.filePath(QStringLiteral("short.bin"));
    writeFile(good, countingFile(0x70000));
    writeFile(shortFile, QByteArray(0x60000 + 100, '\x55'));
    FirmwareModel model;
    ASSERT_TRUE(model.open(good, 0x50000));
    ASSERT_TRUE(model.change(QStringLiteral("edit"), [](QByteArray &b) {
        b[0] = char(0xAA);
        return true;
    }));
    const QByteArray before = model.image();
    QString error;
    EXPECT_FALSE(model.open(shortFile, 0x60000, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(model.image(), before);
    EXPECT_EQ(model.fileName(), good);
    EXPECT_EQ(model.imageOffset(), 0x50000);
    EXPECT_TRUE(model.isModified());
}

TEST(FirmwareWindow, SavingModeTwoWritesOnlyFromItsOffset)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    const QByteArray original = countingFile(0x70000);
    writeFile(path, original);
    FirmwareModel model;
    ASSERT_TRUE(model.open(path, *firmwareWindowOffset(FirmwareType::Mikas113, 2)));
    ASSERT_TRUE(model.change(QStringLiteral("fill"), [](QByteArray &b) {
        b.fill('\xEE');
        return true;
    }));
    ASSERT_TRUE(model.save());
    EXPECT_FALSE(model.isModified());
    const QByteArray saved = readFile(path);
    ASSERT_EQ(saved.size(), original.size());
    EXPECT_EQ(saved.left(0x60000), original.left(0x60000));
    EXPECT_EQ(saved.mid(0x60000, 27008), QByteArray(27008, '\xEE'));
    EXPECT_EQ(saved.mid(0x60000 + 27008), original.mid(0x60000 + 27008));
}

TEST(FirmwareWindow, SaveIntoAFileThatShrankIsRefusedAndLeavesItAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    writeFile(path, countingFile(0x70000));
    FirmwareModel model;
    ASSERT_TRUE(model.open(path, 0x60000));
    ASSERT_TRUE(model.change(QStringLiteral("x"), [](QByteArray &b) {
        b[5] = 1;
        return true;
    }));
    const QByteArray shrunk = countingFile(0x60010);
    writeFile(path, shrunk);
    QString error;
    EXPECT_FALSE(model.save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(model.isModified());
    EXPECT_EQ(readFile(path), shrunk);
}

// A child process saves over and over, alternating two windows; it is killed
// at some point of its work. The file must then be one of the two whole
// versions, never a mix.
TEST(FirmwareWindow, KilledSaveLeavesTheOldOrTheNewFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    // The largest file keeps each save busy long enough for kills to land inside it.
    const QByteArray base = countingFile(kMaxFirmwareFileSize);
    writeFile(path, base);
    const QByteArray windowA(27008, '\x11');
    const QByteArray windowB(27008, '\x22');
    const QByteArray fileA = *patchFirmwareWindow(base, 0x60000, windowA);
    const QByteArray fileB = *patchFirmwareWindow(base, 0x60000, windowB);

    for (int round = 0; round < 6; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeFds[0]);
            for (int i = 0;; ++i) {
                const char tick = 1;
                if (write(pipeFds[1], &tick, 1) != 1)
                    _exit(2);
                saveFirmwareWindow(path, 0x60000, (i % 2) ? windowB : windowA);
            }
        }
        close(pipeFds[1]);
        // Wait for the child to begin its (round + 1)-th save, then kill it
        // in the middle of whatever it is doing.
        char tick = 0;
        for (int i = 0; i <= round; ++i)
            ASSERT_EQ(read(pipeFds[0], &tick, 1), 1);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(pipeFds[0]);
        const QByteArray now = readFile(path);
        const bool whole = now == base || now == fileA || now == fileB;
        EXPECT_TRUE(whole) << "round " << round << ", size " << now.size();
    }
}

// A disk that fills up in the middle of the save (a file-size limit in a
// child process): the save reports failure and the file keeps its old bytes.
TEST(FirmwareWindow, FullDiskDuringSaveLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    const QByteArray base = countingFile(0x70000);
    writeFile(path, base);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{0x40000, 0x40000};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(saveFirmwareWindow(path, 0x60000, QByteArray(27008, '\x33')) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the save must report the failure";
    EXPECT_EQ(readFile(path), base);
}

// What is not a firmware file is refused before it is read: a FIFO would
// block the window for ever, a huge (sparse) file would be read whole and
// written back whole.
TEST(FirmwareWindow, NotAFirmwareFileIsRefusedBeforeItIsRead)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.bin"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString huge = dir.filePath(QStringLiteral("huge.bin"));
    writeFile(huge, countingFile(0x70000));
    ASSERT_EQ(truncate(QFile::encodeName(huge).constData(), off_t(3) << 30), 0);
    const QString justOver = dir.filePath(QStringLiteral("over.bin"));
    writeFile(justOver, countingFile(kMaxFirmwareFileSize + 1));
    const struct {
        QString path;
        const char *reason;
    } cases[] = {{fifo, "не звичайний файл"}, {huge, "завеликий"}, {justOver, "завеликий"}};
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(readFirmwareWindow(c.path, 0x60000, &error)) << c.path.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        error.clear();
        EXPECT_FALSE(saveFirmwareWindow(c.path, 0x60000, QByteArray(27008, '\x44'), &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
    EXPECT_EQ(QFileInfo(huge).size(), qint64(3) << 30);
    EXPECT_EQ(readFile(justOver), countingFile(kMaxFirmwareFileSize + 1));
    // The largest size itself is a firmware file.
    writeFile(justOver, countingFile(kMaxFirmwareFileSize));
    EXPECT_TRUE(readFirmwareWindow(justOver, 0x60000));
}
