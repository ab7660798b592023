#include "ui/app/AppStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>

#include <functional>
#include <memory>
#include <optional>

namespace ventrak {

namespace {

// An icon made the first time it is drawn or measured.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> make) : m_state(std::make_shared<State>(std::move(make))) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("ventrak-deferred"); }
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    // Shared by an engine and its clones, so an icon made through one copy serves them all.
    struct State {
        explicit State(std::function<QIcon()> m) : make(std::move(m)) {}
        std::function<QIcon()> make;
        std::optional<QIcon> icon;
    };
    QIcon icon() const
    {
        // The optional records that make has run, so even a null icon is kept and not asked for
        // again.
        if (!m_state->icon)
            m_state->icon = m_state->make();
        return *m_state->icon;
    }
    std::shared_ptr<State> m_state;
};

class AppStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        // An option belongs to the caller and may be gone by drawing time, so such requests are
        // answered at once.
        if (which != SP_ToolBarHorizontalExtensionButton || option)
            return QProxyStyle::standardIcon(which, option, widget);
        // The icon can outlive both widget and style; these pointers then read null.
        const QPointer<const QWidget> owner(widget);
        const QPointer<const AppStyle> self(this);
        return QIcon(new DeferredIconEngine([self, owner, which] {
            // The qualified call skips this override, which would return another deferred icon and
            // recurse without end.
            return self ? self->QProxyStyle::standardIcon(which, nullptr, owner.data()) : QIcon();
        }));
    }
};

} // namespace

QStyle *newAppStyle()
{
    return new AppStyle;
}

void installAppStyle()
{
    QApplication::setStyle(newAppStyle());
}

} // namespace ventrak
