#include "host/os/RunLoop.hpp"

#include <chrono>
#include <limits>
#include <vector>

#include "host/gsroot/Clock.hpp"

namespace OS {

struct RunLoopTimer {
    double fireTime = 0;
    RunLoopTimerCallBack callBack = nullptr;
    void* info = nullptr;
    bool scheduled = false;
    bool valid = true;
    std::uint64_t order = 0;  // when it was scheduled: later timers have higher numbers
};

}  // namespace OS

namespace {

struct LoopState {
    std::vector<OS::RunLoopTimer*> timers;  // scheduled ones
    HostRunLoop::StreamDriver driver{};
    long steps = 0;
    std::uint64_t scheduledCount = 0;
    bool jumpWhenStalled = false;
    int stalledPolls = 0;
};

// A transfer counts as stalled after this many polls of 20 ms without a byte:
// a peer that is merely slow to answer is not taken for a stalled one.
constexpr int kStalledPolls = 10;

LoopState& Loop()
{
    static LoopState s;
    return s;
}

double NowSeconds() { return static_cast<double>(HostClock::NowMs()) / 1000.0; }

void Unschedule(OS::RunLoopTimer* t)
{
    auto& v = Loop().timers;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (*it == t) {
            v.erase(it);
            break;
        }
    t->scheduled = false;
}

constexpr std::uint64_t kAnyTimer = std::numeric_limits<std::uint64_t>::max();

bool StreamsActive() { return Loop().driver.active != nullptr && Loop().driver.active(); }

// The earliest scheduled timer among those scheduled up to `last`, or null.
// While a transfer runs every timer counts: a transfer started by a callback
// of this very run needs its own time-out.
OS::RunLoopTimer* NextTimer(std::uint64_t last = kAnyTimer)
{
    if (last != kAnyTimer && StreamsActive())
        last = kAnyTimer;
    OS::RunLoopTimer* best = nullptr;
    for (OS::RunLoopTimer* t : Loop().timers)
        if (t->valid && t->order <= last && (best == nullptr || t->fireTime < best->fireTime))
            best = t;
    return best;
}

bool FireDue(std::uint64_t last)
{
    OS::RunLoopTimer* t = NextTimer(last);
    if (t == nullptr || t->fireTime > NowSeconds())
        return false;
    Unschedule(t);
    t->valid = false;  // one-shot
    if (t->callBack != nullptr)
        t->callBack(t, t->info);
    return true;
}

void JumpToNextTimer(std::uint64_t last)
{
    if (OS::RunLoopTimer* t = NextTimer(last)) {
        const double now = NowSeconds();
        if (t->fireTime > now)
            HostClock::AdvanceMs(static_cast<std::uint64_t>((t->fireTime - now) * 1000.0 + 0.5));
    }
}

}  // namespace

namespace OS {

double AbsoluteTimeGetCurrent() { return NowSeconds(); }

RunLoopTimer* RunLoopTimerCreate(double fireTime, RunLoopTimerCallBack callBack, void* info)
{
    auto* t = new RunLoopTimer;
    t->fireTime = fireTime;
    t->callBack = callBack;
    t->info = info;
    return t;
}

void RunLoopAddTimer(RunLoopTimer* t)
{
    if (t != nullptr && t->valid && !t->scheduled) {
        t->scheduled = true;
        t->order = ++Loop().scheduledCount;
        Loop().timers.push_back(t);
    }
}

void RunLoopRemoveTimer(RunLoopTimer* t)
{
    if (t != nullptr && t->scheduled)
        Unschedule(t);
}

void RunLoopTimerInvalidate(RunLoopTimer* t)
{
    if (t != nullptr) {
        RunLoopRemoveTimer(t);
        t->valid = false;
    }
}

void RunLoopTimerRelease(RunLoopTimer* t)
{
    if (t != nullptr) {
        RunLoopRemoveTimer(t);
        delete t;
    }
}

}  // namespace OS

namespace {

bool StepUpTo(std::uint64_t last)
{
    using namespace HostRunLoop;
    ++Loop().steps;
    if (FireDue(last))
        return true;
    const StreamDriver& d = Loop().driver;
    if (d.deliver != nullptr && d.deliver())
        return true;
    if (StreamsActive()) {
        // The virtual clock follows real time while bytes are awaited.
        const auto start = std::chrono::steady_clock::now();
        const bool moved = d.progress(20);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        HostClock::AdvanceMs(static_cast<std::uint64_t>(ms.count()));
        Loop().stalledPolls = moved ? 0 : Loop().stalledPolls + 1;
        if (Loop().jumpWhenStalled && Loop().stalledPolls >= kStalledPolls) {
            Loop().stalledPolls = 0;
            JumpToNextTimer(last);
        }
        return true;
    }
    if (NextTimer(last) != nullptr) {
        JumpToNextTimer(last);
        return true;
    }
    return false;
}

}  // namespace

namespace HostRunLoop {

bool Step() { return StepUpTo(kAnyTimer); }

long RunUntilIdle(long maxSteps, long maxRealMs)
{
    // Only what is scheduled now runs: a timer that schedules another one
    // (a repeating timer) fires once here and leaves its successor to the
    // next turn, instead of spinning the clock until the real-time limit.
    const std::uint64_t last = Loop().scheduledCount;
    const auto start = std::chrono::steady_clock::now();
    long n = 0;
    while (n < maxSteps && StepUpTo(last)) {
        ++n;
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(maxRealMs))
            break;
    }
    return n;
}

long StepCount() { return Loop().steps; }
bool Idle() { return !StreamsActive() && NextTimer() == nullptr; }
void JumpTimersWhenStalled(bool on) { Loop().jumpWhenStalled = on; }

void Reset()
{
    if (Loop().driver.reset != nullptr)
        Loop().driver.reset();
    for (OS::RunLoopTimer* t : Loop().timers)
        t->scheduled = false;
    Loop().timers.clear();
    Loop().steps = 0;
    Loop().jumpWhenStalled = false;
    Loop().stalledPolls = 0;
}

void SetStreamDriver(const StreamDriver& driver) { Loop().driver = driver; }

}  // namespace HostRunLoop
