#pragma once

#include <QFont>
#include <QString>

#include <memory>
#include <unordered_map>

class QPainter;
class QRect;
class QTextLayout;

namespace ventrak {

// Draws a line of text in a rectangle as QPainter::drawText(rect, flags,
// text) does, to the pixel, but lays each text out once: a chart title draws
// the same text at every redraw, and shaping it was most of what drawing it
// cost. It pays for few texts drawn often, not for many drawn once (a live
// grid's values: each kept layout is some 1 KB, and most values are not
// seen again before the cache starts over). Flags: left alignment, any vertical
// alignment, Qt::TextSingleLine and Qt::TextDontClip; other flags, a text
// with line breaks, tabs or control characters, a right-to-left painter
// (left means right there) and an empty text go to QPainter::drawText
// unchanged.
class TextLayoutCache {
public:
    TextLayoutCache();
    ~TextLayoutCache();
    TextLayoutCache(const TextLayoutCache &) = delete;
    TextLayoutCache &operator=(const TextLayoutCache &) = delete;

    // `boundingRect`, when given, receives what drawText's does.
    void draw(QPainter *painter, const QRect &rect, int flags, const QString &text, QRect *boundingRect = nullptr);

    // Texts kept at most; past it the cache starts again.
    static constexpr std::size_t kMaxTexts = 64;
    std::size_t size() const { return m_lines.size(); }

private:
    struct Line;
    const Line &lineFor(const QString &text);
    bool laysOut(const QPainter *painter, int flags, const QString &text) const;

    std::unordered_map<QString, std::unique_ptr<Line>> m_lines;
    // What the kept layouts were made for: the painter's font as resolved
    // for its device, and the device's resolution.
    QFont m_font;
    int m_dpiX = 0, m_dpiY = 0;
    Qt::LayoutDirection m_direction = Qt::LeftToRight;
};

} // namespace ventrak
