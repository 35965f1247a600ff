// The CPU time the whole process has used, every thread of it: what a side of
// a benchmark costs on a machine it shares, where its wall time also holds
// the time it waited for a processor.
#pragma once

#include <time.h>

namespace CpuTime {

inline double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace CpuTime
