// Text drawn through the layout cache is the text QPainter::drawText draws,
// pixel for pixel and with the same bounding rectangle: the chart titles draw
// through it, and must look as they always did.
#include "ui/widgets/TextLayoutCache.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <string>

using namespace ventrak;
using namespace Qt::StringLiterals;

namespace {

const QString kTexts[] = {
    u"123"_s,
    u"-12.5"_s,
    u"0,875"_s,
    u"Так"_s,
    u"Оберти двигуна (об/хв)"_s,
    u"Температура охолоджувальної рідини, що не вміщується в клітинку"_s,
    u"  12  "_s,
    u"трохи "_s,
    u"1/60000"_s,
    u"A&B"_s,
    u"ЖЖЖЖЖЖЖЖЖЖЖЖЖЖ"_s,
    u"WAVE Ту"_s,
    u"שלום 12"_s, // right to left in a painter of no direction
    // Drawn by QPainter itself: a line break, a tab, an empty text.
    u"два\nрядки"_s,
    u"a\tb"_s,
    QString(),
};

const int kFlags[] = {
    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, // a grid cell
    Qt::AlignLeft | Qt::AlignVCenter,                  // a chart title
    Qt::AlignLeft | Qt::AlignBottom,
    Qt::AlignTop,
    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
    Qt::AlignCenter, // not laid out by the cache: drawText's own
};

const QSize kSizes[] = {{65, 13}, {300, 20}, {24, 8}, {40, 30}};

QList<QFont> fonts()
{
    const QFont app = QApplication::font();
    return {app, QFont(app.family(), 8, QFont::Bold), QFont(app.family(), 7), QFont(app.family(), 11, -1, true)};
}

QImage blank(QImage::Format format)
{
    QImage image(340, 50, format);
    image.fill(format == QImage::Format_RGB32 ? QColor(236, 233, 216) : QColor(Qt::transparent));
    return image;
}

class TextLayoutCacheDraws : public ::testing::TestWithParam<QImage::Format> {};

TEST_P(TextLayoutCacheDraws, WhatDrawTextDraws)
{
    TextLayoutCache cache;
    int compared = 0;
    // A painter on an image has no direction of its own; a widget's painter
    // has the widget's.
    for (const Qt::LayoutDirection direction : {Qt::LayoutDirectionAuto, Qt::LeftToRight, Qt::RightToLeft})
    for (const QFont &font : fonts()) {
        for (const QString &text : kTexts) {
            for (const int flags : kFlags) {
                for (const QSize size : kSizes) {
                    const QRect rect(QPoint(9, 7), size);
                    QImage want = blank(GetParam());
                    QRect wantBounds;
                    {
                        QPainter p(&want);
                        p.setLayoutDirection(direction);
                        p.setFont(font);
                        p.setPen(QColor(0, 0, 160));
                        p.drawText(rect, flags, text, &wantBounds);
                    }
                    // Twice: laid out, then from the cache.
                    for (int pass = 0; pass < 2; ++pass) {
                        QImage got = blank(GetParam());
                        QRect gotBounds;
                        {
                            QPainter p(&got);
                            p.setLayoutDirection(direction);
                            p.setFont(font);
                            p.setPen(QColor(0, 0, 160));
                            cache.draw(&p, rect, flags, text, &gotBounds);
                        }
                        const std::string what = text.toStdString() + " in " + std::to_string(size.width()) + "x"
                            + std::to_string(size.height()) + ", flags " + std::to_string(flags) + ", "
                            + font.toString().toStdString() + ", direction " + std::to_string(int(direction))
                            + ", pass " + std::to_string(pass);
                        ASSERT_EQ(got, want) << what;
                        ASSERT_EQ(gotBounds, wantBounds) << what;
                        ++compared;
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 0);
    // The texts it lays out were kept, not all handed to drawText.
    EXPECT_GT(cache.size(), 0u);
    EXPECT_LE(cache.size(), TextLayoutCache::kMaxTexts);
}

INSTANTIATE_TEST_SUITE_P(Formats, TextLayoutCacheDraws,
                         ::testing::Values(QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied),
                         [](const auto &info) {
                             return info.param == QImage::Format_RGB32 ? std::string("Opaque") : std::string("Transparent");
                         });

// Texts past the limit: the cache starts again rather than grow, and draws
// right after it did.
TEST(TextLayoutCache, StaysBoundedOverManyTexts)
{
    TextLayoutCache cache;
    QImage image = blank(QImage::Format_RGB32);
    QPainter p(&image);
    for (int i = 0; i < int(TextLayoutCache::kMaxTexts) * 2 + 5; ++i) {
        cache.draw(&p, QRect(2, 2, 60, 13), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::number(i));
        ASSERT_LE(cache.size(), TextLayoutCache::kMaxTexts);
    }
    EXPECT_GT(cache.size(), 0u);
}

} // namespace
