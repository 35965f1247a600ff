/*
 * Lists the project's active libraries and adds folders to them through the host's environment
 * calls. One call fills an array of libraries and gives the index of the embedded one, which the
 * listing and the embedded-library lookup both rely on. Loading compares that listing with the
 * framework folder beside the add-on before adding it, while asking the user adds whatever folder
 * the dialog returns.
 */
#include "framework/core/VF_Library.hpp"

#include "host/api/ApiLibPart.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/FolderDialog.hpp"
#include "host/gsroot/Array.hpp"

namespace {

bool ReadLibraries(GS::Array<API_LibraryInfo>& list, std::int32_t& embedded)
{
    // Preset to -1, which matches no array position, so a project without an embedded library
    // needs no special case.
    embedded = -1;
    return ACAPI_Environment('GLIB', &list, &embedded) == NoError;
}

bool AddLibrary(VF_Location const& folder)
{
    IO::Location location = folder;
    return ACAPI_Environment('ALIB', &location) == NoError;
}

VF_Location FrameworkFolder()
{
    VF_Location addOn;
    addOn.AddOnLocation(true);
    VF_Location folder;
    folder.Set(addOn + "/" + kFullLibraryStr);
    return folder;
}

}  // namespace

bool VF_Library::Libraries(VF_List<VF_Location>& libraries)
{
    libraries.Reset();
    GS::Array<API_LibraryInfo> list;
    std::int32_t embedded = -1;
    if (!ReadLibraries(list, embedded))
        return false;
    for (GS::Array<API_LibraryInfo>::USize i = 0; i < list.GetSize(); ++i) {
        VF_Location location;
        location.Set(list[i].location);
        // Position 0 puts the embedded library in front and -1 appends the rest: A, B, C with
        // embedded index 1 grows as A, then B A, then B A C.
        libraries.AddData(location, static_cast<std::int32_t>(i) == embedded ? 0 : -1);
    }
    return true;
}

int VF_Library::GetEmbeddedLibraryLocation(VF_Location& location)
{
    GS::Array<API_LibraryInfo> list;
    std::int32_t embedded = -1;
    const GSErrCode err = ACAPI_Environment('GLIB', &list, &embedded);
    if (err != NoError)
        return err;
    // NoError is returned even when there is no embedded library, so callers must also check
    // whether the location was set.
    if (embedded >= 0 && static_cast<GS::Array<API_LibraryInfo>::USize>(embedded) < list.GetSize())
        location.Set(list[static_cast<GS::Array<API_LibraryInfo>::USize>(embedded)].location);
    return NoError;
}

bool VF_Library::Load(bool check)
{
    const VF_Location folder = FrameworkFolder();
    if (check) {
        // Only the folder beside this add-on counts: another add-on's (or an old
        // copy's) folder of the same name elsewhere may hold other versions of the parts.
        VF_List<VF_Location> libraries;
        // If the list cannot be read, the search is skipped and the folder is added as if it were
        // not active.
        if (Libraries(libraries))
            for (long i = libraries.GetCount() - 1; i >= 0; --i)
                if (VF_String::CompareIgnoreCase(libraries[i], 0, folder, 0, 0) == 0)
                    return true;
    }
    // A missing folder counts as success, as there is nothing to add.
    if (!folder.IsFolder())
        return true;
    return AddLibrary(folder);
}

bool VF_Library::Ask(VF_String const& message, bool withAddOnName)
{
    VF_String title = message;
    if (withAddOnName)
        title = VF_String(sett_ADDON_NAME, VF_String::EncPlatform) + ": " + message;
    DG::FolderDialog dialog;
    if (!title.IsEmpty())
        dialog.SetTitle(GS::UniString(title.GetBuffer(), title.GetLength()));
    // Cancelling returns before the host's library list is touched.
    if (!dialog.Invoke())
        return false;
    IO::Location chosen = dialog.GetFolder();
    return ACAPI_Environment('ALIB', &chosen) == NoError;
}
