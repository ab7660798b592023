/*
 * Builds the byte frames sent to the engine ECU and maps a frame back to its log label. Fixed
 * requests are complete literals, while identification and control requests are assembled from a
 * header and parameters and then closed by withChecksum. One constant table supplies the local
 * identifier, write option, release ability and label of the control types, so building and
 * labelling a control request agree. The functions keep no state and can be called in any order.
 */
#include "core/engine/KLine.h"

using namespace Qt::StringLiterals;

namespace ventrak::kline {

// The last byte is the low byte of the sum of those before it: 81+10+F1+81 = 203 hex, so 03.
// Editing a literal means recomputing it by hand.
QByteArray startCommunication() { return QByteArray::fromHex("8110F18103"); }
QByteArray stopCommunication() { return QByteArray::fromHex("8110F18204"); }
QByteArray speedSwitch38400() { return QByteArray::fromHex("8310F11081263B"); }
QByteArray speedSwitch57600() { return QByteArray::fromHex("8310F11081394E"); }
// The id varies, so the checksum is computed at run time; id 0x91 gives 82 10 F1 1A 91 2E.
QByteArray readIdentification(std::uint8_t id)
{
    QByteArray m = QByteArray::fromHex("8210F11A");
    m.append(char(id));
    return withChecksum(m);
}
QByteArray extendedDiagnostics() { return QByteArray::fromHex("8210F121E185"); }
QByteArray normalDiagnostics() { return QByteArray::fromHex("8210F12101A5"); }
QByteArray adcValues() { return QByteArray::fromHex("8210F121E286"); }
QByteArray serviceRecords() { return QByteArray::fromHex("8210F121F397"); }
QByteArray readTroubleCodes() { return QByteArray::fromHex("8410F11800FF009C"); }
QByteArray clearTroubleCodes() { return QByteArray::fromHex("8310F114FF0097"); }
QByteArray currentErrors() { return QByteArray::fromHex("8210F121E488"); }
QByteArray calibrationStart() { return QByteArray::fromHex("8210F13110C4"); }
QByteArray calibrationAccept() { return QByteArray::fromHex("8210F13111C5"); }
QByteArray clearAdaptation() { return QByteArray::fromHex("8210F13130E4"); }

namespace {

struct ControlEntry {
    int type;
    std::uint8_t lid;
    std::uint8_t writeOption; // 0x08 long-term, 0x07 short-term, 0x06 set state
    bool release;
    const char16_t *label;
};

// Both type and lid must stay unique, because each is a search key and the first match wins. Types
// 1 and 18 have no row since controlRequest answers them with fixed frames.
constexpr ControlEntry kControls[] = {
    {2, 0x42, 0x08, false, u" Керування обертами двигуна"},
    {3, 0x61, 0x08, false, u" Керування GXX"},
    {4, 0x63, 0x08, false, u" Керування G0B"},
    {5, 0x09, 0x06, true, u" Бензонасос керування"},
    {6, 0x0C, 0x06, true, u" Лампа діагностики керування"},
    {7, 0x0B, 0x06, true, u" Релле кондиціонеру керування"},
    {8, 0x0E, 0x06, true, u" Підігрів дроселя керування"},
    {9, 0x41, 0x07, true, u" РХХ Керування"},
    {10, 0x44, 0x07, true, u" Кут запалюваня керування"},
    {11, 0x43, 0x07, true, u" Паливоподача керування"},
    {12, 0x01, 0x06, true, u" Форсунка №1 керування"},
    {13, 0x02, 0x06, true, u" Форсунка №2 керування"},
    {14, 0x03, 0x06, true, u" Форсунка №3 керування"},
    {15, 0x04, 0x06, true, u" Форсунка №4 керування"},
    {16, 0x05, 0x06, true, u" Котушка запалювання №1 керування"},
    {17, 0x06, 0x06, true, u" Котушка запалювання №2 керування"},
    {19, 0x51, 0x07, true, u" Адсорбер Керування"},
};

const ControlEntry *controlEntry(int type)
{
    for (const auto &e : kControls)
        if (e.type == type)
            return &e;
    return nullptr;
}

const ControlEntry *controlEntryByLid(std::uint8_t lid)
{
    for (const auto &e : kControls)
        if (e.lid == lid)
            return &e;
    return nullptr;
}

} // namespace

// No row uses identifier 0, so 0 can mean "none".
std::uint8_t controlLocalId(int type)
{
    const auto *e = controlEntry(type);
    return e ? e->lid : 0;
}

bool controlIsOnOff(int type)
{
    const auto *e = controlEntry(type);
    return e && e->writeOption == 0x06;
}

bool controlHasRelease(int type)
{
    const auto *e = controlEntry(type);
    return e && e->release;
}

// An unknown type gives an empty array, not a frame. Type 1 treats Release like Read, and type 18
// ignores the mode.
QByteArray controlRequest(int type, ControlMode mode, int value, int state)
{
    if (type == 1)
        return mode == ControlMode::Write ? calibrationAccept() : calibrationStart();
    if (type == 18)
        return clearAdaptation();
    const auto *e = controlEntry(type);
    if (!e)
        return {};
    QByteArray m = QByteArray::fromHex("8510F130");
    m.append(char(e->lid));
    if (mode == ControlMode::Release && e->release) {
        m.append(QByteArray::fromHex("000000"));
    } else if (mode == ControlMode::Write) {
        // Type 5 with state 1 ends in 09 06 01 00 plus checksum; type 2 with value 1500 (0x05DC)
        // ends in 42 08 05 DC plus checksum.
        m.append(char(e->writeOption));
        if (e->writeOption == 0x06) {
            m.append(char(state & 0xFF));
            m.append('\0');
        } else {
            m.append(char((value >> 8) & 0xFF));
            m.append(char(value & 0xFF));
        }
    } else {
        // Reached by Read, and also by Release for types 2 to 4, which have no release form.
        m.append(QByteArray::fromHex("010000"));
    }
    return withChecksum(m);
}

// Whole frames are compared, checksum included, so a single differing byte loses the label.
QString requestLabel(const QByteArray &request)
{
    if (request == stopCommunication())
        return u" StopCommunic"_s;
    if (request == extendedDiagnostics() || request == normalDiagnostics())
        return u" Запит на діагностику."_s;
    if (request == adcValues())
        return u" АЦП"_s;
    if (request == serviceRecords())
        return u" Сервісні записи"_s;
    if (request == readTroubleCodes())
        return u" Перегляд помилок"_s;
    if (request == clearTroubleCodes())
        return u" Очистка помилок"_s;
    if (request == currentErrors())
        return u" Помилки поточні"_s;
    if (request == calibrationStart())
        return u" Запуск процедури калібрування дроселя"_s;
    if (request == calibrationAccept())
        return u" Прийняти калібровку"_s;
    if (request == clearAdaptation())
        return u" Очистка таблиць адаптації"_s;
    // Control frames are always nine bytes, and the size test also keeps at(4) in range. Only the
    // identifier is looked up, so read, write and release share one label.
    if (request.size() == 9 && request.startsWith(QByteArray::fromHex("8510F130"))) {
        if (const auto *e = controlEntryByLid(std::uint8_t(request.at(4))))
            return QString::fromUtf16(e->label);
    }
    return {};
}

} // namespace ventrak::kline
