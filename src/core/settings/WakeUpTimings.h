#pragma once

namespace ventrak {

// The K-Line wake-up pulse and the rest after it are held in single bytes:
// TiniL = 300 gives a 44 ms pulse, a TWuP below TiniL wraps to
// TWuP - TiniL + 256.
struct WakeUpTimings {
    int tiniL;    // pulse length, ms
    int twupRest; // wait after the pulse, ms
};

constexpr int wrapByte(long long v)
{
    return static_cast<int>(((v % 256) + 256) % 256);
}

constexpr WakeUpTimings wakeUpTimings(int tiniLSetting, int twupSetting)
{
    return {wrapByte(tiniLSetting), wrapByte(static_cast<long long>(twupSetting) - tiniLSetting)};
}

} // namespace ventrak
