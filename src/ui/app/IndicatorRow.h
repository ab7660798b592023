#pragma once

#include <QFrame>

#include <array>
#include <cstdint>

class QLabel;
class QTimer;
class QToolButton;

namespace ventrak {

// The row across the top of the main window (`Panel1`): fourteen lamps that
// light yellow while their bit is set, then the "Мітка" button.
class IndicatorRow : public QFrame {
    Q_OBJECT
public:
    explicit IndicatorRow(QWidget *parent = nullptr);

    // Bit i lights lamp i; only lamps whose bit changed are repainted.
    void setIndicatorBits(std::uint16_t bits);
    std::uint16_t indicatorBits() const { return m_bits; }

    QLabel *lamp(int index) const;
    QToolButton *markerButton() const { return m_marker; }

    // Beside "Мітка": what the press did, shown for a few seconds.
    void showMarkerNote(const QString &text);
    QString markerNote() const;
    // Which logs are being written (empty: none), the details as its tooltip.
    void setLogActivity(const QString &text, const QString &details);
    QString logActivityText() const;

signals:
    void markerClicked();

private:
    std::array<QLabel *, 14> m_lamps{};
    QToolButton *m_marker = nullptr;
    QLabel *m_markerNote = nullptr;
    QLabel *m_logsOn = nullptr;
    QTimer *m_noteTimer = nullptr;
    std::uint16_t m_bits = 0;
};

} // namespace ventrak
