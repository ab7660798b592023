#pragma once

#include <QFrame>

#include <array>
#include <cstdint>

class QLabel;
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

signals:
    void markerClicked();

private:
    std::array<QLabel *, 14> m_lamps{};
    QToolButton *m_marker = nullptr;
    std::uint16_t m_bits = 0;
};

} // namespace ventrak
