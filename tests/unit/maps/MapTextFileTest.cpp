/*
 * Checks how a gas map's curve becomes the text of a map file and how that text is read back, in
 * memory and on disk. A point is one or two byte fields after the word Edata, low byte first.
 * parseMapFile is the lenient path, where an unreadable or absent field counts as 0, while
 * readMapFile adds the checks that refuse a file and counts the fields it read as zero.
 * loadMapFile and saveMapFile are tried in temporary directories, so the tests share no state. The
 * messages are compared in Ukrainian, so a change of wording breaks the tests.
 */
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

// The 28 points take two lines, the first one holding 16. With a scale of 1024, 1.0 is 0x0400 and
// is written as $00, $04; the last point is 1.5, or 0x0600, so that it can be told from the rest.
TEST(MapTextFile, RpmMapIsSixteenAndTwelvePairs)
{
    QVector<double> rpm(28, 1.0);
    rpm[27] = 1.5;
    const QList<QByteArray> lines = mapFileText(GasMap::rpmMap, rpm).split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the empty rest after the last CR LF
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_EQ(lines[0].count("$00, $04"), 16);
    // Eleven and not twelve, because the last point of the line is the 1.5.
    EXPECT_EQ(lines[1].count("$00, $04"), 11);
    EXPECT_TRUE(lines[0].startsWith("Edata $00, $04, $00"));
    EXPECT_TRUE(lines[0].endsWith("$00, $04\r"));
    EXPECT_TRUE(lines[1].endsWith(", $00, $06\r")) << lines[1].constData();
    // Six characters for the prefix, ten for a point with its separator, less the two of the
    // separator the last point lacks, plus the CR that split leaves: 165 here and 125 on the next
    // line.
    EXPECT_EQ(lines[0].size(), 6 + 16 * 10 - 2 + 1);
    EXPECT_EQ(lines[1].size(), 6 + 12 * 10 - 2 + 1);
}

// 0.9999 * 1024 is 1023.9 and is cut to 0x03FF; -1.0 is -1024, whose low 16 bits are 0xFC00; 40000
// goes unscaled as 0x9C40. The sensor maps add 40 to fit a temperature into a byte, so -40 is 0
// and 100 is 140, or $8C.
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
        // The curve must have the map's own number of points; as it is constant, checking the
        // start of the text is enough.
        const QVector<double> curve(gasMapInfo(c.map).points, c.value);
        EXPECT_TRUE(mapFileText(c.map, curve).startsWith(c.start)) << gasMapInfo(c.map).key << " " << c.value;
    }
}

// A dollar sign means hexadecimal, in either letter case, and its absence decimal, with a leading
// blank allowed. Whatever is not a number, down to a bare $ or an empty field, yields 0 and not an
// error.
TEST(MapTextFile, Fields)
{
    const struct {
        QByteArray field;
        int expected;
    } cases[] = {{"$04", 4}, {"$FF", 255}, {"$ff", 255}, {" 12", 12}, {"$0", 0}, {"$G1", 0}, {"abc", 0},
                 {"", 0},    {"  ", 0},    {"$", 0},     {"\x01\xff\x80", 0}};
    // A failing field is printed as hex, because one of them holds unprintable bytes.
    for (const auto &c : cases)
        EXPECT_EQ(mapFileField(c.field), c.expected) << c.field.toHex().constData();
}

TEST(MapTextFile, RoundTripOfTheLoadableMaps)
{
    for (GasMap map : {GasMap::pressureMap, GasMap::gasTempMap, GasMap::gasTempSensorMap,
                       GasMap::reducerTempSensorMap, GasMap::absMpxMap, GasMap::absSiemensMap, GasMap::rpmMap}) {
        const int n = gasMapInfo(map).points;
        QVector<double> curve(n);
        // The values are picked to survive truncation, since the comparison is exact. A step of
        // 1/64 is 16 units of 1/1024, and 5 degrees is a whole number of byte steps: 32 points run
        // from -40 to 115, stored as 0 to 155.
        for (int i = 0; i < n; ++i)
            curve[i] = gasMapInfo(map).bytesPerPoint() == 2 ? 0.5 + i / 64.0 : -40 + 5 * i;
        EXPECT_EQ(parseMapFile(map, mapFileText(map, curve)), curve) << gasMapInfo(map).key;
    }
}

TEST(MapTextFile, PGazFirstPointIsOne)
{
    // Point 0 is 0x0400 / 1024 = 1.0; the loop adds fifteen points of 0x0200, which is 0.5, to
    // fill the first line.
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
    // The offset is six characters of prefix, ten for point 0 and five for the low field of point
    // 1. That low byte is already $00, so losing the high one makes the point 0.0.
    badField.replace(6 + 15, 3, "$Z4"); // high byte of point 1
    QVector<double> v = parseMapFile(GasMap::pressureMap, badField);
    EXPECT_DOUBLE_EQ(v[1], 0.0);
    EXPECT_DOUBLE_EQ(v[0], 1.0);
    EXPECT_DOUBLE_EQ(v[2], 1.0);
    // Truncated in the middle of line 1.
    v = parseMapFile(GasMap::pressureMap, good.left(50));
    // Fifty characters hold the prefix, points 0 to 3 and the low field of point 4. The size stays
    // 32 because the curve is filled with zeros past the cut.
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
    // 37 is odd, so the sequence passes through all 256 byte values before it repeats, zero bytes
    // and line ends among them.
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
    // 1.25 is exactly 1280 / 1024, so the loaded curve can be compared without a tolerance.
    QVector<double> rpm(28, 1.25);
    QString error;
    ASSERT_TRUE(saveMapFile(path, GasMap::rpmMap, rpm, &error)) << error.toStdString();
    MapFileRead back = loadMapFile(path, GasMap::rpmMap);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.values, rpm);
    EXPECT_EQ(back.doneMessage(), u"Ok!"_s);

    // A save that cannot happen leaves the old file whole and says why.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The result is held in a variable so that the permissions are restored before an assertion
    // can leave the test; otherwise QTemporaryDir could not remove the files.
    const bool failed = !saveMapFile(path, GasMap::rpmMap, QVector<double>(28, 0.5), &error);
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (failed) { // root can write anyway
        EXPECT_FALSE(error.isEmpty());
        // The 1.25 curve must come back, not the 0.5 one of the failed save.
        back = loadMapFile(path, GasMap::rpmMap);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.values, rpm);
    }
    // A missing file and a directory are refused with a message.
    back = loadMapFile(dir.filePath(u"none.txt"_s), GasMap::rpmMap);
    EXPECT_FALSE(back.ok);
    EXPECT_FALSE(back.error.isEmpty());
    EXPECT_FALSE(saveMapFile(dir.path(), GasMap::rpmMap, rpm, &error));
}

// A line of 16-bit points, each given as its two fields.
QByteArray wideLine(const QList<QByteArray> &fields)
{
    // The prefix is six characters, so the first field stands at character 7 counted from one, and
    // fields of three characters follow at steps of five. The positions in the messages below rest
    // on this: field 2 at 12, field 5 at 27, field 7 at 37.
    return "Edata " + QByteArrayList(fields).join(", ") + "\r\n";
}

QList<QByteArray> repeated(const QByteArray &field, int n) { return QList<QByteArray>(n, field); }

TEST(MapTextFile, LoadingRefusesWhatTheControllerWouldGetAsOtherNumbers)
{
    const QByteArray pgaz = mapFileText(GasMap::pressureMap, QVector<double>(32, 1.0));
    QList<QByteArray> pointThree = repeated("$00", 32);
    // The odd indexes are the high bytes, so this makes a legal curve of 1.0 around the one bad
    // point.
    for (int i = 1; i < 32; i += 2)
        pointThree[i] = "$04";
    // Index 7 is the high byte of the fourth pair: 0x0A00 is 2560, and 2560 / 1024 = 2.5.
    pointThree[7] = "$0A"; // point 3 = 2.5
    QByteArray binary("Edata $00, $04\r\n");
    // Index 9 is the comma after the first field. The zero byte is put in afterwards, because a
    // string literal given to QByteArray would end there.
    binary[9] = '\0';
    const struct {
        const char *what;
        GasMap map;
        QByteArray text;
        const char *error; // empty: loaded
    } cases[] = {
        {"999 in every field", GasMap::pressureMap, wideLine(repeated("999", 32)) + wideLine(repeated("999", 32)),
         "Рядок 1, поле 1 (символ 7): «999» не вміщується в байт графіка (0..255)."},
        {"$FFF in every field", GasMap::pressureMap, wideLine(repeated("$FFF", 32)),
         "Рядок 1, поля 1 і 2 (символ 7): точка 0 дорівнює 3,999, а графік допускає 0..2."},
        {"a negative field", GasMap::gasTempMap, "Edata $00, -1 ",
         "Рядок 1, поле 2 (символ 12): «-1 » не вміщується в байт графіка (0..255)."},
        {"above the drag limits", GasMap::pressureMap, wideLine(pointThree),
         "Рядок 1, поля 7 і 8 (символ 37): точка 3 дорівнює 2,5, а графік допускає 0..2."},
        {"a second-line point", GasMap::rpmMap,
         wideLine(repeated("$00", 32)) + "Edata $00, $00, $00, $00, $01, $09\r\n",
         "Рядок 2, поля 5 і 6 (символ 27): точка 18 дорівнює 2,251, а графік допускає 0..2."},
        {"sensor map above its limits", GasMap::reducerTempSensorMap, "Edata $28, $C8\r\n",
         "Рядок 1, поле 2 (символ 12): точка 1 дорівнює 160, а графік допускає -40..130."},
        {"a value the controller reads as negative", GasMap::absMpxMap, "Edata $00, $80\r\n",
         "Рядок 1, поля 1 і 2 (символ 7): точка 0 дорівнює 32, а графік допускає 0..31,999."},
        {"empty", GasMap::pressureMap, "", "Файл порожній."},
        {"only line ends", GasMap::pressureMap, "\r\n\r\n", "Файл порожній."},
        {"binary", GasMap::pressureMap, binary, "Це не текстовий файл графіка: рядок 1 містить двійковий байт 0x00."},
        {"UTF-16", GasMap::rpmMap, "\xFF\xFE" "E\0d\0",
         "Файл записано в кодуванні UTF-16; збережіть його як звичайний текст (ANSI або UTF-8)."},
        {"text of another kind", GasMap::absSiemensMap, "Це звичайний лист, а не графік.\r\nДругий рядок\r\n",
         "Жодне поле графіка не є числом: це не файл графіка «2D Поправка паливоподачі від абсолютного тиску в "
         "ресивері (SIMENS)»."},
        {"a byte-order mark before a good file", GasMap::pressureMap, "\xEF\xBB\xBF" + pgaz, ""},
        {"a good file", GasMap::pressureMap, pgaz, ""},
        {"a sensor map at its limits", GasMap::gasTempSensorMap, "Edata $00, $AA\r\n", ""},
    };
    for (const auto &c : cases) {
        const MapFileRead r = readMapFile(c.map, c.text);
        // One comparison serves both outcomes, since a loaded file has an empty error. The checks
        // below tie ok and the size of values to it, so a refused file hands over no partial
        // curve.
        EXPECT_EQ(r.error, QString::fromUtf8(c.error)) << c.what;
        EXPECT_EQ(r.ok, r.error.isEmpty()) << c.what;
        if (r.ok)
            EXPECT_EQ(r.values.size(), gasMapInfo(c.map).points) << c.what;
        else
            EXPECT_TRUE(r.values.isEmpty()) << c.what;
    }
    // The mark is not part of the line: the file reads as without it.
    EXPECT_EQ(readMapFile(GasMap::pressureMap, "\xEF\xBB\xBF" + pgaz).values, QVector<double>(32, 1.0));
    // $AA is 170, and 170 - 40 = 130 is the upper limit itself, so the limits are inclusive.
    const MapFileRead sensor = readMapFile(GasMap::gasTempSensorMap, "Edata $00, $AA\r\n");
    EXPECT_EQ(sensor.values[0], -40.0);
    EXPECT_EQ(sensor.values[1], 130.0);
}

TEST(MapTextFile, ALoadedFileTellsHowManyFieldsReadAsZero)
{
    QByteArray damaged = mapFileText(GasMap::pressureMap, QVector<double>(32, 1.0));
    damaged.replace(6 + 15, 3, "$Z4"); // high byte of point 1
    damaged.replace(6 + 30, 3, "   "); // a blank field: low byte of point 3
    MapFileRead r = readMapFile(GasMap::pressureMap, damaged);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Both damaged fields are counted, though just one changes the curve: the blank low byte was
    // $00 before, so point 3 is still 1.0, while point 1 loses its high byte and drops to 0.
    EXPECT_EQ(r.notNumbers, 2);
    EXPECT_EQ(r.missing, 0);
    EXPECT_EQ(r.values[1], 0.0);
    EXPECT_EQ(r.values[3], 1.0);
    EXPECT_EQ(r.values[2], 1.0);
    EXPECT_EQ(r.doneMessage(), u"Ok!\nПолів, що не є числами (прочитано як 0): 2."_s);

    // One point of a two-line map: the rest is not in the file.
    r = readMapFile(GasMap::rpmMap, "Edata $00, $04\r\n");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.notNumbers, 0);
    // 28 points of two fields make 56, and the file has 2. Absent fields do not refuse the file
    // and are counted apart from those that are not numbers.
    EXPECT_EQ(r.missing, 2 * 28 - 2);
    EXPECT_EQ(r.values[0], 1.0);
    EXPECT_EQ(r.values[27], 0.0);
    EXPECT_EQ(r.doneMessage(), u"Ok!\nПолів, яких немає у файлі (прочитано як 0): 54."_s);
}

TEST(MapTextFile, LoadingAFileNamesItAndRefusesTheMapsThatAreNotLoaded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"PGaz.TXT"_s);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(wideLine(repeated("999", 32)));
    // Closed before the load, so that the buffered bytes are in the file.
    f.close();
    const MapFileRead r = loadMapFile(path, GasMap::pressureMap);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, u"Файл графіка "_s + path
                           + u" не завантажено. Рядок 1, поле 1 (символ 7): «999» не вміщується в байт графіка (0..255)."_s);
    // The same bad file is used, yet the message speaks of the map and not of field 1: this map is
    // refused whatever the file holds.
    const MapFileRead pause = loadMapFile(path, GasMap::pauseMap);
    EXPECT_FALSE(pause.ok);
    EXPECT_EQ(pause.error, u"Графік «2D Пауза між циліндрами при переході бензин/газ від ТР» не завантажується з файлу."_s);
}

TEST(MapTextFile, AFullDiskKeepsTheOldFileAndAFifoIsNotRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"Freq.txt"_s);
    const QVector<double> rpm(28, 1.25);
    ASSERT_TRUE(saveMapFile(path, GasMap::rpmMap, rpm, nullptr));
    QString error;
    // Starts as true, so the expectation after the block fails unless saveMapFile reports the
    // failure.
    bool saved = true;
    {
        // The text of the curve takes 166 + 126 = 292 bytes, more than the limit of 100. The block
        // keeps this object alive for the one save.
        const ventrak::testing::FileSizeLimit full(100);
        ASSERT_TRUE(full.isSet());
        saved = saveMapFile(path, GasMap::rpmMap, QVector<double>(28, 0.5), &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.contains(u"Freq.txt"_s)) << error.toStdString();
    const MapFileRead back = loadMapFile(path, GasMap::rpmMap);
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.values, rpm);

    const QString fifo = dir.filePath(u"Pgaz.txt"_s);
    // Opening a FIFO for reading blocks while it has no writer, so the kind of file has to be
    // checked before it is opened, or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const MapFileRead fromFifo = loadMapFile(fifo, GasMap::rpmMap);
    EXPECT_FALSE(fromFifo.ok);
    EXPECT_TRUE(fromFifo.error.contains(u"не звичайний файл"_s)) << fromFifo.error.toStdString();
}

} // namespace
