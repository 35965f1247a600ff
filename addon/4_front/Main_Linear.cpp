// The commands of the linear site works besides the road: sidewalks, curbs,
// bridges, ditches and railways. Each edits the selected objects of its kind,
// or makes a new one from the selected input on the first terrain, or opens
// only the kind's settings dialog.
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "addon/2_sites/linear/Bridge.hpp"
#include "addon/2_sites/linear/Curb.hpp"
#include "addon/2_sites/linear/Ditch.hpp"
#include "addon/2_sites/linear/SideWalk.hpp"
#include "addon/2_sites/linear/LinearCommon.hpp"
#include "addon/2_sites/linear/Railway.hpp"
#include "addon/2_sites/linear/RailwayLP.hpp"
#include "addon/2_sites/linear/RoadLP.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Selection.hpp"

namespace {

struct Inputs {
    VF_List<API_Element> terrains, hatches, polylines;
    bool ok = true;
};

// The terrains of the project; with `inputs` also the selected hatches and polylines.
Inputs Gather(bool inputs)
{
    Inputs in;
    in.ok = gMain.GetEntities(EntTerrain, API_ElemType_Mesh, true, in.terrains);
    if (in.ok && inputs && in.terrains.GetCount() > 0)
        in.ok = VF_Selection::GetSelected(in.hatches, true, API_ElemType_Hatch, true, false, -1) &&
                VF_Selection::GetSelected(in.polylines, true, API_ElemType_PolyLine, true, false, -1);
    return in;
}

void StartCounters()
{
    gMain.selectionCount = 0;
    gMain.editCount = 0;
}

// The selected parts of a kind; false (after alert 10) when the query fails.
bool Selected(Entities kind, VF_List<API_Element>& parts)
{
    if (gMain.SelectedEntities(kind, API_ElemType_Object, true, true, parts, true))
        return true;
    Errors(kErrNoTerrain);
    return false;
}

// Edits the selected parts of the tool's kind, when there are any (after
// the whole object's parts are gathered where `whole` asks for it); false
// when nothing of the kind is selected and the command goes on to create.
template <class Tool>
bool EditSelected(Tool& tool, Entities kind, bool whole, const VF_List<API_Element>& selected)
{
    if (selected.GetCount() == 0)
        return false;
    VF_List<API_Element> parts = selected;
    if (whole && !tool.Results(parts, kind)) {
        Errors(kErrNoTerrain);
        return true;
    }
    gMain.editCount = parts.GetCount();
    Errors(tool.Edit(parts));
    return true;
}

// A new band from the one selected hatch or the one selected polyline on the
// first terrain; with no terrain or another selection, the settings only.
// The tool's defaults dialog; when a hatch or polyline was selected while
// the project holds no terrain, the report window says why nothing was made.
template <class Tool>
void DefaultsSayingWhy(Tool& tool, const Inputs& in, long why)
{
    if (in.terrains.IsEmpty() && why != 0) {
        VF_List<API_Element> hatches, polylines;
        if (VF_Selection::GetSelected(hatches, true, API_ElemType_Hatch, true, false, -1) &&
            VF_Selection::GetSelected(polylines, true, API_ElemType_PolyLine, true, false, -1) &&
            hatches.GetCount() + polylines.GetCount() > 0)
            SiteSteps::ReportWhy(why);
    }
    tool.Default();
}

template <class Tool>
void CreateFromHatchOrPolyline(Tool& tool, long noTerrainWhy = 0)
{
    Inputs in = Gather(true);
    if (!in.ok) {
        Errors(kErrNoTerrain);
        return;
    }
    if (in.terrains.GetCount() > 0 && in.hatches.GetCount() == 1 && in.polylines.GetCount() == 0)
        Errors(tool.CreateFromHatch(in.hatches[0], in.terrains[0]));
    else if (in.terrains.GetCount() > 0 && in.hatches.GetCount() == 0 && in.polylines.GetCount() == 1)
        Errors(tool.CreateFromPolyline(in.polylines[0], in.terrains[0]));
    else
        DefaultsSayingWhy(tool, in, noTerrainWhy);
}

}  // namespace

void Main::SideWalks()
{
    StartCounters();
    VF_List<API_Element> parts;
    if (!Selected(EntSideWalk, parts))
        return;
    SideWalkCls tool;
    if (!EditSelected(tool, EntSideWalk, true, parts))
        CreateFromHatchOrPolyline(tool, SiteSteps::kNoTerrainSidewalk);
}

void Main::Curb()
{
    StartCounters();
    VF_List<API_Element> parts;
    if (!Selected(EntCurb, parts))
        return;
    CurbCls tool;
    if (EditSelected(tool, EntCurb, true, parts))
        return;
    Inputs in = Gather(true);
    if (!in.ok) {
        Errors(kErrNoTerrain);
        return;
    }
    if (in.terrains.GetCount() > 0 && in.polylines.GetCount() == 1)
        Errors(tool.CreateFromPolyline(in.polylines[0], in.terrains[0]));
    else
        tool.Default();
}

void Main::Bridges()
{
    StartCounters();
    VF_List<API_Element> parts;
    if (!Selected(EntBridge, parts))
        return;
    BridgeCls tool;
    if (EditSelected(tool, EntBridge, false, parts))
        return;
    Inputs in = Gather(true);
    if (!in.ok) {
        Errors(kErrNoTerrain);
        return;
    }
    // A bridge is one straight span: a polyline of exactly two points.
    if (in.terrains.GetCount() > 0 && in.polylines.GetCount() == 1 && in.polylines[0].polyLine.poly.nCoords == 2)
        Errors(tool.CreateFromPolyline(in.polylines[0], in.terrains[0]));
    else
        tool.Default();
}

void Main::Ditch()
{
    StartCounters();
    VF_List<API_Element> parts;
    if (!Selected(EntDitch, parts))
        return;
    DitchCls tool;
    if (EditSelected(tool, EntDitch, true, parts))
        return;
    VF_List<API_Element> roads;
    if (!Selected(EntRoad, roads))
        return;
    // One selected road part is the one the ditch follows.
    API_Element road{};
    const bool following = roads.GetCount() == 1;
    if (following)
        road = roads[0];
    Inputs in = Gather(true);
    if (!in.ok) {
        Errors(kErrNoTerrain);
        return;
    }
    if (in.terrains.GetCount() > 0 && in.polylines.GetCount() == 1)
        Errors(tool.CreateFromPolyline(in.polylines[0], in.terrains[0], road, following));
    else
        tool.Default();
}

void Main::Railways()
{
    StartCounters();
    VF_List<API_Element> parts;
    if (!Selected(EntRailway, parts))
        return;
    RailwayCls tool;
    // Railway parts are edited as they are selected.
    if (!EditSelected(tool, EntRailway, false, parts))
        CreateFromHatchOrPolyline(tool);
}

void Main::UpdateToNewRailway()
{
    // Only railways placed from the loaded railway part are converted: when
    // the project has none, nothing is looked up and no one is asked for a
    // library at every opening of the palette.
    VF_List<API_Element> parts, old;
    if (!GetEntities(EntRailway, API_ElemType_Object, true, parts) || parts.GetCount() == 0)
        return;
    const long index = VF_LibPart::Index("ZR_RAILWAY", API_LibTypeObject);
    if (index < 0)
        return;
    for (long i = 0; i < parts.GetCount(); ++i)
        if (parts[i].object.libInd == index)
            old.AddData(parts[i], -1);
    if (old.GetCount() == 0)
        return;
    Linear::OperatorsLayerScope operators;
    Linear::Undoable([&]() -> GSErrCode {
        for (long i = 0; i < old.GetCount(); ++i) {
            API_ElementMemo memo{};
            if (ACAPI_Element_GetMemo(old[i].header.guid, &memo, APIMemoMask_AddPars) != NoError) {
                ACAPI_DisposeElemMemoHdls(&memo);
                continue;
            }
            RailwayLP lp(memo.params);
            short current = 1;
            double fill = 0.0, cut = 0.0;
            long language = gVF_Language + 1;
            bool changed = false;
            if (lp.ShrtPar(current, RoadLP::kUseNewSlope, 0) && current == 0) {
                short now = 1;
                changed = lp.DblPar(fill, BaseIDLP::kSlopeIncFill, 0) && lp.DblPar(cut, BaseIDLP::kSlopeIncCut, 0) &&
                          lp.ShrtPar(now, RoadLP::kUseNewSlope, 1) && lp.DblPar(fill, RoadLP::kSlopeDepthFill, 1) &&
                          lp.DblPar(cut, RoadLP::kSlopeDepthCut, 1) && lp.LngPar(language, RoadLP::kLanguage, 1);
            }
            memo.params = lp.params.GetHandle();
            lp.params.SetHandle(nullptr);
            if (changed) {
                API_Element mask{};
                GS::Array<API_Guid> guids;
                guids.Push(old[i].header.guid);
                ACAPI_Element_ChangeParameters(guids, &old[i], &memo, &mask);
            }
            ACAPI_DisposeElemMemoHdls(&memo);
        }
        return NoError;
    });
}

// The update of a selection made of bridges only: each in turn in one step,
// 51 when any of them fails (the others are still updated). False when the
// selection holds anything else.
bool UpdateBridges(VF_List<API_Element>& selected, CodeErrs& code)
{
    if (selected.GetCount() == 0)
        return false;
    UserData ud;
    for (long i = 0; i < selected.GetCount(); ++i)
        if (!ud.IsEntity(EntBridge, selected[i].header, true))
            return false;
    if (!gMain.SwitchToPlan(true)) {
        code = static_cast<CodeErrs>(42);
        return true;
    }
    code = kErrNone;
    Linear::Undoable([&]() -> GSErrCode {
        for (long i = 0; i < selected.GetCount(); ++i) {
            BridgeCls tool;
            if (!tool.Update(selected[i]))
                code = static_cast<CodeErrs>(51);
        }
        return NoError;
    });
    return true;
}

// One selected sidewalk part, re-heighted on its terrain; false for any other element.
bool UpdateSideWalk(API_Element& element, CodeErrs& code)
{
    UserData ud;
    if (!ud.IsEntity(EntSideWalk, element.header, true))
        return false;
    SideWalkCls tool;
    code = tool.Update(element);
    return true;
}
