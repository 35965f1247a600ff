// Connects the project database with the library manager: which library
// indices exist, the default parameters of a part, and the actual parameters
// of a placed element for the library's parameter-owner access.
#include "host/types/ApiElements.hpp"
#include "host/io/FileSystem.hpp"
#include "host/library/Library.hpp"
#include "host/library/ParamRecords.hpp"
#include "host/model/ElementOps.hpp"
#include "host/model/ElementTypes.hpp"

namespace HostModel {

namespace {

bool PartExists(std::int32_t libInd)
{
    const HostLibrary::Part* part = HostLibrary::Get(libInd);
    return part != nullptr && !part->missing;
}

bool PartDefaults(std::int32_t libInd, ParamBlock& params)
{
    const HostLibrary::Part* part = HostLibrary::Get(libInd);
    if (part == nullptr || part->missing || part->type != HostLibrary::kTypeObject)
        return false;
    std::vector<HostLibrary::ParamDef> defs;
    double a = 0, b = 0;
    HostLibrary::DefaultParams(*part, defs, a, b);  // a part without 'PARD' has no parameters
    API_AddParType** handle = nullptr;
    if (HostLibrary::ParamsToHandle(defs, &handle) != NoError)
        return false;
    const bool ok = ParamsFromHandle(handle, params);
    HostParams::Dispose(&handle);
    return ok;
}

}  // namespace

GSErrCode ElementParams(const API_Guid& guid, double* a, double* b, API_AddParType*** params)
{
    const ElementRec* rec = TheProject().Find(guid);
    if (rec == nullptr)
        return TheProject().WasDeleted(guid) ? APIERR_DELETED : APIERR_BADID;
    if (!InfoOf(rec->elem.header.typeID).params)
        return APIERR_BADELEMENTTYPE;
    if (a != nullptr)
        *a = rec->elem.object.xRatio;
    if (b != nullptr)
        *b = rec->elem.object.yRatio;
    return params != nullptr ? ParamsToHandle(rec->memo->params, *params) : NoError;
}

void WireLibrary()
{
    SetLibraryHooks(LibraryHooks{PartExists, PartDefaults});
    // A new project's embedded library: <home>/projects/<name>/rfs, always loaded and first.
    std::error_code ec;
    const std::filesystem::path rfs = std::filesystem::path(HostHome::Path()) / "projects" / "Untitled" / "rfs";
    std::filesystem::create_directories(rfs, ec);
    HostLibrary::SetEmbeddedFolder(ec ? std::filesystem::path() : rfs);
}

}  // namespace HostModel
