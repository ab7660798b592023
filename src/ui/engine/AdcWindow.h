#pragma once

#include "ui/engine/EngineGridWindow.h"

namespace ventrak {

// The ADC window: input voltages and the ADC codes behind them.
class AdcWindow : public EngineGridWindow {
    Q_OBJECT
public:
    explicit AdcWindow(QWidget *parent = nullptr);
};

} // namespace ventrak
