// The suite marker files: at start-up, when the framework's suite add-on is
// present, this add-on leaves a one-record marker file in the host's special
// folder 14 named after itself and the host version; the suite writes its own.
#pragma once

#include "framework/core/VF_Location.hpp"
#include "host/api/ApiEnvironment.hpp"

// Codes of the framework's add-ons, -3 to 22.
using VF_Comm_AddOnsCode = int;

class VF_Comm {
public:
    static bool AddOnFileLocation(long const& hostVersion, VF_Location& location);
    static bool SuiteFileLocation(long const& hostVersion, VF_Location& location);
    static bool AddOnFileWrite(bool loaded);
    static bool AddOnFileRead();
    static void AddOnFileDelete();
    static void AddOnsFileDelete();
    static bool SuiteIsLoaded(bool& answeredCommand);
    static bool SuiteFileExist();
    static API_ModulID GetMDID(VF_Comm_AddOnsCode code);

    // The suite add-on's own module identifier.
    static API_ModulID SuiteMDID();
    // The host's main version (25 for this build).
    static long HostVersion();
};
