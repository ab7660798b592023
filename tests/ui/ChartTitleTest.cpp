// A chart titled by ChartTitle looks as one titled by QCustomPlot's own text
// element, for every title a chart shows and after the title changes: the
// kept size and layout follow the text and font.
#include "ui/widgets/ChartTitle.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

// A chart of the explorer's make with its title made by `make`, drawn, then
// changed by `change` and drawn again: the picture is drawn once more from
// what the title kept.
QImage drawChart(const std::function<QCPTextElement *(QCustomPlot *)> &make,
                 const std::function<void(QCPTextElement *)> &change)
{
    QCustomPlot plot;
    plot.setAutoAddPlottableToLegend(false);
    plot.resize(420, 110);
    plot.plotLayout()->insertRow(0);
    QCPTextElement *title = make(&plot);
    title->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
    title->setMargins(QMargins(22, 2, 0, 0));
    plot.plotLayout()->addElement(0, 0, title);
    plot.plotLayout()->setRowSpacing(0);
    plot.addGraph()->setData({0, 1, 2, 3}, {1, 3, 2, 4});
    plot.xAxis->setRange(0, 3);
    plot.yAxis->setRange(0, 5);
    plot.replot();
    if (change) {
        change(title);
        plot.replot();
    }
    return plot.toPixmap(420, 110).toImage();
}

struct Title {
    const char *name;
    QString text;
    std::function<void(QCPTextElement *)> change;
};

class ChartTitleLooks : public ::testing::TestWithParam<Title> {};

TEST_P(ChartTitleLooks, AsQCustomPlotsOwnTitle)
{
    const Title &t = GetParam();
    const QFont font(QApplication::font().family(), 8, QFont::Bold);
    const QImage want = drawChart([&](QCustomPlot *p) { return new QCPTextElement(p, t.text, font); }, t.change);
    const QImage got = drawChart([&](QCustomPlot *p) { return new ChartTitle(p, t.text, font); }, t.change);
    ASSERT_FALSE(want.isNull());
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, ChartTitleLooks,
    ::testing::Values(Title{"Engine", u"Оберти двигуна (об/хв)"_s, {}}, Title{"Empty", QString(), {}},
                      Title{"TooLong",
                            u"Температура охолоджувальної рідини двигуна, виміряна датчиком на виході з головки "
                            "блока циліндрів (град)"_s,
                            {}},
                      Title{"Renamed", u"Оберти двигуна (об/хв)"_s,
                            [](QCPTextElement *e) { e->setText(u"Кут випередження запалювання (град)"_s); }},
                      Title{"NewFont", u"Тиск газу (атм)"_s,
                            [](QCPTextElement *e) { e->setFont(QFont(QApplication::font().family(), 14)); }},
                      Title{"NewMargins", u"Тиск газу (атм)"_s,
                            [](QCPTextElement *e) { e->setMargins(QMargins(4, 12, 0, 6)); }}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
