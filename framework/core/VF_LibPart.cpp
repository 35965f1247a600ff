#include "framework/core/VF_LibPart.hpp"

#include <cstring>

#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_Library.hpp"
#include "framework/core/quendra.hpp"
#include "host/api/Selectors.hpp"

namespace {

// An ancestry longer than this is a loop in damaged part files, not a real chain.
constexpr int kMaxAncestry = 256;

void Release(API_LibPart& part)
{
    delete part.location;
    part.location = nullptr;
}

void Zero(API_LibPart& part) { std::memset(static_cast<void*>(&part), 0, sizeof part); }

// The name before its last "."; the whole name when it has none.
VF_String WithoutExtension(VF_String const& name)
{
    const int dot = name.LastIndexOf('.');
    return dot < 0 ? name : name.Substring(0, static_cast<unsigned int>(dot));
}

// The last name of a path without its extension; empty when the "." starts the last name.
VF_String LastNameWithoutExtension(VF_Location const& location)
{
    const int slash = location.LastIndexOf('/');
    const unsigned int start = static_cast<unsigned int>(slash + 1);
    const VF_String last = location.Substring(start);
    const int dot = last.LastIndexOf('.');
    if (dot < 0)
        return last;
    return last.Substring(0, static_cast<unsigned int>(dot));
}

bool CopyUnID(char (&field)[API_UnIDLen], char const* unID)
{
    if (unID == nullptr || std::strlen(unID) >= API_UnIDLen)
        return false;  // a longer text cannot be a unique ID, and must not run past the field
    std::strcpy(field, unID);
    return true;
}

bool IdsMatch(char const* a, char const* b)
{
    const GSErrCode err = ACAPI_Goodies('COMP', const_cast<char*>(a), const_cast<char*>(b));
    return err == NoError || err == APIERR_NOTEQUALREVISION;
}

// The folder dialog's prompt: item 13 of the framework's string list.
VF_String FolderPrompt() { return VF_Resource_GetString(static_cast<short>(kVF_FrameworkStrings + gVF_Language), 13, false); }

}  // namespace

// ---------------------------------------------------------------------------
// Lookups

int VF_LibPart::Search(VF_String const& name, API_LibTypeID type, API_LibPart& part)
{
    Zero(part);
    part.typeID = type;
    if (!VF_LibPart::SetDocuName(part, name))
        return APIERR_BADNAME;
    const GSErrCode err = ACAPI_LibPart_Search(&part, false);
    if (err != NoError)
        return err;
    if (part.missingDef) {
        Release(part);
        return kVF_GeneralFailure;
    }
    return 0;
}

bool VF_LibPart::LibPart(VF_String const& name, API_LibTypeID type, API_LibPart& part)
{
    return Search(WithoutExtension(name), type, part) == 0;
}

bool VF_LibPart::LibPart(char const* name, API_LibTypeID type, API_LibPart& part)
{
    return LibPart(VF_String(name, VF_String::EncPlatform), type, part);
}

bool VF_LibPart::LibPart(char const* unID, API_LibPart& part)
{
    Zero(part);
    if (!CopyUnID(part.ownUnID, unID))
        return false;
    if (ACAPI_LibPart_Search(&part, false) != NoError)
        return false;
    if (part.missingDef) {
        Release(part);
        return false;
    }
    return true;
}

bool VF_LibPart::LibPart(long const& index, API_LibPart& part)
{
    Zero(part);
    part.index = static_cast<std::int32_t>(index);
    if (ACAPI_LibPart_Get(&part) != NoError)
        return false;
    if (part.missingDef) {
        Release(part);
        return false;
    }
    return true;
}

bool VF_LibPart::LibPart(VF_Location const& location, API_LibTypeID type, API_LibPart& part)
{
    return Search(LastNameWithoutExtension(location), type, part) == 0;
}

long VF_LibPart::Index(VF_String const& name, API_LibTypeID type)
{
    API_LibPart part;
    if (!LibPart(name, type, part))
        return -1;
    Release(part);
    return part.index;
}

long VF_LibPart::Index(char const* name, API_LibTypeID type)
{
    return Index(VF_String(name, VF_String::EncPlatform), type);
}

bool VF_LibPart::Exist(long const& index)
{
    API_LibPart part;
    if (!LibPart(index, part))
        return false;
    Release(part);
    return true;
}

bool VF_LibPart::Exist(VF_Location const& location, API_LibTypeID type)
{
    API_LibPart part;
    if (!LibPart(location, type, part))
        return false;
    Release(part);
    return true;
}

bool VF_LibPart::OwnUnID(VF_String const& name, API_LibTypeID type, VF_String& unID)
{
    unID = "";
    API_LibPart part;
    if (!LibPart(name, type, part))
        return false;
    Release(part);
    unID = VF_String(part.ownUnID, VF_String::EncPlatform);
    return true;
}

VF_String VF_LibPart::OwnUnID(long index)
{
    API_LibPart part;
    if (!LibPart(index, part))
        return VF_String("", VF_String::EncPlatform);
    Release(part);
    return VF_String(part.ownUnID, VF_String::EncPlatform);
}

bool VF_LibPart::DocuName(long index, VF_String& name)
{
    name = "";
    API_LibPart part;
    if (!LibPart(index, part))
        return false;
    Release(part);
    name = VF_String(part.docuName);
    return true;
}

VF_String VF_LibPart::DocuName(long index)
{
    VF_String name;
    if (!DocuName(index, name))
        name.SetToNullString();
    return name;
}

bool VF_LibPart::Location(long index, VF_Location& location)
{
    API_LibPart part;
    if (!LibPart(index, part))
        return false;
    if (part.location != nullptr)
        location.Set(*part.location);
    Release(part);
    return true;
}

bool VF_LibPart::Location(VF_Location const& file, API_LibTypeID type, VF_Location& location)
{
    API_LibPart part;
    if (!LibPart(file, type, part))
        return false;
    if (part.location != nullptr)
        location.Set(*part.location);
    Release(part);
    return true;
}

bool VF_LibPart::IsEmbedded(VF_Location& location)
{
    const int slash = location.LastIndexOf('/');
    const VF_String last = location.Substring(static_cast<unsigned int>(slash + 1));
    return VF_String::CompareIgnoreCase(last, 0, VF_String("rfs", VF_String::EncPlatform), 0, 0) == 0;
}

bool VF_LibPart::IsType(long const& index, API_Element& element, bool& is)
{
    is = quendra::ElementHelpers::GetTypeId(element) == API_ElemType_Object && Exist(index) && element.object.libInd == index;
    return is;
}

bool VF_LibPart::IsType(long const& index, API_Elem_Head& head, bool& is)
{
    is = false;
    if (quendra::ElementHelpers::GetTypeId(head) != API_ElemType_Object || !Exist(index))
        return is;
    API_Element element;
    std::memset(static_cast<void*>(&element), 0, sizeof element);
    element.header.guid = head.guid;
    if (ACAPI_Element_Get(&element) != NoError)
        return is;
    is = element.object.libInd == index;
    return is;
}

bool VF_LibPart::IsSuccessor(char* unID, VF_String const& name, bool& is, bool parentOnly)
{
    is = false;
    API_LibPart part;
    if (Search(name, API_LibTypeAny, part) != 0)
        return false;
    Release(part);
    if (IdsMatch(part.parentUnID, unID)) {
        is = true;
        return true;
    }
    if (parentOnly)
        return true;
    char parent[API_UnIDLen];
    for (int step = 0; step < kMaxAncestry; ++step) {
        std::memcpy(parent, part.parentUnID, sizeof parent);
        parent[API_UnIDLen - 1] = 0;
        // The root has no parent to compare; stopping here also serves a host
        // whose libraries do not hold the root part itself.
        if (IdsMatch(parent, kVF_RootObjectUnID))
            return true;
        if (!LibPart(parent, part))
            return false;
        Release(part);
        if (IdsMatch(part.parentUnID, unID)) {
            is = true;
            return true;
        }
        if (IdsMatch(part.ownUnID, kVF_RootObjectUnID))
            return true;
    }
    return true;  // the parents run in a circle: not a descendant
}

namespace {

// The part's index in the loaded libraries; -1 when they do not hold it,
// with `refused` set when the host refused the search instead.
long SearchIndex(VF_String const& name, API_LibTypeID type, bool& refused)
{
    API_LibPart part;
    const int err = VF_LibPart::Search(WithoutExtension(name), type, part);
    refused = err != 0 && err != APIERR_BADNAME && err != APIERR_BADID && err != kVF_GeneralFailure;
    if (err != 0)
        return -1;
    Release(part);
    return part.index;
}

// The loaded libraries, then the library folder beside the add-on, then a
// folder the user chooses. `checkLibs` is handed to the library loader. A
// refused search ends the lookup: loading libraries or asking the user for
// a folder would answer a part the host has, and change the project's
// libraries for nothing.
long IndexWithFallbacks(VF_String const& name, API_LibTypeID type, bool checkLibs)
{
    bool refused = false;
    long index = SearchIndex(name, type, refused);
    if (index != -1 || refused)
        return index;
    VF_Library::Load(checkLibs);
    index = SearchIndex(name, type, refused);
    if (index != -1 || refused)
        return index;
    if (VF_Library::Ask(FolderPrompt(), true))
        return SearchIndex(name, type, refused);
    return -1;
}

}  // namespace

long VF_LibPart::IndexFullLib(VF_String const& name, API_LibTypeID type)
{
    return IndexWithFallbacks(name, type, true);
}

long VF_LibPart::IndexFullLibNoCheckLibs(VF_String const& name, API_LibTypeID type)
{
    return IndexWithFallbacks(name, type, false);
}
