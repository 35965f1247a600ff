// What the benchmarks of whole import commands share: every heap byte counted
// (malloc's too: the host's handles and the add-on's lists come from it), a
// timed run with its heap peak, and a fresh simulated host with the add-on
// loaded through its entry points. Include from one translation unit per
// program: it replaces the C allocator's entry points.
#pragma once

#include "addon/1_vocabulary/Main.hpp"
#include "addon/4_front/Entry.hpp"
#include "framework/core/VF_AddonSettings.hpp"
#include "framework/core/VF_Language.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/dg/Resources.hpp"
#include "host/script/SimHost.hpp"
#include "host/types/CallLog.hpp"

#include <malloc.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace AllHeap {
inline std::size_t gCurrent = 0, gPeak = 0;
inline void* Counted(void* p)
{
    if (p != nullptr) {
        gCurrent += malloc_usable_size(p);
        gPeak = std::max(gPeak, gCurrent);
    }
    return p;
}

struct Measured {
    double seconds = 0;
    double peakBytes = 0;
};

// The time of `run` and the heap's growth at its peak.
template <class Run>
Measured Measure(Run&& run)
{
    const std::size_t base = gCurrent;
    gPeak = base;
    const auto t0 = std::chrono::steady_clock::now();
    run();
    Measured m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    m.peakBytes = static_cast<double>(gPeak - base);
    return m;
}
}  // namespace AllHeap

extern "C" {
void* malloc(std::size_t n) { return AllHeap::Counted(__libc_malloc(n)); }
void* calloc(std::size_t n, std::size_t size) { return AllHeap::Counted(__libc_calloc(n, size)); }
void free(void* p)
{
    if (p != nullptr)
        AllHeap::gCurrent -= malloc_usable_size(p);
    __libc_free(p);
}
void* realloc(void* p, std::size_t n)
{
    const std::size_t before = p != nullptr ? malloc_usable_size(p) : 0;
    void* q = __libc_realloc(p, n);
    if (q == nullptr)
        return q;
    AllHeap::gCurrent -= before;
    return AllHeap::Counted(q);
}
void* memalign(std::size_t align, std::size_t n) { return AllHeap::Counted(__libc_memalign(align, n)); }
void* aligned_alloc(std::size_t align, std::size_t n) { return AllHeap::Counted(__libc_memalign(align, n)); }
int posix_memalign(void** out, std::size_t align, std::size_t n)
{
    void* p = AllHeap::Counted(__libc_memalign(align, n));
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}
}

namespace ImportCommandHarness {

// A fresh host with the add-on's resources and default point settings, the
// add-on loaded as the host loads it so that its notification handlers run
// on what the command creates, as they do for a user.
inline std::unique_ptr<SimHost> FreshHost()
{
    auto host = std::make_unique<SimHost>();
    if (!HostResources::LoadFolder(LANTOVA_SOURCE_DIR "/resources"))
        std::abort();
    HostLibPartApi::SetPackageLibraryFolder(GS::UniString(LANTOVA_SOURCE_DIR "/library"));
    gVF_Language = 1;
    API_EnvirParams envir;
    envir.serverInfo = {};
    envir.serverInfo.serverApplication = 1;
    if (CheckEnvironment(&envir) != APIAddon_Preload || RegisterInterface() != NoError || Initialize() != NoError)
        std::abort();
    gMain.pointData.Default();
    HostCalls::ClearLog();
    return host;
}

// The add-on unloaded and the host gone.
inline void Teardown(std::unique_ptr<SimHost>& host)
{
    FreeData();
    VF_AddonSettings_Free();
    host.reset();
    HostResources::Clear();
}

}  // namespace ImportCommandHarness
