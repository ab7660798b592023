/*
 * Carries settings from an Ini into the shared state and works out which ports the two links use.
 * Model and diagnostics types depend on each other, so they are settled together in a local
 * DiagChoice and stored only when complete; time-outs and injection settings are copied one by
 * one. Ports are returned to the caller and do not touch the shared state.
 */
#include "core/app/StartupSettings.h"

#include "core/common/SharedState.h"
#include "core/settings/Ini.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/WakeUpTimings.h"

namespace ventrak {

ModelRule modelRule(int model)
{
    switch (model) {
    case 0:
        return {false, 1};
    case 3:
        return {false, 0};
    default:
        return {true, -1};
    }
}

DiagChoice chooseModelAndDiag(DiagChoice current, int blokTyp, int typDiagn, int typDiagnG)
{
    DiagChoice c = current;
    // Starts from the rule of the current model, which decides when blokTyp is out of range.
    bool diagItemsEnabled = modelRule(c.ecuType).diagItemsEnabled;
    if (blokTyp >= 0 && blokTyp <= 3) {
        c.ecuType = blokTyp;
        const ModelRule rule = modelRule(blokTyp);
        if (rule.forcedDiagType >= 0)
            c.diagType = rule.forcedDiagType;
        diagItemsEnabled = rule.diagItemsEnabled;
    }
    // For blokTyp 3 the rule has set type 0 and disabled the choice, so a typDiagn of 1 is
    // ignored. For blokTyp 2 the same typDiagn is taken.
    if ((typDiagn == 0 || typDiagn == 1) && diagItemsEnabled)
        c.diagType = typDiagn;
    if (typDiagnG == 0 || typDiagnG == 1)
        c.gasDiagType = typDiagnG;
    return c;
}

void applyLinkSettings(const Ini &ini, SharedState &state)
{
    state.timeoutMs = read(ini, keys::TimeOut);
    state.vzMs = read(ini, keys::VZ);
    state.gasTimeoutMs = read(ini, keys::TimeOut2);
    state.gasVzMs = read(ini, keys::VZ2);
    state.injectionType = read(ini, keys::Vprysk);
    state.injectorFlow = read(ini, keys::Fors);
    const WakeUpTimings w = wakeUpTimings(read(ini, keys::TiniL), read(ini, keys::TWuP));
    state.tiniL = w.tiniL;
    state.twupRest = w.twupRest;
}

LinkPorts configuredLinkPorts(const Ini &ini, const PortListSource &present)
{
    LinkPorts ports{read(ini, keys::Comport), read(ini, keys::Comport2)};
    // A name of spaces only counts as none.
    const bool engineNamed = !ports.engine.trimmed().isEmpty();
    const bool gasNamed = !ports.gas.trimmed().isEmpty();
    if (engineNamed && gasNamed)
        return ports;
    // An empty `present` falls back to presentPorts(). With both ports named, the list is not
    // asked for at all.
    const QList<PortDescription> list = present ? present() : presentPorts();
    if (!engineNamed && !gasNamed)
        return defaultLinkPorts(list);
    // One named: the other link keeps off its port when another is present.
    if (!engineNamed)
        ports.engine = preferredPort(list, ports.gas);
    else
        ports.gas = preferredPort(list, ports.engine);
    return ports;
}

void applyStartupSettings(const Ini &ini, SharedState &state)
{
    applyLinkSettings(ini, state);
    // The current values go in as the base, so a setting out of range leaves its value unchanged.
    const DiagChoice c = chooseModelAndDiag({state.ecuType.load(), state.diagType.load(), state.gasDiagType.load()},
                                            read(ini, keys::BlokTyp), read(ini, keys::TypDiagn),
                                            read(ini, keys::TypDiagnG));
    state.ecuType = c.ecuType;
    state.diagType = c.diagType;
    state.gasDiagType = c.gasDiagType;
}

} // namespace ventrak
