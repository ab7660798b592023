/*
 * Turns a typed list of faults into two sets of line faults, one for the engine device and one for
 * the gas device. The list is split at commas, an optional prefix picks the device, and the rest
 * of the item goes as key and value to a function that checks it and writes the matching field.
 * Both sets start out healthy, and the first item that fails discards them together.
 */
#include "sim/SimFaults.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace ventrak::sim {

// backAfterMs is left out because it just says when a lost port returns and disturbs nothing by
// itself. loseAfterMs and negativeService are compared with >= 0 since zero is a real setting for
// them and -1 means off.
bool SimFaults::any() const
{
    return silence || echoOnly || drop > 0 || badChecksum > 0 || split > 0 || garbageBefore > 0
        || garbageAfter > 0 || negativeService >= 0 || extraLatencyMs > 0 || loseAfterMs >= 0 || unplugAtAnswer > 0
        || unplugMidAnswer > 0 || vanishEveryMs > 0;
}

namespace {

// hasValue tells "drop", which takes its default, from "drop=", whose empty value fails to parse.
// Failure writes the reason to *why, so why must not be null.
bool applyItem(SimFaults &f, const QString &key, const QString &value, bool hasValue, QString *why)
{
    auto share = [&](double def, double *out) {
        if (!hasValue) {
            *out = def;
            return true;
        }
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok || v < 0 || v > 1) {
            *why = u"частка має бути числом від 0 до 1: %1"_s.arg(value);
            return false;
        }
        *out = v;
        return true;
    };
    auto millis = [&](int *out) {
        bool ok = false;
        const int v = value.toInt(&ok);
        if (!hasValue || !ok || v < 0) {
            *why = u"потрібна кількість мілісекунд: %1"_s.arg(key);
            return false;
        }
        *out = v;
        return true;
    };
    if (key == u"silence"_s || key == u"echo-only"_s) {
        (key == u"silence"_s ? f.silence : f.echoOnly) = true;
        return true;
    }
    if (key == u"drop"_s)
        return share(0.5, &f.drop);
    if (key == u"badsum"_s)
        return share(1, &f.badChecksum);
    if (key == u"split"_s)
        return share(1, &f.split);
    if (key == u"garbage"_s)
        return share(1, &f.garbageBefore) && share(1, &f.garbageAfter);
    if (key == u"garbage-before"_s)
        return share(1, &f.garbageBefore);
    if (key == u"garbage-after"_s)
        return share(1, &f.garbageAfter);
    if (key == u"latency"_s)
        return millis(&f.extraLatencyMs);
    if (key == u"lose"_s)
        return millis(&f.loseAfterMs);
    if (key == u"back"_s)
        return millis(&f.backAfterMs);
    if (key == u"vanish"_s) {
        if (!millis(&f.vanishEveryMs))
            return false;
        if (f.vanishEveryMs == 0) { // a port that is never there
            *why = u"потрібна кількість мілісекунд, більша за 0: %1"_s.arg(key);
            return false;
        }
        return true;
    }
    if (key == u"unplug"_s || key == u"unplug-mid"_s) {
        // A rejected number stays in f, which is acceptable because parseSimFaults drops the whole
        // plan on failure.
        int *n = key == u"unplug"_s ? &f.unplugAtAnswer : &f.unplugMidAnswer;
        bool ok = false;
        *n = value.toInt(&ok);
        if (!hasValue || !ok || *n < 1) {
            *why = u"потрібен номер відповіді (від 1): %1"_s.arg(key);
            return false;
        }
        return true;
    }
    if (key == u"negative"_s) {
        QString hex = value;
        if (hex.startsWith(u"0x"_s, Qt::CaseInsensitive))
            hex = hex.mid(2);
        bool ok = false;
        // Read as hexadecimal with or without the prefix: 21 and 0x21 both give 33.
        const int sid = hex.toInt(&ok, 16);
        if (!hasValue || !ok || sid < 0 || sid > 0xFF) {
            *why = u"потрібен код сервісу в шістнадцятковому вигляді: %1"_s.arg(value);
            return false;
        }
        f.negativeService = sid;
        return true;
    }
    *why = u"невідома несправність: %1"_s.arg(key);
    return false;
}

} // namespace

std::optional<SimFaultPlan> parseSimFaults(const QString &list, QString *error)
{
    SimFaultPlan plan;
    const QStringList items = list.split(u',', Qt::SkipEmptyParts);
    // Items apply in order, so a later one overwrites the same field: "drop,gas:drop=0.1" leaves
    // 0.5 for the engine and 0.1 for the gas side.
    for (QString item : items) {
        item = item.trimmed();
        bool forEngine = true, forGas = true;
        if (item.startsWith(u"engine:"_s)) {
            forGas = false;
            item = item.mid(7);
        } else if (item.startsWith(u"gas:"_s)) {
            forEngine = false;
            item = item.mid(4);
        }
        const qsizetype eq = item.indexOf(u'=');
        const QString key = (eq < 0 ? item : item.left(eq)).trimmed();
        const QString value = eq < 0 ? QString() : item.mid(eq + 1).trimmed();
        QString why;
        // For an item without a prefix, a failure on the engine set skips the gas call, so why
        // holds one message.
        if ((forEngine && !applyItem(plan.engine, key, value, eq >= 0, &why))
            || (forGas && !applyItem(plan.gas, key, value, eq >= 0, &why))) {
            if (error)
                *error = u"Несправність «%1» не розпізнано: %2"_s.arg(item, why);
            return std::nullopt;
        }
    }
    return plan;
}

} // namespace ventrak::sim
