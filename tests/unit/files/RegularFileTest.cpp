// Readers open files through openRegularFile: a FIFO, a device or a folder in
// a file's place is refused at once instead of blocking or reading for ever.
#include "core/files/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct ReadCase {
    const char *name;
    void (*prepare)(const QString &path);
    // The limit is inclusive: with 3, the file "abc" is read and "abcd" is refused.
    qint64 maxBytes;
    const char *bytes;         // what is read; nullptr: refused
    const char16_t *reasonHas; // in the refusal
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

class RegularFileRead : public ::testing::TestWithParam<ReadCase> {};

// Lets the case create whatever stands at the path, then reads it. A success must give the exact
// bytes; a refusal must give no value and a message naming both the reason and the path.
TEST_P(RegularFileRead, ReadsOnlyRegularFilesWithinTheLimit)
{
    const ReadCase &c = GetParam();
    QTemporaryDir dir;
    const QString path = dir.filePath(u"f"_s);
    c.prepare(path);
    QString error;
    const auto read = ventrak::readRegularFile(path, c.maxBytes, &error);
    // Tests the pointer, not the length, so the empty file with bytes "" still counts as a
    // successful read.
    if (c.bytes) {
        ASSERT_TRUE(read) << error.toStdString();
        EXPECT_EQ(*read, QByteArray(c.bytes));
    } else {
        EXPECT_FALSE(read);
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.reasonHas))) << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
    }
}

// The file is closed when f goes out of scope, so the bytes are on disk before the reader opens
// it.
void fileOf(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegularFileRead,
    ::testing::Values(
        ReadCase{"regular", [](const QString &p) { fileOf(p, "abc"); }, 3, "abc", u""},
        ReadCase{"empty", [](const QString &p) { fileOf(p, ""); }, 3, "", u""},
        ReadCase{"linkToRegular",
                 [](const QString &p) {
                     // The real file gets its own name beside the path, and the path becomes a
                     // link to it; links to regular files are accepted.
                     fileOf(p + u".real"_s, "abc");
                     QFile::link(p + u".real"_s, p);
                 },
                 3, "abc", u""},
        ReadCase{"tooLarge", [](const QString &p) { fileOf(p, "abcd"); }, 3, nullptr, u"завеликий"},
        ReadCase{"sparseHuge",
                 [](const QString &p) {
                     fileOf(p, "");
                     // Extends the empty file to 3 GiB without writing data. The cast comes before
                     // the shift because 3 << 30 does not fit a 32-bit int. The limit is 1 MiB, so
                     // the file must be refused by its size.
                     ASSERT_EQ(::truncate(QFile::encodeName(p).constData(), off_t(3) << 30), 0);
                 },
                 1 << 20, nullptr, u"завеликий"},
        // Opening a FIFO with no writer would wait for one for ever.
        ReadCase{"fifo", [](const QString &p) { ::mkfifo(QFile::encodeName(p).constData(), 0644); }, 3, nullptr,
                 u"не звичайний файл"},
        ReadCase{"linkToDevice", [](const QString &p) { QFile::link(u"/dev/zero"_s, p); }, 3, nullptr,
                 u"не звичайний файл"},
        ReadCase{"folder", [](const QString &p) { QDir().mkdir(p); }, 3, nullptr, u"не звичайний файл"},
        ReadCase{"missing", [](const QString &) {}, 3, nullptr, u"немає такого файлу"}),
    [](const ::testing::TestParamInfo<ReadCase> &i) { return std::string(i.param.name); });

TEST(RegularFileOpen, OpensForReadingFromTheStart)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"log"_s);
    fileOf(path, "0123456789");
    // The file object starts without a name; openRegularFile is given the path and must leave the
    // object open.
    QFile file;
    ASSERT_TRUE(ventrak::openRegularFile(file, path));
    EXPECT_EQ(file.size(), 10);
    ASSERT_TRUE(file.seek(4));
    // Position 4 of the digits holds "4", so three bytes from there give "456".
    EXPECT_EQ(file.read(3), "456");
    EXPECT_FALSE(file.isWritable());
}

} // namespace
