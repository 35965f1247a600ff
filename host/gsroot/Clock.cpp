/*
 * Serves one process-wide time from either a hand-moved counter or the system clock; ticks and
 * seconds since 1970 both derive from NowMs, so they follow the same source.
 */
#include "host/gsroot/Clock.hpp"

#include <chrono>

namespace {
std::uint64_t gNowMs = 0;
std::int64_t gEpochSeconds = 1767225600;  // 2026-01-01 00:00:00 UTC
bool gReal = false;

std::uint64_t RealMs()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}
}  // namespace

namespace HostClock {

// Real time is rebased to gEpochSeconds, which SecondsSince1970 adds back.
std::uint64_t NowMs() { return gReal ? RealMs() - static_cast<std::uint64_t>(gEpochSeconds) * 1000 : gNowMs; }
void SetMs(std::uint64_t ms) { gNowMs = ms; }
void AdvanceMs(std::uint64_t ms) { gNowMs += ms; }
void SetEpochSeconds(std::int64_t seconds) { gEpochSeconds = seconds; }
std::int64_t SecondsSince1970() { return gEpochSeconds + static_cast<std::int64_t>(NowMs() / 1000); }
void UseRealClock(bool on) { gReal = on; }

}  // namespace HostClock

namespace clockManager {
// Keeps the low 32 bits: ticks return to 0 after 4294967295, about 49.7 days.
std::uint32_t GetTicks() { return static_cast<std::uint32_t>(HostClock::NowMs()); }
std::uint32_t GetTicksPerSecond() { return 1000; }
}  // namespace clockManager
