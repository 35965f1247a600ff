/*
 * Creates, replaces, deletes and looks up the elements of the project, checking first and changing
 * after. Both CreateElement forms end in Create, which runs the placement, attribute, lock,
 * library and memo checks, then draws a GUID, tells undo and notification, and stores the record.
 * ReplaceElement and DeleteElement keep the same order of checks, notes and change. The two Lookup
 * functions turn a GUID into a record and refuse one from another database. While a FixtureScope
 * is alive, the database test of the lookups, the undo scope test and the notes are skipped.
 */
#include "host/model/ElementOps.hpp"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "host/gsroot/Violations.hpp"
#include "host/model/ElementTypes.hpp"
#include "host/model/Notifications.hpp"
#include "host/model/Undo.hpp"
#include "host/types/CallLog.hpp"

namespace HostModel {

namespace {

// A static inside the function is built on first use, so the hooks can be set during static
// initialisation elsewhere.
LibraryHooks& Hooks()
{
    static LibraryHooks hooks;
    return hooks;
}

// A byte range within API_Element, which lets ApplyMask copy a field without knowing its type.
struct Field {
    std::size_t offset;
    std::size_t size;
};

// Adds the offset of the part to that of the field in it, giving a position from the start of the
// whole element.
#define HF(part, T, f) Field{offsetof(API_Element, part) + offsetof(T, f), sizeof(T::f)}

// Lists the fields ApplyMask may change for a type. A field that is missing here is not copied
// even when its mask is set, so a new field of an element type has to be added to its case.
std::vector<Field> FieldsOf(API_ElemTypeID type)
{
    // Layer and story can be changed on elements of every type; the rest of the header, the GUID
    // and type among it, stays out of reach of a mask.
    std::vector<Field> f = {HF(header, API_Elem_Head, layer), HF(header, API_Elem_Head, floorInd)};
    auto add = [&](std::initializer_list<Field> more) { f.insert(f.end(), more); };
    switch (type) {
    case API_ElemType_Hotspot:
        add({HF(hotspot, API_HotspotType, pen), HF(hotspot, API_HotspotType, pos), HF(hotspot, API_HotspotType, height)});
        break;
    case API_ElemType_Line:
        add({HF(line, API_LineType, pen), HF(line, API_LineType, ltypeInd), HF(line, API_LineType, begC),
             HF(line, API_LineType, endC)});
        break;
    case API_ElemType_PolyLine:
        add({HF(polyLine, API_PolyLineType, pen), HF(polyLine, API_PolyLineType, ltypeInd)});
        break;
    case API_ElemType_Arc:
    case API_ElemType_Circle:
        add({HF(arc, API_ArcType, pen), HF(arc, API_ArcType, ltypeInd), HF(arc, API_ArcType, origC),
             HF(arc, API_ArcType, r), HF(arc, API_ArcType, ratio), HF(arc, API_ArcType, angle),
             HF(arc, API_ArcType, begAng), HF(arc, API_ArcType, endAng), HF(arc, API_ArcType, whole),
             HF(arc, API_ArcType, reflected)});
        break;
    case API_ElemType_Spline:
        add({HF(spline, API_SplineType, pen), HF(spline, API_SplineType, ltypeInd), HF(spline, API_SplineType, closed),
             HF(spline, API_SplineType, autoSmooth)});
        break;
    case API_ElemType_Text:
        add({HF(text, API_TextType, pen), HF(text, API_TextType, font), HF(text, API_TextType, size),
             HF(text, API_TextType, angle), HF(text, API_TextType, loc), HF(text, API_TextType, nonBreaking)});
        break;
    case API_ElemType_Hatch:
        add({HF(hatch, API_HatchType, contPen), HF(hatch, API_HatchType, fillPen), HF(hatch, API_HatchType, fillBGPen),
             HF(hatch, API_HatchType, fillInd), HF(hatch, API_HatchType, contLtype), HF(hatch, API_HatchType, setting1),
             HF(hatch, API_HatchType, setting2)});
        break;
    case API_ElemType_Slab:
        add({HF(slab, API_SlabType, pen), HF(slab, API_SlabType, sectPen), HF(slab, API_SlabType, topMat),
             HF(slab, API_SlabType, sideMat), HF(slab, API_SlabType, botMat), HF(slab, API_SlabType, level),
             HF(slab, API_SlabType, thickness)});
        break;
    case API_ElemType_Mesh:
        add({HF(mesh, API_MeshType, contPen), HF(mesh, API_MeshType, levelPen), HF(mesh, API_MeshType, ltypeInd),
             HF(mesh, API_MeshType, cutFillPen), HF(mesh, API_MeshType, cutFillBGPen),
             HF(mesh, API_MeshType, overrideCutFillPen), HF(mesh, API_MeshType, overrideCutFillBGPen),
             HF(mesh, API_MeshType, cutContPen), HF(mesh, API_MeshType, topMat), HF(mesh, API_MeshType, sideMat),
             HF(mesh, API_MeshType, botMat), HF(mesh, API_MeshType, overrideTopMat),
             HF(mesh, API_MeshType, overrideSideMat), HF(mesh, API_MeshType, overrideBotMat),
             HF(mesh, API_MeshType, buildingMat), HF(mesh, API_MeshType, fillInd), HF(mesh, API_MeshType, display1),
             HF(mesh, API_MeshType, display2), HF(mesh, API_MeshType, flags), HF(mesh, API_MeshType, levelLineDisplay),
             HF(mesh, API_MeshType, skirtMat), HF(mesh, API_MeshType, level), HF(mesh, API_MeshType, skirtLevel)});
        break;
    case API_ElemType_Object:
    case API_ElemType_Lamp:
        add({HF(object, API_ObjectType, libInd), HF(object, API_ObjectType, pos), HF(object, API_ObjectType, angle),
             HF(object, API_ObjectType, level), HF(object, API_ObjectType, xRatio), HF(object, API_ObjectType, yRatio),
             HF(object, API_ObjectType, stored1), HF(object, API_ObjectType, stored2), HF(object, API_ObjectType, pen),
             HF(object, API_ObjectType, ltypeInd), HF(object, API_ObjectType, mat),
             HF(object, API_ObjectType, useObjMat), HF(object, API_ObjectType, useObjPens),
             HF(object, API_ObjectType, useObjLtypes), HF(object, API_ObjectType, useObjMaterials),
             HF(object, API_ObjectType, reflected), HF(object, API_ObjectType, useObjSectAttrs),
             HF(object, API_ObjectType, options), HF(object, API_ObjectType, switch1),
             HF(object, API_ObjectType, setting1), HF(object, API_ObjectType, scale1),
             HF(object, API_ObjectType, scale2)});
        break;
    case API_ElemType_Window:
    case API_ElemType_Door:
        add({HF(window, API_WindowType, libInd), HF(window, API_WindowType, owner), HF(window, API_WindowType, pos)});
        break;
    case API_ElemType_Zone: add({HF(zone, API_ZoneType, libInd)}); break;
    case API_ElemType_SectElem:
        add({HF(sectElem, API_SectElemType, parentGuid), HF(sectElem, API_SectElemType, parentType)});
        break;
    case API_ElemType_Camera:
        add({HF(camera, API_CameraType, pos), HF(camera, API_CameraType, cameraZ), HF(camera, API_CameraType, target),
             HF(camera, API_CameraType, targetZ), HF(camera, API_CameraType, distance),
             HF(camera, API_CameraType, stored0), HF(camera, API_CameraType, prevCam),
             HF(camera, API_CameraType, nextCam), HF(camera, API_CameraType, camSetGuid),
             HF(camera, API_CameraType, stored1), HF(camera, API_CameraType, stored2),
             HF(camera, API_CameraType, stored3)});
        break;
    case API_ElemType_CamSet:
        add({HF(camSet, API_CamSetType, name), HF(camSet, API_CamSetType, stored0), HF(camSet, API_CamSetType, stored1),
             HF(camSet, API_CamSetType, stored2), HF(camSet, API_CamSetType, stored3)});
        break;
    // Other types offer just the two header fields.
    default: break;
    }
    return f;
}

#undef HF

// The element types that stand for a database of their own, with the kind of that database;
// API_WindowType_None for the rest. Create uses it to make or find the database that goes with a
// marker.
API_WindowTypeID MarkerKind(API_ElemTypeID type)
{
    switch (type) {
    case API_ElemType_CutPlane: return API_WindowType_Section;
    case API_ElemType_Elevation: return API_WindowType_Elevation;
    case API_ElemType_InteriorElevation: return API_WindowType_InteriorElevation;
    default: return API_WindowType_None;
    }
}

bool SectionLike(const DbKey& db)
{
    return db.kind == API_WindowType_Section || db.kind == API_WindowType_Elevation ||
           db.kind == API_WindowType_InteriorElevation;
}

// Logs the reason and gives back the error, so that a caller can refuse in one return statement.
GSErrCode BadDatabase(const char* call, const char* reason)
{
    HostLog::RecordViolation(call, reason);
    return APIERR_BADDATABASE;
}

GSErrCode CheckPlacement(const API_Element& e, const DbKey& db, const char* call)
{
    const API_ElemTypeID type = e.header.typeID;
    const TypeInfo& info = InfoOf(type);
    // Tested first, so it holds for objects and lamps too, which the next rule lets through.
    if (db.kind == API_WindowType_3D)
        return BadDatabase(call, "elements cannot be created or changed in the 3D database");
    const bool placedPart = type == API_ElemType_Object || type == API_ElemType_Lamp;
    // Model elements and markers belong on the floor plan, with objects and lamps exempt. A cut
    // plane, for instance, is refused inside a section database although it is itself the marker
    // of one.
    if ((info.model || MarkerKind(type) != API_WindowType_None) && !placedPart && !(db == kFloorPlan))
        return BadDatabase(call, "a model element outside the floor plan");
    if (type == API_ElemType_SectElem && !SectionLike(db))
        return BadDatabase(call, "a section element outside a section-like database");
    return NoError;
}

// Also answers the element's layer (when there is no error), for the lock check after.
[[gnu::always_inline]] inline GSErrCode CheckAttributes(API_Element& e, const Project& p, const AttrRec*& layer)
{
    // Layer 0 means none was given. The element itself is changed, so layer 1 is what gets stored.
    if (e.header.layer == 0)
        e.header.layer = 1;
    // One lookup serves both the existence test here and the lock test of the caller, which may
    // read the layer once no error came back.
    layer = p.attributes.Get(API_AttrType_Layer, e.header.layer);
    if (layer == nullptr || layer->deleted)  // as LayerExists
        return APIERR_BADINDEX;
    if (p.FindStory(e.header.floorInd) == nullptr)
        return APIERR_INVALFLOOR;
    return NoError;
}

// For ReplaceElement, which tests the locks of the old and new layer itself and has no use for the
// record.
GSErrCode CheckAttributes(API_Element& e)
{
    const AttrRec* layer = nullptr;
    return CheckAttributes(e, TheProject(), layer);
}

// A command makes its elements one after the other, their GUIDs from the
// host's stream, so the GUID of the next element is known once this one's is
// made. Its slot in the GUID table (a cache miss anywhere in tens of
// megabytes) is asked for a whole element ahead: asked for only when its
// GUID is made, it arrived too late.
class NextGuidSlot {
public:
    // Asks for the slots of the GUID just made (unless asked for already) and
    // of the one the stream makes next.
    void Ask(const GuidIndex& index, const GS::Guid& made)
    {
        // The stream's GUIDs are filed in order, where no slot is missed;
        // nor is one in a table that is empty.
        if (index.Hashed() == 0) {
            // What was foreseen may be out of date by the time the table is in use, so the next
            // call starts afresh.
            known_ = false;
            return;
        }
        const auto* raw = reinterpret_cast<const unsigned char*>(&made);
        static_assert(sizeof made == sizeof next_);
        // When made is the GUID foreseen last time, its slot was asked for then and state_ already
        // fits. Over g1, g2, g3 the first call asks for g1 and g2, the second for g3 alone.
        // Another GUID breaks the run, and the state is worked out again from its bytes.
        if (!known_ || std::memcmp(raw, next_, sizeof next_) != 0) {
            index.Prefetch(made);
            known_ = HostCalls::GuidStream::StateAfter(raw, state_);
            if (!known_)
                return;  // not the stream's: nothing to foresee
        }
        // next_ is made from the current state before the state steps on, so the two stay one step
        // apart, as the note on state_ says. Swapping the lines would foresee the wrong GUID.
        HostCalls::GuidStream::Made(state_, next_);
        state_ += HostCalls::GuidStream::kStep;
        GS::Guid next;
        std::memcpy(static_cast<void*>(&next), next_, sizeof next_);
        index.Prefetch(next);
    }

private:
    bool known_ = false;
    std::uint64_t state_ = 0;  // the stream's, after it made next_
    unsigned char next_[16] = {};
};

// Kept between calls, since the gain comes from remembering across creations what the previous one
// foresaw.
NextGuidSlot gNextGuidSlot;

// As LayerLocked of a layer that exists.
bool Locked(const AttrRec& layer) { return (layer.attr.header.flags & APILay_Locked) != 0; }

GSErrCode CheckLibrary(const API_Element& e)
{
    const API_ElemTypeID type = e.header.typeID;
    if (type != API_ElemType_Object && type != API_ElemType_Lamp && type != API_ElemType_Window &&
        type != API_ElemType_Door)
        return NoError;
    const std::int32_t libInd = e.object.libInd;  // window and door keep it at the same place
    const LibraryHooks& h = Hooks();
    // Without a hook a positive index counts as present, so elements can be made with no library
    // attached.
    const bool exists = h.exists ? h.exists(libInd) : libInd > 0;
    if (!exists)
        return APIERR_BADINDEX;
    return NoError;
}

}  // namespace

// A count and not a flag, so scopes can nest: leaving an inner one takes the depth from 2 to 1,
// and the outer one stays in force.
int FixtureDetail::depth = 0;

FixtureScope::FixtureScope() { ++FixtureDetail::depth; }
FixtureScope::~FixtureScope() { --FixtureDetail::depth; }

// Replaces the whole set, so a hook left empty in the new one is gone.
void SetLibraryHooks(LibraryHooks hooks) { Hooks() = std::move(hooks); }
const LibraryHooks& GetLibraryHooks() { return Hooks(); }

GSErrCode RequireUndoScope(const char* call)
{
    // One of the three is enough: a fixture being built, an open undo step, or a running
    // notification handler.
    if (FixtureActive() || Undo::InStep() || Notify::InHandler())
        return NoError;
    HostLog::RecordViolation(call, "change of the element database outside an undo step");
    return APIERR_NEEDSUNDOSCOPE;
}

namespace {
// Inside the lookups: an add-on reads each element it makes at least once.
[[gnu::always_inline]] inline bool Readable(const ElementRec& rec, const DbKey& current)
{
    // The 3D database holds no records of its own here: it shows the model elements of the floor
    // plan.
    if (current.kind == API_WindowType_3D)
        return rec.db == kFloorPlan && InfoOf(rec.elem.header.typeID).model;
    return rec.db == current;
}
}  // namespace

bool ReadableIn(const ElementRec& rec, const DbKey& current) { return Readable(rec, current); }

bool WritableIn(const ElementRec& rec, const DbKey& current)
{
    // Narrower than reading: what the 3D database shows can be read there but not changed.
    return current.kind != API_WindowType_3D && rec.db == current;
}

GSErrCode LookupForRead(const API_Guid& guid, const ElementRec*& rec, const char* call)
{
    // Cleared first, so the caller holds null after an error and not an old pointer.
    rec = nullptr;
    Project& p = TheProject();
    if (guid == APINULLGuid)
        return APIERR_BADID;
    const ElementRec* r = p.Find(guid);
    // Tells an element that once existed from a GUID that is not known.
    if (r == nullptr)
        return p.WasDeleted(guid) ? APIERR_DELETED : APIERR_BADID;
    // Fixtures reach elements in other databases without switching to them.
    if (!FixtureActive() && !Readable(*r, p.currentDb))
        return BadDatabase(call, "the element lives in another database");
    rec = r;
    return NoError;
}

// Runs like LookupForRead but with the rule for writing, and gives out a record that can be
// changed. It does not look at layer locks; DeleteElement tests these itself after the call.
GSErrCode LookupForWrite(const API_Guid& guid, ElementRec*& rec, const char* call)
{
    rec = nullptr;
    Project& p = TheProject();
    if (guid == APINULLGuid)
        return APIERR_BADID;
    ElementRec* r = p.Find(guid);
    if (r == nullptr)
        return p.WasDeleted(guid) ? APIERR_DELETED : APIERR_BADID;
    if (!FixtureActive() && !WritableIn(*r, p.currentDb))
        return BadDatabase(call, p.currentDb.kind == API_WindowType_3D
                                     ? "elements cannot be changed in the 3D database"
                                     : "the element lives in another database");
    rec = r;
    return NoError;
}

void ApplyMask(API_Element& target, const API_Element& source, const API_Element& mask)
{
    auto* t = reinterpret_cast<unsigned char*>(&target);
    const auto* s = reinterpret_cast<const unsigned char*>(&source);
    const auto* m = reinterpret_cast<const unsigned char*>(&mask);
    // The target's type picks the fields, so source and mask are read as that same type.
    for (const Field& f : FieldsOf(target.header.typeID))
        if (m[f.offset] == 0xFF)
            std::memcpy(t + f.offset, s + f.offset, f.size);
}

void SyncObjectSizes(API_Element& e, MemoData& memo, bool sizesWin)
{
    if (e.header.typeID != API_ElemType_Object && e.header.typeID != API_ElemType_Lamp)
        return;
    // With sizesWin the element's ratios are written into parameters A and B; without it the
    // ratios are read from them. Create uses both directions in turn, ApplyEdit the first after a
    // resize.
    if (sizesWin) {
        SetRealParam(memo.params, "A", e.object.xRatio);
        SetRealParam(memo.params, "B", e.object.yRatio);
    } else {
        GetRealParam(memo.params, "A", e.object.xRatio);
        GetRealParam(memo.params, "B", e.object.yRatio);
    }
}

namespace {

// Whether making an element of this type reads or completes its memo
// (defaults of parameters, sizes kept with A and B, polygons, mesh levels,
// text lines, spline points). Others, the points and lines of a survey, are
// made without one: an empty memo built and dropped for each costs more than
// the rest of their record.
bool MemoMatters(API_ElemTypeID type)
{
    const TypeInfo& info = InfoOf(type);
    // A type left out here reaches Create with a null memo: it gets no default parameters and is
    // stored without a memo. A type that comes to need its memo must be added.
    return info.polygon != Polygon::None || info.params || type == API_ElemType_Object ||
           type == API_ElemType_Lamp || type == API_ElemType_Mesh || type == API_ElemType_Text ||
           type == API_ElemType_Spline;
}

// What the checks of a type whose memo does not matter read as its memo:
// they leave it as it is (empty).
MemoData& EmptyScratch()
{
    // Shared by the creations that have no memo, so a check that wrote to it would pass its data
    // on to the next element.
    static MemoData none;
    return none;
}

// `memo` is null only for a type whose memo does not matter: the element
// then has none.
GSErrCode Create(API_Element& e, MemoData* memo, const DbKey& db, const char* call, const API_Guid& copySource)
{
    // The error returns come before a marker's database is added and before a GUID is drawn, so a
    // refused element is not stored. The caller's e may still have been changed by then, for
    // example its layer from 0 to 1.
    Project& p = TheProject();
    const API_ElemTypeID type = e.header.typeID;
    // A group is refused here even if the type counts as supported.
    if (!Supported(type) || type == API_ElemType_Group)
        return APIERR_BADELEMENTTYPE;
    if (GSErrCode err = CheckPlacement(e, db, call))
        return err;
    const AttrRec* layer = nullptr;
    if (GSErrCode err = CheckAttributes(e, p, layer))
        return err;
    // layer is not null here, as CheckAttributes came back without an error.
    if (Locked(*layer))
        return APIERR_LOCKEDLAY;
    if (GSErrCode err = CheckLibrary(e))
        return err;
    if (memo != nullptr) {
        // Parameters the caller gave are kept; the library's defaults step in where there are
        // none. This comes before the sizes are synced, so that A and B of the defaults can supply
        // them.
        if (InfoOf(type).params && !memo->hasParams && Hooks().defaultParams) {
            ParamBlock defaults;
            if (Hooks().defaultParams(e.object.libInd, defaults)) {
                memo->params = std::move(defaults);
                memo->hasParams = true;
            }
        }
        if (type == API_ElemType_Object || type == API_ElemType_Lamp) {
            // A and B follow the sizes; sizes not given take the part's A and B
            if (e.object.xRatio == 0 && e.object.yRatio == 0)
                SyncObjectSizes(e, *memo, false);
            SyncObjectSizes(e, *memo, true);
        }
        if (GSErrCode err = CheckAndComplete(e, *memo))
            return err;
    } else if (GSErrCode err = CheckAndComplete(e, EmptyScratch())) {
        return err;
    }

    const API_WindowTypeID markerKind = MarkerKind(type);
    if (markerKind != API_WindowType_None) {
        // A marker that names no database gets a fresh id; one that names an existing database
        // shares it, and one with an unknown id has the database added under that id.
        if (e.cutPlane.databaseId == APINULLGuid) {
            GS::Guid id;
            id.Generate();
            e.cutPlane.databaseId = ToAPI(id);
        }
        // Added without a marker for now, since the element's GUID is not drawn yet; the loop
        // further down fills it in.
        if (!p.DatabaseExists({markerKind, e.cutPlane.databaseId}))
            p.databases.push_back(Database{{markerKind, e.cutPlane.databaseId}, u"", u"", APINULLGuid});
    }

    const GS::Guid g = NewElementGuid(p);
    // Asked for before the work below, so the slot has time to arrive until PutNewElement files
    // the record.
    gNextGuidSlot.Ask(p.byGuid, g);
    // The element is completed where it is and stored from there: the caller
    // gets it back as stored.
    e.header.guid = ToAPI(g);
    e.header.modiStamp = p.NextStamp();
    // A new element starts outside groups, even when it is a copy of a grouped one.
    e.header.groupGuid = APINULLGuid;
    e.header.hasMemo = false;
    const std::uint32_t unId = p.NextUnId(db);
    // Points the database back at this element. For a shared database the latest marker made takes
    // the place of the one before.
    if (markerKind != API_WindowType_None)
        for (Database& d : p.databases)
            if (d.key.kind == markerKind && d.key.id == e.cutPlane.databaseId)
                d.marker = e.header.guid;
    // Undo and notification hear of the GUID before the record is stored under it. copySource is
    // the null GUID when the element is not a copy.
    if (!FixtureActive()) {
        Undo::NoteCreation(e.header.guid);
        Notify::RecordNew(e.header.guid, copySource);
    }
    PutNewElement(p, e, db, unId, memo);
    return NoError;
}

}  // namespace

GSErrCode CreateElement(API_Element& e, MemoData memo, const DbKey& db, const char* call, const API_Guid& copySource)
{
    return Create(e, &memo, db, call, copySource);
}

GSErrCode CreateElement(API_Element& e, const DbKey& db, const char* call)
{
    // The memo is built just for types that use it; the others go through with null.
    if (MemoMatters(e.header.typeID)) {
        MemoData memo;
        return Create(e, &memo, db, call, APINULLGuid);
    }
    return Create(e, nullptr, db, call, APINULLGuid);
}

GSErrCode ReplaceElement(const API_Guid& guid, API_Element newElem, MemoData newMemo, bool edit, const char* call)
{
    Project& p = TheProject();
    ElementRec* rec = p.Find(guid);
    if (rec == nullptr)
        return APIERR_BADID;
    const API_Element old = ElemOf(*rec);
    // Copies the header bytes that lie before layer from the stored element. Layer and what
    // follows come from newElem, which is why groupGuid is put back by hand below. A field moved
    // across layer in API_Elem_Head would change sides here.
    std::memcpy(&newElem.header, &old.header, offsetof(API_Elem_Head, layer));  // identity fields stay
    newElem.header.groupGuid = old.header.groupGuid;
    // The old layer and the new one are both tested: an element can neither be taken off a locked
    // layer nor be put onto one.
    if (p.attributes.LayerLocked(old.header.layer))
        return APIERR_LOCKEDLAY;
    if (GSErrCode err = CheckAttributes(newElem))
        return err;
    if (p.attributes.LayerLocked(newElem.header.layer))
        return APIERR_LOCKEDLAY;
    if (GSErrCode err = CheckLibrary(newElem))
        return err;
    if (GSErrCode err = CheckAndComplete(newElem, newMemo))
        return err;
    (void)call;
    if (!FixtureActive()) {
        // Noted while the record still holds its old state, which an undo has to bring back.
        // Moving this below StoreElem would note the new one.
        Undo::NoteElement(guid);
        Notify::RecordChange(guid, old, edit);
    }
    // Fetched again, so that nothing rests on the record having stayed in place during the calls
    // above.
    rec = p.Find(guid);
    newElem.header.modiStamp = p.NextStamp();
    newElem.header.hasMemo = false;
    // StoreElem answers false when the element does not fit the record. newMemo is moved in just
    // one of the two branches, since the first one returns.
    if (!StoreElem(*rec, newElem)) {
        // More than the stored record holds: a new record in its place.
        ElementRec grown(*rec);
        StoreElem(grown, newElem);
        grown.memo = std::move(newMemo);
        PutElement(std::move(grown));
        return NoError;
    }
    rec->memo = std::move(newMemo);
    return NoError;
}

GSErrCode DeleteElement(const API_Guid& guid, const char* call)
{
    Project& p = TheProject();
    ElementRec* rec = nullptr;
    if (GSErrCode err = LookupForWrite(guid, rec, call))
        return err;
    // Comes after the lookup, so a deleted or unknown GUID is reported as such and not as a locked
    // layer.
    if (p.attributes.LayerLocked(rec->elem.header.layer))
        return APIERR_LOCKEDLAY;
    if (!FixtureActive()) {
        // Undo and notification need the element as it was, so they are told before it is erased;
        // the observed flag is handed over for the same reason.
        Undo::NoteElement(guid);
        Notify::RecordDelete(guid, ElemOf(*rec), rec->observed);
        // Links are noted just when some have this element as target, and before they are removed
        // below.
        if (!p.links.LinksOfTarget(guid).empty())
            Undo::NoteLinks();
    }
    p.links.RemoveTarget(guid);
    EraseElement(guid);
    return NoError;
}

void NoteElementChange(const API_Guid& guid)
{
    // Changes made while a fixture is built leave no undo record. Renew calls this for the old and
    // the new GUID.
    if (!FixtureActive())
        Undo::NoteElement(guid);
}

}  // namespace HostModel
