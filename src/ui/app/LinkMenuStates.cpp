/*
 * Translates a link's phase into a list of menu item names and one enabled value shared by the
 * whole list. Nothing is applied here and no state is kept; the caller looks up the actions and
 * switches them. The combined log affects only the lists that enable items, never those that
 * disable them.
 */
#include "ui/app/LinkMenuStates.h"

#include "ui/ObjectNames.h"

namespace ventrak {

namespace {

QStringList engineItems(EngineLink::Phase phase)
{
    using namespace names;
    using P = EngineLink::Phase;
    // Each list is the set of items that changes in that phase, not the whole menu; items left out
    // keep the state they had.
    switch (phase) {
    case P::Connecting:
    case P::StartRefused:
        return {mmnLogM,        mmnLogMG,       mmnLogG,      mmnLogMG1, mmnStartMikas,
                mmnDiagnSmaleM, mmnDiagnBigM,   mmnDiagnBigG, mmnDiagnSmaleG, mmnBlok76,
                mmnBlok103,     mmnBlok113,     mmnBlok114};
    case P::NoAdapter:
        return {mmnStartMikas, mmnDiagnBigG, mmnDiagnSmaleG, mmnBlok76,      mmnBlok103,   mmnBlok113,
                mmnLogM,       mmnBlok114,   mmnDiagnSmaleM, mmnDiagnBigM,   mmnLogG,      mmnLogMG1};
    case P::AttemptsExhausted:
    case P::EndedByUser:
        return {mmnStartMikas, mmnBlok76, mmnBlok103, mmnBlok113, mmnLogM, mmnBlok114};
    case P::StopRequested:
        return {mmnLogM, mmnLogMG, mmnBlok114};
    case P::Stopped:
        return {mmnStartMikas, mmnBlok76,      mmnBlok103,   mmnBlok113, mmnLogM,
                mmnBlok114,    mmnDiagnSmaleM, mmnDiagnBigM, mmnLogG,    mmnLogMG1};
    }
    // Reached only by a value outside the cases above; an empty list changes nothing.
    return {};
}

QStringList withoutGasDiagItems(QStringList items)
{
    items.removeAll(names::mmnDiagnSmaleG);
    items.removeAll(names::mmnDiagnBigG);
    return items;
}

} // namespace

MenuChange engineMenuChange(EngineLink::Phase phase, bool combinedLogOn)
{
    // Connecting is the one phase that disables. StartRefused shares its list, so a refused start
    // enables the same items again, less the gas data types while the combined log is on.
    const bool enabled = phase != EngineLink::Phase::Connecting;
    QStringList items = engineItems(phase);
    if (enabled && combinedLogOn)
        items = withoutGasDiagItems(items);
    return {items, enabled};
}

MenuChange gasMenuChange(bool started, bool combinedLogOn)
{
    QStringList items{names::mmnStartGaz, names::mmnLogG, names::mmnDiagnSmaleG, names::mmnDiagnBigG,
                      names::N69};
    // Filtered on stop only: a start still disables both gas data items, and a stop with the
    // combined log on then leaves them disabled.
    if (!started && combinedLogOn)
        items = withoutGasDiagItems(items);
    return {items, !started};
}

} // namespace ventrak
