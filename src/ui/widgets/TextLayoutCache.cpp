#include "ui/widgets/TextLayoutCache.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QTextLayout>

namespace ventrak {

namespace {

constexpr int kVertical = Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter;
constexpr int kHandled = Qt::AlignLeft | kVertical | Qt::TextSingleLine | Qt::TextDontClip;

// Characters QPainter::drawText treats apart (line breaks, tabs, the
// separator of length variants) or that a layout might not draw as it does.
bool plainLine(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x9c || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

} // namespace

// A text laid out as drawText lays out a line it does not wrap: one line of
// unlimited width, trailing spaces counted, at the top of the layout.
struct TextLayoutCache::Line {
    Line(const QString &text, const QFont &font, Qt::LayoutDirection direction) : layout(text, font)
    {
        QTextOption option;
        option.setTextDirection(direction);
        option.setAlignment(Qt::AlignLeft);
        option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) {
            line.setLineWidth(0x01000000);
            line.setPosition(QPointF(0, 0));
            width = line.naturalTextWidth();
            height = line.ascent() + line.descent();
        }
        layout.endLayout();
    }

    QTextLayout layout;
    qreal width = 0;
    qreal height = 0;
};

TextLayoutCache::TextLayoutCache() = default;
TextLayoutCache::~TextLayoutCache() = default;

const TextLayoutCache::Line &TextLayoutCache::lineFor(const QString &text)
{
    auto it = m_lines.find(text);
    if (it != m_lines.end())
        return *it->second;
    if (m_lines.size() >= kMaxTexts)
        m_lines.clear();
    return *m_lines.emplace(text, std::make_unique<Line>(text, m_font, m_direction)).first->second;
}

bool TextLayoutCache::laysOut(const QPainter *painter, int flags, const QString &text) const
{
    // A painter's direction is Auto unless a widget set it: the text's own
    // characters decide there, in the layout as in drawText.
    const Qt::LayoutDirection direction = painter->layoutDirection();
    return !text.isEmpty() && !(flags & ~kHandled) && direction != Qt::RightToLeft && painter->device()
        && plainLine(text);
}

void TextLayoutCache::draw(QPainter *painter, const QRect &rect, int flags, const QString &text, QRect *boundingRect)
{
    if (!laysOut(painter, flags, text)) {
        painter->drawText(rect, flags, text, boundingRect);
        return;
    }
    const QPaintDevice *device = painter->device();
    const QFont &font = painter->font();
    if (font != m_font || device->logicalDpiX() != m_dpiX || device->logicalDpiY() != m_dpiY
        || painter->layoutDirection() != m_direction) {
        m_lines.clear();
        m_font = font;
        m_dpiX = device->logicalDpiX();
        m_dpiY = device->logicalDpiY();
        m_direction = painter->layoutDirection();
    }
    const Line &line = lineFor(text);
    const QRectF r(rect);
    qreal yoff = 0;
    if (flags & Qt::AlignBottom)
        yoff = r.height() - line.height;
    else if (flags & Qt::AlignVCenter)
        yoff = (r.height() - line.height) / 2;
    const QRectF bounds(r.x(), r.y() + yoff, line.width, line.height);
    if (boundingRect)
        *boundingRect = bounds.toAlignedRect();
    // drawText clips only a text that does not fit: a glyph reaching past
    // the rectangle's edge by its bearing is drawn whole otherwise.
    const bool clip = !(flags & Qt::TextDontClip) && !r.contains(bounds);
    if (clip) {
        painter->save();
        painter->setClipRect(rect, Qt::IntersectClip);
    }
    line.layout.lineAt(0).draw(painter, QPointF(r.x(), r.y() + yoff));
    if (clip)
        painter->restore();
}

} // namespace ventrak
