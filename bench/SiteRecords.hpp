// What the benchmarks of the site work share: the record a tagged survey
// element carries, and the processor time of the calling thread (on a
// shared machine the wall time also holds whatever else ran on the core).
#pragma once

#include <time.h>

#include <vector>

#include "addon/1_vocabulary/UserData.hpp"

inline std::vector<char> Record(Entities kind, double level)
{
    UserData ud;
    ud.Reset();
    ud.level = level;
    std::vector<char> bytes(UserData::kSize, 0);
    ud.WriteRecord(kind, bytes.data());
    return bytes;
}

inline double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}
