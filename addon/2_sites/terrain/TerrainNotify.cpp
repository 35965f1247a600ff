#include "addon/2_sites/terrain/TerrainNotify.hpp"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <unordered_set>

#include "addon/1_vocabulary/Layer.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/ProjectOffset.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/area/PaintLP.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "addon/2_sites/terrain/Marker.hpp"
#include "addon/2_sites/terrain/SlopeRange.hpp"
#include "framework/core/VF_Neig.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/gsroot/Memory.hpp"

// Every kind that names its terrain in its record. The band kinds (road,
// plateau, sidewalk, railway, ditch, curb) are made of several parts, each
// naming the terrain, so each part follows on its own.
const Entities kTerrainObjectKinds[] = {EntRoad,       EntDigging,  EntBand19,     EntSideWalk,    EntRailway,
                                        EntDitch,      EntCurb,     EntBridge,     EntPaint,       EntContourLine,
                                        EntSlopeRange, EntBuilding, EntWall,       EntObstacle,    EntBasin,
                                        EntGradient,   EntLevelMarker, EntPointMarker};
const int kTerrainObjectKindCount = static_cast<int>(sizeof kTerrainObjectKinds / sizeof kTerrainObjectKinds[0]);

namespace {

// The kinds whose parts carry the terrain's skirt, its level and its
// material (the side material of the terrain's settings), as a placement
// writes them: a changed skirt reaches every one of them, so that each equals
// a fresh placement on the changed terrain.
bool CarriesSkirt(Entities kind)
{
    switch (kind) {
    case EntRoad:
    case EntDigging:
    case EntBand19:
    case EntSideWalk:
    case EntRailway:
    case EntDitch:
    case EntObstacle:
    case EntPaint: return true;
    default: return false;
    }
}

bool ReadElement(const API_Guid& guid, API_Element& e)
{
    std::memset(&e, 0, sizeof e);
    e.header.guid = guid;
    return ACAPI_Element_Get(&e) == NoError;
}

bool IsTerrain(const API_Elem_Head& head)
{
    if (head.typeID != API_ElemType_Mesh)
        return false;
    UserData ud;
    return ud.IsEntity(EntTerrain, head, false);
}

// Every placed object of the kinds that stand on a terrain, with its kind.
bool CollectObjects(VF_List<ElemData>& objects)
{
    for (Entities kind : kTerrainObjectKinds) {
        VF_List<ElemData> ofKind;
        if (!gMain.GetEntities(kind, API_ElemType_Object, false, ofKind))
            return false;
        objects.InsertData(ofKind, objects.GetCount());
    }
    return true;
}

// The terrain an object names; false when its record cannot be read.
bool TerrainOf(ElemData& object, API_Guid& terrain)
{
    BaseIDLP lp(nullptr, object.kind);
    return lp.GetAttachTerrain(object.kind, object.element.header, terrain, false);
}

// Shows and unlocks the objects' layers for the handler's work, and puts
// them back as they were when it ends.
class LayersOpen {
public:
    explicit LayersOpen(const VF_List<ElemData>& objects)
    {
        VF_List<API_Element> elements;
        for (long i = 0; i < objects.GetCount(); ++i)
            elements.AddData(objects[i].element, -1);
        gLayer.SetVisibleUnlock(elements, states_, true);
    }
    ~LayersOpen() { gLayer.SetState(states_); }

private:
    VF_List<LayerState> states_;
};

// One host edit of the elements with the given transformation.
bool EditAll(const std::vector<API_Elem_Head>& heads, const API_EditPars& pars)
{
    if (heads.empty())
        return true;
    GS::Array<API_Neig> neigs;
    for (const API_Elem_Head& h : heads) {
        API_Neig n;
        std::memset(&n, 0, sizeof n);
        if (VF_Neig::FromHeader(n, h))
            neigs.Push(n);
    }
    if (neigs.GetSize() == 0)
        return true;
    return ACAPI_Element_Edit(&neigs, pars) == NoError;
}

// A raised object keeps its heights in its own frame: the node heights, the
// terrain's lowest and highest point and the contour levels all move with
// its level. Only the terrain level it records for information moves with
// the terrain: `original_mesh_level`, for the kinds whose bodies do not
// measure their heights from it. Walls, retaining walls, basins and
// buildings do (their nodes carry project heights, their body stands at
// level + height - original_mesh_level), so theirs stays with the heights it
// was written with.
bool RecordsTerrainLevel(Entities kind)
{
    switch (kind) {
    case EntRoad:
    case EntDigging:
    case EntBand19:
    case EntSideWalk:
    case EntRailway:
    case EntDitch:
    case EntCurb:
    case EntBridge: return true;
    default: return false;
    }
}

// Level markers and slope maps are not moved or raised with their terrain:
// they are written anew from the terrain as it is after the change, as a
// fresh placement would write them (a slope map stays at the origin, a level
// marker at elevation 0).
bool RewrittenFromTerrain(Entities kind) { return kind == EntLevelMarker || kind == EntSlopeRange; }

// Moves the recorded terrain level of an object raised by dz; the "no
// level" mark stays.
bool ShiftTerrainLevel(const ElemData& object, double dz)
{
    if (!RecordsTerrainLevel(object.kind))
        return true;
    API_Element element{};
    element.header.guid = object.element.header.guid;
    if (ACAPI_Element_Get(&element) != NoError)
        return false;
    API_ElementMemo memo{};
    if (ACAPI_Element_GetMemo(element.header.guid, &memo, APIMemoMask_AddPars) != NoError)
        return false;
    const long n = memo.params == nullptr ? 0
                                          : BMGetHandleSize(reinterpret_cast<GSHandle>(memo.params)) /
                                                static_cast<long>(sizeof(API_AddParType));
    bool shifted = false;
    for (long i = 0; i < n; ++i) {
        API_AddParType& par = (*memo.params)[i];
        if (par.typeMod == API_ParArray || (par.typeID != APIParT_RealNum && par.typeID != APIParT_Length) ||
            !(std::fabs(par.value.real) < DBL_MAX / 2) || std::strcmp(par.name, "original_mesh_level") != 0)
            continue;
        par.value.real += dz;
        shifted = true;
    }
    bool ok = true;
    if (shifted) {
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        GS::Array<API_Guid> one;
        one.Push(element.header.guid);
        ok = ACAPI_Element_ChangeParameters(one, &element, &memo, &mask) == NoError;
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok;
}

// A painted area keeps its outlines relative to its terrain's lower-left
// corner in plan, the corner a placement reads from the terrain's bounds: an
// edited terrain passes its corner as it is now on to its painted areas,
// those the user edited with it included.
bool PaintedAreasTakeOrigin(const VF_List<API_Element>& terrains, VF_List<ElemData>& objects)
{
    for (long t = 0; t < terrains.GetCount(); ++t) {
        API_Element mesh;
        API_Box3D box{};
        if (!ReadElement(terrains[t].header.guid, mesh) || !BaseCls::TerrainBounds(mesh, box))
            return false;
        API_Coord origin{box.xMin, box.yMin};
        for (long o = 0; o < objects.GetCount(); ++o) {
            if (objects[o].kind != EntPaint)
                continue;
            API_Guid terrain{};
            if (!TerrainOf(objects[o], terrain))
                return false;
            if (!(terrain == mesh.header.guid))
                continue;
            API_Element area;
            if (!ReadElement(objects[o].element.header.guid, area))
                return false;
            PaintLP lp;
            if (!lp.SetOrigine(area, origin, true))
                return false;
        }
    }
    return true;
}

bool WriteSkirt(API_Element& mesh)
{
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    std::memset(&mask.mesh.skirtLevel, 0xFF, sizeof mask.mesh.skirtLevel);
    GS::Array<API_Guid> one;
    one.Push(mesh.header.guid);
    return ACAPI_Element_ChangeParameters(one, &mesh, nullptr, &mask) == NoError;
}

}  // namespace

bool TerrainNotifyCls::DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, Notify& notify)
{
    switch (event) {
    case APINotifyElement_New: return gIsCreating ? true : CopyCmd(heads);
    case APINotifyElement_Copy: return CopyCmd(heads);
    case APINotifyElement_Change: return ChangeCmd(heads, notify);
    case APINotifyElement_Edit: return EditCmd(heads, notify);
    case APINotifyElement_Delete: return DeleteCmd();
    default: return true;
    }
}

bool TerrainNotifyCls::CopyCmd(VF_List<API_Elem_Head>& heads)
{
    if (heads.IsEmpty())
        return true;
    PlanSwitch plan(true);
    if (!plan.Ok())
        return false;
    bool result = true;
    for (long i = 0; i < heads.GetCount(); ++i) {
        if (!IsTerrain(heads[i]))
            continue;
        API_Element mesh;
        if (!ReadElement(heads[i].guid, mesh))
            continue;
        // The copy is a terrain of its own: the objects of the terrain it was
        // copied from keep naming that one.
        ACAPI_Element_AttachObserver(mesh.header.guid, 0);
        UserData ud;
        ud.Reset();
        ud.terrainGuid = mesh.header.guid;
        ud.terrainStamp = mesh.header.modiStamp;
        ud.offsetX = gOffset.x;
        ud.offsetY = gOffset.y;
        ud.terrainLevel = mesh.mesh.level;
        result = ud.LinkEntity(EntTerrain, mesh.header);
        if (!result)
            break;
    }
    return result;
}

bool TerrainNotifyCls::ChangeCmd(VF_List<API_Elem_Head>& heads, Notify& notify)
{
    if (heads.IsEmpty())
        return true;
    PlanSwitch plan(true);
    if (!plan.Ok())
        return false;
    // Each changed terrain with its own state before the batch; a terrain
    // whose former state the host did not give is not compared with anything.
    struct Pair {
        API_Element now, before;
    };
    std::vector<Pair> pairs;
    for (long i = 0; i < heads.GetCount(); ++i) {
        if (!IsTerrain(heads[i]))
            continue;
        const API_Element* before = notify.parents.Find(heads[i].guid);
        API_Element now;
        if (before == nullptr || !ReadElement(heads[i].guid, now))
            continue;
        pairs.push_back({now, *before});
    }
    if (pairs.empty())
        return true;
    VF_List<ElemData> objects;
    if (!CollectObjects(objects))
        return false;
    LayersOpen layers(objects);
    for (Pair& p : pairs) {
        API_Element& mesh = p.now;
        if (mesh.mesh.display2 != 1) {
            mesh.mesh.display2 = 1;
            API_Element mask;
            std::memset(&mask, 0, sizeof mask);
            std::memset(&mask.mesh.display2, 0xFF, sizeof mask.mesh.display2);
            GS::Array<API_Guid> one;
            one.Push(mesh.header.guid);
            if (ACAPI_Element_ChangeParameters(one, &mesh, nullptr, &mask) != NoError)
                return false;
            notify.error = true;
        }
        const bool material = mesh.mesh.sideMat != p.before.mesh.sideMat;
        const double dz = mesh.mesh.level - p.before.mesh.level;
        const bool level = dz != 0;
        bool skirt = mesh.mesh.skirtLevel != p.before.mesh.skirtLevel;
        bool grown = false;
        if (!Mesh::CheckSkirtLevel(mesh, nullptr, grown))
            return false;
        if (grown && !WriteSkirt(mesh))
            return false;
        skirt = skirt || grown;
        if (!material && !level && !skirt)
            continue;
        std::vector<API_Elem_Head> raised;
        for (long o = 0; o < objects.GetCount(); ++o) {
            API_Guid terrain{};
            if (!TerrainOf(objects[o], terrain))
                return false;
            if (!(terrain == mesh.header.guid))
                continue;
            const Entities kind = objects[o].kind;
            if (CarriesSkirt(kind)) {
                BaseIDLP lp(nullptr, kind);
                if (!lp.SetMeshSkirtMaterLevel(objects[o].element, mesh, material, skirt))
                    return false;
            }
            if (level && !RewrittenFromTerrain(kind)) {
                if (!ShiftTerrainLevel(objects[o], dz))
                    return false;
                raised.push_back(objects[o].element.header);
            }
        }
        API_EditPars pars;
        std::memset(&pars, 0, sizeof pars);
        pars.typeID = 'ELEV';
        pars.withDelete = true;
        pars.endC = {0, 0, dz};
        if (!EditAll(raised, pars))
            return false;
        if (level && (!MarkersFollowTerrain(mesh) || !SlopeMapsFollowTerrain(mesh)))
            return false;
    }
    return true;
}

bool TerrainNotifyCls::EditCmd(VF_List<API_Elem_Head>& heads, Notify& notify)
{
    if (heads.IsEmpty() || notify.editPars.typeID == 'GENE')
        return true;
    PlanSwitch plan(true);
    if (!plan.Ok())
        return false;
    VF_List<API_Element> terrains;
    std::unordered_set<API_Guid, GuidHash> edited;
    for (long i = 0; i < heads.GetCount(); ++i) {
        API_Element e;
        if (!ReadElement(heads[i].guid, e))
            return false;
        edited.insert(e.header.guid);
        if (!IsTerrain(e.header))
            continue;
        bool grown = false;
        if (!Mesh::CheckSkirtLevel(e, nullptr, grown))
            return false;
        if (grown && !WriteSkirt(e))
            return false;
        terrains.AddData(e, -1);
    }
    if (terrains.IsEmpty())
        return true;
    VF_List<ElemData> objects;
    if (!CollectObjects(objects))
        return false;
    LayersOpen layers(objects);
    // Each object once, whichever edited terrain it stands on; objects the
    // user edited together with the terrain have had the edit already.
    std::vector<API_Elem_Head> moving;
    std::unordered_set<API_Guid, GuidHash> taken;
    for (long o = 0; o < objects.GetCount(); ++o) {
        const API_Guid guid = objects[o].element.header.guid;
        if (edited.count(guid) != 0 || taken.count(guid) != 0 || RewrittenFromTerrain(objects[o].kind))
            continue;
        API_Guid terrain{};
        if (!TerrainOf(objects[o], terrain))
            continue;
        bool onEdited = false;
        for (long t = 0; t < terrains.GetCount() && !onEdited; ++t)
            onEdited = terrains[t].header.guid == terrain;
        if (!onEdited)
            continue;
        taken.insert(guid);
        if (notify.editPars.typeID == 'ELEV' &&
            !ShiftTerrainLevel(objects[o], notify.editPars.endC.z - notify.editPars.begC.z))
            return false;
        moving.push_back(objects[o].element.header);
    }
    if (!EditAll(moving, notify.editPars))
        return false;
    if (!PaintedAreasTakeOrigin(terrains, objects))
        return false;
    // The level markers go with the edit and read their heights from the
    // terrain where they stand now; the slope maps read its faces again.
    GS::Array<API_Guid> editedMarkers;
    for (const API_Guid& g : edited)
        editedMarkers.Push(g);
    for (long t = 0; t < terrains.GetCount(); ++t) {
        API_Element mesh;
        if (ReadElement(terrains[t].header.guid, mesh) &&
            (!MarkersFollowTerrain(mesh, &notify.editPars, &editedMarkers) || !SlopeMapsFollowTerrain(mesh)))
            return false;
    }
    return true;
}

bool TerrainNotifyCls::DeleteCmd()
{
    PlanSwitch plan(true);
    if (!plan.Ok())
        return false;
    VF_List<API_Element> meshes;
    if (!gMain.GetEntities(EntTerrain, API_ElemType_Mesh, false, meshes))
        return false;
    VF_List<ElemData> objects;
    if (!CollectObjects(objects))
        return false;
    if (objects.GetCount() == 0)
        return true;
    LayersOpen layers(objects);

    // One object whose link cannot be read fails the deletion, but does not
    // keep the others of the deleted terrain from going with it.
    bool ok = true;
    GS::Array<API_Guid> doomed;
    for (long i = 0; i < objects.GetCount(); ++i) {
        API_Guid terrain{};
        if (!TerrainOf(objects[i], terrain)) {
            ok = false;
            continue;
        }
        // A copy made stand-alone names no terrain: it belongs to none and
        // no terrain's deletion can take it.
        if (terrain == APINULLGuid)
            continue;
        bool standing = false;
        for (long m = 0; m < meshes.GetCount() && !standing; ++m)
            standing = meshes[m].header.guid == terrain;
        if (!standing)
            doomed.Push(objects[i].element.header.guid);
    }
    if (doomed.GetSize() > 0 && ACAPI_Element_Delete(doomed) != NoError)
        ok = false;
    return ok;
}

void InstallTerrainNotify()
{
    gNotifyHandlers[SlotTerrain] = [](API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, Notify& notify) {
        return TerrainNotifyCls().DoIt(event, heads, notify);
    };
}
