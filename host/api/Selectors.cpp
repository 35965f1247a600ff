/*
 * Routes each family call of the interface, a family plus a four-character code, to the handler
 * registered for that pair. The public functions differ only in the family they hand to Dispatch,
 * which logs the call, finds the handler in one shared table and reports its result. The first
 * family call fills that table through InitSelectors; registering a selector or asking for one
 * does not. SelectorRegistered therefore answers false for the host's own selectors until a family
 * call or InitSelectors itself has run.
 */
#include "host/api/Selectors.hpp"

#include "host/api/ApiSave.hpp"
#include "host/dg/Pictures.hpp"

#include "host/api/Api3D.hpp"
#include "host/api/Api3DWindow.hpp"

#include "host/api/ApiLibPart.hpp"
#include "host/api/ApiEnvironment.hpp"
#include "host/api/Hooks.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/types/CallLog.hpp"
#include "host/api/GraphicInput.hpp"
#include "host/api/Menus.hpp"
#include "host/api/Progress.hpp"
#include "host/api/GeometrySelectors.hpp"
#include "host/api/SettingsDialogs.hpp"
#include "host/api/UserControlsApi.hpp"
#include "host/gsroot/Violations.hpp"

#include <map>
#include <string>
#include <utility>

namespace {

// Built on first use, so a static initialiser in another source file can register a selector
// whatever the order of initialisation.
std::map<std::pair<SelectorFamily, std::uint32_t>, SelectorHandler>& Table()
{
    static std::map<std::pair<SelectorFamily, std::uint32_t>, SelectorHandler> table;
    return table;
}

const char* FamilyName(SelectorFamily f)
{
    switch (f) {
    case SelectorFamily::Environment: return "ACAPI_Environment";
    case SelectorFamily::Database: return "ACAPI_Database";
    case SelectorFamily::Automate: return "ACAPI_Automate";
    case SelectorFamily::Interface: return "ACAPI_Interface";
    case SelectorFamily::Goodies: return "ACAPI_Goodies";
    case SelectorFamily::ElementTool: return "ACAPI_Element_Tool";
    case SelectorFamily::Edit: return "ACAPI_Element_Edit";
    case SelectorFamily::SolidLink: return "ACAPI_Element_SolidLink";
    case SelectorFamily::Command: return "ACAPI_Command";
    }
    return "ACAPI";
}

GSErrCode Dispatch(SelectorFamily family, std::uint32_t code, void* p1, void* p2, void* p3)
{
    static bool initialised = false;
    if (!initialised) {
        // Set before the registration runs, so a family call made from inside it would not start
        // it a second time.
        initialised = true;
        InitSelectors();
    }
    // Each selector's call name ("ACAPI_Database 'GWIN'") is made once: an
    // add-on asks some of them for every element it creates.
    static std::map<std::pair<SelectorFamily, std::uint32_t>, HostCalls::CallId> ids;
    auto known = ids.find({family, code});
    if (known == ids.end())
        known = ids.emplace(std::pair{family, code},
                            HostCalls::Intern(std::string(FamilyName(family)) + " '" + HostCalls::SelectorText(code) + "'"))
                    .first;
    const HostCalls::CallId id = known->second;
    // A non-zero answer is an injected failure. It goes back before the handler is looked up, so
    // no handler runs.
    if (GSErrCode injected = HostCalls::Enter(id, std::string_view{}))
        return injected;
    auto it = Table().find({family, code});
    if (it == Table().end()) {
        HostLog::RecordViolation(std::string(FamilyName(family)) + " '" + HostCalls::SelectorText(code) + "'",
                                 "selector not provided by the host");
        // The refusal is reported to the log in the same way as a handler's result.
        HostCalls::Leave(id, APIERR_NOTSUPPORTED);
        return APIERR_NOTSUPPORTED;
    }
    // Entries of a std::map stay in place when others are added, so a handler may register
    // selectors or make family calls while it runs.
    const GSErrCode result = it->second(p1, p2, p3);
    HostCalls::Leave(id, result);
    return result;
}

}  // namespace

void RegisterSelector(SelectorFamily family, std::uint32_t code, SelectorHandler handler)
{
    // A second registration of the same pair replaces the first. One made before the first family
    // call is itself replaced if InitSelectors registers that pair.
    Table()[{family, code}] = handler;
}

bool SelectorRegistered(SelectorFamily family, std::uint32_t code)
{
    return Table().count({family, code}) != 0;
}

GSErrCode ACAPI_Environment(std::uint32_t c, void* a, void* b, void* d) { return Dispatch(SelectorFamily::Environment, c, a, b, d); }
GSErrCode ACAPI_Database(std::uint32_t c, void* a, void* b, void* d) { return Dispatch(SelectorFamily::Database, c, a, b, d); }
GSErrCode ACAPI_Automate(std::uint32_t c, void* a, void* b, void* d) { return Dispatch(SelectorFamily::Automate, c, a, b, d); }
GSErrCode ACAPI_Interface(std::uint32_t c, void* a, void* b, void* d) { return Dispatch(SelectorFamily::Interface, c, a, b, d); }
GSErrCode ACAPI_Goodies(std::uint32_t c, void* a, void* b, void* d) { return Dispatch(SelectorFamily::Goodies, c, a, b, d); }

// Every area registers its selectors here, one line each.
void InitSelectors()
{
    // The order of these lines matters only if two areas register the same pair: the later one
    // wins.
    HostMenus::RegisterSelectors();
    HostInput::RegisterSelectors();
    HostProgress::RegisterSelectors();
    RegisterGeometrySelectors();
    HostLibPartApi::RegisterLibrarySelectors();
    RegisterProjectSelectors();
    Register3DSelectors();
    HostSave::RegisterSelectors();
    HostEnvironment::RegisterSelectors();
    // 'CPIC' and 'CMPI': the dialog manager's picture conversions.
    RegisterSelector(SelectorFamily::Goodies, 'CPIC', HostPictures::ConvertPictureSelector);
    RegisterSelector(SelectorFamily::Goodies, 'CMPI', HostPictures::ConvertMimeSelector);
    Host3DWindow::RegisterSelectors();
    HostUserControlsApi::RegisterSelectors();
    HostSettingsDialogs::RegisterSelectors();
}
