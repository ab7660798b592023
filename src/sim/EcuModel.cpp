/*
 * Matches the exact text: an unknown name gives nullopt, and "10.3+" is a second spelling of M113
 * that ecuModelName turns back into "11.3".
 */
#include "sim/EcuModel.h"

using namespace Qt::StringLiterals;

namespace ventrak::sim {

std::optional<EcuModel> ecuModelFromName(const QString &name)
{
    if (name == u"7.6"_s)
        return EcuModel::M76;
    if (name == u"10.3"_s)
        return EcuModel::M103;
    if (name == u"11.3"_s || name == u"10.3+"_s)
        return EcuModel::M113;
    if (name == u"11.4"_s)
        return EcuModel::M114;
    return std::nullopt;
}

QString ecuModelName(EcuModel model)
{
    switch (model) {
    case EcuModel::M76:
        return u"7.6"_s;
    case EcuModel::M103:
        return u"10.3"_s;
    case EcuModel::M113:
        return u"11.3"_s;
    case EcuModel::M114:
        return u"11.4"_s;
    }
    // Reached only by a value outside the four enumerators, which yields a null string.
    return {};
}

} // namespace ventrak::sim
