/*
 * Feeds fixed request frames to a simulated M113 engine unit and prints each answer, and whether
 * it decodes, for reading by eye.
 */
#include "sim/EngineEcuSim.h"
#include "engine/EngineDecode.h"
#include <gtest/gtest.h>
using namespace ventrak;
TEST(ZzProbe, Answers)
{
    auto car = std::make_shared<sim::SimCar>(sim::Scenario::Drive, 1, 20.0);
    sim::EngineEcuSim ecu(car, sim::EcuModel::M113);
    auto a0 = ecu.answer(QByteArray::fromHex("8110F18103"), 0);
    printf("start=%s\n", a0.toHex(' ').constData());
    for (const char *r : {"8510F13001010000B8", "8510F13044010000FB", "8510F13042010000F9", "8210F121E286", "8210F13110C4"}) {
        auto req = QByteArray::fromHex(r);
        auto a = ecu.answer(req, 100000);
        printf("%s -> %s\n", r, a.toHex(' ').constData());
        // The decoder gets the request and its answer joined in one array, not the answer alone.
        auto d = decodeControlAnswer(req, req + a);
        printf("  decoded=%d\n", d.has_value());
    }
}
