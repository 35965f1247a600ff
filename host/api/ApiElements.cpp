// The element calls of the host interface over the project database.
#include "host/types/ApiElements.hpp"

#include <algorithm>
#include <cstring>

#include "host/types/ApiEnter.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/model/Edit.hpp"
#include "host/model/ElementOps.hpp"
#include "host/model/ElementTypes.hpp"
#include "host/model/Undo.hpp"

using namespace HostModel;
using HostApi::Done;

namespace HostApi {

// Serves element calls on the project: reading, creating, changing and deleting elements, their
// defaults, the selection, user data and observers. A call enters the log under its name, where an
// injected error may end it at once, then checks its arguments, finds its records and does its
// work. Calls that alter stored elements or their user data require an open undo scope; selection,
// observers and defaults do not. Changes are prepared in copies and handed to the model in one
// step, so a failed check leaves that element as it was. Reads depend on the current database held
// by the project, so the same GUID can be answered differently after a switch.
std::string GuidText(const API_Guid& guid)
{
    // GUID text is 32 hex digits and four dashes, 36 characters, and the last byte is for the
    // terminating zero.
    char text[37] = {};
    APIGuid2GSGuid(guid).ConvertToString(text);
    return text;
}

}  // namespace HostApi

namespace {

// For polygon, parameter, text and spline types the answer comes from the type alone, even if the
// stored memo happens to be empty. Other types report a memo only when they carry an info string,
// which is why the memo is looked at last.
bool HasMemo(const ElementRec& r)
{
    const TypeInfo& info = InfoOf(r.elem.header.typeID);
    return info.polygon != Polygon::None || info.params || r.elem.header.typeID == API_ElemType_Text ||
           r.elem.header.typeID == API_ElemType_Spline || !r.memo->infoString.empty();
}

// The element as a read answers it: the record's copy with its memo flag.
// Only the record's span is read; the rest of it is zero, and so is the
// rest of the caller's record (a buffer it reuses: cheap to clear).
void Fill(const ElementRec& r, API_Element& out)
{
    auto* to = reinterpret_cast<unsigned char*>(&out);
    // The span must not exceed the size of API_Element: the clearing below computes the remainder
    // as an unsigned difference, which would wrap to a huge count.
    std::memcpy(to, &r.elem, r.span);
    std::memset(to + r.span, 0, sizeof out - r.span);
    // This has to follow the copy, which overwrites the whole header including this flag.
    out.header.hasMemo = HasMemo(r);
}

// Lays the masked parts of the caller's memo over what data already holds. A null memo succeeds
// and leaves data alone, so a caller that starts from the stored memo keeps it unchanged. After an
// error, callers drop data rather than store it.
GSErrCode MemoIn(const API_ElementMemo* memo, std::uint64_t mask, MemoData& data, const char* call)
{
    if (memo != nullptr && !MemoFromApi(*memo, mask, data)) {
        HostLog::RecordViolation(call, "malformed parameter handle in the memo");
        return APIERR_BADPARS;
    }
    return NoError;
}

// Tells whether the caller marked a field for change, judged by the field's first byte alone. The
// field must lie inside the same mask object, since its offset from the mask's start is used to
// read the byte.
bool Marked(const API_Element* mask, const void* field)
{
    // Without a mask nothing counts as marked.
    if (mask == nullptr)
        return false;
    const auto offset = static_cast<const unsigned char*>(field) - reinterpret_cast<const unsigned char*>(mask);
    return reinterpret_cast<const unsigned char*>(mask)[offset] == 0xFF;
}

// Looks at the layer lock only; whether the record belongs to the current database is not asked
// here.
bool EditableNow(const ElementRec& r) { return !TheProject().attributes.LayerLocked(r.elem.header.layer); }

// Being readable in the current database comes first and holds even with no flags set; the three
// flags below then narrow the result together. Other filter bits have no effect.
// ACAPI_Element_GetElemList has a shortcut for zero flags that must keep giving the same answer as
// this method.
bool PassesFilter(const ElementRec& r, std::uint32_t flags)
{
    const Project& p = TheProject();
    if (!ReadableIn(r, p.currentDb))
        return false;
    if ((flags & APIFilt_IsEditable) && p.attributes.LayerLocked(r.elem.header.layer))
        return false;
    if ((flags & APIFilt_OnVisLayer) && p.attributes.LayerHidden(r.elem.header.layer))
        return false;
    // The floor must match exactly, so an element placed on another story fails even if it would
    // be visible on this one.
    if ((flags & APIFilt_OnActFloor) && r.elem.header.floorInd != p.currentStory)
        return false;
    return true;
}

}  // namespace

// The reads an add-on makes per element of a large site enter and leave the
// call log by their name's number.
GSErrCode ACAPI_Element_Get(API_Element* element)
{
    const char* name = "ACAPI_Element_Get";
    // The name is interned once, on the first call, and the number is reused by every later one.
    static const HostCalls::CallId id = HostCalls::Intern(name);
    // Entering comes before the null check so that a call with a null element is logged as well.
    // An injected error returns directly, without passing through Done.
    if (GSErrCode injected = HostApi::EnterGuid(name, id, element ? &element->header.guid : nullptr))
        return injected;
    if (element == nullptr)
        return Done(id, APIERR_BADPARS);
    const ElementRec* rec = nullptr;
    if (GSErrCode err = LookupForRead(element->header.guid, rec, name))
        return Done(id, err);
    // The element is both input and output: its GUID chose the record, and now the whole structure
    // is overwritten. When the lookup fails it keeps what the caller put in.
    Fill(*rec, *element);
    return Done(id, NoError);
}

// The mask chooses which memo parts are handed out, and the result of that conversion is the
// result of the call. The element must pass the same read check as in ACAPI_Element_Get.
GSErrCode ACAPI_Element_GetMemo(const API_Guid& guid, API_ElementMemo* memo, std::uint64_t mask)
{
    const char* name = "ACAPI_Element_GetMemo";
    static const HostCalls::CallId id = HostCalls::Intern(name);
    if (GSErrCode injected = HostApi::EnterGuid(name, id, &guid))
        return injected;
    if (memo == nullptr)
        return Done(id, APIERR_BADPARS);
    const ElementRec* rec = nullptr;
    if (GSErrCode err = LookupForRead(guid, rec, name))
        return Done(id, err);
    // The type goes along with the memo because the conversion is given only the stored memo, not
    // the element it belongs to.
    return Done(id, MemoToApi(rec->memo, rec->elem.header.typeID, mask, *memo));
}

GSErrCode ACAPI_Element_Create(API_Element* element, API_ElementMemo* memo)
{
    const char* name = "ACAPI_Element_Create";
    static const HostCalls::CallId id = HostCalls::Intern(name);
    // The type as a number, read as text only when somebody reads the log.
    const GSErrCode injected = element != nullptr
                                   ? HostCalls::Enter(id, HostCalls::NumberDetail{"%lld", element->header.typeID})
                                   : HostCalls::Enter(id, "null");
    if (injected != NoError)
        return injected;
    if (element == nullptr)
        return Done(id, APIERR_BADPARS);
    Project& p = TheProject();
    // This is tested before the undo scope, so in the 3D database the caller gets
    // APIERR_BADDATABASE whether or not a scope is open.
    if (p.currentDb.kind == API_WindowType_3D) {
        HostLog::RecordViolation(name, "elements cannot be created in the 3D database");
        return Done(id, APIERR_BADDATABASE);
    }
    if (GSErrCode err = RequireUndoScope(name))
        return Done(id, err);
    // Points and lines come without a memo, and are made without one.
    if (memo == nullptr)
        return Done(id, CreateElement(*element, p.currentDb, name));
    MemoData data;
    // The memo is converted in full before the element is made, so a malformed parameter handle
    // creates nothing.
    if (GSErrCode err = MemoIn(memo, APIMemoMask_All, data, name))
        return Done(id, err);
    return Done(id, CreateElement(*element, std::move(data), p.currentDb, name));
}

// Builds the element's next state in copies of its fields and memo, then puts it in place with one
// ReplaceElement call. Without a mask no field of the given element is applied by ApplyMask, so
// such a call can still change the memo alone. The withDelete argument is ignored.
GSErrCode ACAPI_Element_Change(API_Element* element, const API_Element* mask, const API_ElementMemo* memo,
                               std::uint64_t memoMask, bool /*withDelete*/)
{
    const char* name = "ACAPI_Element_Change";
    HOSTAPI_ENTER_GUID(name, element ? &element->header.guid : nullptr);
    if (element == nullptr)
        return Done(name, APIERR_BADPARS);
    ElementRec* rec = nullptr;
    if (GSErrCode err = LookupForWrite(element->header.guid, rec, name))
        return Done(name, err);
    if (GSErrCode err = RequireUndoScope(name))
        return Done(name, err);
    // Work goes on in a copy, so an error on the way leaves the stored record untouched.
    API_Element next = HostModel::ElemOf(*rec);
    if (mask != nullptr)
        ApplyMask(next, *element, *mask);
    // Starting from the stored memo keeps the parts that memoMask leaves out.
    MemoData data = rec->memo;
    if (GSErrCode err = MemoIn(memo, memoMask, data, name))
        return Done(name, err);
    if (memo != nullptr) {
        // a replaced polygon or level-line set brings its counts with it
        if (MaskHas(memoMask, APIMemoMask_Polygon) && memo->coords != nullptr)
            if (API_Polygon* poly = PolyOf(next))
                *poly = *PolyOf(*element);
        // Level lines may be replaced through their coordinates or their ends; either one brings
        // the caller's level-line description along, even if the field mask does not mark it.
        if (next.header.typeID == API_ElemType_Mesh && MaskHas(memoMask, APIMemoMask_MeshLevel) &&
            (memo->meshLevelCoords != nullptr || memo->meshLevelEnds != nullptr))
            next.mesh.levelLines = element->mesh.levelLines;
    }
    // One marked ratio is enough to count as a change of size.
    const bool sizesMarked = mask != nullptr && (Marked(mask, &mask->object.xRatio) || Marked(mask, &mask->object.yRatio));
    // Parameters count as given only when both the handle and its mask bit are there; a handle
    // without the bit changes nothing and must not start a size sync.
    const bool paramsGiven = memo != nullptr && memo->params != nullptr && MaskHas(memoMask, APIMemoMask_AddPars);
    // An object's size exists both as ratios and among its parameters, so a change to either side
    // calls for a sync. The last argument says whether the ratios were marked, and it is true as
    // well when both sides changed.
    if (sizesMarked || paramsGiven)
        SyncObjectSizes(next, data, sizesMarked);
    const API_Guid guid = element->header.guid;
    if (GSErrCode err = ReplaceElement(guid, next, std::move(data), false, name))
        return Done(name, err);
    // The record is looked up again because the earlier pointer was taken before the replacement.
    // The caller gets back the state as stored, not merely the fields it sent.
    Fill(*TheProject().Find(guid), *element);
    return Done(name, NoError);
}

// Applies one set of fields and memo parts to many elements, one after another. It stops at the
// first error and this loop does not take back what it has done: with three GUIDs and a wrong type
// at the second, the first is changed, the second and third are not, and APIERR_BADPARS is
// returned.
GSErrCode ACAPI_Element_ChangeParameters(const GS::Array<API_Guid>& guids, const API_Element* defElem,
                                         const API_ElementMemo* defMemo, const API_Element* mask)
{
    const char* name = "ACAPI_Element_ChangeParameters";
    HOSTAPI_ENTER(name, std::to_string(guids.GetSize()) + " elements");
    // An empty list succeeds before the default element and the undo scope are looked at.
    if (guids.IsEmpty())
        return Done(name, NoError);
    if (defElem == nullptr)
        return Done(name, APIERR_BADPARS);
    if (GSErrCode err = RequireUndoScope(name))
        return Done(name, err);
    for (const API_Guid& guid : guids) {
        ElementRec* rec = nullptr;
        if (GSErrCode err = LookupForWrite(guid, rec, name))
            return Done(name, err);
        // A type of API_ElemType_None in the default element accepts elements of differing types;
        // otherwise every element must match it.
        if (defElem->header.typeID != API_ElemType_None && defElem->header.typeID != rec->elem.header.typeID)
            return Done(name, APIERR_BADPARS);
        API_Element next = HostModel::ElemOf(*rec);
        if (mask != nullptr)
            ApplyMask(next, *defElem, *mask);
        MemoData data = rec->memo;
        bool paramsGiven = false;
        if (defMemo != nullptr) {
            // For a type without parameters the given handle is passed over without an error,
            // which lets a mixed list share one memo.
            if (defMemo->params != nullptr && InfoOf(next.header.typeID).params) {
                if (!ParamsFromHandle(defMemo->params, data.params)) {
                    HostLog::RecordViolation(name, "malformed parameter handle in the memo");
                    return Done(name, APIERR_BADPARS);
                }
                data.hasParams = true;
                paramsGiven = true;
            }
            // Only parameters and the info string are taken from the memo here; a null string
            // keeps the stored one.
            if (defMemo->elemInfoString != nullptr)
                data.infoString = defMemo->elemInfoString->ToUTF16();
        }
        // Computed per element like the rest of the loop, though the mask is the same for all of
        // them.
        const bool sizesMarked =
            mask != nullptr && (Marked(mask, &mask->object.xRatio) || Marked(mask, &mask->object.yRatio));
        if (sizesMarked || paramsGiven)
            SyncObjectSizes(next, data, sizesMarked);
        if (GSErrCode err = ReplaceElement(guid, next, std::move(data), false, name))
            return Done(name, err);
    }
    return Done(name, NoError);
}

// Tries every GUID even after a failure and returns the first error. If the second of three fails,
// the third is still attempted and the second's code comes back, so an error does not mean that
// nothing was deleted.
GSErrCode ACAPI_Element_Delete(const GS::Array<API_Guid>& guids)
{
    const char* name = "ACAPI_Element_Delete";
    HOSTAPI_ENTER(name, std::to_string(guids.GetSize()) + " elements");
    if (guids.IsEmpty())
        return Done(name, NoError);
    if (GSErrCode err = RequireUndoScope(name))
        return Done(name, err);
    GSErrCode first = NoError;
    for (const API_Guid& guid : guids) {
        const GSErrCode err = DeleteElement(guid, name);
        if (err != NoError && first == NoError)
            first = err;
    }
    return Done(name, first);
}

GSErrCode ACAPI_Element_GetElemList(API_ElemTypeID type, GS::Array<API_Guid>* guids, API_ElemVariationID variation,
                                    std::uint32_t filterBits)
{
    const char* name = "ACAPI_Element_GetElemList";
    HOSTAPI_ENTER(name, std::to_string(type));
    if (guids == nullptr)
        return Done(name, APIERR_BADPARS);
    // Results of an earlier call must not remain, and a type with no elements then yields an empty
    // list with NoError.
    guids->Clear();
    // The generic variation accepts all variations. The test also comes before the filter, which
    // has to consult the database and layers.
    auto take = [&](const ElementRec& rec) {
        if (variation != API_VariationGeneric && rec.elem.header.variationID != variation)
            return;
        if (PassesFilter(rec, filterBits))
            guids->Push(rec.elem.header.guid);
    };
    Project& p = TheProject();
    // Without a type the whole project is walked; with one, only that type's index is.
    if (type == API_ElemType_None) {
        for (auto&& [order, rec] : p.elements)
            take(rec);
    } else if (auto it = p.byType.find(type); it != p.byType.end()) {
        const TypeIndex& index = it->second;
        // The index size is an upper bound, since it also covers elements that the database,
        // variation or filter will drop.
        guids->SetCapacity(static_cast<GS::Array<API_Guid>::USize>(index.Size()));
        if (filterBits == 0) {
            // Only the database and the variation decide: the index keeps
            // both, so no record is read (the same rule as ReadableIn).
            const bool in3D = p.currentDb.kind == API_WindowType_3D;
            // In 3D only types with a model are listed, and they are taken from the floor plan, so
            // the tag below is the floor plan's rather than that of the 3D database.
            if (!in3D || InfoOf(type).model) {
                const std::uint32_t db = DbTag(in3D ? kFloorPlan : p.currentDb);
                index.ForEachItem([&](const TypeIndex::Item& item) {
                    if (item.db == db && (variation == API_VariationGeneric || item.variation == variation))
                        guids->Push(item.guid);
                });
            }
        } else {
            index.ForEach(take);
        }
        p.StartScan(type, &index);
    }
    return Done(name, NoError);
}

// Answers with a plain bool, so an injected error, an unknown GUID and an element that fails the
// filter all read as false. The last argument is ignored.
bool ACAPI_Element_Filter(const API_Guid& guid, std::uint32_t filterBits, API_ElemVariationID variation,
                          const API_Guid&)
{
    const char* name = "ACAPI_Element_Filter";
    if (HostApi::EnterGuid(name, &guid) != NoError)
        return false;
    const ElementRec* rec = TheProject().Find(guid);
    const bool ok = rec != nullptr && (variation == API_VariationGeneric || rec->elem.header.variationID == variation) &&
                    PassesFilter(*rec, filterBits);
    // The call is logged as successful even when the answer is false, because a rejected element
    // is not an error.
    HostCalls::Leave(name, NoError);
    return ok;
}

// Serves two commands: 'PSUS' flips group suspension for the whole project, needing neither
// elements nor an undo scope, and 'GRUP' joins the given elements into one new group.
GSErrCode ACAPI_Element_Tool(const GS::Array<API_Guid>& guids, API_ToolCmdID cmd, void*)
{
    // The command is part of the logged name. The string must live until the call returns, as its
    // c_str() is passed on throughout.
    const std::string name = "ACAPI_Element_Tool '" + HostCalls::SelectorText(static_cast<std::uint32_t>(cmd)) + "'";
    HOSTAPI_ENTER(name, std::to_string(guids.GetSize()) + " elements");
    Project& p = TheProject();
    if (cmd == 'PSUS') {
        // This is a toggle, so sending the command twice restores the first state.
        p.groupsSuspended = !p.groupsSuspended;
        return Done(name.c_str(), NoError);
    }
    if (cmd != 'GRUP') {
        HostLog::RecordViolation(name, "tool command not provided by the host");
        return Done(name.c_str(), APIERR_NOTSUPPORTED);
    }
    if (guids.IsEmpty())
        return Done(name.c_str(), NoError);
    if (GSErrCode err = RequireUndoScope(name.c_str()))
        return Done(name.c_str(), err);
    // All elements are checked before one is altered, so a locked layer at the end of the list
    // leaves no half-made group.
    for (const API_Guid& guid : guids) {
        ElementRec* rec = nullptr;
        if (GSErrCode err = LookupForWrite(guid, rec, name.c_str()))
            return Done(name.c_str(), err);
        if (p.attributes.LayerLocked(rec->elem.header.layer))
            return Done(name.c_str(), APIERR_LOCKEDLAY);
    }
    // One GUID is generated for the whole list. An element that was in another group leaves it,
    // because its group GUID is overwritten.
    GS::Guid group;
    group.Generate();
    for (const API_Guid& guid : guids) {
        // The change is noted before the fields are written, so that undo has the earlier state,
        // and the record is looked up only afterwards.
        NoteElementChange(guid);
        ElementRec* rec = p.Find(guid);
        rec->elem.header.groupGuid = ToAPI(group);
        rec->elem.header.modiStamp = p.NextStamp();
    }
    return Done(name.c_str(), NoError);
}

// Searches the elements one by one, so the cost grows with the project. A null database GUID finds
// only records of the floor plan that themselves carry a null database GUID. If nothing matches,
// the output is the null GUID and APIERR_BADID is returned.
GSErrCode ACAPI_Element_UnIdToGuid(const API_Guid& databaseId, std::uint32_t unId, API_Guid* guid)
{
    const char* name = "ACAPI_Element_UnIdToGuid";
    HOSTAPI_ENTER(name, std::to_string(unId));
    if (guid == nullptr)
        return Done(name, APIERR_BADPARS);
    *guid = APINULLGuid;
    for (auto&& [order, rec] : TheProject().elements) {
        if (rec.unId == unId && rec.db.id == databaseId &&
            (databaseId != APINULLGuid || rec.db.kind == API_WindowType_FloorPlan)) {
            *guid = rec.elem.header.guid;
            return Done(name, NoError);
        }
    }
    return Done(name, APIERR_BADID);
}

// Finds the record directly, without the read check, so the current database does not matter.
GSErrCode ACAPI_Element_GuidToUnId(const API_Guid& guid, std::uint32_t* unId)
{
    const char* name = "ACAPI_Element_GuidToUnId";
    HOSTAPI_ENTER_GUID(name, &guid);
    const ElementRec* rec = TheProject().Find(guid);
    // A missing output pointer takes precedence over an unknown GUID when both apply.
    if (unId == nullptr || rec == nullptr)
        return Done(name, unId == nullptr ? APIERR_BADPARS : APIERR_BADID);
    *unId = rec->unId;
    return Done(name, NoError);
}

GSErrCode ACAPI_Element_GetDefaults(API_Element* element, API_ElementMemo* memo)
{
    const char* name = "ACAPI_Element_GetDefaults";
    HOSTAPI_ENTER(name, element ? std::to_string(element->header.typeID) : "null");
    if (element == nullptr)
        return Done(name, APIERR_BADPARS);
    auto& defaults = TheProject().defaults;
    // Defaults are kept by type and variation, and the exact pair is tried first.
    auto it = defaults.find({element->header.typeID, element->header.variationID});
    if (it == defaults.end()) {
        if (!Supported(element->header.typeID))
            return Done(name, APIERR_BADELEMENTTYPE);
        it = defaults.find({element->header.typeID, 0});  // a variation takes its type's defaults
        if (it == defaults.end())
            return Done(name, APIERR_BADELEMENTTYPE);
    }
    // The caller's variation is saved because the assignment overwrites the header. When the
    // type's general defaults stand in, their own variation would otherwise replace the one asked
    // for.
    const API_ElemVariationID variation = element->header.variationID;
    *element = it->second.elem;
    element->header.variationID = variation;
    if (memo != nullptr)
        return Done(name, MemoToApi(it->second.memo, element->header.typeID, APIMemoMask_All, *memo));
    return Done(name, NoError);
}

// Changes the defaults for one type and variation, working in a copy that replaces the stored
// entry at the end. No undo scope is needed.
GSErrCode ACAPI_Element_ChangeDefaults(API_Element* element, API_ElementMemo* memo, const API_Element* mask)
{
    const char* name = "ACAPI_Element_ChangeDefaults";
    HOSTAPI_ENTER(name, element ? std::to_string(element->header.typeID) : "null");
    if (element == nullptr)
        return Done(name, APIERR_BADPARS);
    if (!Supported(element->header.typeID))
        return Done(name, APIERR_BADELEMENTTYPE);
    auto& defaults = TheProject().defaults;
    const auto key = std::make_pair<std::int32_t, std::int32_t>(element->header.typeID, element->header.variationID);
    // The first change of a variation gives it an entry of its own, begun as a copy of the type's
    // defaults; later changes to the type's defaults then no longer reach it. The entry stays even
    // if the memo is refused below.
    if (defaults.find(key) == defaults.end())
        defaults[key] = defaults[{element->header.typeID, 0}];
    Defaults& d = defaults[key];
    // A malformed parameter handle returns before this copy is stored, so the entry's values
    // remain as they were.
    Defaults next = d;
    if (mask != nullptr)
        ApplyMask(next.elem, *element, *mask);
    // Compares the index after the mask was applied with the stored one, so marking the field with
    // its present value is no change.
    const bool libChanged = InfoOf(next.elem.header.typeID).libIndex && next.elem.object.libInd != d.elem.object.libInd;
    bool paramsGiven = false;
    if (memo != nullptr) {
        if (memo->params != nullptr && InfoOf(next.elem.header.typeID).params) {
            if (!ParamsFromHandle(memo->params, next.memo.params)) {
                HostLog::RecordViolation(name, "malformed parameter handle in the memo");
                return Done(name, APIERR_BADPARS);
            }
            next.memo.hasParams = true;
            paramsGiven = true;
        }
        if (memo->elemInfoString != nullptr)
            next.memo.infoString = memo->elemInfoString->ToUTF16();
    }
    // The old parameters belong to the previous library part, so a new part without given
    // parameters takes its own defaults from the hook. If there is no hook or it fails, the old
    // ones are kept.
    if (libChanged && !paramsGiven) {
        const LibraryHooks& hooks = GetLibraryHooks();
        ParamBlock params;
        if (hooks.defaultParams && hooks.defaultParams(next.elem.object.libInd, params)) {
            next.memo.params = std::move(params);
            next.memo.hasParams = true;
            // Parameters fetched this way need the size sync below just like those given by the
            // caller.
            paramsGiven = true;
        }
    }
    const bool sizesMarked = mask != nullptr && (Marked(mask, &mask->object.xRatio) || Marked(mask, &mask->object.yRatio));
    if (sizesMarked || paramsGiven)
        SyncObjectSizes(next.elem, next.memo, sizesMarked);
    d = std::move(next);
    return Done(name, NoError);
}

// Reports the selection of the current database. The counts cover all selected elements whatever
// onlyEditable says; that flag only thins the neighbour list. With five selected and two on locked
// layers, the counts are 5 and 3, and the list has 3 or 5 entries.
GSErrCode ACAPI_Selection_Get(API_SelectionInfo* info, GS::Array<API_Neig>* neigs, bool onlyEditable, bool,
                              std::int32_t)
{
    const char* name = "ACAPI_Selection_Get";
    HOSTAPI_ENTER(name, onlyEditable ? "editable" : "all");
    if (info == nullptr)
        return Done(name, APIERR_BADPARS);
    *info = API_SelectionInfo{};
    if (neigs != nullptr)
        neigs->Clear();
    Project& p = TheProject();
    const std::vector<API_Guid>& sel = p.selection[Project::ListKey(p.currentDb)];
    for (const API_Guid& guid : sel) {
        const ElementRec* rec = p.Find(guid);
        // A GUID in the selection whose element no longer exists is neither counted nor listed,
        // but it is not removed here.
        if (rec == nullptr)
            continue;
        const bool editable = EditableNow(*rec);
        ++info->sel_nElem;
        if (editable)
            ++info->sel_nElemEdit;
        if (neigs != nullptr && (editable || !onlyEditable)) {
            API_Neig n{};
            std::int32_t index = 0;
            if (TypeToNeig(rec->elem.header.typeID, n.neigID, index))
                n.inIndex = index;
            n.guid = guid;
            n.elemPartType = 1;
            neigs->Push(n);
        }
    }
    // This tests the full count: a selection wholly on locked layers gives NoError and, with
    // onlyEditable, an empty list.
    if (info->sel_nElem == 0)
        return Done(name, APIERR_NOSEL);
    info->typeID = API_SelElems;
    // The handle is made only on success and passes to the caller.
    info->marquee = BMAllocateHandle(16, ALLCLEAR, 0);
    return Done(name, NoError);
}

namespace {

// Adds to or removes from the current database's selection, skipping GUIDs that cannot be used and
// returning the first error after trying all. It closes the log entry itself through Done, so
// callers return its result directly.
GSErrCode SelectGuids(const std::vector<API_Guid>& guids, bool add, const char* name)
{
    Project& p = TheProject();
    std::vector<API_Guid>& sel = p.selection[Project::ListKey(p.currentDb)];
    GSErrCode first = NoError;
    for (const API_Guid& guid : guids) {
        const ElementRec* rec = p.Find(guid);
        if (rec == nullptr || !ReadableIn(*rec, p.currentDb)) {
            // APIERR_DELETED is kept for elements known to have been deleted; one that exists but
            // cannot be read in the current database gets APIERR_BADID.
            if (first == NoError)
                first = rec == nullptr && p.WasDeleted(guid) ? APIERR_DELETED : APIERR_BADID;
            continue;
        }
        // The search keeps GUIDs unique and makes repeated adds or removes harmless. It is linear:
        // adding 1000 new ones to an empty selection takes about 500,000 comparisons.
        auto it = std::find(sel.begin(), sel.end(), guid);
        if (add && it == sel.end())
            sel.push_back(guid);
        else if (!add && it != sel.end())
            sel.erase(it);
    }
    return Done(name, first);
}

}  // namespace

// Only the GUID of a neighbour matters; its part and index are ignored, so elements are selected
// whole.
GSErrCode ACAPI_Element_Select(const GS::Array<API_Neig>& neigs, bool add)
{
    const char* name = "ACAPI_Element_Select";
    HOSTAPI_ENTER(name, std::to_string(neigs.GetSize()) + (add ? " add" : " remove"));
    std::vector<API_Guid> guids;
    for (const API_Neig& n : neigs)
        guids.push_back(n.guid);
    return SelectGuids(guids, add, name);
}

GSErrCode ACAPI_Element_Select(API_Neig** neigHdl, std::int32_t nItems, bool add)
{
    const char* name = "ACAPI_Element_Select";
    HOSTAPI_ENTER(name, std::to_string(nItems) + (add ? " add" : " remove"));
    // A null handle is accepted when the count is zero, and the call then changes nothing.
    if (nItems < 0 || (nItems > 0 && neigHdl == nullptr))
        return Done(name, APIERR_BADPARS);
    // The count comes from the caller, so it is checked against the handle's real size before the
    // loop reads that far. The product is formed in 64 bits because a large count would overflow
    // 32.
    if (nItems > 0 &&
        static_cast<std::int64_t>(BMGetHandleSize(reinterpret_cast<GSHandle>(neigHdl))) <
            static_cast<std::int64_t>(nItems) * static_cast<std::int64_t>(sizeof(API_Neig))) {
        HostLog::RecordViolation(name, "the neighbour handle holds fewer records than given");
        return Done(name, APIERR_BADPARS);
    }
    std::vector<API_Guid> guids;
    for (std::int32_t i = 0; i < nItems; ++i)
        guids.push_back((*neigHdl)[i].guid);
    return SelectGuids(guids, add, name);
}

GSErrCode ACAPI_Element_DeselectAll()
{
    const char* name = "ACAPI_Element_DeselectAll";
    HOSTAPI_ENTER(name, "");
    Project& p = TheProject();
    // Selections of other databases stay as they are.
    p.selection[Project::ListKey(p.currentDb)].clear();
    return Done(name, NoError);
}

namespace {

// The refusals of UserDataTarget, apart from the check that a writer of
// many records passes for each of them.
[[gnu::cold, gnu::noinline]] GSErrCode NoUserDataTarget(const Project& p, const API_Guid& guid, const char* name)
{
    // The lookup is repeated to tell a missing element from one in the wrong database. Only the
    // latter is recorded as a violation.
    if (p.Find(guid) == nullptr)
        return p.WasDeleted(guid) ? APIERR_DELETED : APIERR_BADID;
    HostLog::RecordViolation(name, p.currentDb.kind == API_WindowType_3D ? "user data while the 3D database is current"
                                                                         : "user data of an element of another database");
    return APIERR_BADDATABASE;
}

// User data are read and written only while the element's own database is
// current; never while the 3D database is current. Made part of each caller:
// a writer of many records passes here for each of them.
[[gnu::always_inline]] inline GSErrCode UserDataTarget(const API_Elem_Head* head, ElementRec*& rec, const char* name)
{
    // The output is null on every refusal, so a stale pointer cannot be used by mistake.
    rec = nullptr;
    if (head == nullptr)
        return APIERR_BADPARS;
    Project& p = TheProject();
    if (head->guid == APINULLGuid)
        return APIERR_BADID;
    ElementRec* r = p.Find(head->guid);
    if (r == nullptr || p.currentDb.kind == API_WindowType_3D || !(r->db == p.currentDb))
        return NoUserDataTarget(p, head->guid, name);
    rec = r;
    return NoError;
}

}  // namespace

// The record comes in a handle the caller frees: a new one, or the caller's
// own when dataHdl holds a live handle of the host (resized to the record),
// so a scan of a large site fills one handle rather than one per element.
// On an error the caller's handle is left as it was.
GSErrCode ACAPI_Element_GetUserData(const API_Elem_Head* head, API_UserData* userData, std::uint32_t)
{
    const char* name = "ACAPI_Element_GetUserData";
    static const HostCalls::CallId id = HostCalls::Intern(name);
    if (GSErrCode injected = HostApi::EnterGuid(name, id, head ? &head->guid : nullptr))
        return injected;
    if (userData == nullptr)
        return Done(id, APIERR_BADPARS);
    ElementRec* rec = nullptr;
    if (GSErrCode err = UserDataTarget(head, rec, name))
        return Done(id, err);
    // An element without user data has its own error code, distinct from an unknown element.
    if (!rec->userData)
        return Done(id, APIERR_NOUSERDATA);
    const UserDataRec& stored = *rec->userData;
    const UserDataRec::Head info = stored.Header();
    GSHandle h = HostMemory::ClearedHandle(userData->dataHdl, static_cast<GSSize>(info.size));
    if (h == nullptr)
        return Done(id, APIERR_MEMFULL);
    // Only nonzero bytes are written, which is right only because the handle was cleared first;
    // bytes from a reused handle would otherwise show through.
    stored.CopyNonZeroTo(*h, info);
    // The caller's structure is filled only now, when nothing can fail any more.
    userData->dataVersion = info.version;
    userData->platformSign = info.sign;
    userData->flags = info.flags;
    userData->dataHdl = h;
    return Done(id, NoError);
}

GSErrCode ACAPI_Element_SetUserData(const API_Elem_Head* head, const API_UserData* userData)
{
    const char* name = "ACAPI_Element_SetUserData";
    static const HostCalls::CallId id = HostCalls::Intern(name);
    if (GSErrCode injected = HostApi::EnterGuid(name, id, head ? &head->guid : nullptr))
        return injected;
    ElementRec* rec = nullptr;
    if (GSErrCode err = UserDataTarget(head, rec, name))
        return Done(id, err);
    if (userData == nullptr || userData->dataHdl == nullptr) {
        HostLog::RecordViolation(name, "no user-data handle");
        return Done(id, APIERR_BADPARS);
    }
    const GSSize size = BMGetHandleSize(userData->dataHdl);
    // The limit itself is allowed. The sign is tested before the cast because a negative size
    // would turn into a large unsigned one.
    if (size < 0 || static_cast<std::size_t>(size) > API_MaxUserDataSize) {
        HostLog::RecordViolation(name, "user data above 1 MB");
        return Done(id, APIERR_BADPARS);
    }
    if (GSErrCode err = RequireUndoScope(name))
        return Done(id, err);
    // Noting the state before reads the record and leaves it where it is.
    if (!FixtureActive())
        Undo::NoteElement(*rec);
    // The new record replaces the earlier one entirely, and its length is the size of the handle.
    rec->userData.emplace(static_cast<std::int16_t>(userData->dataVersion), static_cast<std::int16_t>(userData->platformSign),
                          userData->flags, *userData->dataHdl, static_cast<std::size_t>(size));
    return Done(id, NoError);
}

GSErrCode ACAPI_Element_DeleteUserData(const API_Elem_Head* head)
{
    const char* name = "ACAPI_Element_DeleteUserData";
    HOSTAPI_ENTER_GUID(name, head ? &head->guid : nullptr);
    ElementRec* rec = nullptr;
    if (GSErrCode err = UserDataTarget(head, rec, name))
        return Done(name, err);
    // Having nothing to delete is reported before the undo scope is checked.
    if (!rec->userData)
        return Done(name, APIERR_NOUSERDATA);
    if (GSErrCode err = RequireUndoScope(name))
        return Done(name, err);
    // Noted before the reset so that undo can bring the data back; the record is then looked up
    // afresh rather than through the earlier pointer.
    NoteElementChange(head->guid);
    TheProject().Find(head->guid)->userData.reset();
    return Done(name, NoError);
}

GSErrCode ACAPI_Element_AttachObserver(const API_Guid& guid, std::uint32_t)
{
    const char* name = "ACAPI_Element_AttachObserver";
    static const HostCalls::CallId id = HostCalls::Intern(name);
    if (GSErrCode injected = HostApi::EnterGuid(name, id, &guid))
        return injected;
    // An add-on observes each element it makes, in the database it made it
    // in: that element is read here, and only the others go through the
    // read's checks (which answer why not).
    Project& p = TheProject();
    if (ElementRec* rec = guid != APINULLGuid ? p.Find(guid) : nullptr;
        rec != nullptr && p.currentDb.kind != API_WindowType_3D && rec->db == p.currentDb) {
        // Observation is a single flag, not a count: attaching twice equals attaching once, and
        // one detach ends it.
        rec->observed = true;
        return Done(id, NoError);
    }
    const ElementRec* found = nullptr;
    if (GSErrCode err = LookupForRead(guid, found, name))
        return Done(id, err);
    // The project's own record, looked up for reading only.
    const_cast<ElementRec*>(found)->observed = true;
    return Done(id, NoError);
}

// Always takes the read check, so the element must be readable in the current database. Detaching
// one that is not observed succeeds.
GSErrCode ACAPI_Element_DetachObserver(const API_Guid& guid)
{
    const char* name = "ACAPI_Element_DetachObserver";
    static const HostCalls::CallId id = HostCalls::Intern(name);
    if (GSErrCode injected = HostApi::EnterGuid(name, id, &guid))
        return injected;
    const ElementRec* found = nullptr;
    if (GSErrCode err = LookupForRead(guid, found, name))
        return Done(id, err);
    const_cast<ElementRec*>(found)->observed = false;
    return Done(id, NoError);
}

GSErrCode ACAPI_DisposeElemMemoHdls(API_ElementMemo* memo)
{
    const char* name = "ACAPI_DisposeElemMemoHdls";
    HOSTAPI_ENTER(name, "");
    // A null memo is accepted and counts as success.
    if (memo != nullptr)
        DisposeMemo(*memo);
    return Done(name, NoError);
}

// Moves or copies elements by one transformation. The list is also output: each entry's GUID is
// replaced by that of the resulting element.
GSErrCode ACAPI_Element_Edit(GS::Array<API_Neig>* neigs, const API_EditPars& pars)
{
    const char* name = "ACAPI_Element_Edit";
    HOSTAPI_ENTER(name, HostCalls::SelectorText(static_cast<std::uint32_t>(pars.typeID)) +
                            (pars.withDelete ? " move " : " copy ") +
                            std::to_string(neigs ? neigs->GetSize() : 0));
    if (neigs == nullptr)
        return Done(name, APIERR_BADPARS);
    // The code is checked before the list, so an unknown one is refused even for an empty list.
    switch (pars.typeID) {
    case 'DRAG':
    case 'ELEV':
    case 'MIRR':
    case 'ROTZ':
    case 'RSIZ':
    case 'STRE':
    case 'VSTR': break;
    default: HostLog::RecordViolation(name, "edit code not provided by the host"); return Done(name, APIERR_NOTSUPPORTED);
    }
    if (neigs->IsEmpty())
        return Done(name, NoError);
    if (GSErrCode err = RequireUndoScope(name))
        return Done(name, err);
    // As in grouping, the whole list is checked before the first edit. A locked layer refuses
    // copying as well as moving.
    for (const API_Neig& n : *neigs) {
        ElementRec* rec = nullptr;
        if (GSErrCode err = LookupForWrite(n.guid, rec, name))
            return Done(name, err);
        if (TheProject().attributes.LayerLocked(rec->elem.header.layer))
            return Done(name, APIERR_LOCKEDLAY);
    }
    const API_ActTranPars t = TranParsOf(pars);
    for (API_Neig& n : *neigs) {
        // Starts as the present GUID, so the entry keeps it unless EditElement gives another.
        API_Guid after = n.guid;
        // The third argument asks for a copy, the reverse of withDelete. An error here stops the
        // loop, with earlier elements already edited and their entries updated.
        if (GSErrCode err = EditElement(n.guid, t, !pars.withDelete, after, name))
            return Done(name, err);
        n.guid = after;
    }
    return Done(name, NoError);
}
