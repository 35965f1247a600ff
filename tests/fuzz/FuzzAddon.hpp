// A fresh simulated host per input with the add-on's resources and its own
// library (the built-in library beside it), for the entry points that run
// the add-on's code over what they read. Leaving host handles or pointers
// alive is a finding: the entry point aborts.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/core/VF_AddonSettings.hpp"
#include "framework/core/VF_Language.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/script/SimHost.hpp"

#ifndef LANTOVA_SOURCE_DIR
#error "fuzz entry points are built with LANTOVA_SOURCE_DIR"
#endif

namespace Fuzz {

class AddonHost {
public:
    AddonHost() : host_(std::make_unique<SimHost>())
    {
        SimHost::ResetUserInterface();
        SimHost::LoadResources(LANTOVA_SOURCE_DIR "/resources");
        HostLibPartApi::SetPackageLibraryFolder(GS::UniString(LANTOVA_SOURCE_DIR "/library"));
        ACAPI_Register_BuiltInLibrary();  // as the add-on's RegisterInterface does
        gVF_Language = 1;
    }
    ~AddonHost()
    {
        VF_AddonSettings_Free();
        SimHost::ClearAnswers();
        SimHost::ResetUserInterface();
        for (const std::string& p : host_->TearDownProblems())
            if (p.find("left alive") != std::string::npos)
                std::abort();
        SimHost::ClearViolations();
        host_.reset();
        SimHost::ClearResources();
        gVF_Language = 1;
    }
    AddonHost(const AddonHost&) = delete;
    AddonHost& operator=(const AddonHost&) = delete;

    SimHost& Host() { return *host_; }

private:
    std::unique_ptr<SimHost> host_;
};

}  // namespace Fuzz
