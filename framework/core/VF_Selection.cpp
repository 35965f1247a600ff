/*
 * Reads the host's selection into matching lists of headers and element records, and makes lists
 * of elements the host's selection. Reading rests on the member GetSelected, which the static
 * overloads run on a local object; Get2DSelected runs it for section elements and then loads their
 * parents from the floor plan. Selecting goes the other way: headers become neighbour records in a
 * memory handle, which SelectHandle passes on and frees. Both readers may switch the host's
 * current window, which is shared state, so an exit after a switch has to switch back.
 */
#include "framework/core/VF_Selection.hpp"

#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Neig.hpp"
#include "framework/core/quendra.hpp"

#include <cstring>

namespace {

using EH = quendra::ElementHelpers;

bool IsSectionWindow(API_WindowTypeID kind)
{
    return kind == API_WindowType_Section || kind == API_WindowType_Elevation ||
           kind == API_WindowType_InteriorElevation;
}

// The range test relies on the host numbering these kinds in a row, from window to lamp.
bool HasLibPart(API_ElemTypeID type) { return type >= API_ElemType_Window && type <= API_ElemType_Lamp; }

// Doors share the window record and lamps the object record. The result 0 stands for an element
// without a library part.
long LibIndexOf(API_Element const& e)
{
    const API_ElemTypeID type = EH::GetTypeId(e);
    if (type == API_ElemType_Window || type == API_ElemType_Door)
        return e.window.libInd;
    if (type == API_ElemType_Object || type == API_ElemType_Lamp)
        return e.object.libInd;
    return 0;
}

// The function pointer fetches the header, so one body serves lists of elements and of headers.
// Skipped headers make the handle shorter than the list, so positions in the two need not agree.
template <typename T>
bool ListToNeigs(VF_List<T>& list, API_Neig*** handle, API_Elem_Head const& (*head)(T const&))
{
    VF_List<API_Neig> neigs;
    for (long i = 0; i < list.GetCount(); ++i) {
        API_Neig neig;
        if (VF_Neig::FromHeader(neig, head(list[i])))
            neigs.AddData(neig, -1);
    }
    return VF_Selection::ToNeigsPriv(neigs, handle);
}

API_Elem_Head const& HeadOfElement(API_Element const& e) { return e.header; }
API_Elem_Head const& HeadOfHead(API_Elem_Head const& h) { return h; }

// Takes over the handle and frees it whether or not the host accepts the selection; the caller
// must not use it afterwards.
bool SelectHandle(API_Neig** handle, bool add)
{
    // The handle carries no count of its own, so the number of records comes from its size in
    // bytes.
    const long n = BMGetHandleSize(reinterpret_cast<GSHandle>(handle)) / static_cast<long>(sizeof(API_Neig));
    GS::Array<API_Neig> neigs;
    for (long i = 0; i < n; ++i)
        neigs.Push((*handle)[i]);
    const GSErrCode err = ACAPI_Element_Select(neigs, add);
    BMKillHandle(reinterpret_cast<GSHandle>(handle));
    return err == NoError;
}

}  // namespace

// Adding to both lists together keeps headers[i] the header of elements[i].
void VF_Selection::Append(API_Element const& element)
{
    headers.AddData(element.header, -1);
    elements.AddData(element, -1);
}

bool VF_Selection::GetSelected(bool reset, API_ElemTypeID const& type, bool editableOnly, bool planFrom3D,
                               long libIndex)
{
    // A refused window or element read fails the query: a selection read
    // in the wrong window, or missing an element, is not the user's.
    API_WindowTypeID window = API_WindowType_None;
    if (VF_Database::WindowType(window) != NoError)
        return false;
    const bool in3D = window == API_WindowType_3D;
    const bool inSection = IsSectionWindow(window);
    if (reset) {
        headers.Reset();
        elements.Reset();
    }
    API_SelectionInfo info;
    // Zeroing first means the marquee test below sees null if the host fills nothing in.
    std::memset(&info, 0, sizeof info);
    GS::Array<API_Neig> neigs;
    const GSErrCode err = ACAPI_Selection_Get(&info, &neigs, editableOnly, true, 0);
    // The marquee handle is freed before any of the returns below, so an empty or refused
    // selection does not leak it.
    if (info.marquee != nullptr)
        BMKillHandle(info.marquee);
    if (err == APIERR_NOSEL || (err == NoError && info.typeID == API_SelEmpty))
        return true;
    if (err != NoError)
        return false;
    bool switched = false;
    if (in3D && planFrom3D) {
        if (VF_Database::SwitchTo(API_WindowType_FloorPlan) != NoError)
            return false;
        switched = true;
    }
    // The loop below indexes the array, so the host's count is cut to the records received: a
    // count of 5 with 3 records gives 3.
    long n = editableOnly ? info.sel_nElemEdit : info.sel_nElem;
    if (n > static_cast<long>(neigs.GetSize()))
        n = static_cast<long>(neigs.GetSize());
    for (long i = 0; i < n; ++i) {
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = neigs[static_cast<GS::USize>(i)].guid;
        if (ACAPI_Element_Get(&element) != NoError) {
            // The early return has to undo the switch as well, or the user would be left in the
            // floor plan.
            if (switched)
                VF_Database::SwitchTo(API_WindowType_3D);
            return false;
        }
        // In section-like windows a section element also passes for the type
        // of the model element it shows.
        const API_ElemTypeID elemType = EH::GetTypeId(element);
        const bool shows = inSection && elemType == API_ElemType_SectElem && EH::GetSectTypeId(element) == type;
        if (type != API_ElemType_None && elemType != type && !shows)
            continue;
        if (libIndex > 0 && (!HasLibPart(EH::GetTypeId(element)) || LibIndexOf(element) != libIndex))
            continue;
        Append(element);
    }
    if (switched)
        VF_Database::SwitchTo(API_WindowType_3D);
    return true;
}

bool VF_Selection::Get2DSelected(bool reset, API_ElemTypeID const& type, bool editableOnly, long libIndex)
{
    if (reset) {
        headers.Reset();
        elements.Reset();
    }
    API_WindowTypeID window = API_WindowType_None;
    if (VF_Database::WindowType(window) != NoError)
        return false;
    if (!IsSectionWindow(window))
        return GetSelected(reset, type, editableOnly, true, libIndex);
    // Section elements are not library parts themselves, so a library filter here would drop them
    // all; -1 turns it off and the parents are tested below.
    VF_Selection sections;
    if (!sections.GetSelected(true, API_ElemType_SectElem, editableOnly, false, -1))
        return false;
    // The window is remembered before the switch, so that the later exits can return to this very
    // one and not just to one of its kind.
    API_WindowInfo remembered;
    if (VF_Database::Current(remembered) != NoError || VF_Database::SwitchTo(API_WindowType_FloorPlan) != NoError)
        return false;
    for (long i = 0; i < sections.elements.GetCount(); ++i) {
        API_Element const& sect = sections.elements[i];
        // The section element already knows the type of its model element, so a wrong type is
        // skipped without loading the parent.
        if (type != API_ElemType_None && EH::GetSectTypeId(sect) != type)
            continue;
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = sect.sectElem.parentGuid;
        if (ACAPI_Element_Get(&element) != NoError) {
            VF_Database::Restore(remembered);
            return false;
        }
        const long lib = LibIndexOf(element);
        if (libIndex > 0 && HasLibPart(EH::GetTypeId(element)) && lib > 0 && lib != libIndex)
            continue;
        Append(element);
    }
    // A window that cannot be restored fails the query, although the elements found are already in
    // the lists.
    return VF_Database::Restore(remembered) == NoError;
}

bool VF_Selection::GetSelected(VF_List<API_Elem_Head>& heads, bool reset, API_ElemTypeID const& type,
                               bool editableOnly, bool planFrom3D, long libIndex)
{
    if (reset)
        heads.Reset();
    VF_Selection sel;
    const bool ok = sel.GetSelected(true, type, editableOnly, planFrom3D, libIndex);
    // Headers read before a failure are inserted too, so only the return value tells a partial
    // result from a full one.
    heads.InsertData(sel.headers, -1);
    return ok;
}

bool VF_Selection::GetSelected(VF_List<API_Element>& list, bool reset, API_ElemTypeID const& type,
                               bool editableOnly, bool planFrom3D, long libIndex)
{
    if (reset)
        list.Reset();
    VF_Selection sel;
    const bool ok = sel.GetSelected(true, type, editableOnly, planFrom3D, libIndex);
    list.InsertData(sel.elements, -1);
    return ok;
}

long VF_Selection::GetNSelected(bool reset, API_ElemTypeID const& type, bool editableOnly, bool planFrom3D,
                                long libIndex)
{
    VF_Selection sel;
    // A failed query gives -1, to keep it apart from an empty selection, which gives 0.
    if (!sel.GetSelected(reset, type, editableOnly, planFrom3D, libIndex))
        return -1;
    return sel.elements.GetCount();
}

bool VF_Selection::Select(VF_List<API_Element>& list, bool add)
{
    API_Neig** handle = nullptr;
    if (!ToNeigsPriv(list, &handle))
        return false;
    return SelectHandle(handle, add);
}

bool VF_Selection::Select(VF_List<API_Elem_Head>& heads, bool add)
{
    API_Neig** handle = nullptr;
    if (!ToNeigsPriv(heads, &handle))
        return false;
    return SelectHandle(handle, add);
}

bool VF_Selection::SelectPriv(API_Elem_Head const& head, bool add)
{
    GSHandle room = BMAllocateHandle(static_cast<GSSize>(sizeof(API_Neig)), ALLCLEAR, 0);
    if (room == nullptr)
        return true;
    auto** handle = reinterpret_cast<API_Neig**>(room);
    // The record is written straight into the handle's block. A header without a neighbour kind
    // leaves nothing to select and counts as success; the handle is freed here because
    // SelectHandle is not reached.
    if (!VF_Neig::FromHeader(**handle, head)) {
        BMKillHandle(room);
        return true;
    }
    return SelectHandle(handle, add);
}

// The caller's pointer is set before the null test, so after a failed allocation it holds null and
// not an old value.
bool VF_Selection::ToNeigsPriv(VF_List<API_Neig>& neigs, API_Neig*** handle)
{
    const long n = neigs.GetCount();
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(n * static_cast<long>(sizeof(API_Neig))), ALLCLEAR, 0);
    *handle = reinterpret_cast<API_Neig**>(h);
    if (h == nullptr)
        return false;
    // An empty list gives a handle of size 0, and its data pointer is not used.
    if (n > 0)
        std::memcpy(*h, neigs.GetData(), static_cast<std::size_t>(n) * sizeof(API_Neig));
    return true;
}

bool VF_Selection::ToNeigsPriv(VF_List<API_Element>& list, API_Neig*** handle)
{
    return ListToNeigs(list, handle, &HeadOfElement);
}

bool VF_Selection::ToNeigsPriv(VF_List<API_Elem_Head>& list, API_Neig*** handle)
{
    return ListToNeigs(list, handle, &HeadOfHead);
}
