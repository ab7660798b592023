#pragma once

#include "ui/engine/EngineGridWindow.h"

namespace ventrak {

// The service-records window; its header row is 15 high like its rows.
class ServiceRecordsWindow : public EngineGridWindow {
    Q_OBJECT
public:
    explicit ServiceRecordsWindow(QWidget *parent = nullptr);
};

} // namespace ventrak
