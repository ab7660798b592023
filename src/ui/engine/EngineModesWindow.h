#pragma once

#include "ui/engine/EngineGridWindow.h"

namespace ventrak {

// The engine-mode flags window (extended diagnostics only).
class EngineModesWindow : public EngineGridWindow {
    Q_OBJECT
public:
    explicit EngineModesWindow(QWidget *parent = nullptr);
};

} // namespace ventrak
