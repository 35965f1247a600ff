/*
 * Creates, edits and re-measures building blocks that stand on a terrain mesh. Creation reads a
 * hatch outline into outline3D, HeightsPolyNew samples the terrain at its nodes, HeightsMinMaxMed
 * reduces the samples to lowest, highest and range, the settings dialog works from those figures,
 * and CreateObj places the part. Update, and Edit for a single attached building, measure the
 * outline stored in the part the same way. These steps share data, outline3D and the heights as
 * members, so terrain and outline must be loaded before a measurement, and the measurement must
 * precede any use of the heights.
 */
#include "addon/2_sites/area/BuildingCls.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/area/AreaTools.hpp"
#include "addon/2_sites/base/PartEdit.hpp"
#include "addon/2_sites/area/BuildingLP.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/api/Selectors.hpp"

namespace {

constexpr CodeErrs kErrPlan = static_cast<CodeErrs>(42);
constexpr GSErrCode kRollBack = static_cast<GSErrCode>(-1);
// How far a building's top stays above the highest terrain point under it.
constexpr double kAbove = 0.001;
constexpr double kFar = 1.79769313486231e308;

// Looks the part up in the library and keeps its index in the static sBuLPIdx. It has to succeed
// before CreateObj runs, which places the part by that index.
bool FindPart()
{
    return VF_General::GetLPIdxFullLib(VF_String("ZR_BUILDING", VF_String::EncASCII), BuildingCls::sBuLPIdx, true,
                                       VF_String(), API_LibTypeObject);
}

}  // namespace

long BuildingCls::sBuLPIdx = -1;

// Copies only the flagged fields, so each edited building keeps its own value for the rest: with
// just flag[5] set, dst takes the fill of src and keeps its height. Ids 9 and 10, the layer and
// the ID, are in neither list because EditUpdSettings passes them separately.
void BuildingDataChg::FillParams(BuildingData& dst, const BuildingData& src) const
{
    for (short id : {0, 1, 2, 4, 5, 6, 7, 8, 12})
        if (flag[id] != 0)
            dst.SetShrt(id, src.GetShrt(id));
    for (short id : {3, 11, 13})
        if (flag[id] != 0)
            dst.SetDbl(id, src.GetDbl(id));
}

BuildingCls::BuildingCls() : lowest(0.0), highest(0.0), range(0.0), noHeights(false)
{
    data.Default();
}

void BuildingCls::Default()
{
    gDlgCmd = 1;
    data = gMain.buildingData;
    if (!DlgHandleExit(nullptr, nullptr, true, false, false, false))
        gMain.SetBuildingData(data);
}

// The result reads backwards: false means go on with data, true means the user cancelled and the
// caller should stop without changes.
bool BuildingCls::DlgHandleExit(double* low, double* rng, bool defaults, bool editing, bool several, bool none)
{
    CBuildDlg dlg;
    const BuildingData before = data;
    if (dlg.ShowDialog(&data, low, rng, defaults, editing, several, none)) {
        for (int i = 0; i < 14; ++i)
            chg.flag[i] = dlg.changes.flag[i];
        return false;
    }
    // A dialog that was not confirmed must leave no trace in the settings, so the copy taken
    // before it opened is put back.
    data = before;
    return !dlg.base.extraButton;
}

// Samples the terrain height under the outline nodes and stores it in their z. The x and y must
// already be plan coordinates and the terrain must be loaded. On failure outline3D is left as it
// was, since the query works on a copy of the nodes.
bool BuildingCls::HeightsPolyNew(bool firstContour)
{
    VF_List<VF_Coord3DLong> nodes;
    long count = outline3D.GetCount();
    // A node with status -1 ends a contour and belongs to it. With the first -1 at index 3, count
    // becomes 4 and the nodes of later contours (holes) are not measured.
    if (firstContour)
        for (long i = 0; i < outline3D.GetCount(); ++i)
            if (outline3D[i].status == -1) {
                count = i + 1;
                break;
            }
    for (long i = 0; i < count; ++i)
        nodes.AddData(outline3D[i], -1);
    Mesh query;
    double lo = zMin, hi = zMax;
    if (!query.HeightsPoly2(terrain, nodes, lo, hi) || query.missedNodes.GetCount() > 0)
        return false;  // a node off the terrain would count as height 0
    for (long i = 0; i < count && i < nodes.GetCount(); ++i)
        outline3D[i].c.z = nodes[i].c.z;
    return true;
}

// Reduces the z values from HeightsPolyNew to the figures the dialog and the height rules use.
// Nodes at 102, 105 and 103 give lowest 102, highest 105 and range 3. The scan stops after the
// first contour because later nodes may hold no measured height.
void BuildingCls::HeightsMinMaxMed()
{
    lowest = kFar;
    highest = -kFar;
    for (long i = 0; i < outline3D.GetCount(); ++i) {
        lowest = std::min(lowest, outline3D[i].c.z);
        highest = std::max(highest, outline3D[i].c.z);
        if (outline3D[i].status == -1)
            break;
    }
    range = highest - lowest;
}

// Loads the terrain and turns the hatch into outline3D, in that order. Fewer than three points
// enclose no area and count as failure.
bool BuildingCls::ReadOutline(API_Element& hatch, API_Element& mesh)
{
    input = hatch.header;
    return FillTerrainData(mesh, true) && HatchToData(false, false, true, true, true) && outline3D.GetCount() > 2;
}

// Places one part from the current data, outline3D and terrain. With a model, its element settings
// are copied; without one, only the layer comes from data.
bool BuildingCls::CreateObj(API_Element* model)
{
    API_Element element;
    API_ElementMemo memo;
    if (!SiteSteps::NewPart(sBuLPIdx, element, memo)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    if (model != nullptr)
        element = *model;
    else
        element.header.layer = data.layer;
    // Set after the model is copied, since that assignment replaces the whole element, library
    // index included.
    element.object.libInd = static_cast<std::int32_t>(sBuLPIdx);
    const API_Coord origin{outline3D[0].c.x, outline3D[0].c.y};
    element.header.floorInd = terrain.header.floorInd;
    element.object.pos = origin;
    element.object.level = terrain.mesh.level;
    // The part stores its outline relative to its own position, the first outline point. With that
    // point at (10, 5), a node at (14, 8) is written as (4, 3). The shift is made on a copy so
    // that outline3D stays in plan coordinates.
    VF_List<VF_Coord3DLong> local = outline3D;
    for (long i = 0; i < local.GetCount(); ++i) {
        local[i].c.x -= origin.x;
        local[i].c.y -= origin.y;
        local[i].c.z = 0.0;
    }
    BuildingLP lp(memo.params);
    long idTerrain = terrain.header.guid == APINULLGuid ? -1 : 0;
    double original = 0.0, skirt = terrain.mesh.skirtLevel;
    // A story the host cannot place would put the block at an unknown height.
    const bool ok = SiteSteps::TerrainBase(terrain, original) && lp.perimetrobase(local, 1) &&
                    lp.LngPar(idTerrain, BaseIDLP::kIDterrain, 1) && lp.Data(data, 1) &&
                    lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1) && lp.DblPar(skirt, BaseIDLP::kMeshSkirt, 1);
    // Detaches the wrapper from the parameter handle, which still belongs to memo and is needed
    // below or disposed of with it.
    lp.params.SetHandle(nullptr);
    if (!ok) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    SiteSteps::SetID(memo, data.id);
    if (!SiteSteps::CreateOwn(element, memo))
        return false;
    return AreaTools::TagAndAttach(EntBuilding, element, terrain);
}

CodeErrs BuildingCls::CreateFromHatch(API_Element& hatch, API_Element& mesh)
{
    VF_List<API_Element> one;
    one.AddData(hatch, -1);
    return CreateFromHatches(one, mesh);
}

// Shows the dialog once, measured on the first hatch, and applies its settings to all of them. A
// missing library part and a cancelled dialog both return kErrNone, so the caller reports no
// failure.
CodeErrs BuildingCls::CreateFromHatches(VF_List<API_Element>& hatches, API_Element& mesh)
{
    if (!FindPart())
        return kErrNone;
    if (hatches.GetCount() == 0 || !ReadOutline(hatches[0], mesh))
        return kErrOperation;
    // Failure is the starting assumption; only a cancel or the end of the whole batch clears it. A
    // later hatch that fails therefore returns kRollBack for the buildings already placed too.
    CodeErrs code = kErrOperation;
    AreaTools::Undoable([&]() -> GSErrCode {
        if (!HeightsPolyNew(true))
            return kRollBack;
        HeightsMinMaxMed();
        gDlgCmd = 2;
        data = gMain.buildingData;
        if (DlgHandleExit(&lowest, &range, false, false, false, false)) {
            code = kErrNone;
            return NoError;
        }
        gMain.SetBuildingData(data);
        if (!CreateObj(nullptr))
            return kRollBack;
        // The relative height is shared, while the absolute top is worked out again for each
        // outline. With h = 10 and a lowest point of 102, the top is 112.001.
        const double h = data.buildingHeight;
        for (long i = 1; i < hatches.GetCount(); ++i) {
            if (!ReadOutline(hatches[i], mesh) || !HeightsPolyNew(true))
                return kRollBack;
            HeightsMinMaxMed();
            data.buildingHeight = h;
            data.height = h + lowest + kAbove;
            if (!CreateObj(nullptr))
                return kRollBack;
        }
        code = kErrNone;
        return NoError;
    });
    return code;
}

// Loads the settings of the first building for the dialog. Heights are measured only for a single
// building with a terrain, as several buildings have no common lowest point; otherwise noHeights
// tells the dialog to disable the field.
bool BuildingCls::EditGetSettings(VF_List<API_Element>& buildings)
{
    data.Reset();
    outline3D.Reset();
    noHeights = false;
    if (buildings.GetCount() == 0)
        return false;
    API_Element& first = buildings[0];
    BaseIDLP idlp(nullptr, EntBuilding);
    API_Guid terrainGuid{};
    if (!idlp.GetAttachTerrain(EntBuilding, first.header, terrainGuid, false))
        return false;
    const bool measure = terrainGuid != APINULLGuid && buildings.GetCount() == 1;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(first.header.guid, &memo, APIMemoMask_AddPars) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    BuildingLP lp(memo.params);
    bool ok = lp.Data(data, 0) && (!measure || lp.perimetrobase(outline3D, 0));
    lp.params.SetHandle(nullptr);
    ACAPI_DisposeElemMemoHdls(&memo);
    // Layer and ID are not among the part's parameters that lp.Data reads, so they come from the
    // element itself.
    data.layer = first.header.layer;
    if (!ok || !VF_Element::GetInfoString(first, data.id))
        return false;
    if (!measure) {
        lowest = highest = range = 0.0;
        noHeights = true;
        return true;
    }
    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    mesh.header.guid = terrainGuid;
    if (ACAPI_Element_Get(&mesh) != NoError || !FillTerrainData(mesh, false))
        return false;
    // The stored outline is relative to the part, while the terrain is queried in plan
    // coordinates.
    for (long i = 0; i < outline3D.GetCount(); ++i) {
        const API_Coord c = AreaTools::ToPlan(first, {outline3D[i].c.x, outline3D[i].c.y});
        outline3D[i].c.x = c.x;
        outline3D[i].c.y = c.y;
    }
    if (!HeightsPolyNew(true))
        return false;
    HeightsMinMaxMed();
    return true;
}

bool BuildingCls::EditUpdSettings(VF_List<API_Element>& buildings)
{
    bool any = false;
    for (unsigned char f : chg.flag)
        any = any || f != 0;
    // With no field changed there is nothing to write, and that counts as success.
    if (!any)
        return true;
    ACAPI_Element_DeselectAll();
    const SiteEdit::EditedFields fields{chg.flag[9] != 0, false, chg.flag[10] != 0, data.layer, 0, data.id};
    return SiteEdit::WriteEdits<BuildingLP, BuildingData>(buildings, chg.flag, sizeof chg.flag, fields,
                                                          [&](BuildingData& own) { chg.FillParams(own, data); });
}

// Runs in the plan database and returns to 3D at the end whatever the outcome. Cancelling the
// dialog leaves code at kErrNone without writing.
CodeErrs BuildingCls::Edit(VF_List<API_Element>& buildings)
{
    const bool from3D = AreaTools::In3D();
    if (from3D && !AreaTools::ToPlanDatabase())
        return kErrNone;
    ACAPI_Element_DeselectAll();
    CodeErrs code = kErrOperation;
    AreaTools::Undoable([&]() -> GSErrCode {
        if (!EditGetSettings(buildings))
            return kRollBack;
        gDlgCmd = 3;
        if (!DlgHandleExit(&lowest, &range, false, true, buildings.GetCount() > 1, noHeights)) {
            if (!EditUpdSettings(buildings))
                return kRollBack;
        }
        code = kErrNone;
        return NoError;
    });
    if (from3D)
        AreaTools::Back3D(true);
    return code;
}

// Measures the building again on its attached terrain and rewrites its outline, terrain level and
// top. The link to the terrain is removed before the change and made again by AttachToMesh
// afterwards; failure at any step returns kRollBack, so the building is not left detached.
CodeErrs BuildingCls::Update(API_Element& building)
{
    const bool from3D = AreaTools::In3D();
    outline3D.Reset();
    if (!gMain.SwitchToPlan(false))
        return kErrPlan;
    CodeErrs code = kErrOperation;
    AreaTools::Undoable([&]() -> GSErrCode {
        BaseIDLP idlp(nullptr, EntBuilding);
        API_Guid terrainGuid{};
        if (!idlp.GetAttachTerrain(EntBuilding, building.header, terrainGuid, true) || terrainGuid == APINULLGuid)
            return kRollBack;
        API_Element mesh;
        std::memset(&mesh, 0, sizeof mesh);
        mesh.header.guid = terrainGuid;
        if (ACAPI_Element_Get(&mesh) != NoError || !FillTerrainData(mesh, false))
            return kRollBack;
        if (!AreaTools::RemoveTerrainLink(building, mesh))
            return kRollBack;
        double original = 0.0;
        if (!SiteSteps::TerrainBase(mesh, original))
            return kRollBack;
        const bool changed = AreaTools::ChangeParams(building, [&](API_ElementMemo& memo) {
            BuildingLP lp(memo.params);
            bool ok = lp.perimetrobase(outline3D, 0) && lp.Data(data, 0);
            if (ok) {
                for (long i = 0; i < outline3D.GetCount(); ++i) {
                    const API_Coord c = AreaTools::ToPlan(building, {outline3D[i].c.x, outline3D[i].c.y});
                    outline3D[i].c.x = c.x;
                    outline3D[i].c.y = c.y;
                }
                ok = HeightsPolyNew(true);
            }
            if (ok) {
                HeightsMinMaxMed();
                // The stored relative height is put on the new lowest point, then raised if the
                // terrain's highest point would reach it. For lowest 100 and range 4, a height of
                // 10 gives 110.001, while a height of 3 gives 103.001 and is lifted to 104.001.
                // The relative height itself is not rewritten, so the next update starts from the
                // same value.
                double top = data.buildingHeight + lowest + kAbove;
                if (!(top > lowest + range + kAbove))
                    top = lowest + range + kAbove;
                data.height = top;
                // Back to the part's own coordinates before writing; otherwise the outline would
                // be shifted by the part's position.
                for (long i = 0; i < outline3D.GetCount(); ++i) {
                    const API_Coord c = AreaTools::ToPart(building, {outline3D[i].c.x, outline3D[i].c.y});
                    outline3D[i].c.x = c.x;
                    outline3D[i].c.y = c.y;
                }
                ok = lp.perimetrobase(outline3D, 1) && lp.DblPar(original, BaseIDLP::kOriginalMeshLevel, 1) &&
                     BuildingLP::HeightSplit(lp, top, 48, 1);
            }
            lp.params.SetHandle(nullptr);
            return ok;
        });
        if (!changed || !Mesh::AttachToMesh(mesh, building))
            return kRollBack;
        code = kErrNone;
        return NoError;
    });
    if (from3D)
        gMain.SwitchTo3D(false);
    return code;
}

// Events other than copies need no work and report success.
bool BuildingNotifyCls::DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads)
{
    return !AreaTools::IsCopy(event) || CopyCmd(heads);
}

bool BuildingNotifyCls::CopyCmd(VF_List<API_Elem_Head>& heads)
{
    if (heads.GetCount() == 0)
        return true;
    return AreaTools::ForEachCopyInPlan(EntBuilding, heads,
                                        [](API_Element& e) { return AreaTools::UnlinkCopy(EntBuilding, e); });
}
