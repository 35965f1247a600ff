// Environment services of the host interface: the add-on's own file, the host's
// release, and the command test by which an add-on asks whether another one is
// present.
#pragma once

#include <cstdint>
#include <string>

#include "host/types/ApiErrors.hpp"
#include "host/gsroot/UniString.hpp"
#include "host/io/Location.hpp"

// The identifier of an add-on module: {developer id; local id}.
struct API_ModulID {
    std::uint32_t developerID;
    std::uint32_t localID;
};

// What the host tells about itself.
struct API_ServerApplicationInfo {
    std::int32_t serverApplication;  // 1: the host proper
    std::int32_t mainVersion;        // the main release, 25
    std::int32_t releaseVersion;     // the minor release, 0
    char languageCode[8];            // "INT", "AUT" ...
};

// 'GPRF' (host-defined): the working-unit preferences.
struct API_WorkingUnitPrefs {
    std::int32_t lengthUnit;      // 0 metres
    std::int16_t lengthDecimals;  // 3 unless a test sets another
    std::int16_t reserved0;
    std::int32_t angleUnit;       // 0 decimal degrees
    std::int16_t angleDecimals;   // 2
    std::int16_t reserved1;
};

// 'GDOP' / 'CDOP' (host-defined): the plan's display options. View state:
// not saved with the project.
struct API_DisplayOptions {
    std::uint8_t cameraDisplay;  // cameras shown in the plan: 0 none, 1 the selected path's, 2 every camera
    std::uint8_t reserved0[7];
    std::int32_t reserved[4];
};

// What the add-on tells about itself at loading.
struct API_AddOnInfo {
    GS::UniString name;
    GS::UniString description;
};

// The record of CheckEnvironment: the host's information in, the add-on's out.
struct API_EnvirParams {
    API_ServerApplicationInfo serverInfo;
    API_AddOnInfo addOnInfo;
};

// CheckEnvironment's answer.
enum API_AddonType : std::int32_t {
    APIAddon_DontRegister = 0,
    APIAddon_Normal = 1,
    APIAddon_Preload = 2,  // loaded at start-up and kept
};

// The location of the add-on's own file.
GSErrCode ACAPI_GetOwnLocation(IO::Location* ownFileLoc);
// Fills the server information; false only for a null record.
bool ACAPI_GetReleaseNumber(API_ServerApplicationInfo* serverApplicationInfo);
// 0 when the module answers the command; the host knows one command, 'SUIT'
// of version 0, answered while the companion switch is on. Otherwise
// APIERR_MODULNOTINSTALLED.
GSErrCode ACAPI_Command_Test(const API_ModulID* mdid, std::uint32_t cmdID, std::int32_t cmdVersion);

// Asks the host to keep (or no longer keep) the add-on loaded between calls.
GSErrCode ACAPI_KeepInMemory(bool keepIt);
