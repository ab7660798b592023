#pragma once

#include <atomic>
#include <cstdint>

namespace ventrak {

// State the main window owns and the link workers read. Each value is
// written by the UI thread only and read anywhere without a lock, so every
// field is an atomic of its own.
struct SharedState {
    // Engine ECU model: 0 = Мікас 7.6, 1 = 10.3, 2 = 10.3+ (11.3), 3 = 11.4.
    std::atomic<int> ecuType{2};
    // Engine diagnostics type: 0 normal, 1 extended.
    std::atomic<int> diagType{1};
    // Gas diagnostics data: 0 short, 1 extended.
    std::atomic<int> gasDiagType{0};

    // Window flags: the poll step brings their requests into the rotation.
    std::atomic<bool> errorsWindowOpen{false};
    std::atomic<bool> currentErrorsWindowOpen{false};
    std::atomic<bool> flagsWindowOpen{false};
    std::atomic<bool> adcWindowOpen{false};
    std::atomic<bool> serviceWindowOpen{false};
    std::atomic<bool> drawCharts{false};
    std::atomic<bool> liveTableLoaded{false};

    // Settings that apply from the next request / figure on.
    std::atomic<int> timeoutMs{500};
    std::atomic<int> vzMs{100};
    std::atomic<int> gasTimeoutMs{500};
    std::atomic<int> gasVzMs{100};
    std::atomic<int> tiniL{25};
    std::atomic<int> twupRest{25};
    std::atomic<int> injectionType{0};
    std::atomic<int> injectorFlow{128};

    // Engine values the gas side uses (automatic correction, coefficient window).
    std::atomic<double> ecuKlav{1.0};
    std::atomic<double> ecuAlam1{0.46};

    // Origin of the gas-pressure axis of the pressure map, ADC units.
    std::atomic<int> gasPressureAxisStart{155};
};

} // namespace ventrak
