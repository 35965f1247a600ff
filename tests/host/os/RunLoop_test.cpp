// The run loop's timers: due ones fire in time order, and a turn of the loop
// runs only what was scheduled before it, so a repeating timer cannot spin it.
#include "host/os/RunLoop.hpp"

#include <vector>

#include "host/gsroot/Clock.hpp"

#include <gtest/gtest.h>

namespace {

struct Fired {
    std::vector<double> at;  // the clock when each fired, seconds
    bool repeat = false;
};

void OnTimer(OS::RunLoopTimer* timer, void* info)
{
    auto* f = static_cast<Fired*>(info);
    f->at.push_back(OS::AbsoluteTimeGetCurrent());
    OS::RunLoopTimerRelease(timer);
    if (f->repeat)
        OS::RunLoopAddTimer(OS::RunLoopTimerCreate(OS::AbsoluteTimeGetCurrent() + 1.0, OnTimer, f));
}

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override { HostRunLoop::Reset(); }
    void TearDown() override
    {
        fired.repeat = false;
        HostRunLoop::RunUntilIdle();  // the last repeat fires and ends
        HostRunLoop::Reset();
    }
    Fired fired;
};

TEST_F(RunLoopTest, TimersScheduledBeforeATurnAllFireInTimeOrder)
{
    const double t0 = OS::AbsoluteTimeGetCurrent();
    for (double dt : {3.0, 1.0, 2.0})
        OS::RunLoopAddTimer(OS::RunLoopTimerCreate(t0 + dt, OnTimer, &fired));
    HostRunLoop::RunUntilIdle();
    ASSERT_EQ(fired.at.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(fired.at[i] - t0, 1.0 + static_cast<double>(i), 1e-3);
    EXPECT_TRUE(HostRunLoop::Idle());
}

TEST_F(RunLoopTest, ARepeatingTimerFiresOncePerTurn)
{
    fired.repeat = true;
    const double t0 = OS::AbsoluteTimeGetCurrent();
    OS::RunLoopAddTimer(OS::RunLoopTimerCreate(t0 + 1.0, OnTimer, &fired));
    // Without a bound this turn would run until its 30 s real-time limit.
    EXPECT_LE(HostRunLoop::RunUntilIdle(), 3);
    ASSERT_EQ(fired.at.size(), 1u);
    EXPECT_NEAR(fired.at[0] - t0, 1.0, 1e-3);
    EXPECT_FALSE(HostRunLoop::Idle());  // its successor waits for the next turn
    HostRunLoop::RunUntilIdle();
    ASSERT_EQ(fired.at.size(), 2u);
    EXPECT_NEAR(fired.at[1] - t0, 2.0, 1e-3);
}

}  // namespace
