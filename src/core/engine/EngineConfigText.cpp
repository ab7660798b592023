/*
 * Builds the equipment list by testing each table entry's bit in the configuration bytes and
 * joining the texts of the set bits with CR. The table order alone decides the order of the text.
 */
#include "core/engine/EngineConfigText.h"

#include <array>

using namespace Qt::StringLiterals;

namespace ventrak {

namespace {

struct ConfigBit {
    int byte; // 0..3
    int bit;
    const char16_t *text;
};

// Bits 5 and 7 of the second byte and 6 and 7 of the fourth have no text.
constexpr std::array<ConfigBit, 28> kConfigBits{{
    {0, 0, u"Давач барометричної корекції"},
    {0, 1, u"Витратомір повітря"},
    {0, 2, u"Давач абсолютного тиску"},
    {0, 3, u"Давач температури охолоджуючої рідини"},
    {0, 4, u"Давач температури повітря"},
    {0, 5, u"Давач розподільчого вала (фази)"},
    {0, 6, u"Потенціометр корекції СО"},
    {0, 7, u"Давач швидкості автомобіля"},
    {1, 0, u"Давач положення дроселя #1 (основний)"},
    {1, 1, u"Давач положення дроселя #2"},
    {1, 2, u"Давач кисню #1 (основний)"},
    {1, 3, u"Давач кисню #2 (контрольний)"},
    {1, 4, u"Давач детонації N1"},
    {1, 6, u"Перемикач таблиць"},
    {2, 0, u"Клапан рециркуляції"},
    {2, 1, u"Клапан \"КУФ\""},
    {2, 2, u"Клапан \"КУВ\""},
    {2, 3, u"Клапан адсорбера"},
    {2, 4, u"Реле кондиціонера"},
    {2, 5, u"Реле \"РВВ\""},
    {2, 6, u"Реле паливного насоса"},
    {2, 7, u"Реле вентилятора"},
    {3, 0, u"Привід крокового двигуна"},
    {3, 1, u"Вихід СРАСТ"},
    {3, 2, u"Вихід тахометра"},
    {3, 3, u"Привід МД"},
    {3, 4, u"Привід ДПТ"},
    {3, 5, u"Драйвери MC33385"},
}};

} // namespace

// With bytes 02 00 01 00 the result is a CR, the text of byte 0 bit 1, another CR and the text of
// byte 2 bit 0. Empty input gives an empty string.
QString engineConfigText(const QByteArray &configBytes)
{
    QString text;
    bool first = true;
    for (const ConfigBit &b : kConfigBits) {
        const int byte = b.byte < configBytes.size() ? static_cast<unsigned char>(configBytes.at(b.byte)) : 0;
        if ((byte >> b.bit) & 1) {
            if (!first)
                text += u'\r';
            text += QString::fromUtf16(b.text);
        }
        // Cleared after the first table entry whether or not its bit was set, which is why the
        // text can begin with a CR.
        first = false;
    }
    return text;
}

// Extended answers leave EngineDiagBatch::configBytes empty, so there is no list to build from
// them.
QString engineConfigRefusalText()
{
    return u"Комплектацію системи можна переглянути тільки в режимі звичайної діагностики!"_s;
}

} // namespace ventrak
