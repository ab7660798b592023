// The text file a clearing command leaves behind: what it says, what it is
// called, and that it never takes the place of another one.
#include "core/logs/ClearBackup.h"
#include "core/logs/TechLog.h"
#include "core/tables/ParamTableModel.h"
#include "core/text/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;

namespace {

// Gives empty bytes for a file that cannot be opened as well as for an empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Month, day, hour, minute and second all have one digit, so the expected names also show the
// padding with zeros.
const QDateTime kWhen{QDate(2026, 3, 5), QTime(9, 7, 4)};

TEST(ClearBackup, WritesTitleAndLinesAsUtf8WithCrLfUnderADatedName)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(u"LOG"_s); // made when missing
    const ClearBackup b = backUpBeforeClearing(dir, u"ecu-errors"_s, u"Помилки ЕБК перед стиранням"_s,
                                               {u"P0130 - Давач кисню"_s, u"P0335 - Давач положення"_s}, nullptr,
                                               kWhen);
    ASSERT_TRUE(b.ok()) << b.error.toStdString();
    EXPECT_EQ(QFileInfo(b.path).fileName(), u"ecu-errors-2026-03-05-09-07-04.txt"_s);
    EXPECT_EQ(QFileInfo(b.path).absolutePath(), QFileInfo(dir).absoluteFilePath());
    // The file starts with the UTF-8 byte order mark, the title carries the time with colons where
    // the file name has dashes, and the last line ends in CR LF too.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF")
        + u"Помилки ЕБК перед стиранням (2026-03-05 09:07:04)\r\n"
          u"P0130 - Давач кисню\r\n"
          u"P0335 - Давач положення\r\n"_s.toUtf8();
    EXPECT_EQ(readFile(b.path), expected);
    EXPECT_TRUE(b.notice().contains(QDir::toNativeSeparators(b.path)));
    // Only the file itself: no temporary left beside it.
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{u"ecu-errors-2026-03-05-09-07-04.txt"_s});
}

TEST(ClearBackup, ASecondBackupInTheSameSecondGetsItsOwnName)
{
    QTemporaryDir tmp;
    // A file already there under the first name (an earlier backup, or
    // anything else) keeps its bytes.
    QFile other(tmp.filePath(u"gbo-errors-2026-03-05-09-07-04.txt"_s));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("keep me");
    other.close();

    // The plain name is taken, so the first backup gets -2 and the second, finding that one as
    // well, gets -3.
    const ClearBackup a = backUpBeforeClearing(tmp.path(), u"gbo-errors"_s, u"A"_s, {u"1"_s}, nullptr, kWhen);
    const ClearBackup b = backUpBeforeClearing(tmp.path(), u"gbo-errors"_s, u"B"_s, {u"2"_s}, nullptr, kWhen);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(QFileInfo(a.path).fileName(), u"gbo-errors-2026-03-05-09-07-04-2.txt"_s);
    EXPECT_EQ(QFileInfo(b.path).fileName(), u"gbo-errors-2026-03-05-09-07-04-3.txt"_s);
    EXPECT_EQ(readFile(other.fileName()), QByteArray("keep me"));
    // The titles differ only to show which backup went into which file.
    EXPECT_TRUE(readFile(a.path).contains("A (2026"));
    EXPECT_TRUE(readFile(b.path).contains("B (2026"));
}

TEST(ClearBackup, TheTechnologyLogGetsTheSameLinesWhileItIsOn)
{
    QTemporaryDir tmp;
    // A fixed clock makes the stamps predictable: 13 ms is written as 013.
    TechLog tech([] { return QTime(10, 11, 12, 13); });
    ASSERT_TRUE(tech.open(tmp.filePath(u"LOG_GAZ.TXT"_s)));
    const ClearBackup b = backUpBeforeClearing(tmp.path(), u"gbo-errors"_s, u"Помилки ГБО"_s,
                                               {u"Помилка датчика тиску"_s}, &tech, kWhen);
    ASSERT_TRUE(b.ok());
    // Closed first so that the whole text is on disk; the same closed log then serves as the one
    // that is off.
    tech.close();
    const QString text = decodeCp1251(readFile(tmp.filePath(u"LOG_GAZ.TXT"_s)));
    // The title line names the backup file, and each backed-up line follows under its own stamp.
    // This log is in CP1251, unlike the UTF-8 backup.
    EXPECT_EQ(text, u"10:11:12:013 Помилки ГБО: записано у файл "_s + QDir::toNativeSeparators(b.path)
                        + u"\r\n10:11:12:013 Помилка датчика тиску\r\n"_s);

    // Off: the file is still written, the technology log gets nothing.
    const QByteArray before = readFile(tmp.filePath(u"LOG_GAZ.TXT"_s));
    EXPECT_TRUE(backUpBeforeClearing(tmp.path(), u"gbo-errors"_s, u"x"_s, {u"y"_s}, &tech, kWhen).ok());
    EXPECT_EQ(readFile(tmp.filePath(u"LOG_GAZ.TXT"_s)), before);
}

TEST(ClearBackup, AFolderThatCannotBeWrittenSaysSoAndLeavesNothing)
{
    QTemporaryDir tmp;
    // A file where the folder should be: neither folder nor file can be made.
    QFile blocker(tmp.filePath(u"LOG"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const ClearBackup b =
        backUpBeforeClearing(tmp.filePath(u"LOG"_s), u"ecu-adaptation"_s, u"t"_s, {u"l"_s}, nullptr, kWhen);
    EXPECT_FALSE(b.ok());
    // An empty path goes with the failure, and the notice tells the user that nothing was erased,
    // so the caller has to stop before it sends the clearing command.
    EXPECT_TRUE(b.path.isEmpty());
    EXPECT_TRUE(b.notice().contains(u"Нічого не стерто"_s)) << b.notice().toStdString();
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{u"LOG"_s});
}

TEST(ClearBackupLines, StoredErrorsAreTheMemoLinesOrSayNoneWasRead)
{
    // The line break at the end of a memo must not add an empty line. An empty memo means that no
    // read has taken place, which is worded differently from a read that found no errors.
    const struct {
        QString memo;
        QStringList lines;
    } cases[] = {
        {u"Виявлено помилки в кількості - 1 шт.\nP0130 - Давач кисню\n"_s,
         {u"Виявлено помилки в кількості - 1 шт."_s, u"P0130 - Давач кисню"_s}},
        {u"Помилки ЕСКД, відсутні."_s, {u"Помилки ЕСКД, відсутні."_s}},
        {QString(), {u"Помилки ще не прочитано."_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(storedErrorLines(c.memo), c.lines) << c.memo.toStdString();
}

TEST(ClearBackupLines, GasErrorsAreTheCaptionsOfTheBitsSet)
{
    // Positions 2 and 5 are set, so the third and sixth captions come out in that order.
    EXPECT_EQ(gasErrorLines({false, false, true, false, false, true}),
              (QStringList{u"Датчик диференційного тиску газу (Тиск газу вищий діапазону рег.)"_s,
                           u"Датчик абсолютного тиску (Тиск нищий діапазону рег.)"_s}));
    // With no bit set a sentence is returned instead of an empty list, so the backup file still
    // says something.
    EXPECT_EQ(gasErrorLines({}), QStringList{u"Помилок не записано."_s});
}

TEST(ClearBackupLines, AdaptationIsTheLiveRowsThatReportIt)
{
    ParamTableModel live(10, {u"Парам."_s, u"Знач."_s, u"Од.вим."_s, u"Назва параметру"_s});
    // The second column stays blank here because setValues fills it afterwards.
    const auto row = [](const QString &name, const QString &unit, const QString &full) {
        return GridRow{name, QString(), unit, full};
    };
    live.setRows({row(u"TWAT"_s, u"°C"_s, u"Температура охолоджувальної рідини"_s),
                  row(u"MULA"_s, QString(), u"Мультиплікативна складова адаптації паливоподачі"_s),
                  row(u"ADDA"_s, u"мс"_s, u"Адитивна складова адаптації паливоподачі"_s)});
    // Values go to the rows by position, so their order must follow setRows above.
    live.setValues({u"90"_s, u"1,02"_s, u"0,12"_s});
    // The temperature row is left out. A row without a unit has the two spaces straight after its
    // value, as MULA shows, while ADDA puts its unit in between.
    EXPECT_EQ(adaptationLines(live),
              (QStringList{u"MULA = 1,02  (Мультиплікативна складова адаптації паливоподачі)"_s,
                           u"ADDA = 0,12 мс  (Адитивна складова адаптації паливоподачі)"_s}));
    // New rows without any adaptation parameter lead to the line saying that there is none.
    live.setRows({row(u"TWAT"_s, u"°C"_s, u"Температура охолоджувальної рідини"_s)});
    EXPECT_EQ(adaptationLines(live), QStringList{u"Значень адаптації в живих даних немає."_s});
}

} // namespace
