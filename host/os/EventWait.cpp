/*
 * Stands in for a timed wait by advancing the virtual clock and keeping totals that can be read
 * and cleared.
 */
#include "host/os/EventWait.hpp"

#include "host/gsroot/Clock.hpp"
#include "host/gsroot/Violations.hpp"

#include <string>

namespace {

long gWaits = 0;
std::uint64_t gWaitedMs = 0;

}  // namespace

GSErrCode MPWaitForEvent(void* /*event*/, std::uint32_t* flags, std::int32_t timeoutMs)
{
    if (flags != nullptr)
        *flags = 0;
    // Refused before the totals and the clock are touched, though `flags` is already zeroed. A
    // time-out of 0 still counts as a wait.
    if (timeoutMs < 0) {
        HostLog::RecordViolation("MPWaitForEvent", "wait without end (" + std::to_string(timeoutMs) + ")");
        return APIERR_GENERAL;
    }
    ++gWaits;
    gWaitedMs += static_cast<std::uint64_t>(timeoutMs);
    HostClock::AdvanceMs(static_cast<std::uint64_t>(timeoutMs));
    return OS::WaitTimedOut;
}

namespace HostWait {

long Count() { return gWaits; }
std::uint64_t TotalMs() { return gWaitedMs; }
void Clear()
{
    gWaits = 0;
    gWaitedMs = 0;
}

}  // namespace HostWait
