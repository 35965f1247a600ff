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

#include "AllHeap.hpp"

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
