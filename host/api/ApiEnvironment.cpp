/*
 * Answers an add-on's questions about the host it runs in from one settings record that lives as
 * long as the process. The setters change that record, and the selector handlers and ACAPI
 * functions read it, so a change shows in the next call. The handlers can be reached by selector
 * once RegisterSelectors has run; each refuses a null record with APIERR_BADPARS. Reset puts the
 * defaults back and leaves the selectors registered.
 */
#include "host/api/ApiEnvironment.hpp"

#include "host/types/CallLog.hpp"
#include "host/api/Selectors.hpp"
#include "host/io/FileSystem.hpp"
#include "host/api/Hooks.hpp"

#include <cstdio>
#include <cstring>

namespace HostEnvironment {

namespace {

struct Settings {
    std::int32_t mainVersion = 25;
    std::int32_t releaseVersion = 0;
    std::string languageCode = "INT";
    bool companion = false;
    bool keptInMemory = false;
    std::int16_t lengthDecimals = 3;
    API_DisplayOptions display{1, {}, {}};
};

// Built on first use, so the record is ready whatever order static objects start in. The unnamed
// namespace lies inside HostEnvironment, which is why the ACAPI functions at the end can still
// reach it as HostEnvironment::S().
Settings& S()
{
    static Settings settings;
    return settings;
}

}  // namespace

void SetRelease(std::int32_t mainVersion, std::int32_t releaseVersion)
{
    S().mainVersion = mainVersion;
    S().releaseVersion = releaseVersion;
}

void SetLanguageCode(const std::string& code) { S().languageCode = code; }
const std::string& LanguageCode() { return S().languageCode; }
void SetCompanionPresent(bool present) { S().companion = present; }
bool CompanionPresent() { return S().companion; }
bool KeptInMemory() { return S().keptInMemory; }
void SetLengthDecimals(std::int16_t decimals) { S().lengthDecimals = decimals; }
void Reset() { S() = Settings{}; }

namespace {

// Goes through ACAPI_GetReleaseNumber, so the selector and the direct call cannot give different
// answers.
GSErrCode ApplicationInfo(void* p1, void*, void*)
{
    auto* info = static_cast<API_ServerApplicationInfo*>(p1);
    if (info == nullptr)
        return APIERR_BADPARS;
    ACAPI_GetReleaseNumber(info);
    return NoError;
}

GSErrCode WorkingUnits(void* p1, void*, void*)
{
    auto* prefs = static_cast<API_WorkingUnitPrefs*>(p1);
    if (prefs == nullptr)
        return APIERR_BADPARS;
    *prefs = API_WorkingUnitPrefs{};
    // The cleared record already says metres and decimal degrees, both 0, so only the decimals
    // remain to be filled in.
    prefs->lengthDecimals = S().lengthDecimals;
    prefs->angleDecimals = 2;
    return NoError;
}

GSErrCode GetDisplayOptions(void* p1, void*, void*)
{
    auto* options = static_cast<API_DisplayOptions*>(p1);
    if (options == nullptr)
        return APIERR_BADPARS;
    *options = S().display;
    return NoError;
}

GSErrCode ChangeDisplayOptions(void* p1, void*, void*)
{
    const auto* options = static_cast<const API_DisplayOptions*>(p1);
    // The field is unsigned, so one upper bound covers the range 0 to 2; a 3 is refused before the
    // stored options are touched.
    if (options == nullptr || options->cameraDisplay > 2)
        return APIERR_BADPARS;
    S().display = *options;
    return NoError;
}

}  // namespace

void RegisterSelectors()
{
    RegisterSelector(SelectorFamily::Environment, 'APPL', ApplicationInfo);
    RegisterSelector(SelectorFamily::Environment, 'GPRF', WorkingUnits);
    RegisterSelector(SelectorFamily::Environment, 'GDOP', GetDisplayOptions);
    RegisterSelector(SelectorFamily::Environment, 'CDOP', ChangeDisplayOptions);
}

}  // namespace HostEnvironment

GSErrCode ACAPI_GetOwnLocation(IO::Location* ownFileLoc)
{
    if (GSErrCode e = HostCalls::Enter("ACAPI_GetOwnLocation"))
        return e;
    if (ownFileLoc == nullptr)
        return APIERR_BADPARS;
    *ownFileLoc = IO::Location(HostHome::OwnFile().c_str());
    return NoError;
}

bool ACAPI_GetReleaseNumber(API_ServerApplicationInfo* info)
{
    HostCalls::Enter("ACAPI_GetReleaseNumber");
    if (info == nullptr)
        return false;
    std::memset(info, 0, sizeof *info);
    info->serverApplication = 1;
    info->mainVersion = HostEnvironment::S().mainVersion;
    info->releaseVersion = HostEnvironment::S().releaseVersion;
    // The field has 8 bytes: a longer code is cut to 7 characters and the terminator.
    std::snprintf(info->languageCode, sizeof info->languageCode, "%s", HostEnvironment::S().languageCode.c_str());
    return true;
}

GSErrCode ACAPI_KeepInMemory(bool keepIt)
{
    if (GSErrCode e = HostCalls::Enter("ACAPI_KeepInMemory", keepIt ? "true" : "false"))
        return e;
    HostEnvironment::S().keptInMemory = keepIt;
    HostCalls::Leave("ACAPI_KeepInMemory", NoError);
    return NoError;
}

GSErrCode ACAPI_Command_Test(const API_ModulID* mdid, std::uint32_t cmdID, std::int32_t cmdVersion)
{
    char detail[96];
    std::snprintf(detail, sizeof detail, "%08X/%08X '%s' %d", mdid != nullptr ? mdid->developerID : 0u,
                  mdid != nullptr ? mdid->localID : 0u, HostCalls::SelectorText(cmdID).c_str(), cmdVersion);
    if (GSErrCode e = HostCalls::Enter("ACAPI_Command_Test", detail))
        return e;
    GSErrCode result = APIERR_MODULNOTINSTALLED;
    // The module's ids are not compared; a non-null record is enough. With the companion present,
    // 'SUIT' of version 0 gives NoError, while version 1 leaves APIERR_MODULNOTINSTALLED in place.
    if (mdid != nullptr && cmdID == 'SUIT' && cmdVersion == 0 && HostEnvironment::CompanionPresent())
        result = NoError;
    HostCalls::Leave("ACAPI_Command_Test", result);
    return result;
}
