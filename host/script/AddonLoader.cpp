/*
 * Calls an add-on's entry points in a fixed order, stops at a refusal before Initialize and
 * gathers the answers in a LoadResult. After each entry point EndOfCall delivers the pending
 * notifications and then checks the user interface under that entry point's name, even when the
 * call failed.
 */
#include "host/script/AddonLoader.hpp"

#include "host/model/Notifications.hpp"
#include "host/script/UserInterface.hpp"

namespace HostAddon {

namespace {

std::string Utf8(const GS::UniString& s) { return s.ToCStr(GS::CC_UTF8); }

// Between two entry points the host runs its event loop: the batch of what
// the entry point did is delivered.
void EndOfCall(const char* name)
{
    HostModel::Notify::Deliver();
    HostUserInterface::CheckClean(name);
}

}  // namespace

LoadResult Load(const EntryPoints& entry)
{
    LoadResult r;
    // Checked up front, so an incomplete set has none of its entry points run.
    if (entry.checkEnvironment == nullptr || entry.registerInterface == nullptr || entry.initialize == nullptr ||
        entry.freeData == nullptr) {
        r.problem = "the plug-in lacks an entry point";
        return r;
    }
    API_EnvirParams envir{};
    ACAPI_GetReleaseNumber(&envir.serverInfo);
    r.addonType = entry.checkEnvironment(&envir);
    r.name = Utf8(envir.addOnInfo.name);
    r.description = Utf8(envir.addOnInfo.description);
    EndOfCall("CheckEnvironment");
    if (r.addonType == APIAddon_DontRegister) {
        r.problem = "CheckEnvironment answered 0: the add-on does not want to be loaded";
        return r;
    }
    r.registerError = entry.registerInterface();
    EndOfCall("RegisterInterface");
    if (r.registerError != NoError) {
        r.problem = "RegisterInterface failed with error " + std::to_string(r.registerError);
        return r;
    }
    // Set before Initialize runs: an error there goes into initializeError only, and the add-on
    // still counts as loaded.
    r.loaded = true;
    r.initializeError = entry.initialize();
    EndOfCall("Initialize");
    return r;
}

GSErrCode Unload(const EntryPoints& entry)
{
    // Without a FreeData there is nothing to call, which counts as success.
    if (entry.freeData == nullptr)
        return NoError;
    const GSErrCode err = entry.freeData();
    EndOfCall("FreeData");
    return err;
}

}  // namespace HostAddon
