// The host's own settings dialogs opened for a kind of element: the host's
// defaults of the type are prepared first, the user's selection is kept, and
// the defaults can be put back afterwards.
#include <cstring>

#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "framework/core/VF_Selection.hpp"
#include "framework/core/quendra.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/api/Selectors.hpp"

namespace {

// Returned when the current selection can't be read, and by the subtype form of ObjectSettings
// also when the starting part yields no parameters.
constexpr GSErrCode kSelectionUnreadable = -7003;

// Lists the same types for which LibIndexField gives a field. Keep the two in step: a type known
// to just one of them never has its chosen part written back to the caller.
bool HasLibPart(API_ElemTypeID type)
{
    return type == API_ElemType_Window || type == API_ElemType_Door || type == API_ElemType_Object ||
           type == API_ElemType_Lamp || type == API_ElemType_Zone;
}

// The pointer leads into the element passed in, so it serves for both reading and writing and is
// valid only as long as that element. Doors go through the window member. Types without a library
// index give null, which callers must test for.
std::int32_t* LibIndexField(API_Element& e)
{
    switch (e.header.typeID) {
    case API_ElemType_Window:
    case API_ElemType_Door: return &e.window.libInd;
    case API_ElemType_Object:
    case API_ElemType_Lamp: return &e.object.libInd;
    case API_ElemType_Zone: return &e.zone.libInd;
    default: return nullptr;
    }
}

// The host changes only those fields whose bytes are set in the mask. Starting from a zeroed mask
// and marking single fields therefore limits a change of defaults to exactly those fields.
void Mark(void* field, std::size_t size) { std::memset(field, 0xFF, size); }

// With every byte set the whole element is taken over, which is what putting back saved defaults
// needs.
API_Element FullMask()
{
    API_Element mask;
    std::memset(&mask, 0xFF, sizeof mask);
    return mask;
}

// The memo is mostly handles, so it must start zeroed: cleanup after a failed or skipped read then
// meets null handles instead of stray pointers.
API_ElementMemo EmptyMemo()
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    return memo;
}

// The starting element of a part: the library index and, for objects and
// lamps, the two sizes from "A" and "B", each marked in the mask.
void SetPart(API_Element& element, API_Element& mask, long index, API_AddParType** params)
{
    if (std::int32_t* f = LibIndexField(element)) {
        *f = static_cast<std::int32_t>(index);
        Mark(LibIndexField(mask) != nullptr ? LibIndexField(mask) : &mask.object.libInd, sizeof *f);
    }
    // For the other types the mask bytes of the sizes stay as they were, so with a zeroed mask the
    // host keeps its own default sizes.
    if (element.header.typeID == API_ElemType_Object || element.header.typeID == API_ElemType_Lamp) {
        VF_Params view(params);
        element.object.xRatio = view.GetRealParam("A");
        element.object.yRatio = view.GetRealParam("B");
        Mark(&mask.object.xRatio, sizeof mask.object.xRatio);
        Mark(&mask.object.yRatio, sizeof mask.object.yRatio);
    }
}

// The part's parameters: the caller's handle when it gives one (taken over),
// else the part's own.
API_AddParType** PartParams(long index, API_AddParType*** given)
{
    // Clearing the caller's pointer marks the change of owner: whoever called PartParams must now
    // dispose of the handle, and cleanup on the caller's side can't free it a second time.
    if (given != nullptr && *given != nullptr) {
        API_AddParType** h = *given;
        *given = nullptr;
        return h;
    }
    API_AddParType** own = nullptr;
    // A handle that was set before the failure is released here, so null is the one failure result
    // callers have to check.
    if (!VF_LibPart::Params(index, &own, nullptr, nullptr, nullptr)) {
        ACAPI_DisposeAddParHdl(&own);
        return nullptr;
    }
    return own;
}

// Gives an empty string when the host can't find the part, so the subtype check that uses the name
// has no separate error to handle.
VF_String PartName(long index)
{
    API_LibPart part;
    std::memset(&part, 0, sizeof part);
    part.index = static_cast<std::int32_t>(index);
    if (ACAPI_LibPart_Get(&part) != NoError)
        return VF_String("", VF_String::EncPlatform);
    // The host allocates the location for the caller, who has to delete it; only the name is
    // wanted here.
    delete part.location;
    return VF_String(reinterpret_cast<unsigned short const*>(part.docuName));
}

// The user's selection, kept across a host dialog.
struct KeptSelection {
    // Filled by Save before the deselection and read by Restore after the dialog, so one object
    // must span both.
    VF_List<API_Elem_Head> heads;
    bool Save() { return VF_Selection::GetSelected(heads, true, API_ElemType_None, false, false, 0); }
    // Everything was deselected for the dialog: select the kept ones again.
    void Restore() { VF_Selection::Select(heads, true); }
};

// The host's defaults of a type, read once and released on leaving.
struct SavedDefaults {
    API_Element element;
    API_ElementMemo memo = EmptyMemo();
    SavedDefaults() { std::memset(&element, 0, sizeof element); }
    // Frees the memo's handles on whichever path the owner returns. Don't copy an object of this
    // type: both copies would hold the same handles and free them twice.
    ~SavedDefaults() { ACAPI_DisposeElemMemoHdls(&memo); }
    // Type and variation go into the header first because the host uses them to pick which
    // defaults to return.
    GSErrCode Read(API_ElemTypeID type, API_ElemVariationID variation)
    {
        quendra::ElementHelpers::SetTypeId(element, type);
        quendra::ElementHelpers::SetVariationId(element, variation);
        return ACAPI_Element_GetDefaults(&element, &memo);
    }
    // Needs a successful Read before it. Without one it would write a zeroed element over the
    // host's defaults.
    void Restore()
    {
        API_Element mask = FullMask();
        ACAPI_Element_ChangeDefaults(&element, &memo, &mask);
    }
};

}  // namespace

// Opens the object settings through a parameter record. A usable starting part is first made the
// host's default for the type and also preset in the record. The caller's index and parameters
// receive the choice only when the dialog succeeds.
GSErrCode VF_Dialog::ObjectSettings(long* index, API_AddParType*** params, char const* subtype, API_ElemTypeID type,
                                    API_ElemVariationID variation, bool restore)
{
    API_ObjectSettingsPars rec;
    std::memset(&rec, 0, sizeof rec);
    rec.typeID = type;
    rec.variationID = variation;
    quendra::ElementHelpers::SetTypeId(rec.elemDef, type);
    quendra::ElementHelpers::SetVariationId(rec.elemDef, variation);
    Mark(&rec.elemMask.header.typeID, sizeof rec.elemMask.header.typeID);
    Mark(&rec.elemMask.header.variationID, sizeof rec.elemMask.header.variationID);
    // A null and an empty subtype are treated alike: no ancestry check is made and the record's
    // subtype stays zeroed.
    const bool hasSubtype = subtype != nullptr && subtype[0] != '\0';
    auto copySubtype = [&] {
        if (hasSubtype) {
            std::strncpy(rec.subtypeID, subtype, sizeof rec.subtypeID - 1);
            // strncpy adds no terminator when the source fills the space, so the last byte is set
            // by hand.
            rec.subtypeID[sizeof rec.subtypeID - 1] = '\0';
        }
    };

    // A negative index means no starting part, as does a null pointer.
    long idx = index != nullptr ? *index : -1;
    if (hasSubtype && idx >= 0) {
        char id[API_UnIDLen];
        std::strncpy(id, subtype, sizeof id - 1);
        id[sizeof id - 1] = '\0';
        bool is = false;
        // A part outside the subtype, or one whose ancestry can't be determined, is dropped as the
        // starting part. For example, index 12 with a foreign part becomes -1, so the defaults are
        // left alone and the dialog opens without a preset.
        if (!VF_LibPart::IsSuccessor(id, PartName(idx), is, true) || !is)
            idx = -1;
    }

    SavedDefaults saved;
    if (idx >= 0) {
        if (GSErrCode err = saved.Read(type, variation))
            return err;
        API_AddParType** partParams = PartParams(idx, params);
        if (partParams == nullptr)
            return kSelectionUnreadable;
        API_Element element = saved.element;
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        SetPart(element, mask, idx, partParams);
        // Only the parameter handle travels in this memo. It stays owned by partParams, which is
        // disposed of below, so the memo itself must not be disposed of too.
        API_ElementMemo memo = EmptyMemo();
        memo.params = partParams;
        ACAPI_Element_ChangeDefaults(&element, &memo, &mask);
        if (std::int32_t* f = LibIndexField(rec.elemDef)) {
            *f = static_cast<std::int32_t>(idx);
            Mark(LibIndexField(rec.elemMask) != nullptr ? LibIndexField(rec.elemMask) : &rec.elemMask.object.libInd,
                 sizeof *f);
        }
        // The call took the caller's handle over.
        ACAPI_DisposeAddParHdl(&partParams);
        if (params != nullptr)
            *params = nullptr;
    }
    copySubtype();

    KeptSelection selection;
    // The selection has to be read before the deselection, since afterwards there would be nothing
    // left to keep.
    if (!selection.Save())
        return kSelectionUnreadable;
    ACAPI_Element_DeselectAll();
    const GSErrCode err = ACAPI_Interface('OBJS', &rec);
    // The defaults were read and changed only for a starting part. For a negative idx, saved is
    // still zeroed and must not be written to the host.
    if (idx >= 0 && restore)
        saved.Restore();
    selection.Restore();
    if (err != NoError) {
        ACAPI_DisposeAddParHdl(&rec.addPars);
        return err;
    }
    // The index goes back only after success, so a failed dialog leaves the caller's value as it
    // was.
    if (index != nullptr && HasLibPart(type))
        if (std::int32_t* f = LibIndexField(rec.elemDef))
            *index = *f;
    if (params != nullptr) {
        // The caller's old handle is released before being replaced. It is already null if it
        // served as the starting parameters, but still set if no starting part was used.
        ACAPI_DisposeAddParHdl(params);
        *params = rec.addPars;
    } else {
        ACAPI_DisposeAddParHdl(&rec.addPars);
    }
    return NoError;
}

GSErrCode VF_Dialog::ObjectSettings(long* index, API_AddParType*** params, API_ElemTypeID type,
                                    API_ElemVariationID variation, bool restore)
{
    return ObjectSettings(index, params, type, variation, restore, nullptr);
}

// Takes the route through ElementSettings: the starting part becomes a start element with a narrow
// mask, and the outcome is read from the host's defaults afterwards. The library index, the
// parameters and, if asked for, the whole element are then picked out of that result.
GSErrCode VF_Dialog::ObjectSettings(long* index, API_AddParType*** params, API_ElemTypeID type,
                                    API_ElemVariationID variation, bool restore, API_Element* out)
{
    API_Element result;
    std::memset(&result, 0, sizeof result);
    API_ElementMemo resultMemo = EmptyMemo();
    GSErrCode err = NoError;
    const long idx = index != nullptr ? *index : -1;
    if (idx >= 0) {
        SavedDefaults defaults;
        if (GSErrCode e = defaults.Read(type, variation))
            return e;
        API_AddParType** partParams = PartParams(idx, params);
        // Reported as success, unlike in the subtype form. The index and out keep their values, so
        // NoError alone doesn't prove that a dialog was shown.
        if (partParams == nullptr)
            return NoError;  // nothing to show
        API_Element start = defaults.element;
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        SetPart(start, mask, idx, partParams);
        API_ElementMemo startMemo = EmptyMemo();
        startMemo.params = partParams;
        err = ElementSettings(&result, &resultMemo, type, variation, &start, &startMemo, &mask, restore);
        ACAPI_DisposeAddParHdl(&partParams);
        if (params != nullptr)
            *params = nullptr;
    } else {
        err = ElementSettings(&result, &resultMemo, type, variation, nullptr, nullptr, nullptr, restore);
    }
    // ElementSettings fills the result memo only on success, so there is nothing to free here.
    if (err != NoError)
        return err;
    if (index != nullptr && HasLibPart(type))
        if (std::int32_t* f = LibIndexField(result))
            *index = *f;
    if (params != nullptr) {
        ACAPI_DisposeAddParHdl(params);
        *params = resultMemo.params;
        // The parameter handle now belongs to the caller. Clearing it keeps the disposal below
        // from freeing it along with the rest of the memo.
        resultMemo.params = nullptr;
    }
    ACAPI_DisposeElemMemoHdls(&resultMemo);
    if (out != nullptr)
        *out = result;
    return NoError;
}

namespace {

// Steps shared by both forms of ElementSettings: the starting defaults are
// made the host's; then `show` runs the dialog; then the result is read.
template <class Show>
GSErrCode RunElementSettings(API_Element* element, API_ElementMemo* memo, API_ElemTypeID type,
                             API_ElemVariationID variation, API_Element* startElement, API_ElementMemo* startMemo,
                             API_Element const* mask, bool restore, Show show)
{
    // Read before anything is changed: it supplies the fallback for missing starting values and
    // the state that restore returns to.
    SavedDefaults saved;
    if (GSErrCode err = saved.Read(type, variation))
        return err;
    API_Element start = startElement != nullptr ? *startElement : saved.element;
    start.header.variationID = variation;
    API_ElementMemo* memoIn = startMemo != nullptr ? startMemo : &saved.memo;
    // The caller's mask counts only together with a start element. With just a start memo, the
    // full mask is applied to the saved element.
    API_Element useMask = startElement != nullptr && mask != nullptr ? *mask : FullMask();
    // With neither given, the host's defaults are already the starting point and need no change.
    if (startElement != nullptr || startMemo != nullptr)
        if (GSErrCode err = ACAPI_Element_ChangeDefaults(&start, memoIn, &useMask))
            return err;

    KeptSelection selection;
    if (!selection.Save())
        return kSelectionUnreadable;
    ACAPI_Element_DeselectAll();
    if (GSErrCode err = show(start, *memoIn)) {
        selection.Restore();
        return err;
    }
    API_Element result;
    std::memset(&result, 0, sizeof result);
    quendra::ElementHelpers::SetTypeId(result, type);
    quendra::ElementHelpers::SetVariationId(result, variation);
    API_ElementMemo resultMemo = EmptyMemo();
    // The result must be read before saved.Restore, which would overwrite it with the earlier
    // defaults.
    if (GSErrCode err = ACAPI_Element_GetDefaults(&result, &resultMemo)) {
        ACAPI_DisposeElemMemoHdls(&resultMemo);
        selection.Restore();
        return err;
    }
    if (restore)
        saved.Restore();
    selection.Restore();
    if (element != nullptr)
        *element = result;
    // The memo's handles pass to the caller, who must dispose of them; without a receiver they are
    // freed here.
    if (memo != nullptr)
        *memo = resultMemo;
    else
        ACAPI_DisposeElemMemoHdls(&resultMemo);
    return NoError;
}

}  // namespace

GSErrCode VF_Dialog::ElementSettings(API_Element* element, API_ElementMemo* memo, API_ElemTypeID type,
                                     API_ElemVariationID variation, API_Element* startElement,
                                     API_ElementMemo* startMemo, API_Element const* mask, bool restore)
{
    // Only the type and variation reach this dialog, so the starting values have to be in the
    // host's defaults by now.
    return RunElementSettings(element, memo, type, variation, startElement, startMemo, mask, restore,
                              [&](API_Element const&, API_ElementMemo const&) {
                                  API_ToolBoxItem tool;
                                  std::memset(&tool, 0, sizeof tool);
                                  tool.typeID = type;
                                  tool.variationID = variation;
                                  return ACAPI_Interface('SETD', &tool);
                              });
}

GSErrCode VF_Dialog::ElementSettings(API_Element* element, API_ElementMemo* memo, char const* subtype,
                                     API_ElemTypeID type, API_ElemVariationID variation, API_Element* startElement,
                                     API_ElementMemo* startMemo, API_Element const* mask, bool restore)
{
    return RunElementSettings(
        element, memo, type, variation, startElement, startMemo, mask, restore,
        [&](API_Element const& start, API_ElementMemo const& startMemoIn) {
            API_Element copy = start;
            std::int32_t* f = LibIndexField(copy);
            // ObjectSettings accepts 0 as a part index, so an unset index of 0 is turned into -1
            // to mean no starting part.
            long idx = f != nullptr && *f > 0 ? *f : -1;
            // The object-settings step takes its parameter handle over: hand
            // it a copy, so the starting memo's handle is freed once, by its
            // owner.
            API_AddParType** params = nullptr;
            if (startMemoIn.params != nullptr) {
                VF_Params view(startMemoIn.params);
                params = view.CopyParams();
            }
            // Restore is false because RunElementSettings still has to read the defaults and puts
            // them back itself.
            const GSErrCode err = VF_Dialog::ObjectSettings(&idx, &params, subtype, type, variation, false);
            // Frees what the call left in params: the chosen part's parameters after success, or
            // the unused copy after a failure that did not take it over.
            ACAPI_DisposeAddParHdl(&params);
            return err;
        });
}
