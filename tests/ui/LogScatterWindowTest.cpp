// The explorer's scatter and histogram window offscreen, against logs built
// byte by byte: the density holds every record, the filter and the range
// narrow it, a click takes the explorer to the nearest record, the histogram
// counts, a pass can be cancelled and never outlives the log it reads, and a
// bad expression is shown with its place. With VENTRAK_ANALYSIS_SHOTS set to
// a folder the scatter and the histogram are saved there as PNG.
#include "support/LogBuilder.h"
#include "support/UiTestSupport.h"
#include "support/WaitFor.h"

#include "core/logs/LogAnalysis.h"
#include "core/logs/LogExplorerModel.h"
#include "core/logs/LogFile.h"
#include "core/logs/LogQuery.h"
#include "ui/ObjectNames.h"
#include "ui/logs/LogExplorerWindow.h"
#include "ui/logs/LogExportDialog.h"
#include "ui/logs/LogScatterWindow.h"
#include "ui/widgets/RadioGroup.h"

#include <qcustomplot.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>

using namespace ventrak;
using namespace ventrak::testing;
using namespace Qt::StringLiterals;

namespace {

namespace n = names::logs;

class LogScatterWindowTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString data() const { return tmp.filePath(u"data"_s); }
    AppPaths paths() const { return AppPaths(tmp.filePath(u"bin"_s), data(), tmp.filePath(u"share"_s)); }

    void SetUp() override
    {
        QDir().mkpath(tmp.filePath(u"bin"_s));
        const QDir shipped(QStringLiteral(VENTRAK_SOURCE_DIR "/data/CONFIG"));
        QDir().mkpath(data() + u"/CONFIG"_s);
        for (const QString &f : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(f), data() + u"/CONFIG/"_s + f);
        QDir().mkpath(data() + u"/LOG"_s);
        main = std::make_unique<TestMainWindow>(paths());
        explorer = windowAs<LogExplorerWindow>(*main, names::fmLogExplorer);
        ASSERT_NE(explorer, nullptr);
        explorer->inform = [this](const QString &t) { messages.append(t); };
        explorer->show();
    }
    void TearDown() override
    {
        if (explorer)
            explorer->close();
    }

    // A ".LOGS12" log of 1000 records, each its own pair of engine speed and
    // throttle: N = 1000 + 100·(i mod 50), THR = 5·(i div 50) %, and
    // TWat = (i mod 60) °C.
    QString writeGridLog(const QString &name = u"2024-05-06-07-08-09"_s)
    {
        LogBuilder b(u".LOGS12"_s);
        for (int i = 0; i < 1000; ++i) {
            b.addRecord();
            b.setWord(i, 13, 1000 + 100 * (i % 50));
            b.setWord(i, 23, 50 * (i / 50));
            b.setByte(i, 21, 40 + i % 60);
        }
        return b.write(data() + u"/LOG"_s, name);
    }

    // The window from the toolbar's analysis menu, with its first pass done.
    LogScatterWindow *openAnalysis(const QString &item)
    {
        auto *button = explorer->findChild<QToolButton *>(n::BtnAnalysis);
        EXPECT_NE(button, nullptr);
        if (!button)
            return nullptr;
        QAction *action = button->menu()->findChild<QAction *>(item);
        EXPECT_NE(action, nullptr);
        if (!action)
            return nullptr;
        action->trigger();
        LogScatterWindow *w = explorer->analysisWindow();
        EXPECT_NE(w, nullptr);
        if (w) {
            EXPECT_TRUE(waitFor([&] { return !w->analysisRunning(); }, 20000));
        }
        return w;
    }
    template <class W>
    W *in(LogScatterWindow *w, const QString &name) const
    {
        return w->findChild<W *>(name);
    }
    QString status(LogScatterWindow *w) const { return in<QLabel>(w, n::lbAnalysis)->text(); }
    // Builds the page shown and waits for the pass to end.
    bool rebuild(LogScatterWindow *w)
    {
        in<QPushButton>(w, n::btnBuild)->click();
        return waitFor([&] { return !w->analysisRunning(); }, 20000);
    }
    void choose(LogScatterWindow *w, const QString &box, const QString &name)
    {
        auto *combo = in<QComboBox>(w, box);
        const int i = combo->findData(name, Qt::UserRole + 1);
        ASSERT_GE(i, 0) << name.toStdString();
        combo->setCurrentIndex(i);
    }
    void shot(LogScatterWindow *w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("VENTRAK_ANALYSIS_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        const QString path = QDir(dir).filePath(name + u".png"_s);
        EXPECT_TRUE(w->grab().save(path)) << path.toStdString();
    }

    std::unique_ptr<TestMainWindow> main;
    LogExplorerWindow *explorer = nullptr;
    QStringList messages;
};

qint64 sum(const std::vector<quint32> &counts)
{
    qint64 s = 0;
    for (quint32 c : counts)
        s += c;
    return s;
}

TEST_F(LogScatterWindowTest, TheDensityHoldsEveryRecordAndTheImageShowsIt)
{
    ASSERT_TRUE(explorer->openLog(writeGridLog()));
    LogScatterWindow *w = openAnalysis(n::miScatter);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), u"Аналіз логу"_s);
    EXPECT_EQ(w->mode(), LogScatterWindow::Mode::Scatter);
    // Engine speed against throttle, coloured by the count, over every record.
    EXPECT_EQ(in<QComboBox>(w, n::cbScatterX)->currentData(Qt::UserRole + 1).toString(), u"N"_s);
    EXPECT_EQ(in<QComboBox>(w, n::cbScatterY)->currentData(Qt::UserRole + 1).toString(), u"THR"_s);
    EXPECT_EQ(in<QComboBox>(w, n::cbScatterColour)->currentData().toInt(), -1);
    EXPECT_EQ(in<QSpinBox>(w, n::edFirst)->value(), 0);
    EXPECT_EQ(in<QSpinBox>(w, n::edLast)->value(), 999);

    const ScatterDensity &d = w->density();
    ASSERT_TRUE(d.error.isEmpty()) << d.error.toStdString();
    EXPECT_EQ(d.points, 1000);
    EXPECT_EQ(sum(d.counts), 1000);
    EXPECT_EQ(d.xMin, 1000);
    EXPECT_EQ(d.xMax, 5900);
    EXPECT_EQ(d.yMin, 0);
    EXPECT_EQ(d.yMax, 95);
    EXPECT_TRUE(status(w).startsWith(u"Точок: 1"_s)) << status(w).toStdString();

    // The image is the density: a cell per cell, the count where records
    // fell, nothing drawn elsewhere.
    auto *map = qobject_cast<QCPColorMap *>(w->scatterPlot()->plottable(0));
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->data()->keySize(), d.columns);
    ASSERT_EQ(map->data()->valueSize(), d.rows);
    qint64 drawn = 0;
    for (int r = 0; r < d.rows; ++r)
        for (int c = 0; c < d.columns; ++c) {
            const double z = map->data()->cell(c, r);
            const quint32 count = d.counts[std::size_t(r) * std::size_t(d.columns) + std::size_t(c)];
            if (count == 0)
                EXPECT_TRUE(std::isnan(z));
            else
                EXPECT_EQ(z, double(count));
            drawn += std::isnan(z) ? 0 : qint64(z);
        }
    EXPECT_EQ(drawn, 1000);
    // A record's values land in the cell the image draws at them.
    double key = 0, value = 0;
    map->data()->cellToCoord(d.cellColumn(3000), d.cellRow(60), &key, &value);
    EXPECT_EQ(d.cellColumn(key), d.cellColumn(3000));
    EXPECT_EQ(d.cellRow(value), d.cellRow(60));
    shot(w, u"log-scatter-grid"_s);
}

TEST_F(LogScatterWindowTest, TheFilterAndTheRangeNarrowTheDensityAsTheSearchDoes)
{
    ASSERT_TRUE(explorer->openLog(writeGridLog()));
    LogScatterWindow *w = openAnalysis(n::miScatter);
    ASSERT_NE(w, nullptr);
    const QString expr = u"N >= 3000 && THR < 50"_s; // 30 speeds of 50, 10 throttles of 20
    in<QLineEdit>(w, n::edWhere)->setText(expr);
    ASSERT_TRUE(rebuild(w));
    EXPECT_EQ(w->density().points, 300);
    EXPECT_EQ(sum(w->density().counts), 300);
    EXPECT_EQ(w->density().xMin, 3000);
    EXPECT_EQ(w->density().yMax, 45);
    const auto q = LogQuery::parse(expr, explorer->model()->rows());
    ASSERT_TRUE(q);
    const LogFile &log = explorer->model()->log();
    EXPECT_EQ(qint64(searchLog(log, explorer->model()->rows(), *q, {}, 0, log.lastRecord()).records.size()),
              w->density().points);
    EXPECT_TRUE(status(w).contains(expr));

    // Records 0..499 hold the throttles below 50 % and all of them pass.
    in<QLineEdit>(w, n::edWhere)->clear();
    in<QSpinBox>(w, n::edLast)->setValue(499);
    ASSERT_TRUE(rebuild(w));
    EXPECT_EQ(w->density().points, 500);

    // The range of the export dialog, and the whole log back.
    LogExportDialog *dialog = explorer->exportDialog();
    dialog->prepare(999, u".LOGS12"_s);
    dialog->findChild<RadioGroup *>(n::rgExport)->setItemIndex(1);
    dialog->findChild<QLineEdit *>(n::edBegin)->setText(u"100"_s);
    dialog->findChild<QLineEdit *>(n::edEnd)->setText(u"199"_s);
    in<QPushButton>(w, n::btnExportRange)->click();
    EXPECT_EQ(in<QSpinBox>(w, n::edFirst)->value(), 100);
    EXPECT_EQ(in<QSpinBox>(w, n::edLast)->value(), 199);
    ASSERT_TRUE(rebuild(w));
    EXPECT_EQ(w->density().points, 100);
    EXPECT_EQ(w->density().yMin, 10);
    EXPECT_EQ(w->density().yMax, 15);
    in<QPushButton>(w, n::btnWholeLog)->click();
    EXPECT_EQ(in<QSpinBox>(w, n::edFirst)->value(), 0);
    EXPECT_EQ(in<QSpinBox>(w, n::edLast)->value(), 999);

    // Coloured by a third parameter: the mean of the cell.
    choose(w, n::cbScatterColour, u"TWat"_s);
    ASSERT_TRUE(rebuild(w));
    const ScatterDensity &d = w->density();
    const int record = 12 * 50 + 20; // N 3000, THR 60 %, TWat 20 °C
    const std::size_t cell = std::size_t(d.cellRow(60)) * std::size_t(d.columns) + std::size_t(d.cellColumn(3000));
    EXPECT_EQ(d.counts[cell], 1u);
    EXPECT_EQ(d.record[cell], record);
    EXPECT_FLOAT_EQ(d.colour[cell], float(record % 60));
    EXPECT_EQ(d.colourMin, 0);
    EXPECT_EQ(d.colourMax, 59);
}

TEST_F(LogScatterWindowTest, AClickTakesTheExplorerToTheNearestRecord)
{
    ASSERT_TRUE(explorer->openLog(writeGridLog()));
    LogScatterWindow *w = openAnalysis(n::miScatter);
    ASSERT_NE(w, nullptr);
    QCustomPlot *plot = w->scatterPlot();
    plot->replot();
    const auto pixel = [&](double x, double y) {
        return QPoint(int(std::lround(plot->xAxis->coordToPixel(x))), int(std::lround(plot->yAxis->coordToPixel(y))));
    };
    struct Case {
        double x, y;
        int record;
    };
    const Case cases[] = {
        {3000, 60, 12 * 50 + 20}, // on the point
        {1000, 0, 0},
        {5880, 94.5, 999}, // just inside the top right corner
        {3020, 61, 12 * 50 + 20}, // beside it, in an empty cell
    };
    for (const Case &c : cases) {
        QTest::mouseClick(plot, Qt::LeftButton, {}, pixel(c.x, c.y));
        EXPECT_EQ(explorer->model()->current(), c.record) << c.x << " " << c.y;
        EXPECT_EQ(explorer->findChild<QStatusBar *>(n::StatusBar1)->findChild<QLabel *>()->text(),
                  u"%1/999"_s.arg(c.record));
    }
    EXPECT_EQ(status(w), u"Запис 620 показано в досліднику"_s);
    // The right button goes nowhere.
    QTest::mouseClick(plot, Qt::RightButton, {}, pixel(1000, 0));
    EXPECT_EQ(explorer->model()->current(), 620);
}

TEST_F(LogScatterWindowTest, TheHistogramCountsEveryValueInItsBin)
{
    ASSERT_TRUE(explorer->openLog(writeGridLog()));
    LogScatterWindow *w = openAnalysis(n::miHistogram);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->mode(), LogScatterWindow::Mode::Histogram);
    EXPECT_EQ(in<QComboBox>(w, n::cbHistogram)->currentData(Qt::UserRole + 1).toString(), u"N"_s);
    in<QSpinBox>(w, n::edBins)->setValue(50);
    ASSERT_TRUE(rebuild(w));
    const LogHistogram &h = w->histogram();
    ASSERT_TRUE(h.error.isEmpty()) << h.error.toStdString();
    EXPECT_EQ(h.count, 1000);
    EXPECT_EQ(h.min, 1000);
    EXPECT_EQ(h.max, 5900);
    ASSERT_EQ(h.bins.size(), 50u);
    // Fifty speeds, twenty records each, one speed a bin.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(h.bins[std::size_t(i)], 20) << i;
    auto *bars = qobject_cast<QCPBars *>(w->histogramPlot()->plottable(0));
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->data()->size(), 50);
    EXPECT_DOUBLE_EQ(bars->data()->at(0)->key, h.binCentre(0));
    EXPECT_EQ(bars->data()->at(49)->value, 20);
    EXPECT_DOUBLE_EQ(bars->width(), h.binWidth());

    // The same filter as the scatter: throttle below 50 % in half the records.
    in<QLineEdit>(w, n::edWhere)->setText(u"THR < 50"_s);
    choose(w, n::cbHistogram, u"THR"_s);
    in<QSpinBox>(w, n::edBins)->setValue(10);
    ASSERT_TRUE(rebuild(w));
    EXPECT_EQ(w->histogram().count, 500);
    EXPECT_EQ(w->histogram().max, 45);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(w->histogram().bins[std::size_t(i)], 50) << i;
    shot(w, u"log-histogram-grid"_s);
}

TEST_F(LogScatterWindowTest, ABadExpressionIsShownWithItsPlaceAndNothingRuns)
{
    ASSERT_TRUE(explorer->openLog(writeGridLog()));
    LogScatterWindow *w = openAnalysis(n::miScatter);
    ASSERT_NE(w, nullptr);
    const qint64 before = w->density().points;
    struct Case {
        QString text;
        QString message; // how the line under the plot begins
    };
    const Case cases[] = {
        {u"N > > 3"_s, u"Помилка в умові (символ 5): "_s},
        {u"FOO > 1"_s, u"Помилка в умові (символ 1): Невідомий параметр «FOO»"_s},
        {u"  N > 3000 && (THR"_s, u"Помилка в умові (символ "_s},
    };
    for (const Case &c : cases) {
        auto *edit = in<QLineEdit>(w, n::edWhere);
        edit->setText(c.text);
        EXPECT_FALSE(w->build()) << c.text.toStdString();
        EXPECT_FALSE(w->analysisRunning());
        EXPECT_TRUE(status(w).startsWith(c.message)) << status(w).toStdString();
        QueryError error;
        const QString trimmed = c.text.trimmed();
        ASSERT_FALSE(LogQuery::parse(trimmed, explorer->model()->rows(), &error));
        EXPECT_TRUE(status(w).endsWith(error.message)) << status(w).toStdString();
        // The caret stands at the fault in the text as typed.
        EXPECT_EQ(edit->cursorPosition() - (edit->hasSelectedText() ? 1 : 0),
                  c.text.indexOf(trimmed) + error.position)
            << c.text.toStdString();
        EXPECT_EQ(w->density().points, before);
    }
    // Enter in the field builds once the expression is right.
    auto *edit = in<QLineEdit>(w, n::edWhere);
    edit->setText(u"THR >= 50"_s);
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !w->analysisRunning(); }, 20000));
    EXPECT_EQ(w->density().points, 500);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(LogScatterWindowTest, ParameterNamesAreTheGridsAndResolveToTheirRows)
{
    ASSERT_TRUE(explorer->openLog(writeGridLog()));
    LogScatterWindow *w = openAnalysis(n::miScatter);
    ASSERT_NE(w, nullptr);
    const QList<LogRow> &rows = explorer->model()->rows();
    auto *x = in<QComboBox>(w, n::cbScatterX);
    ASSERT_GT(x->count(), 20);
    int repeated = 0;
    for (int i = 0; i < x->count(); ++i) {
        const QString name = x->itemData(i, Qt::UserRole + 1).toString();
        const int row = x->itemData(i).toInt();
        QueryError error;
        EXPECT_EQ(LogQuery::rowOf(name, rows, &error), row) << name.toStdString() << error.message.toStdString();
        EXPECT_TRUE(LogQuery::isValued(rows.at(row)));
        EXPECT_TRUE(x->itemText(i).startsWith(name));
        repeated += name.contains(u'#') ? 1 : 0;
    }
    // The engine and the gas tables both have N: the gas one is N#2.
    EXPECT_GE(x->findData(u"N#2"_s, Qt::UserRole + 1), 0);
    EXPECT_GT(repeated, 0);
    // The colour box has the count first, then the same rows.
    auto *colour = in<QComboBox>(w, n::cbScatterColour);
    EXPECT_EQ(colour->count(), x->count() + 1);
    EXPECT_EQ(colour->itemText(0), u"Кількість записів"_s);
}

// A log long enough that a pass is still at work when it is stopped.
QString writeLongLog(const QString &dir, int records)
{
    LogBuilder b(u".LOG5"_s);
    for (int i = 0; i < records; ++i) {
        b.addRecord();
        b.setWord(i, 28, 800 + i % 5000);
    }
    return b.write(dir, u"2024-05-06-07-08-10"_s);
}

TEST_F(LogScatterWindowTest, CancelStopsThePassAndTheLogOutlivesEveryPass)
{
    ASSERT_TRUE(explorer->openLog(writeLongLog(data() + u"/LOG"_s, 300000)));
    auto *button = explorer->findChild<QToolButton *>(n::BtnAnalysis);
    button->menu()->findChild<QAction *>(n::miScatter)->trigger();
    LogScatterWindow *w = explorer->analysisWindow();
    ASSERT_NE(w, nullptr);
    bool finished = false;
    QObject::connect(w, &LogScatterWindow::analysisFinished, w, [&] { finished = true; });
    // The first pass starts with the window; "Скасувати" stops it.
    ASSERT_TRUE(w->analysisRunning());
    EXPECT_TRUE(in<QProgressBar>(w, n::pbAnalysis)->isVisible());
    auto *cancel = in<QPushButton>(w, n::btnCancelAnalysis);
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_FALSE(in<QPushButton>(w, n::btnBuild)->isEnabled());
    cancel->click();
    ASSERT_TRUE(waitFor([&] { return finished; }, 20000));
    EXPECT_FALSE(w->analysisRunning());
    EXPECT_EQ(status(w), u"Побудову скасовано"_s);
    EXPECT_EQ(w->density().points, 0);
    EXPECT_FALSE(in<QProgressBar>(w, n::pbAnalysis)->isVisible());
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_TRUE(in<QPushButton>(w, n::btnBuild)->isEnabled());

    // Built to its end when left alone.
    finished = false;
    ASSERT_TRUE(w->build());
    ASSERT_TRUE(waitFor([&] { return finished; }, 60000));
    EXPECT_EQ(w->density().points, 300000);

    // Another log opened while a pass runs: the pass is stopped and waited
    // for first, and the window turns to the new log.
    ASSERT_TRUE(w->build());
    ASSERT_TRUE(explorer->openLog(writeGridLog()));
    EXPECT_FALSE(w->analysisRunning());
    EXPECT_EQ(w->density().points, 0);
    EXPECT_EQ(in<QSpinBox>(w, n::edLast)->value(), 999);
    ASSERT_TRUE(rebuild(w));
    EXPECT_EQ(w->density().points, 1000);

    // The explorer closed while a pass runs: stopped, and the window goes too.
    ASSERT_TRUE(w->build());
    explorer->close();
    EXPECT_FALSE(w->analysisRunning());
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(explorer->model()->hasLog());
}

// A drive: speed and throttle move together, with the lambda leaning out on
// wide-open throttle; the pictures of the guide.
TEST_F(LogScatterWindowTest, ADriveAsScatterAndHistogram)
{
    LogBuilder b(u".LOGS12"_s);
    constexpr int records = 60000;
    std::uint32_t seed = 12345;
    const auto noise = [&seed](int span) {
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(2 * span + 1)) - span;
    };
    for (int i = 0; i < records; ++i) {
        const double t = i / 600.0;
        const double throttle = std::clamp(45 + 40 * std::sin(t) + 15 * std::sin(3.1 * t) + noise(4), 0.0, 100.0);
        const int speed = std::clamp(int(850 + throttle * 45 + 600 * std::sin(0.37 * t)) + noise(120), 700, 6500);
        b.addRecord();
        b.setWord(i, 13, speed);
        b.setWord(i, 23, int(throttle * 10));
        b.setByte(i, 21, 40 + std::min(95, i / 400));
    }
    ASSERT_TRUE(explorer->openLog(b.write(data() + u"/LOG"_s, u"2024-05-06-07-08-11"_s)));
    LogScatterWindow *w = openAnalysis(n::miScatter);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->density().points, records);
    EXPECT_EQ(w->size(), QSize(860, 600));
    shot(w, u"log-scatter"_s);
    choose(w, n::cbScatterColour, u"TWat"_s);
    in<QLineEdit>(w, n::edWhere)->setText(u"THR > 20"_s);
    ASSERT_TRUE(rebuild(w));
    EXPECT_LT(w->density().points, records);
    EXPECT_GT(w->density().points, 0);
    shot(w, u"log-scatter-coloured"_s);
    in<QTabWidget>(w, n::tabAnalysis)->setCurrentIndex(1);
    in<QLineEdit>(w, n::edWhere)->clear();
    ASSERT_TRUE(rebuild(w));
    EXPECT_EQ(w->histogram().count, records);
    shot(w, u"log-histogram"_s);
}

} // namespace
