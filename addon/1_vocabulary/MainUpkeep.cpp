// The project upkeep of the settings store that needs no kind of site object:
// clearing what earlier versions left behind and putting the framework's
// library folder among the project's libraries.
#include "addon/1_vocabulary/Main.hpp"

#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_Library.hpp"
#include "framework/core/VF_Location.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/core/quendra.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiAttributes.hpp"

#include <cstring>

namespace {

constexpr const char* kOldSlabInfo = "DE30 Slab";
constexpr const char* kOldHiddenLayer = "Lantova Hidden";

// The last component of a path: the text after its last "/", the whole text
// when there is none.
VF_String LastName(VF_String const& path)
{
    const int slash = path.LastIndexOf('/');
    return slash < 0 ? path : path.Substring(static_cast<unsigned int>(slash + 1));
}

}  // namespace

void Main::RemoveZRSlabs()
{
    const VF_String oldSlab(kOldSlabInfo, VF_String::EncASCII);
    GS::Array<API_Guid> slabs;
    GS::Array<API_Guid> all;
    if (ACAPI_Element_GetElemList(API_ElemType_Slab, &all) == NoError)
        for (GS::USize i = 0; i < all.GetSize(); ++i) {
            API_Element e;
            std::memset(&e, 0, sizeof e);
            e.header.guid = all[i];
            if (ACAPI_Element_Get(&e) == NoError &&
                VF_String::Compare(VF_Element::GetInfoString(e), 0, oldSlab, 0, 0) == 0)
                slabs.Push(all[i]);
        }
    API_Attribute layer;
    std::memset(&layer, 0, sizeof layer);
    layer.header.typeID = API_AttrType_Layer;
    std::strncpy(layer.header.name, kOldHiddenLayer, sizeof layer.header.name - 1);
    const bool layerFound = ACAPI_Attribute_Get(&layer) == NoError;
    // The host takes element deletions only inside an undo step.
    if (slabs.GetSize() > 0)
        ACAPI_CallUndoableCommand(VF_ToUniString(VF_Resource_GetString(static_cast<short>(32560 + gVF_Language), 2)),
                                  [&] { return ACAPI_Element_Delete(slabs); });
    if (layerFound)
        quendra::Attribute_Delete(layer.header);
}

void Main::ReloadLibrary()
{
    VF_Location addOn;
    addOn.AddOnLocation(true);
    VF_Location folder;
    folder.Set(addOn + "/" + kFullLibraryStr);
    GS::Array<API_LibraryInfo> libraries;
    std::int32_t embedded = -1;
    if (ACAPI_Environment('GLIB', &libraries, &embedded) != NoError)
        return;
    // The folder is recognised by its name as the host's file system compares
    // names: without regard to case, as the framework's own library check does.
    const VF_String name(kFullLibraryStr, VF_String::EncASCII);
    GS::Array<API_LibraryInfo> kept;
    for (GS::USize i = 0; i < libraries.GetSize(); ++i) {
        VF_Location location;
        location.Set(libraries[i].location);
        if (VF_String::CompareIgnoreCase(LastName(location), 0, name, 0, 0) != 0)
            kept.Push(libraries[i]);
    }
    // A package without the folder leaves the project without one rather
    // than refusing the whole list.
    if (folder.IsFolder())
        kept.Push({static_cast<IO::Location>(folder), GS::UniString(kFullLibraryStr)});
    ACAPI_Environment('SLIB', &kept);
}
