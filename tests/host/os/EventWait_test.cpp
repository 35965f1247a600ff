/*
 * Checks that a wait on an event times out instead of waiting, moving the virtual clock on by its
 * timeout, and that a wait without end is refused with an error and one violation while the clock
 * stands still.
 */
#include "host/os/EventWait.hpp"

#include "host/gsroot/Clock.hpp"
#include "host/gsroot/Violations.hpp"

#include <gtest/gtest.h>

namespace {

TEST(EventWait, ReturnsAtOnceAndAdvancesTheVirtualClock)
{
    HostLog::ClearViolations();
    HostWait::Clear();
    const std::uint64_t before = HostClock::NowMs();
    const std::uint32_t ticks = clockManager::GetTicks();
    std::uint32_t flags = 77;
    EXPECT_EQ(MPWaitForEvent(nullptr, &flags, 1), OS::WaitTimedOut);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(MPWaitForEvent(nullptr, nullptr, 250), OS::WaitTimedOut);
    // The two timeouts add up, 1 + 250 = 251, on the millisecond clock and the tick count alike.
    EXPECT_EQ(HostClock::NowMs() - before, 251u);
    EXPECT_EQ(clockManager::GetTicks() - ticks, 251u);
    EXPECT_EQ(HostWait::Count(), 2);
    EXPECT_TRUE(HostLog::Violations().empty());
}

TEST(EventWait, WaitingForeverIsRefused)
{
    HostLog::ClearViolations();
    const std::uint64_t before = HostClock::NowMs();
    EXPECT_EQ(MPWaitForEvent(nullptr, nullptr, -1), APIERR_GENERAL);
    EXPECT_EQ(HostClock::NowMs(), before);
    EXPECT_EQ(HostLog::TakeViolations().size(), 1u);
}

}  // namespace
