#include "core/engine/ControlCommands.h"

using namespace Qt::StringLiterals;

namespace ventrak {

const QList<ControlCommand> &controlCommands()
{
    using D = ControlCommand::Dialog;
    static const QList<ControlCommand> list = {
        {u"mmnKalibrDPDZ"_s, u"Калібрування ДПДЗ"_s, 1, D::Calibration, 1, {}},
        {u"mmnFreqXX"_s, u"Установка обертів ХХ"_s, 2, D::SetValue, 1, u",0;(,0)"_s},
        {u"mmnG0XX"_s, u"Установка паливоподачі на ХХ (G0XX)"_s, 3, D::SetValue, 1, u",0;(,0)"_s},
        {u"mmnG0B"_s, u"Установка базової паливоподачі (G0B)"_s, 4, D::SetValue, 1, u",0;(,0)"_s},
        {u"mmnRkKZ"_s, u"Ручне керування кутом запалювання"_s, 10, D::SetValue, 10, u",0.0;(,0.0)"_s},
        {u"mmnRkGt"_s, u"Ручне керування паливоподачею (Gt)"_s, 11, D::SetValue, 100, u",0.00;(,0.00)"_s},
        {u"mmnRkRXX"_s, u"Ручне керування регулятором ХХ (РХХ)"_s, 9, D::SetValue, 1, u",0;(,0)"_s},
        {u"mmnRkAdsorb"_s, u"Ручне керування клапаном адсорбера"_s, 19, D::SetValue, 1, u",0;(,0)"_s},
        {u"mmnRkGhek"_s, u"Лампа діагностики"_s, 6, D::OnOff, 1, {}},
        {u"mmnRkBenz"_s, u"Реле бензонасоса"_s, 5, D::OnOff, 1, {}},
        {u"mmnRkKond"_s, u"Реле кондиціонера"_s, 7, D::OnOff, 1, {}},
        {u"mmnRkPidfrDros"_s, u"Реле підігріву дроселя"_s, 8, D::OnOff, 1, {}},
        {u"mmnRkFB1"_s, u"Форсунка №1"_s, 12, D::OnOff, 1, {}},
        {u"mmnRkFB2"_s, u"Форсунка №2"_s, 13, D::OnOff, 1, {}},
        {u"mmnRkFB3"_s, u"Форсунка №3"_s, 14, D::OnOff, 1, {}},
        {u"mmnRkFB4"_s, u"Форсунка №4"_s, 15, D::OnOff, 1, {}},
        {u"mmnRkKz1"_s, u"Катушка запалювання №1"_s, 16, D::OnOff, 1, {}},
        {u"mmnRkKz2"_s, u"Катушка запалювання №2"_s, 17, D::OnOff, 1, {}},
        {u"mmnClearTabAdapt"_s, u"Очищення таблиць адаптації"_s, 18, D::None, 1, {}},
    };
    return list;
}

const ControlCommand *controlCommandByMenu(QStringView menuName)
{
    for (const ControlCommand &c : controlCommands())
        if (c.menuName == menuName)
            return &c;
    return nullptr;
}

const ControlCommand *controlCommandByType(int type)
{
    for (const ControlCommand &c : controlCommands())
        if (c.type == type)
            return &c;
    return nullptr;
}

} // namespace ventrak
