/*
 * Keeps one fixed table of the ECU control commands and finds a row in it by control type. The
 * table is built on first use and handed out by reference, so the list and the lookup share the
 * same rows.
 */
#include "core/engine/ControlCommands.h"

using namespace Qt::StringLiterals;

namespace ventrak {

const QList<ControlCommand> &controlCommands()
{
    using D = ControlCommand::Dialog;
    // Rows stand in menu order, not by type, so a type can't serve as an index. Scale and decimals
    // go together: scale 10 with one decimal lets a shown 12.5 travel as raw 125.
    static const QList<ControlCommand> list = {
        {u"Калібрування ДПДЗ"_s, 1, D::Calibration, 1, {}},
        {u"Установка обертів ХХ"_s, 2, D::SetValue, 1, u",0;(,0)"_s},
        {u"Установка паливоподачі на ХХ (G0XX)"_s, 3, D::SetValue, 1, u",0;(,0)"_s},
        {u"Установка базової паливоподачі (G0B)"_s, 4, D::SetValue, 1, u",0;(,0)"_s},
        {u"Ручне керування кутом запалювання"_s, 10, D::SetValue, 10, u",0.0;(,0.0)"_s},
        {u"Ручне керування паливоподачею (Gt)"_s, 11, D::SetValue, 100, u",0.00;(,0.00)"_s},
        {u"Ручне керування регулятором ХХ (РХХ)"_s, 9, D::SetValue, 1, u",0;(,0)"_s},
        {u"Ручне керування клапаном адсорбера"_s, 19, D::SetValue, 1, u",0;(,0)"_s},
        {u"Лампа діагностики"_s, 6, D::OnOff, 1, {}},
        {u"Реле бензонасоса"_s, 5, D::OnOff, 1, {}},
        {u"Реле кондиціонера"_s, 7, D::OnOff, 1, {}},
        {u"Реле підігріву дроселя"_s, 8, D::OnOff, 1, {}},
        {u"Форсунка №1"_s, 12, D::OnOff, 1, {}},
        {u"Форсунка №2"_s, 13, D::OnOff, 1, {}},
        {u"Форсунка №3"_s, 14, D::OnOff, 1, {}},
        {u"Форсунка №4"_s, 15, D::OnOff, 1, {}},
        {u"Котушка запалювання №1"_s, 16, D::OnOff, 1, {}},
        {u"Котушка запалювання №2"_s, 17, D::OnOff, 1, {}},
        {u"Очищення таблиць адаптації"_s, 18, D::None, 1, {}},
    };
    return list;
}

// The result points into the static list, so it stays valid until the program exits and the caller
// must not delete it.
const ControlCommand *controlCommandByType(int type)
{
    for (const ControlCommand &c : controlCommands())
        if (c.type == type)
            return &c;
    return nullptr;
}

} // namespace ventrak
