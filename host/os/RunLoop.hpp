// The main run loop: an in-process queue of scheduled read streams and timers.
// Running it delivers due timers and stream events in order; when nothing is
// due and no transfer is running it jumps the virtual clock to the next timer.
// While a transfer runs, the virtual clock follows real time.
#pragma once

#include <cstdint>
#include <string>

namespace OS {

struct RunLoopTimer;
using RunLoopTimerCallBack = void (*)(RunLoopTimer* timer, void* info);

// Absolute time of the run loop in seconds: the virtual clock's.
double AbsoluteTimeGetCurrent();

// A one-shot timer firing at an absolute time. Created timers belong to the
// caller until released; a timer that fired or was invalidated does not fire again.
RunLoopTimer* RunLoopTimerCreate(double fireTime, RunLoopTimerCallBack callBack, void* info);
void RunLoopAddTimer(RunLoopTimer* timer);
void RunLoopRemoveTimer(RunLoopTimer* timer);
void RunLoopTimerInvalidate(RunLoopTimer* timer);
void RunLoopTimerRelease(RunLoopTimer* timer);

}  // namespace OS

namespace HostRunLoop {

// One step: fires due timers, lets running transfers progress and delivers at
// most one event per scheduled stream. False when nothing is scheduled.
bool Step();
// Steps until nothing scheduled before the call is left, or `maxSteps` steps,
// or `maxRealMs` of real time have passed; answers the steps run. Timers
// scheduled during the call wait for the next call, unless a transfer is
// running (its time-out may be among them).
long RunUntilIdle(long maxSteps = 10000000, long maxRealMs = 30000);
long StepCount();
bool Idle();
// A stalled transfer (no bytes for 200 ms of real time) lets the clock jump to the next
// timer, so a 60-second time-out is reached at once.
void JumpTimersWhenStalled(bool on);
void Reset();

// Internal: the stream side registers its progress function.
struct StreamDriver {
    bool (*active)();                 // a transfer is running
    bool (*progress)(long waitMs);    // lets transfers run; true when bytes or an end arrived
    bool (*deliver)();                // delivers one round of stream events; true when any
    void (*reset)();
};
void SetStreamDriver(const StreamDriver& driver);

}  // namespace HostRunLoop
