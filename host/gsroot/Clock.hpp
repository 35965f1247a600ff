// The virtual clock behind everything time-like in the host. It moves only
// when told (tests, host waits, run-loop timers), so runs repeat exactly.
#pragma once

#include <cstdint>

namespace HostClock {

// Milliseconds since the clock's epoch (the runner starts it at a fixed instant).
std::uint64_t NowMs();
void SetMs(std::uint64_t ms);
void AdvanceMs(std::uint64_t ms);
// Seconds since 1970 at NowMs() == 0.
void SetEpochSeconds(std::int64_t seconds);
std::int64_t SecondsSince1970();
// Follow the system clock instead of the virtual one.
void UseRealClock(bool on);

}  // namespace HostClock

// The host's tick service: 32-bit millisecond ticks that wrap.
namespace clockManager {
std::uint32_t GetTicks();
std::uint32_t GetTicksPerSecond();
}  // namespace clockManager
