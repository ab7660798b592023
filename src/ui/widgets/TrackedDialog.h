#pragma once

#include "core/engine/WindowPlacement.h"

#include <QDialog>
#include <QPoint>
#include <QSize>

#include <optional>

namespace ventrak {

// A dialog or window that knows whether it is open. It tells its owner when
// it opens and closes (the owner keeps a menu tick or a flag for the link),
// and may keep its placement in section WINDOWS: read when shown, written
// when closed. closed() comes exactly once per opening, however the window
// goes: the window manager, Escape, a button, accept/reject or done().
class TrackedDialog : public QDialog {
    Q_OBJECT
public:
    explicit TrackedDialog(QWidget *parent = nullptr, Qt::WindowFlags flags = {});

    bool isOpen() const { return m_open; }

    // Where the placement lives; without it the window keeps its own.
    void setPlacementKeys(const QString &iniPath, const keys::WindowPlacementKeys &keys);
    bool hasPlacementKeys() const { return m_keys.has_value(); }
    // Without placement keys: stand over the middle of the owner when shown.
    void setCentredOnParent(bool on) { m_centred = on; }

public slots:
    void done(int result) override;

signals:
    void shown();
    void closed();

protected:
    // Once per opening, after the window is placed and before shown().
    virtual void opening() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeOnOpening();
    void savePlacement();
    void finishClose();
    void rememberNormalPlacement();

    QString m_iniPath;
    std::optional<keys::WindowPlacementKeys> m_keys;
    bool m_open = false;
    bool m_centred = false;
    // The last placement seen while neither maximised nor minimised: what a
    // window closed maximised stores, so it comes back at its normal size.
    QPoint m_normalPos;
    QSize m_normalSize;
};

} // namespace ventrak
