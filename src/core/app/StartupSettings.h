#pragma once

#include "core/serial/PortList.h"

#include <functional>

namespace ventrak {

class Ini;
struct SharedState;

// What choosing an ECU model does to the diagnostics type: 7.6 knows only
// extended diagnostics, 11.4 only normal ones; 10.3 and 11.3 let the
// operator choose.
struct ModelRule {
    bool diagItemsEnabled = true;
    int forcedDiagType = -1; // -1: the type stays as chosen
};
ModelRule modelRule(int model);

// Model and diagnostics types of the engine and gas links.
struct DiagChoice {
    int ecuType = 2;
    int diagType = 1;
    int gasDiagType = 0;
};

// The choices of section CONNECT applied over `current` the way the model
// and diagnostics-type commands apply them at start-up: a model outside 0..3
// keeps the current one; a forced type wins over TypDiagn; a TypDiagn or
// TypDiagnG outside 0..1 keeps the current type.
DiagChoice chooseModelAndDiag(DiagChoice current, int blokTyp, int typDiagn, int typDiagnG);

// The settings the links use from their next request on: time-outs, waits,
// wake-up timings, injection type and injector flow.
void applyLinkSettings(const Ini &ini, SharedState &state);

// The ports of both links: each as CONNECT/Comport and Comport2 name it, or,
// where the file names none (a new Ventrak.ini), defaultLinkPorts() of the
// ports `present` lists (asked only then).
using PortListSource = std::function<QList<PortDescription>()>;
LinkPorts configuredLinkPorts(const Ini &ini, const PortListSource &present);

// Both of the above, for a run without windows (ventrak-cli record).
void applyStartupSettings(const Ini &ini, SharedState &state);

} // namespace ventrak
