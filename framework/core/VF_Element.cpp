/*
 * Creates, reads, compares, changes and deletes host elements, and moves between host databases
 * where the work needs it. Creation from the 3D window goes by way of the floor plan, joins the
 * new element to an existing selection and ends back in a rebuilt 3D model. Masks and merges share
 * one pair of field tables, walked by ForEachField, so a field added there takes part in both. The
 * created-element hook is the one piece of state kept between calls. Memo handles are owned, so
 * each path that takes them over must also release them.
 */
#include "framework/core/VF_Element.hpp"

#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Params.hpp"
#include "framework/core/VF_Selection.hpp"
#include "framework/core/quendra.hpp"
#include "host/api/Selectors.hpp"

#include <cmath>
#include <cstring>

namespace {

using EH = quendra::ElementHelpers;

GSErrCode Rebuild3D()
{
    bool onlyChanged = false;
    return ACAPI_Automate('RBLD', &onlyChanged);
}

// Back to the 3D model after a creation from the 3D window, rebuilt.
void BackTo3D()
{
    // The rebuild acts on the current database, so it runs only after the switch has succeeded.
    if (VF_Database::SwitchTo(API_WindowType_3D) == NoError)
        Rebuild3D();
}

// Copies a handle's bytes into a new handle that the caller owns. A null source or a failed
// allocation gives null; a zero-sized source gives an empty handle, because the copy step is
// skipped.
GSHandle DupHandle(GSHandle h)
{
    if (h == nullptr)
        return nullptr;
    const GSSize size = BMGetHandleSize(h);
    GSHandle copy = BMAllocateHandle(size, ALLCLEAR, 0);
    if (copy != nullptr && size > 0)
        std::memcpy(*copy, *h, static_cast<std::size_t>(size));
    return copy;
}

// A null source leaves the target member as it was. Otherwise the target pointer is overwritten
// without being freed, so the target must not own a handle there beforehand.
template <typename T>
void DupMember(T** const& from, T**& to)
{
    if (from != nullptr)
        to = reinterpret_cast<T**>(DupHandle(reinterpret_cast<GSHandle>(from)));
}

// --- change masks ---------------------------------------------------------

bool RealsDiffer(double a, double b) { return a < b || a > b || std::isnan(a) || std::isnan(b); }

// Each axis has a tolerance of 1e-7: 1.0 and 1.00000005 count as equal, 1.0 and 1.000001 do not.
// The negated comparison makes a NaN coordinate count as different, which a plain "greater or
// equal" test would miss.
bool CoordsDiffer(const API_Coord& a, const API_Coord& b)
{
    return !(std::fabs(a.x - b.x) < 1e-7) || !(std::fabs(a.y - b.y) < 1e-7);
}

enum class FieldKind { Bytes, Real, Coord };

// One compared field of the element record: its place, size and kind, and
// whether SetElement takes it over.
struct Field {
    // Counted from the start of the header or object record but added to the address of the whole
    // API_Element, so the tables rely on both records starting at its first byte.
    std::size_t offset;
    std::size_t size;
    FieldKind kind;
    // False keeps the field out of SetElement, while SetMask still marks it when it differs.
    bool merged;
};

// Four header fields for every type.
const Field kHeadFields[] = {
    Field{offsetof(API_Elem_Head, variationID), sizeof(API_ElemVariationID), FieldKind::Bytes, true},
    Field{offsetof(API_Elem_Head, groupGuid), sizeof(API_Guid), FieldKind::Bytes, true},
    Field{offsetof(API_Elem_Head, layer), sizeof(std::int32_t), FieldKind::Bytes, true},
    Field{offsetof(API_Elem_Head, floorInd), sizeof(std::int16_t), FieldKind::Bytes, true},
};

// The object record's fields. The own-attribute switches with their option
// bytes, and the further switch with its setting, are compared but left to
// the target on a merge.
const Field kObjectFields[] = {
    Field{offsetof(API_ObjectType, libInd), sizeof(std::int32_t), FieldKind::Bytes, true},
    Field{offsetof(API_ObjectType, pos), sizeof(API_Coord), FieldKind::Coord, true},
    Field{offsetof(API_ObjectType, angle), sizeof(double), FieldKind::Real, true},
    Field{offsetof(API_ObjectType, level), sizeof(double), FieldKind::Real, true},
    Field{offsetof(API_ObjectType, xRatio), sizeof(double), FieldKind::Real, true},
    Field{offsetof(API_ObjectType, yRatio), sizeof(double), FieldKind::Real, true},
    Field{offsetof(API_ObjectType, stored1), sizeof(double), FieldKind::Real, true},
    Field{offsetof(API_ObjectType, stored2), sizeof(double), FieldKind::Real, true},
    Field{offsetof(API_ObjectType, pen), sizeof(std::int16_t), FieldKind::Bytes, true},
    Field{offsetof(API_ObjectType, ltypeInd), sizeof(std::int32_t), FieldKind::Bytes, true},
    Field{offsetof(API_ObjectType, mat), sizeof(std::int32_t), FieldKind::Bytes, true},
    Field{offsetof(API_ObjectType, useObjMat), 4, FieldKind::Bytes, false},
    Field{offsetof(API_ObjectType, reflected), sizeof(bool), FieldKind::Bytes, true},
    Field{offsetof(API_ObjectType, useObjSectAttrs), 7, FieldKind::Bytes, false},
    Field{offsetof(API_ObjectType, switch1), sizeof(bool), FieldKind::Bytes, false},
    Field{offsetof(API_ObjectType, setting1), sizeof(std::int32_t), FieldKind::Bytes, false},
    Field{offsetof(API_ObjectType, scale1), sizeof(double), FieldKind::Real, true},
    Field{offsetof(API_ObjectType, scale2), sizeof(double), FieldKind::Real, true},
};

// Copies values into typed locals before comparing them, so the raw byte addresses are never read
// through a double or coordinate pointer. The field's size matters here for the Bytes kind alone;
// Real and Coord use the size of their local type.
bool FieldDiffers(const Field& f, const API_Element& a, const API_Element& b)
{
    const char* pa = reinterpret_cast<const char*>(&a) + f.offset;
    const char* pb = reinterpret_cast<const char*>(&b) + f.offset;
    switch (f.kind) {
    case FieldKind::Real: {
        double x, y;
        std::memcpy(&x, pa, sizeof x);
        std::memcpy(&y, pb, sizeof y);
        return RealsDiffer(x, y);
    }
    case FieldKind::Coord: {
        API_Coord x, y;
        std::memcpy(&x, pa, sizeof x);
        std::memcpy(&y, pb, sizeof y);
        return CoordsDiffer(x, y);
    }
    case FieldKind::Bytes:
        break;
    }
    return std::memcmp(pa, pb, f.size) != 0;
}

// Visits the header fields, then the object fields if `a` is an object; any other type, lamps
// included, is compared by its header alone. Only `a` is asked for its type, so callers must first
// make sure that both elements have the same one.
template <typename Visit>
void ForEachField(const API_Element& a, Visit visit)
{
    for (const Field& f : kHeadFields)
        visit(f);
    if (EH::GetTypeId(a) == API_ElemType_Object)
        for (const Field& f : kObjectFields)
            visit(f);
}

}  // namespace

// --- creation ---------------------------------------------------------------

void VF_Element::ReleaseMemo(API_ElementMemo& memo) { ACAPI_DisposeElemMemoHdls(&memo); }

namespace {
VF_Element::CreatedHook gCreatedHook = nullptr;

// Passes the host's result through unchanged and tells the hook on success only. The element comes
// by reference, so its guid is read after the create call in the first argument has run.
GSErrCode Created(GSErrCode err, API_Element const& element)
{
    if (err == NoError && gCreatedHook != nullptr)
        gCreatedHook(element.header.guid);
    return err;
}
}  // namespace

void VF_Element::SetCreatedHook(CreatedHook hook) { gCreatedHook = hook; }

// Outside the 3D window this is a single host call. From the 3D window it switches to the floor
// plan, reads the selection, creates the element, extends the selection if there was one, and
// returns to 3D. With `disposeMemo` set, the memo's contents are gone on return even after an
// error, so the caller must not use or release them again.
GSErrCode VF_Element::Create(API_Element& element, API_ElementMemo* memo, bool disposeMemo)
{
    // The memo goes on every path when the caller hands it over.
    auto release = [&] {
        if (memo != nullptr && disposeMemo)
            ReleaseMemo(*memo);
    };
    // A window the host will not tell is not guessed at: made in the 3D
    // model's database the element would be refused, or land where the
    // caller does not look for it.
    API_WindowTypeID window = API_WindowType_None;
    if (const GSErrCode err = VF_Database::WindowType(window)) {
        release();
        return err;
    }
    if (window != API_WindowType_3D) {
        const GSErrCode err = Created(ACAPI_Element_Create(&element, memo), element);
        release();
        return err;
    }
    // The 3D model is read-only: create in the floor plan, then come back.
    if (const GSErrCode err = VF_Database::SwitchTo(API_WindowType_FloorPlan)) {
        release();
        return err;
    }
    VF_Selection selection;
    // Read before the creation, so the count covers just what the user had selected. -1 stands for
    // a failed read, which ends the call before anything is made, and 0 for an empty selection.
    const long selected = selection.GetSelected(true, API_ElemType_None, false, false, -1)
                              ? selection.elements.GetCount()
                              : -1;
    if (selected == -1) {
        BackTo3D();
        release();
        return VF_GeneralFailure;
    }
    const GSErrCode err = Created(ACAPI_Element_Create(&element, memo), element);
    release();
    // With nothing selected beforehand the new element is not selected either; after a failed
    // creation there is nothing to select.
    if (selected == 0 || err != NoError) {
        BackTo3D();
        return err;
    }
    // Elements were selected: the new one joins them. The 3D model is made
    // current again here too; leaving the floor plan current would make the
    // caller's next 3D read or rebuild look at the wrong database.
    const bool added = VF_Selection::SelectPriv(element.header, true);
    BackTo3D();
    // The element already exists at this point and the hook has been told of it, so a failure here
    // means that it could not be added to the selection, not that nothing was created.
    return added ? NoError : VF_GeneralFailure;
}

// Reads the element behind a neighbour record in the database where it lives, then makes the
// remembered database current again. In section, elevation and interior elevation windows, a
// section element is replaced by its parent, read from the floor plan, while other elements are
// read in place. From any other window the read goes through the floor plan.
GSErrCode VF_Element::NeigToElement(API_Neig const& neig, API_Element& element, API_ElementMemo* memo)
{
    API_WindowTypeID window = API_WindowType_None;
    if (const GSErrCode err = VF_Database::WindowType(window))
        return err;
    API_WindowInfo remembered;
    API_Guid target = neig.guid;
    if (window == API_WindowType_Section || window == API_WindowType_Elevation ||
        window == API_WindowType_InteriorElevation) {
        API_Element shown;
        std::memset(&shown, 0, sizeof shown);
        shown.header.guid = neig.guid;
        if (const GSErrCode err = ACAPI_Element_Get(&shown))
            return err;
        // Must come before the switch to the floor plan, or Restore would bring back the floor
        // plan instead of the caller's database.
        if (const GSErrCode err = VF_Database::Current(remembered))
            return err;
        if (quendra::Neig_To_ElemID(neig.neigID) == API_ElemType_SectElem) {
            if (const GSErrCode err = VF_Database::SwitchTo(API_WindowType_FloorPlan))
                return err;
            // The guid in the record names the section's own drawn element; the parent's guid
            // leads to the element it was cut from.
            target = shown.sectElem.parentGuid;
        }
    } else {
        if (const GSErrCode err = VF_Database::Current(remembered))
            return err;
        if (const GSErrCode err = VF_Database::SwitchTo(API_WindowType_FloorPlan))
            return err;
    }
    std::memset(&element, 0, sizeof element);
    element.header.guid = target;
    GSErrCode readErr = ACAPI_Element_Get(&element);
    if (readErr == NoError && memo != nullptr) {
        // Cleared only once the element has been read, so after an earlier failure the caller's
        // memo still has its old contents.
        std::memset(memo, 0, sizeof *memo);
        readErr = ACAPI_Element_GetMemo(target, memo, 0x3FFFFFFFBFFFFFFFull);
    }
    // Runs after a failed read too, so the caller gets its database back. The read error takes
    // precedence, and a switch error is reported only when the read went well.
    const GSErrCode switchErr = VF_Database::Restore(remembered);
    return readErr != NoError ? readErr : switchErr;
}

VF_String VF_Element::GetInfoString(API_Element const& element)
{
    VF_String info;
    GetInfoString(element, info);
    return info;
}

bool VF_Element::GetInfoString(API_Element const& element, VF_String& info)
{
    // The element is const and the host call takes a modifiable pointer, so a copy of the guid is
    // passed.
    API_Guid guid = element.header.guid;
    GS::UniString text;
    if (ACAPI_Database('GEIS', &guid, &text) != NoError) {
        info = VF_String();
        return false;
    }
    info = VF_String(text.ToUStr());
    return true;
}

// --- masks and merges -------------------------------------------------------

void VF_Element::SetMask(API_Element const& a, API_Element const& b, API_Element& mask)
{
    // Clearing comes before the type check, so two elements of different types give an empty mask
    // rather than leftovers from the caller.
    API_ELEM_MASK_CLEAR(mask);
    if (EH::GetTypeId(a) != EH::GetTypeId(b))
        return;
    ForEachField(a, [&](const Field& f) {
        // Fills the whole field with ones: a differing floorInd sets both of its bytes to FF.
        if (FieldDiffers(f, a, b))
            std::memset(reinterpret_cast<char*>(&mask) + f.offset, 0xFF, f.size);
    });
}

// Carries the changes from `a` to `b` over to a third element. With layer 3 in `a` and 5 in `b`, a
// target on layer 7 moves to 5; with 3 in both, it stays on 7. The target's type is not compared,
// so the caller must pass one of the same type.
void VF_Element::SetElement(API_Element const& a, API_Element const& b, API_Element& target)
{
    if (EH::GetTypeId(a) != EH::GetTypeId(b))
        return;
    ForEachField(a, [&](const Field& f) {
        if (f.merged && FieldDiffers(f, a, b))
            std::memcpy(reinterpret_cast<char*>(&target) + f.offset, reinterpret_cast<const char*>(&b) + f.offset,
                        f.size);
    });
}

// --- toolbox ----------------------------------------------------------------

GSErrCode VF_Element::SetToolBoxItemAndParams(long libIndex, API_AddParType** params, API_Element* element,
                                              API_Element* mask, API_ElemTypeID type, API_ElemVariationID variation)
{
    API_ToolBoxItem tool;
    std::memset(&tool, 0, sizeof tool);
    if (const GSErrCode err = ACAPI_Environment('GTBX', &tool))
        return err;
    // The toolbox is written back only when type or variation really changes.
    if (quendra::ToolboxHelpers::GetTypeId(tool) != type || quendra::ToolboxHelpers::GetVariationId(tool) != variation) {
        quendra::ToolboxHelpers::SetTypeId(tool, type);
        quendra::ToolboxHelpers::SetVariationId(tool, variation);
        if (const GSErrCode err = ACAPI_Environment('STBX', &tool))
            return err;
    }
    // Without a library part and an element there are no defaults to change, so selecting the tool
    // was the whole job.
    if (libIndex < 0 && element == nullptr)
        return NoError;

    API_Element defaults;
    API_ElementMemo memo;
    std::memset(&defaults, 0, sizeof defaults);
    std::memset(&memo, 0, sizeof memo);
    EH::SetTypeId(defaults, type);
    EH::SetVariationId(defaults, variation);
    if (const GSErrCode err = ACAPI_Element_GetDefaults(&defaults, &memo)) {
        ReleaseMemo(memo);
        return err;
    }
    API_Element change;
    if (element != nullptr) {
        // The caller's record replaces the fetched defaults, while the fetched memo stays in use.
        // Type and variation are set again because the assignment has just overwritten them.
        defaults = *element;
        EH::SetTypeId(defaults, type);
        EH::SetVariationId(defaults, variation);
        if (mask != nullptr)
            change = *mask;
        else
            API_ELEM_MASK_SETFULL(change);
    } else {
        API_ELEM_MASK_CLEAR(change);
    }
    if (libIndex >= 0) {
        if (params != nullptr) {
            // The fetched parameters are freed before the caller's handle takes their place;
            // otherwise nothing would point to them any more. When `params` is null the fetched
            // ones stay and supply A and B.
            if (memo.params != nullptr)
                ACAPI_DisposeAddParHdl(&memo.params);
            memo.params = params;
        }
        VF_Params view(memo.params);
        const double a = view.GetRealParam("A");
        const double b = view.GetRealParam("B");
        switch (type) {
        case API_ElemType_Window:
        case API_ElemType_Door:
            defaults.window.libInd = static_cast<std::int32_t>(libIndex);
            API_ELEM_MASK_SET(change, window, libInd);
            break;
        case API_ElemType_Object:
        case API_ElemType_Lamp:
            defaults.object.libInd = static_cast<std::int32_t>(libIndex);
            // For objects and lamps the two ratios must follow the A and B parameters, so all
            // three fields are set and masked together.
            defaults.object.xRatio = a;
            defaults.object.yRatio = b;
            API_ELEM_MASK_SET(change, object, libInd);
            API_ELEM_MASK_SET(change, object, xRatio);
            API_ELEM_MASK_SET(change, object, yRatio);
            break;
        case API_ElemType_Zone:
            defaults.zone.libInd = static_cast<std::int32_t>(libIndex);
            API_ELEM_MASK_SET(change, zone, libInd);
            break;
        default:
            break;
        }
    }
    const GSErrCode err = ACAPI_Element_ChangeDefaults(&defaults, &memo, &change);
    // Mirrors the condition under which the caller's handle was put in. Without this, ReleaseMemo
    // would free a handle that the caller still owns.
    if (libIndex >= 0 && params != nullptr)
        memo.params = nullptr;  // the caller keeps its handle
    ReleaseMemo(memo);
    return err;
}

// --- memo copy --------------------------------------------------------------

void VF_Element::CopyMemo_17_22(API_ElementMemo const& source, API_ElementMemo& target)
{
    // Makes copies that the target owns, so either memo can be released without harming the other.
    // Members that are null in the source are left alone in the target, which should therefore
    // start out cleared.
    DupMember(source.coords, target.coords);
    DupMember(source.pends, target.pends);
    DupMember(source.parcs, target.parcs);
    DupMember(source.vertexIDs, target.vertexIDs);
    DupMember(source.edgeIDs, target.edgeIDs);
    DupMember(source.contourIDs, target.contourIDs);
    DupMember(source.edgeSides, target.edgeSides);
    DupMember(source.edgeAttrs, target.edgeAttrs);
    DupMember(source.meshPolyZ, target.meshPolyZ);
    DupMember(source.meshLevelCoords, target.meshLevelCoords);
    DupMember(source.meshLevelEnds, target.meshLevelEnds);
    DupMember(source.bezierDirs, target.bezierDirs);
    DupMember(source.textContent, target.textContent);
    DupMember(source.textLineStarts, target.textLineStarts);
    // Parameters go through VF_Params instead of the plain byte copy used for the members above.
    if (source.params != nullptr) {
        VF_Params view(source.params);
        target.params = view.CopyParams();
    }
    if (source.elemInfoString != nullptr)
        target.elemInfoString = new GS::UniString(*source.elemInfoString);
}

// --- lists of elements ------------------------------------------------------

namespace {

// Collects guids in list order, duplicates included; `head` picks the header out of whatever the
// list holds.
template <typename T, typename Head>
GS::Array<API_Guid> GuidsOf(VF_List<T>& list, Head head)
{
    GS::Array<API_Guid> guids;
    for (long i = 0; i < list.GetCount(); ++i)
        guids.Push(head(list[i]).guid);
    return guids;
}

}  // namespace

bool VF_Elements::GetElemsOfType(GS::Array<API_Guid>& guids, API_ElemTypeID type, VF_List<unsigned int>* flags)
{
    guids.Clear();
    // Every filter must pass, so the host applies them together while it
    // lists the elements instead of being asked once per element and filter.
    std::uint32_t bits = 0;
    // Filters 1 and 4 combine to 5; a null or empty list leaves 0, which asks for no filtering.
    for (long k = 0; flags != nullptr && k < flags->GetCount(); ++k)
        bits |= (*flags)[k];
    return ACAPI_Element_GetElemList(type, &guids, API_VariationGeneric, bits) == NoError;
}

GSErrCode VF_Elements::ToolCommand(VF_List<API_Elem_Head>* heads, API_ToolCmdID const& cmd)
{
    // Null and empty differ: null sends the command with no elements named, while an empty list
    // means there is nothing to act on and the host is not called.
    if (heads == nullptr)
        return ACAPI_Element_Tool(GS::Array<API_Guid>(), cmd);
    if (heads->GetCount() == 0)
        return NoError;
    return ACAPI_Element_Tool(GuidsOf(*heads, [](const API_Elem_Head& h) -> const API_Elem_Head& { return h; }), cmd);
}

GSErrCode VF_Elements::ChangeParams(VF_List<API_Element>& elements, API_Element& defaults, API_Element& mask)
{
    // An empty list counts as success without a host call.
    if (elements.GetCount() == 0)
        return NoError;
    return ACAPI_Element_ChangeParameters(
        GuidsOf(elements, [](const API_Element& e) -> const API_Elem_Head& { return e.header; }), &defaults, nullptr,
        &mask);
}

GSErrCode VF_Elements::Delete(VF_List<API_Elem_Head>& heads)
{
    if (heads.GetCount() == 0)
        return NoError;
    return ACAPI_Element_Delete(GuidsOf(heads, [](const API_Elem_Head& h) -> const API_Elem_Head& { return h; }));
}
