// The road and cross-section commands, and the update command's road and
// section branches: each looks at the selection, hands over to its tool and
// shows the tool's code.
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/linear/LinearCommon.hpp"
#include "addon/2_sites/linear/Road.hpp"
#include "addon/2_sites/linear/RoadLP.hpp"
#include "addon/2_sites/linear/Section.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Selection.hpp"
#include "host/types/ApiElements.hpp"

namespace {

// Roads and Sections treat selected elements of their own kind as an edit, then look for something
// to build from, and otherwise call Default. Roads and cross-sections are placed from the same
// library part, so UpdateRoadOrSection needs a further test to choose the tool. UpdateToNewRoad
// works without the selection and rewrites the parameters of placed roads directly.
void StartCommand()
{
    gCodeErr = kErrNone;
    gMain.selectionCount = 0;
    gMain.editCount = 0;
}

void Show(CodeErrs code) { Errors(code, -1); }

}  // namespace

void Main::Roads()
{
    StartCommand();
    VF_List<API_Element> roads;
    if (!SelectedEntities(EntRoad, API_ElemType_Object, true, true, roads, true)) {
        Show(kErrNoTerrain);
        return;
    }
    RoadCls road;
    if (!roads.IsEmpty()) {
        if (!road.Results(roads, EntRoad)) {
            Show(kErrNoTerrain);
            return;
        }
        editCount = roads.GetCount();
        Show(road.Edit(roads));
        return;
    }
    VF_List<API_Element> terrains;
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains)) {
        Show(kErrNoTerrain);
        return;
    }
    // Both creation calls below need terrains[0], so without a terrain only Default is left.
    if (terrains.IsEmpty()) {
        road.Default();
        return;
    }
    VF_List<API_Element> hatches, polylines;
    if (!VF_Selection::GetSelected(hatches, true, API_ElemType_Hatch, true, false, -1) ||
        !VF_Selection::GetSelected(polylines, true, API_ElemType_PolyLine, true, false, -1)) {
        Show(kErrNoTerrain);
        return;
    }
    // Exactly one source is accepted. One hatch alone or one polyline alone creates a road; one of
    // each, two of a kind or nothing selected ends in Default.
    if (hatches.GetCount() == 1 && polylines.IsEmpty())
        Show(road.CreateFromHatch(hatches[0], terrains[0]));
    else if (hatches.IsEmpty() && polylines.GetCount() == 1)
        Show(road.CreateFromPolyline(polylines[0], terrains[0]));
    else
        road.Default();
}

void Main::Sections()
{
    StartCommand();
    long index = 0;
    if (!RoadTool::RoadPartIndex(index))
        return;
    SectionCls section;
    section.lpIndex = index;
    VF_List<API_Element> selected;
    // The list starts as all selected objects and is taken as cross-sections once GetSections has
    // run. If it is empty by then, the command goes on to look for a selected road.
    if (!VF_Selection::GetSelected(selected, true, API_ElemType_Object, true, true, -1) ||
        !SectionCls::GetSections(selected, index)) {
        Show(kErrNoTerrain);
        return;
    }
    if (!selected.IsEmpty()) {
        editCount = selected.GetCount();
        Show(section.Edit(selected));
        return;
    }
    VF_List<API_Element> roads;
    if (!SelectedEntities(EntRoad, API_ElemType_Object, true, true, roads, true)) {
        Show(kErrNoTerrain);
        return;
    }
    // A new section belongs to one road, so none or several selected roads end in Default.
    if (roads.GetCount() == 1)
        Show(section.Create(roads[0]));
    else
        section.Default();
}

// False means the element is neither a section nor a road of the current part; code is then
// untouched and the caller can try other kinds. True means a tool has taken the element, and code
// holds its result, failure included.
bool UpdateRoadOrSection(API_Element& element, CodeErrs& code)
{
    long index = 0;
    if (!RoadTool::RoadPartIndex(index))
        return false;
    // The type is tested first because API_Element is a union: object.libInd has meaning only for
    // an object.
    if (element.header.typeID != API_ElemType_Object || element.object.libInd != index)
        return false;
    if (SectionCls::IsSection(element, index)) {
        SectionCls section;
        section.lpIndex = index;
        code = section.Update(element);
        return true;
    }
    UserData ud;
    if (!ud.IsEntity(EntRoad, element.header, true))
        return false;
    RoadCls road;
    road.lpIndex = index;
    code = road.Update(element);
    return true;
}

void Main::UpdateToNewRoad()
{
    // Roads of the old slope model (use_new_slope 0) take their slope
    // depths from the old slope increments. Only parts placed from the loaded
    // road part are looked at; a project without roads asks for no library.
    VF_List<API_Element> parts, current;
    if (!GetEntities(EntRoad, API_ElemType_Object, true, parts) || parts.GetCount() == 0)
        return;
    const long index = VF_LibPart::Index("ZR_ROAD", API_LibTypeObject);
    if (index < 0)
        return;
    for (long i = 0; i < parts.GetCount(); ++i)
        if (parts[i].object.libInd == index)
            current.AddData(parts[i], -1);
    // With nothing to convert, neither the layer scope nor the undoable step is opened.
    if (current.GetCount() == 0)
        return;
    // The scope object lives until the function returns, so it spans the whole step below.
    Linear::OperatorsLayerScope operators;
    Linear::Undoable([&]() -> GSErrCode {
        for (long i = 0; i < current.GetCount(); ++i) {
            API_ElementMemo memo{};
            // A failed read skips this road only. The memo is disposed here because continue
            // bypasses the disposal at the end of the loop.
            if (ACAPI_Element_GetMemo(current[i].header.guid, &memo, APIMemoMask_AddPars) != NoError) {
                ACAPI_DisposeElemMemoHdls(&memo);
                continue;
            }
            RoadLP lp(memo.params);
            short useNew = 1;
            double fill = 0.0, cut = 0.0;
            double language = RoadTool::LanguageValue();
            bool changed = false;
            // The last argument is 0 to read a parameter and 1 to write it. A road whose flag
            // cannot be read is left as it is.
            if (lp.ShrtPar(useNew, RoadLP::kUseNewSlope, 0) && useNew == 0) {
                short now = 1;
                // The chain stops at the first call that fails, so both old increments are read
                // before anything is written. Increments of 1.5 and 2.0 give a flag of 1 and
                // depths of 1.5 and 2.0. If a later write fails, changed stays false and the
                // partly rewritten parameters are not sent to the host.
                changed = lp.DblPar(fill, BaseIDLP::kSlopeIncFill, 0) && lp.DblPar(cut, BaseIDLP::kSlopeIncCut, 0) &&
                          lp.ShrtPar(now, RoadLP::kUseNewSlope, 1) && lp.DblPar(fill, RoadLP::kSlopeDepthFill, 1) &&
                          lp.DblPar(cut, RoadLP::kSlopeDepthCut, 1) && lp.DblPar(language, RoadLP::kLanguage, 1);
            }
            // The parameter handle goes back to the memo and lp lets go of it, which leaves one
            // owner: the memo, disposed below.
            memo.params = lp.params.GetHandle();
            lp.params.SetHandle(nullptr);
            if (changed) {
                // The mask stays zeroed, so no field of the element itself is marked for change;
                // the new values travel in the memo.
                API_Element mask{};
                GS::Array<API_Guid> guids;
                guids.Push(current[i].header.guid);
                ACAPI_Element_ChangeParameters(guids, &current[i], &memo, &mask);
            }
            ACAPI_DisposeElemMemoHdls(&memo);
        }
        return NoError;
    });
}
