// The bodies a plan symbol may read from another part: only parts whose 3D
// script keeps to the subset the host reads, which is what it writes itself.
#include "host/library/Library.hpp"
#include "host/library/ParamRecords.hpp"
#include "host/library/Script.hpp"
#include "host/library/StandIn.hpp"

namespace HostStandIn {

bool NamedPartBodies(const GS::UniString& partName, std::vector<HostLibrary::ScriptBody>& bodies, std::string& error)
{
    bodies.clear();
    const HostLibrary::Part* part = HostLibrary::FindByName(partName, HostLibrary::kTypeObject);
    if (part == nullptr || part->missing) {
        error = "no library part \"" + std::string(partName.ToCStr(GS::CC_UTF8)) + "\" is loaded";
        return false;
    }
    std::vector<HostLibrary::ParamDef> defs;
    double a = 0, b = 0;
    HostLibrary::DefaultParams(*part, defs, a, b);
    API_AddParType** params = nullptr;
    if (HostLibrary::ParamsToHandle(defs, &params) != NoError) {
        error = "the parameters of \"" + std::string(partName.ToCStr(GS::CC_UTF8)) + "\" cannot be read";
        return false;
    }
    const Context context(params, a, b, 0.0, part->index);
    const bool ok = HostLibrary::ScriptBody3D(part->Data(), context, bodies, error);
    HostParams::Dispose(&params);
    if (!ok)
        bodies.clear();
    return ok;
}

}  // namespace HostStandIn
