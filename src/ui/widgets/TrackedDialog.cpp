#include "ui/widgets/TrackedDialog.h"

#include "core/settings/Ini.h"
#include "ui/widgets/Centring.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace ventrak {

TrackedDialog::TrackedDialog(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void TrackedDialog::setPlacementKeys(const QString &iniPath, const keys::WindowPlacementKeys &keys)
{
    m_iniPath = iniPath;
    m_keys = keys;
}

void TrackedDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window is a spontaneous show, not an opening.
    if (event->spontaneous() || m_open)
        return;
    m_open = true;
    placeOnOpening();
    opening();
    emit shown();
}

void TrackedDialog::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    if (event->isAccepted())
        finishClose();
}

void TrackedDialog::done(int result)
{
    // Escape, accept() and reject() hide a dialog without a close event.
    finishClose();
    QDialog::done(result);
}

void TrackedDialog::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    rememberNormalPlacement();
}

void TrackedDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    rememberNormalPlacement();
}

void TrackedDialog::rememberNormalPlacement()
{
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    m_normalPos = pos();
    m_normalSize = size();
}

void TrackedDialog::finishClose()
{
    if (!m_open)
        return;
    m_open = false;
    // Showing the window normal here would open it again while it closes;
    // the state is cleared for the next opening and the normal placement
    // remembered before it was maximised is what gets stored.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    else
        rememberNormalPlacement();
    savePlacement();
    emit closed();
}

void TrackedDialog::placeOnOpening()
{
    if (!m_keys) {
        if (m_centred)
            centreOnOwner(this);
        return;
    }
    const WindowPlacement p = readPlacement(Ini(m_iniPath), *m_keys);
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect r = fitPlacement(p, screen ? screen->availableGeometry() : QRect());
    resize(r.size());
    move(r.topLeft());
}

void TrackedDialog::savePlacement()
{
    if (!m_keys)
        return;
    Ini ini(m_iniPath);
    writePlacement(ini, *m_keys, {m_normalPos.y(), m_normalPos.x(), m_normalSize.height(), m_normalSize.width()});
}

} // namespace ventrak
