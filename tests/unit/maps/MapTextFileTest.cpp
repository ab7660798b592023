#include "core/maps/MapTextFile.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

TEST(MapTextFile, RpmMapIsSixteenAndTwelvePairs)
{
    QVector<double> rpm(28, 1.0);
    rpm[27] = 1.5;
    const QList<QByteArray> lines = mapFileText(GasMap::rpmMap, rpm).split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the empty rest after the last CR LF
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_EQ(lines[0].count("$00, $04"), 16);
    EXPECT_EQ(lines[1].count("$00, $04"), 11);
    EXPECT_TRUE(lines[0].startsWith("Edata $00, $04, $00"));
    EXPECT_TRUE(lines[0].endsWith("$00, $04\r"));
    EXPECT_TRUE(lines[1].endsWith(", $00, $06\r")) << lines[1].constData();
    EXPECT_EQ(lines[0].size(), 6 + 16 * 10 - 2 + 1);
    EXPECT_EQ(lines[1].size(), 6 + 12 * 10 - 2 + 1);
}

TEST(MapTextFile, BytesPerEncoding)
{
    const struct {
        GasMap map;
        double value;
        QByteArray start;
    } cases[] = {
        {GasMap::pressureMap, 1.0, "Edata $00, $04, "},
        {GasMap::pressureMap, 0.9999, "Edata $FF, $03, "},   // truncated
        {GasMap::pressureMap, -1.0, "Edata $00, $FC, "},     // low 16 bits
        {GasMap::pauseMap, 1.29, "Edata $0C, "},             // truncated, not rounded
        {GasMap::pwmMap, 254, "Edata $FE, "},
        {GasMap::transitionMap, 40000, "Edata $40, $9C, "},
        {GasMap::gasTempSensorMap, -40, "Edata $00, "},
        {GasMap::reducerTempSensorMap, 100, "Edata $8C, "},
    };
    for (const auto &c : cases) {
        const QVector<double> curve(gasMapInfo(c.map).points, c.value);
        EXPECT_TRUE(mapFileText(c.map, curve).startsWith(c.start)) << gasMapInfo(c.map).key << " " << c.value;
    }
}

TEST(MapTextFile, Fields)
{
    const struct {
        QByteArray field;
        int expected;
    } cases[] = {{"$04", 4}, {"$FF", 255}, {"$ff", 255}, {" 12", 12}, {"$0", 0}, {"$G1", 0}, {"abc", 0},
                 {"", 0},    {"  ", 0},    {"$", 0},     {"\x01\xff\x80", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(mapFileField(c.field), c.expected) << c.field.toHex().constData();
}

TEST(MapTextFile, RoundTripOfTheLoadableMaps)
{
    for (GasMap map : {GasMap::pressureMap, GasMap::gasTempMap, GasMap::gasTempSensorMap,
                       GasMap::reducerTempSensorMap, GasMap::absMpxMap, GasMap::absSiemensMap, GasMap::rpmMap}) {
        const int n = gasMapInfo(map).points;
        QVector<double> curve(n);
        for (int i = 0; i < n; ++i)
            curve[i] = gasMapInfo(map).bytesPerPoint() == 2 ? 0.5 + i / 64.0 : -40 + 5 * i;
        EXPECT_EQ(parseMapFile(map, mapFileText(map, curve)), curve) << gasMapInfo(map).key;
    }
}

TEST(MapTextFile, PGazFirstPointIsOne)
{
    QByteArray line1 = "Edata $00, $04";
    for (int i = 1; i < 16; ++i)
        line1 += ", $00, $02";
    const QVector<double> v = parseMapFile(GasMap::pressureMap, line1 + "\r\n");
    ASSERT_EQ(v.size(), 32);
    EXPECT_DOUBLE_EQ(v[0], 1.0);
    EXPECT_DOUBLE_EQ(v[15], 0.5);
    EXPECT_DOUBLE_EQ(v[16], 0.0); // the missing second line reads as zeros
}

TEST(MapTextFile, DamagedFilesReadZeroWhereTheyFail)
{
    const QVector<double> full(32, 1.0);
    const QByteArray good = mapFileText(GasMap::pressureMap, full);
    // A bad field reads 0; the rest of the line is read.
    QByteArray badField = good;
    badField.replace(6 + 15, 3, "$Z4"); // high byte of point 1
    QVector<double> v = parseMapFile(GasMap::pressureMap, badField);
    EXPECT_DOUBLE_EQ(v[1], 0.0);
    EXPECT_DOUBLE_EQ(v[0], 1.0);
    EXPECT_DOUBLE_EQ(v[2], 1.0);
    // Truncated in the middle of line 1.
    v = parseMapFile(GasMap::pressureMap, good.left(50));
    ASSERT_EQ(v.size(), 32);
    EXPECT_DOUBLE_EQ(v[3], 1.0);
    EXPECT_DOUBLE_EQ(v[5], 0.0);
    EXPECT_DOUBLE_EQ(v[31], 0.0);
    // LF only still reads the second line.
    QByteArray lf = good;
    lf.replace("\r\n", "\n");
    EXPECT_EQ(parseMapFile(GasMap::pressureMap, lf), full);
    // Binary noise gives a whole curve of whatever fields parse.
    QByteArray noise;
    for (int i = 0; i < 700; ++i)
        noise.append(char((i * 37 + 11) & 0xFF));
    EXPECT_EQ(parseMapFile(GasMap::absSiemensMap, noise).size(), 28);
    EXPECT_EQ(parseMapFile(GasMap::gasTempSensorMap, QByteArray()).size(), 32);
}

TEST(MapTextFile, SaveIsAtomicAndLoadReadsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"Freq.txt"_s);
    QVector<double> rpm(28, 1.25);
    QString error;
    ASSERT_TRUE(saveMapFile(path, GasMap::rpmMap, rpm, &error)) << error.toStdString();
    QVector<double> back;
    ASSERT_TRUE(loadMapFile(path, GasMap::rpmMap, &back, &error));
    EXPECT_EQ(back, rpm);

    // A save that cannot happen leaves the old file whole and says why.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool failed = !saveMapFile(path, GasMap::rpmMap, QVector<double>(28, 0.5), &error);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (failed) { // root can write anyway
        EXPECT_FALSE(error.isEmpty());
        ASSERT_TRUE(loadMapFile(path, GasMap::rpmMap, &back, &error));
        EXPECT_EQ(back, rpm);
    }
    // A missing file and a directory are refused with a message.
    EXPECT_FALSE(loadMapFile(dir.filePath(u"none.txt"_s), GasMap::rpmMap, &back, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(saveMapFile(dir.path(), GasMap::rpmMap, rpm, &error));
}

TEST(MapTextFile, AFullDiskKeepsTheOldFileAndAFifoIsNotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Freq.txt"_s);
    const QVector<double> rpm(28, 1.25);
    ASSERT_TRUE(saveMapFile(path, GasMap::rpmMap, rpm, nullptr));
    QString error;
    bool saved = true;
    {
        const ventrak::testing::FileSizeLimit full(100);
        ASSERT_TRUE(full.isSet());
        saved = saveMapFile(path, GasMap::rpmMap, QVector<double>(28, 0.5), &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.contains(u"Freq.txt"_s)) << error.toStdString();
    QVector<double> back;
    ASSERT_TRUE(loadMapFile(path, GasMap::rpmMap, &back, &error));
    EXPECT_EQ(back, rpm);

    const QString fifo = dir.filePath(u"Pgaz.txt"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    error.clear();
    EXPECT_FALSE(loadMapFile(fifo, GasMap::rpmMap, &back, &error));
    EXPECT_TRUE(error.contains(u"не звичайний файл"_s)) << error.toStdString();
}

} // namespace
