// The visit record: readings, clearings with their before and after,
// snapshots, tests and the chart history the report is made from.
#include "core/report/ReportNames.h"
#include "core/report/Visit.h"
#include "core/settings/Ini.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace ventrak;

namespace {

// The seconds fall in one fixed minute, so they must be 0 to 59; a larger number would make the
// time invalid.
QDateTime at(int second)
{
    return QDateTime(QDate(2026, 12, 16), QTime(10, 0, second));
}

// The description is made from the code, so two readings of a unit with the same codes differ in
// their time alone.
ErrorsReading reading(VisitUnit unit, int second, const QStringList &codes)
{
    ErrorsReading r;
    r.unit = unit;
    r.time = at(second);
    for (const QString &c : codes)
        r.codes.append({c, c + u" - опис"_s});
    return r;
}

} // namespace

TEST(Visit, AFreshVisitHasNothingRead)
{
    Visit v;
    EXPECT_TRUE(v.nothingRead());
    v.begin(at(1));
    EXPECT_TRUE(v.nothingRead()) << "a start alone reads nothing";
    v.begin(at(5));
    EXPECT_EQ(v.started(), at(1)) << "a later start keeps the visit's beginning";
}

// addClearing takes the latest reading of its own unit as the "before" and stays open until that
// unit is read again; that reading fills the "after" once.
TEST(Visit, AClearingKeepsTheCodesBeforeAndTheFirstReadingAfter)
{
    Visit v;
    v.addErrors(reading(VisitUnit::Engine, 1, {u"P0130"_s, u"P0505"_s}));
    v.addErrors(reading(VisitUnit::Gas, 2, {u"X"_s}));
    v.addClearing(VisitUnit::Engine, at(3), false);
    ASSERT_EQ(v.clearings().size(), 1);
    ASSERT_TRUE(v.clearings()[0].before.has_value());
    // These are the two engine codes, although the gas reading came later.
    EXPECT_EQ(v.clearings()[0].before->codes.size(), 2);
    EXPECT_FALSE(v.clearings()[0].after.has_value());
    // A reading of another unit does not complete it.
    v.addErrors(reading(VisitUnit::Gas, 4, {}));
    EXPECT_FALSE(v.clearings()[0].after.has_value());
    v.addErrors(reading(VisitUnit::Engine, 5, {}));
    ASSERT_TRUE(v.clearings()[0].after.has_value());
    EXPECT_TRUE(v.clearings()[0].after->codes.isEmpty());
    EXPECT_EQ(v.clearings()[0].after->time, at(5));
    // Later readings leave the clearing's "after" as it was.
    v.addErrors(reading(VisitUnit::Engine, 9, {u"P0201"_s}));
    EXPECT_TRUE(v.clearings()[0].after->codes.isEmpty());
    // The readings are kept in full beside the clearing: three of the engine and two of the gas
    // unit.
    EXPECT_EQ(v.errors().size(), 5);
    EXPECT_FALSE(v.nothingRead());
}

// The next engine reading shows nothing about a clearing that was refused, so it is not taken as
// the "after".
TEST(Visit, ARefusedClearingWaitsForNoReading)
{
    Visit v;
    v.addErrors(reading(VisitUnit::Engine, 1, {u"P0130"_s}));
    v.addClearing(VisitUnit::Engine, at(2), true);
    v.addErrors(reading(VisitUnit::Engine, 3, {u"P0130"_s}));
    EXPECT_TRUE(v.clearings()[0].refused);
    EXPECT_FALSE(v.clearings()[0].after.has_value());
}

TEST(Visit, CurrentErrorsAreKeptOnlyWhenTheyChange)
{
    Visit v;
    v.addErrors(reading(VisitUnit::EngineCurrent, 1, {u"A"_s}));
    v.addErrors(reading(VisitUnit::EngineCurrent, 2, {u"A"_s}));
    v.addErrors(reading(VisitUnit::EngineCurrent, 3, {u"A"_s, u"B"_s}));
    v.addErrors(reading(VisitUnit::EngineCurrent, 4, {u"A"_s, u"B"_s}));
    v.addErrors(reading(VisitUnit::EngineCurrent, 5, {}));
    // Kept are A at second 1, A with B at 3 and the empty list at 5. A repeat is dropped, so the
    // time is that of the first reading in a run.
    ASSERT_EQ(v.errors().size(), 3);
    EXPECT_EQ(v.errors()[1].time, at(3));
    // Stored codes are readings the technician asked for: every one is kept.
    v.addErrors(reading(VisitUnit::Engine, 6, {}));
    v.addErrors(reading(VisitUnit::Engine, 7, {}));
    // Both readings are empty and equal, and they still add to the three current ones.
    EXPECT_EQ(v.errors().size(), 5);
}

// An empty passport does not erase the one already held, and a passport alone is enough for the
// visit to count as read.
TEST(Visit, PassportsSurviveAReconnectionThatClearsThem)
{
    Visit v;
    v.setEnginePassport(u"MIKAS 10.3"_s);
    v.setEnginePassport(QString());
    EXPECT_EQ(v.enginePassport(), u"MIKAS 10.3"_s);
    v.setGasPassport(u"Блок керування ГБО"_s);
    EXPECT_FALSE(v.nothingRead());
}

TEST(Visit, ActuatorAnswersOfOneCommandAreOneTest)
{
    Visit v;
    const QString angle = u"Ручне керування кутом запалювання"_s;
    v.addActuatorValue(angle, u"12,3"_s, at(1));
    v.addActuatorValue(angle, u"12,3"_s, at(2));
    v.addActuatorValue(angle, u"13,3"_s, at(3));
    v.addActuatorValue(u"Реле бензонасоса"_s, u"Вимкнено"_s, at(4));
    v.addActuatorValue(angle, u"10,0"_s, at(5));
    // The relay command splits the angle answers into two tests, because a value joins the latest
    // test just when the command is the same.
    ASSERT_EQ(v.actuatorTests().size(), 3);
    // The second 12,3 repeats the value before it and is not stored again.
    EXPECT_EQ(v.actuatorTests()[0].values, QStringList({u"12,3"_s, u"13,3"_s}));
    EXPECT_EQ(v.actuatorTests()[0].started, at(1));
    EXPECT_EQ(v.actuatorTests()[0].last, at(3));
    // This goes past the limit: the list stays at kActuatorValues entries and keeps the newest, so
    // 39 is still at its end.
    for (int i = 0; i < 40; ++i)
        v.addActuatorValue(angle, QString::number(i), at(6));
    EXPECT_EQ(v.actuatorTests().last().values.size(), Visit::kActuatorValues);
    EXPECT_EQ(v.actuatorTests().last().values.last(), u"39"_s);
}

TEST(Visit, ServiceReadingsAreKeptWhenTheirValuesChange)
{
    Visit v;
    ServiceReading a{at(1), {{u"S1"_s, u"5"_s, u"год"_s, u"Напрацювання"_s}}};
    ServiceReading b{at(2), {{u"S1"_s, u"5"_s, u"год"_s, u"Напрацювання"_s}}};
    ServiceReading c{at(3), {{u"S1"_s, u"6"_s, u"год"_s, u"Напрацювання"_s}}};
    v.addService(a);
    v.addService(b);
    v.addService(c);
    // The second reading differs from the first in its time alone and is dropped; the third has a
    // new value and is kept.
    EXPECT_EQ(v.service().size(), 2);
}

TEST(Visit, TheChartHistoryKeepsTheLastHalfHour)
{
    Visit v;
    const qint64 t0 = at(0).toMSecsSinceEpoch();
    // 40 minutes, one sample a second.
    for (int s = 0; s < 40 * 60; ++s)
        v.addChartSample({t0 + qint64(s) * 1000, double(s), 0, 0});
    // The rpm of a sample is its second. An hour is asked for, yet half an hour is held: the last
    // is 2399 and the first 2399 - 1800 = 599.
    const QList<ChartSample> all = v.chartSamples(3600);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.last().rpm, 40 * 60 - 1);
    EXPECT_EQ(all.first().rpm, 40 * 60 - 1 - 30 * 60);
    const QList<ChartSample> last = v.chartSamples(60);
    // Sixty seconds back from the newest sample with both ends counted, hence 61 samples.
    EXPECT_EQ(last.size(), 61);
    EXPECT_FALSE(v.nothingRead());
}

struct FileNameCase {
    const char16_t *typed;
    const char16_t *expected;
};

class ReportFileName : public ::testing::TestWithParam<FileNameCase> {};

// The name is the time the report was made, an underscore and what remains of the typed
// registration.
TEST_P(ReportFileName, KeepsOnlyWhatAFileNameCanHold)
{
    const QDateTime made(QDate(2026, 12, 16), QTime(19, 30, 5));
    EXPECT_EQ(reportFileName(made, QString::fromUtf16(GetParam().typed)), QString::fromUtf16(GetParam().expected));
}

// Blanks at the ends go, white space inside becomes an underscore, and slashes, dots and the other
// signs shown here are dropped, while Cyrillic letters stay. The rest is cut to 32 characters, as
// the row of 40 digits shows. When nothing is left, the underscore goes as well.
INSTANTIATE_TEST_SUITE_P(
    Registrations, ReportFileName,
    ::testing::Values(FileNameCase{u"AA1234BC", u"2026-12-16-19-30-05_AA1234BC.pdf"},
                      FileNameCase{u"  АА 1234 ВС ", u"2026-12-16-19-30-05_АА_1234_ВС.pdf"},
                      FileNameCase{u"../../etc/passwd", u"2026-12-16-19-30-05_etcpasswd.pdf"},
                      FileNameCase{u"a/b\\c:d*e?f\"g<h>i|j", u"2026-12-16-19-30-05_abcdefghij.pdf"},
                      FileNameCase{u"x\ny\tz", u"2026-12-16-19-30-05_x_y_z.pdf"},
                      FileNameCase{u"", u"2026-12-16-19-30-05.pdf"},
                      FileNameCase{u"///...", u"2026-12-16-19-30-05.pdf"},
                      FileNameCase{u"1234567890123456789012345678901234567890",
                                   u"2026-12-16-19-30-05_12345678901234567890123456789012.pdf"}));

TEST(ReportVehicleFields, AreRememberedPerPassport)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Ini ini(dir.filePath(u"Ventrak.ini"_s));
    const QString a = reportPassportKey(u"MIKAS 10.3 J7E"_s, QString());
    const QString b = reportPassportKey(u"MIKAS 11.3"_s, QString());
    // With both passports blank there is nothing to store under, so the key is empty, and reading
    // with an empty key at the end gives an empty registration.
    EXPECT_TRUE(reportPassportKey(QString(), u" "_s).isEmpty());
    ASSERT_NE(a, b);
    // Both vehicles go into the same settings before either is read, so a key shared by mistake
    // would show as the second overwriting the first.
    ASSERT_TRUE(writeVehicleFields(ini, a, {u"AA1234BC"_s, u"XTA21099"_s, u"123456\n"_s}));
    ASSERT_TRUE(writeVehicleFields(ini, b, {u"BC0001AA"_s, QString(), QString()}));
    const VehicleFields ra = readVehicleFields(ini, a);
    EXPECT_EQ(ra.registration, u"AA1234BC"_s);
    EXPECT_EQ(ra.vin, u"XTA21099"_s);
    EXPECT_EQ(ra.mileage, u"123456"_s) << "a settings value is one line";
    EXPECT_EQ(readVehicleFields(ini, b).registration, u"BC0001AA"_s);
    EXPECT_TRUE(readVehicleFields(ini, QString()).registration.isEmpty());
}
