// The plug-in's one exported symbol: the runner looks it up by name and gets
// the add-on's four entry points, whatever their C++ names mangle to.
#include "addon/4_front/Entry.hpp"
#include "host/script/AddonLoader.hpp"

#ifndef LANTOVA_ADDON_VERSION
#define LANTOVA_ADDON_VERSION "3.1"
#endif

extern "C" __attribute__((visibility("default"))) int LantovaPlus_EntryPoints(HostAddon::EntryPoints* out,
                                                                                const char** version)
{
    if (out == nullptr)
        return 1;
    out->checkEnvironment = [](API_EnvirParams* envir) -> std::int32_t { return CheckEnvironment(envir); };
    out->registerInterface = [] { return static_cast<GSErrCode>(RegisterInterface()); };
    out->initialize = [] { return static_cast<GSErrCode>(Initialize()); };
    out->freeData = [] { return static_cast<GSErrCode>(FreeData()); };
    if (version != nullptr)
        *version = LANTOVA_ADDON_VERSION;
    return 0;
}
