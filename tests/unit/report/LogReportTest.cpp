// A report from a diagnostic log: the explorer's charts over a range and the
// grid's values at the marked records in it.
#include "support/LogBuilder.h"

#include "core/report/ReportData.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

const QString kConfig = QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG");

// Returns a placeholder for a name the mark does not have, so a failed comparison tells an absent
// value from an empty one.
QString valueOf(const ReportMark &m, const QString &name)
{
    for (const VisitValue &v : m.values)
        if (v.name == name)
            return v.value;
    return u"(немає)"_s;
}

} // namespace

TEST(LogReport, ChartsOverTheRangeAndValuesAtItsMarks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LogBuilder b(u".LOG2"_s);
    for (int r = 0; r < 30; ++r) {
        b.addRecord(r == 2 || r == 5 || r == 20);
        // The speed rises by 10 a record, so a value tells which record it came from: 830 is
        // record 3 and 1050 is record 25.
        b.setWord(r, 13, 800 + 10 * r); // engine speed
    }
    const QString log = b.write(dir.path());
    ReportInput in;
    QString error;
    ASSERT_TRUE(addLogToReport(kConfig, dir.filePath(u"Ventrak.ini"_s), log, 3, 25, in, &error)) << error.toStdString();
    ASSERT_EQ(in.charts.size(), 5);
    const ReportSeries &rpm = in.charts.first();
    EXPECT_TRUE(rpm.title.startsWith(u"Оберти двигуна"_s)) << rpm.title.toStdString();
    // Both ends belong to the range: 25 - 3 + 1 = 23 records.
    ASSERT_EQ(rpm.values.size(), 23);
    EXPECT_EQ(rpm.positions.first(), 3);
    EXPECT_EQ(rpm.positions.last(), 25);
    EXPECT_EQ(rpm.values.first(), 830);
    EXPECT_EQ(rpm.values.last(), 1050);
    EXPECT_TRUE(in.chartsCaption.contains(u"записи 3–25"_s)) << in.chartsCaption.toStdString();
    // Record 2 is marked but outside the range.
    ASSERT_EQ(in.marks.size(), 2);
    EXPECT_EQ(in.marks[0].label, u"Мітка: запис 5"_s);
    // 800 + 10 * 5 = 850, and the mark at record 20 gives 1000 in the same way.
    EXPECT_EQ(valueOf(in.marks[0], u"N"_s), u"850"_s);
    EXPECT_EQ(valueOf(in.marks[1], u"N"_s), u"1000"_s);
}

TEST(LogReport, ARangeBeyondTheLogIsCutToItAndAMissingLogIsRefused)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LogBuilder b(u".LOG2"_s);
    b.addRecords(10);
    const QString log = b.write(dir.path());
    ReportInput in;
    // The range begins before record 0 and ends far past record 9. It is trimmed without a
    // failure, and the error pointer may be left out.
    ASSERT_TRUE(addLogToReport(kConfig, dir.filePath(u"Ventrak.ini"_s), log, -5, 1000, in));
    ASSERT_FALSE(in.charts.isEmpty());
    EXPECT_EQ(in.charts.first().values.size(), 10);
    EXPECT_TRUE(in.marks.isEmpty());

    ReportInput none;
    QString error;
    EXPECT_FALSE(addLogToReport(kConfig, dir.filePath(u"Ventrak.ini"_s), dir.filePath(u"nothing.log2"_s), 0, 5, none,
                                &error));
    EXPECT_FALSE(error.isEmpty());
    // A refused log leaves no charts behind in the report input.
    EXPECT_TRUE(none.charts.isEmpty());
}
