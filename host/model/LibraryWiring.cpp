// Connects the project database with the library manager: which library
// indices exist, the default parameters of a part, and the actual parameters
// of a placed element for the library's parameter-owner access.
#include "host/api/ApiElements.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/io/FileSystem.hpp"
#include "host/library/Library.hpp"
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
    double a = 0, b = 0;
    std::int32_t count = 0;
    API_AddParType** handle = nullptr;
    if (ACAPI_LibPart_GetParams(libInd, &a, &b, &count, &handle) != NoError)
        return false;
    const bool ok = ParamsFromHandle(handle, params);
    ACAPI_DisposeAddParHdl(&handle);
    return ok;
}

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
    return params != nullptr ? ParamsToHandle(rec->memo.params, *params) : NoError;
}

}  // namespace

void WireLibrary()
{
    SetLibraryHooks(LibraryHooks{PartExists, PartDefaults});
    HostLibPartApi::SetElementParamsProvider(ElementParams);
    // A new project's embedded library: <home>/projects/<name>/rfs, always loaded and first.
    std::error_code ec;
    const std::filesystem::path rfs = std::filesystem::path(HostHome::Path()) / "projects" / "Untitled" / "rfs";
    std::filesystem::create_directories(rfs, ec);
    HostLibrary::SetEmbeddedFolder(ec ? std::filesystem::path() : rfs);
}

}  // namespace HostModel
