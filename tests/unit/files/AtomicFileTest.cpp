// Every file Ventrak writes goes through AtomicFile: what it refuses, what it
// keeps of the file it replaces, and that a failed write leaves the old file.
#include "core/files/AtomicFile.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using ventrak::AtomicFile;
using ventrak::writeFileAtomically;

namespace {

// The marker text keeps a failed open from passing for an empty file in a comparison.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The mode is set by chmod after closing, because the mode of a newly created file depends on the
// umask. The function returns void since the fatal ASSERT macros need that.
void put(const QString &path, const QByteArray &bytes, mode_t mode = 0644)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Follows links, so a link reports its target's mode. The mask drops the file type bits, and a
// failed stat gives mode_t(-1), which no masked mode can equal.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

// What the folder holds: a refused or failed write leaves no temporary file.
QStringList entries(const QString &dir)
{
    // Hidden brings in names that begin with a dot, as the temporary files do, and System brings
    // in FIFOs and broken links. Sorting by name lets two listings be compared directly.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The umask belongs to the whole process, so the destructor puts the old one back; otherwise later
// tests would create files with the wrong mode.
struct Umask {
    explicit Umask(mode_t m) : old(::umask(m)) {}
    ~Umask() { ::umask(old); }
    mode_t old;
};

// How the target is prepared, and what must come of writing "new" to it.
struct TargetCase {
    const char *name;
    // A plain function pointer, so the lambdas in the table can't capture anything and get the
    // folder as their argument.
    void (*prepare)(const QString &dir); // makes dir/"out" (and whatever else)
    QString output;                      // the path written, relative to dir
    QStringList inputs;                  // relative to dir
    bool written;
    // Read only when written is false; the other cases leave it empty.
    const char16_t *reasonHas; // in the refusal
};

void PrintTo(const TargetCase &c, std::ostream *os)
{
    *os << c.name;
}

class AtomicFileTargets : public ::testing::TestWithParam<TargetCase> {};

// Prepares the target, records its link status, bytes and mode, writes, and then compares with
// that record. The same body serves both outcomes, so a new case needs only a row in the table.
TEST_P(AtomicFileTargets, WritesOrRefusesAndLeavesTheOldFile)
{
    const TargetCase &c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    c.prepare(dir.path());
    const QStringList before = entries(dir.path());
    const QString out = dir.filePath(c.output);
    // QFileInfo caches what it has read, so the questions asked of it after the write still
    // describe the target as it was before.
    const QFileInfo outInfo(out);
    const bool wasLink = outInfo.isSymLink();
    // Only a regular file is read here: opening a FIFO that has no writer would block the test.
    const QByteArray oldBytes = outInfo.isFile() ? contents(out) : QByteArray();
    // exists() follows links, so a dangling link counts as absent and its mode is not compared
    // later.
    const mode_t oldMode = outInfo.exists() ? modeOf(out) : mode_t(-1);
    QStringList inputs;
    for (const QString &in : c.inputs)
        inputs.append(dir.filePath(in));

    QString error;
    const bool ok = writeFileAtomically(out, "new", inputs, &error);
    EXPECT_EQ(ok, c.written) << error.toStdString();
    if (c.written) {
        EXPECT_TRUE(error.isEmpty());
        // Reading through out follows a link, so for the link cases this checks the bytes of the
        // target.
        EXPECT_EQ(contents(out), "new");
        if (oldMode != mode_t(-1)) {
            EXPECT_EQ(modeOf(out), oldMode);
        }
    } else {
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.reasonHas))) << error.toStdString();
        // Equal listings show both that no temporary file was left and that nothing was removed.
        EXPECT_EQ(entries(dir.path()), before);
        if (outInfo.isFile()) {
            EXPECT_EQ(contents(out), oldBytes);
        }
        if (oldMode != mode_t(-1)) {
            EXPECT_EQ(modeOf(out), oldMode);
        }
    }
    // A rename onto the link's own name would turn the link into a regular file; the write must
    // replace what it points to instead.
    EXPECT_EQ(QFileInfo(out).isSymLink(), wasLink);
    for (const QString &name : entries(dir.path()))
        EXPECT_FALSE(name.startsWith(u".ventrak-"_s)) << name.toStdString();
}

// Mode 0640 differs from the 0644 a new file gets under the common umask 022, so a lost mode shows
// up.
void existing(const QString &d)
{
    put(d + u"/out"_s, "old", 0640);
}

// The last argument names each test after its case, so case names must be unique and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, AtomicFileTargets,
    ::testing::Values(
        TargetCase{"newFile", [](const QString &) {}, u"out"_s, {}, true, u""},
        TargetCase{"existingKeepsMode", existing, u"out"_s, {u"in"_s}, true, u""},
        TargetCase{"groupWritableKeepsMode", [](const QString &d) { put(d + u"/out"_s, "old", 0664); }, u"out"_s, {},
                   true, u""},
        TargetCase{"throughLinkToTarget",
                   [](const QString &d) {
                       existing(d);
                       QFile::link(d + u"/out"_s, d + u"/link"_s);
                   },
                   u"link"_s, {}, true, u""},
        TargetCase{"throughRelativeLinkChain",
                   [](const QString &d) {
                       // The chain runs link, mid, sub/real. Each relative target is resolved from
                       // the folder of the link that holds it, and the final file lies in another
                       // folder than the name written. Its mode 0600 must survive too.
                       QDir(d).mkdir(u"sub"_s);
                       put(d + u"/sub/real"_s, "old", 0600);
                       ::symlink("sub/real", QFile::encodeName(d + u"/mid"_s).constData());
                       ::symlink("mid", QFile::encodeName(d + u"/link"_s).constData());
                   },
                   u"link"_s, {}, true, u""},
        TargetCase{"danglingLinkMakesItsTarget",
                   [](const QString &d) { ::symlink("made", QFile::encodeName(d + u"/link"_s).constData()); },
                   u"link"_s, {}, true, u""},
        TargetCase{"sameAsInput", existing, u"out"_s, {u"out"_s}, false, u"вхідний"},
        TargetCase{"inputThroughLink",
                   [](const QString &d) {
                       // The input's name differs from the output's, yet both lead to one file, so
                       // comparing the path texts would not reveal the clash.
                       existing(d);
                       QFile::link(d + u"/out"_s, d + u"/in"_s);
                   },
                   u"out"_s, {u"in"_s}, false, u"вхідний"},
        TargetCase{"outputThroughLinkToInput",
                   [](const QString &d) {
                       existing(d);
                       QFile::link(d + u"/out"_s, d + u"/link"_s);
                   },
                   u"link"_s, {u"out"_s}, false, u"вхідний"},
        TargetCase{"hardLinkToInput",
                   [](const QString &d) {
                       // Hard links are equal names of one file with no link to follow, so
                       // resolving the paths still gives two different results. Only the file's
                       // identity, such as device and inode, shows that they are the same.
                       put(d + u"/in"_s, "old", 0644);
                       ::link(QFile::encodeName(d + u"/in"_s).constData(), QFile::encodeName(d + u"/out"_s).constData());
                   },
                   u"out"_s, {u"in"_s}, false, u"вхідний"},
        TargetCase{"fifo", [](const QString &d) { ::mkfifo(QFile::encodeName(d + u"/out"_s).constData(), 0644); },
                   u"out"_s, {}, false, u"не звичайний файл"},
        TargetCase{"linkToFifo",
                   [](const QString &d) {
                       ::mkfifo(QFile::encodeName(d + u"/out"_s).constData(), 0644);
                       // The type that counts is that of the link's target, so the link has to be
                       // followed before the check.
                       QFile::link(d + u"/out"_s, d + u"/link"_s);
                   },
                   u"link"_s, {}, false, u"не звичайний файл"},
        TargetCase{"folder", [](const QString &d) { QDir(d).mkdir(u"out"_s); }, u"out"_s, {}, false,
                   u"не звичайний файл"},
        TargetCase{"readOnly", [](const QString &d) { put(d + u"/out"_s, "old", 0444); }, u"out"_s, {}, false,
                   u"лише для читання"},
        TargetCase{"noModeBits", [](const QString &d) { put(d + u"/out"_s, "old", 0); }, u"out"_s, {}, false,
                   u"лише для читання"},
        TargetCase{"missingFolder", [](const QString &) {}, u"none/out"_s, {}, false, u"немає такого файлу"}),
    [](const ::testing::TestParamInfo<TargetCase> &i) { return std::string(i.param.name); });

TEST(AtomicFileDevices, ADeviceNodeIsNeverReplaced)
{
    // As the superuser a rename over /dev/null would succeed: the refusal
    // must come first.
    QString error;
    EXPECT_FALSE(writeFileAtomically(u"/dev/null"_s, "x", {}, &error));
    EXPECT_TRUE(error.contains(u"не звичайний файл"_s)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    // The node must still be a character device, not a regular file that took its name.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(AtomicFileModes, ANewFileGetsWhatTheUmaskAllows)
{
    QTemporaryDir dir;
    for (const mode_t mask : {mode_t(022), mode_t(027), mode_t(002), mode_t(077)}) {
        // Three octal digits padded with zeros, such as new-022. A separate name for each mask
        // makes every write create a file instead of keeping an existing mode.
        const QString path = dir.filePath(u"new-%1"_s.arg(mask, 3, 8, QChar(u'0')));
        {
            const Umask set(mask);
            ASSERT_TRUE(writeFileAtomically(path, "x"));
        }
        // With mask 027, for example, 0666 & ~027 gives 0640.
        EXPECT_EQ(modeOf(path), 0666 & ~mask) << path.toStdString();
    }
}

TEST(AtomicFileStreaming, ManyWritesMakeOneFileOnlyAtCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"big.csv"_s);
    put(path, "old");
    AtomicFile out(path);
    ASSERT_TRUE(out.open());
    QByteArray all;
    // The lines add up to about 370 kB, enough to push data out of an ordinary write buffer long
    // before the commit.
    for (int i = 0; i < 20000; ++i) {
        const QByteArray line = QByteArray::number(i) + ";строка\n";
        // Both sides count bytes, not characters: each Cyrillic letter takes two bytes in UTF-8.
        ASSERT_EQ(out.write(line), line.size());
        all += line;
    }
    // Nothing reaches the name before the commit.
    EXPECT_EQ(contents(path), "old");
    ASSERT_TRUE(out.commit()) << out.errorString().toStdString();
    EXPECT_EQ(contents(path), all);
    // The temporary file has become the target, so just one name remains.
    EXPECT_EQ(entries(dir.path()), QStringList{u"big.csv"_s});
}

TEST(AtomicFileStreaming, WithoutCommitTheTargetStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"out"_s);
    put(path, "old");
    {
        // The block ends without commit, so the destructor must discard the temporary file and
        // leave the target alone.
        AtomicFile out(path);
        ASSERT_TRUE(out.open());
        out.write(QByteArray(200000, 'x'));
        EXPECT_FALSE(out.temporaryPath().isEmpty());
    }
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(entries(dir.path()), QStringList{u"out"_s});
}

TEST(AtomicFileStreaming, ALibraryMayWriteTheTemporaryFileByName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"book.xlsx"_s);
    put(path, "old", 0604);
    AtomicFile out(path);
    ASSERT_TRUE(out.open());
    // The suffix of the target is kept for code that picks a format by file name.
    ASSERT_TRUE(out.temporaryPath().endsWith(u".xlsx"_s));
    {
        // The bytes arrive through a second handle, not through out.write, so commit has to
        // publish whatever the temporary path holds at that moment.
        QFile byName(out.temporaryPath());
        ASSERT_TRUE(byName.open(QIODevice::WriteOnly | QIODevice::Truncate));
        byName.write("workbook");
    }
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(contents(path), "workbook");
    EXPECT_EQ(modeOf(path), mode_t(0604));
}

// A full disk: the write fails at the write, at the buffered flush or at the
// end, and each time the old file stays whole and the failure is said.
class AtomicFileFullDisk : public ::testing::TestWithParam<int> {};

TEST_P(AtomicFileFullDisk, FailsAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Ventrak.ini"_s);
    // The old text is shorter than the limit of 64 bytes, and put runs before the limit is set.
    const QByteArray old = "[CONNECT]\nTimeOut=700\n";
    put(path, old);
    const QByteArray bytes(GetParam(), 'n');
    QString error;
    bool ok = true;
    {
        // The limit lives only as long as this block, so it covers the write and not the checks
        // after it.
        const ventrak::testing::FileSizeLimit limit(64);
        // Without the limit in force the write would succeed and the failure path would go
        // untested.
        ASSERT_TRUE(limit.isSet());
        ok = writeFileAtomically(path, bytes, {}, &error);
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(error.contains(u"перевищено найбільший дозволений розмір файлу"_s)) << error.toStdString();
    EXPECT_TRUE(error.contains(u"Наявний файл не змінено"_s)) << error.toStdString();
    EXPECT_EQ(contents(path), old);
    EXPECT_EQ(entries(dir.path()), QStringList{u"Ventrak.ini"_s});
}

// 65 is the smallest size over the limit of 64.
INSTANTIATE_TEST_SUITE_P(Sizes, AtomicFileFullDisk, ::testing::Values(65, 4000, 200000));

} // namespace
