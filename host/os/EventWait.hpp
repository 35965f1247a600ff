// The platform's short event wait, used as a pause between steps of a modal
// progress window. Nothing is ever waited for: the wait returns at once and
// moves the virtual clock on by the time asked for.
#pragma once

#include <cstdint>

#include "host/types/ApiErrors.hpp"

namespace OS {

// What a wait with no event answers once its time is up.
constexpr GSErrCode WaitTimedOut = 1;

}  // namespace OS

// Waits `timeoutMs` milliseconds for an event (null: no event, only the pause)
// and answers OS::WaitTimedOut. A negative time-out (wait forever) would hang
// the single-threaded host: it is refused as a violation.
GSErrCode MPWaitForEvent(void* event, std::uint32_t* flags, std::int32_t timeoutMs);

namespace HostWait {

// Number of waits and the milliseconds they advanced the clock, for tests.
long Count();
std::uint64_t TotalMs();
void Clear();

}  // namespace HostWait
