// Charts of the log explorer that nobody chose for a kind of log: they show
// parameters worth watching from the shipped tables, not byte 1 untitled.
#include "support/LogBuilder.h"

#include "core/logs/LogExplorerModel.h"
#include "core/settings/Ini.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

const QString kConfig = QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG");

// Each fixture has its own temporary folder for both the settings file and the log, so one kind's
// choices cannot reach the next. ini() only builds the path and creates nothing.
struct Fixture {
    QTemporaryDir dir;
    QString ini() const { return dir.filePath(u"Ventrak.ini"_s); }
    QString log(LogBuilder &b, int records)
    {
        // A builder that already has bytes is written as it stands and the record count is
        // ignored, so words set beforehand survive. Only an empty builder gets its records here.
        if (b.bytes().isEmpty())
            b.addRecords(records);
        return b.write(dir.path());
    }
};

// Both lists are in chart order, so chart k is compared with entry k - 1. Engine speed is first
// here but fourth among the gas titles.
const QStringList kEngineTitles = {u"Оберти двигуна (об/хв)"_s, u"Кут випередження запалювання (град)"_s,
                                   u"Тривалість імпульсу впорскування (мс)"_s,
                                   u"Температура охолоджуючої рідини (град)"_s, u"Сигнал давача кисню"_s};
const QStringList kGasTitles = {u"Тиск газу (атм)"_s, u"Температура редуктора (град)"_s,
                                u"Час відкриття газової форсунки №1 (мс)"_s, u"Оберти двигуна (об/хв)"_s,
                                u"Час впорскування бензину (мс)"_s};

TEST(LogChartDefaults, EachKindOfLogOpensWithFiveTitledCharts)
{
    const struct {
        const char16_t *extension;
        bool engine;
    } kinds[] = {{u".LOG2", true},  {u".LOG0", true},  {u".LOG6", true}, {u".LOG4", true},
                 {u".LOGS12", true}, {u".LOGS06", true}, {u".LOG8", false}, {u".LOG9", false}};
    for (const auto &kind : kinds) {
        const QString ext = QString::fromUtf16(kind.extension);
        SCOPED_TRACE(ext.toStdString());
        Fixture fx;
        LogBuilder b(ext);
        LogExplorerModel model(kConfig, fx.ini());
        QString error;
        ASSERT_TRUE(model.openLog(fx.log(b, 30), &error)) << error.toStdString();
        const QStringList &titles = kind.engine ? kEngineTitles : kGasTitles;
        for (int k = 1; k <= 5; ++k) {
            // Only the start of the title is compared, so text after the name and unit may vary.
            EXPECT_TRUE(model.chartTitle(k).startsWith(titles.at(k - 1)))
                << k << ": " << model.chartTitle(k).toStdString();
            EXPECT_GT(model.chartSource(k).field.position, 1) << k;
        }
        // Opening writes nothing: the file holds only what the user chose.
        EXPECT_FALSE(QFile::exists(fx.ini()));
    }
}

TEST(LogChartDefaults, DefaultChartsPlotTheirParameters)
{
    // Engine+gas log: engine speed at log position 13 on chart 1.
    {
        Fixture fx;
        LogBuilder b(u".LOGS12"_s);
        b.addRecords(30);
        // Each record holds a different speed, so a value taken from the wrong record shows:
        // record 0 gives 800 and record 5 gives 805.
        for (int i = 0; i < 30; ++i)
            b.setWord(i, 13, 800 + i);
        LogExplorerModel model(kConfig, fx.ini());
        ASSERT_TRUE(model.openLog(fx.log(b, 30)));
        const QList<double> rpm = model.chartValues(1);
        ASSERT_FALSE(rpm.isEmpty());
        EXPECT_EQ(rpm.at(0), 800.0);
        EXPECT_EQ(rpm.at(5), 805.0);
    }
    // Gas-only log: engine speed (frame position 17, log position 29) on chart 4.
    {
        Fixture fx;
        LogBuilder b(u".LOG9"_s);
        b.addRecords(30);
        for (int i = 0; i < 30; ++i)
            b.setWord(i, 17 + 12, 2000 + i);
        LogExplorerModel model(kConfig, fx.ini());
        ASSERT_TRUE(model.openLog(fx.log(b, 30)));
        const QList<double> rpm = model.chartValues(4);
        ASSERT_FALSE(rpm.isEmpty());
        EXPECT_EQ(rpm.at(0), 2000.0);
        EXPECT_EQ(rpm.at(3), 2003.0);
    }
}

TEST(LogChartDefaults, AChoiceInTheSettingsWinsAndIsKeptPerKind)
{
    // The settings must be on disk before the model opens the log. The inner block ends the
    // writer's life before that happens.
    Fixture fx;
    {
        Ini ini(fx.ini());
        // Chosen once, even if only its position was kept.
        ASSERT_TRUE(ini.write({{u"GRAFIK3S12"_s, u"NumByte"_s, u"25"_s}}));
    }
    LogBuilder b(u".LOGS12"_s);
    LogExplorerModel model(kConfig, fx.ini());
    ASSERT_TRUE(model.openLog(fx.log(b, 30)));
    EXPECT_EQ(model.chartSource(3).field.position, 25);
    // A section holding only a position gives an empty title: the default title of chart 3 is not
    // mixed into the user's choice. Chart 2 has no section and keeps its default.
    EXPECT_EQ(model.chartTitle(3), QString());
    EXPECT_TRUE(model.chartTitle(2).startsWith(kEngineTitles.at(1)));

    // Choosing a row stores it in the chart's section, as before.
    ASSERT_TRUE(model.chooseChart(5, 0));
    // A fresh reader proves that the choice reached the file and not just the model. The fallback
    // 0 cannot be mistaken for the expected 13.
    const Ini ini(fx.ini());
    EXPECT_EQ(ini.readInt(u"GRAFIK5S12", u"NumByte", 0), 13);
    EXPECT_EQ(ini.readString(u"GRAFIK5S12", u"Gr1Title", {}), model.chartTitle(5));
}

} // namespace
