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
};

}  // namespace OS

namespace {

struct LoopState {
    std::vector<OS::RunLoopTimer*> timers;  // scheduled ones
    HostRunLoop::StreamDriver driver{};
    long steps = 0;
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

// The earliest scheduled timer, or null.
OS::RunLoopTimer* NextTimer()
{
    OS::RunLoopTimer* best = nullptr;
    for (OS::RunLoopTimer* t : Loop().timers)
        if (t->valid && (best == nullptr || t->fireTime < best->fireTime))
            best = t;
    return best;
}

bool FireDue()
{
    OS::RunLoopTimer* t = NextTimer();
    if (t == nullptr || t->fireTime > NowSeconds())
        return false;
    Unschedule(t);
    t->valid = false;  // one-shot
    if (t->callBack != nullptr)
        t->callBack(t, t->info);
    return true;
}

void JumpToNextTimer()
{
    if (OS::RunLoopTimer* t = NextTimer()) {
        const double now = NowSeconds();
        if (t->fireTime > now)
            HostClock::AdvanceMs(static_cast<std::uint64_t>((t->fireTime - now) * 1000.0 + 0.5));
    }
}

bool StreamsActive() { return Loop().driver.active != nullptr && Loop().driver.active(); }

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

namespace HostRunLoop {

bool Step()
{
    ++Loop().steps;
    if (FireDue())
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
            JumpToNextTimer();
        }
        return true;
    }
    if (NextTimer() != nullptr) {
        JumpToNextTimer();
        return true;
    }
    return false;
}

long RunUntilIdle(long maxSteps, long maxRealMs)
{
    const auto start = std::chrono::steady_clock::now();
    long n = 0;
    while (n < maxSteps && Step()) {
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
