// The terrain analysed: contour lines, slope-range maps and the cut and fill
// volumes. Each command hands over to its class and shows the class's code.
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/terrain/Calculation.hpp"
#include "addon/2_sites/terrain/ContourLine.hpp"
#include "addon/2_sites/terrain/SelectedSegms.hpp"
#include "addon/2_sites/terrain/SlopeRange.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/api/Selectors.hpp"

#include <cstring>

namespace {

// Without a terrain: drawn lines become survey points and break lines,
// selected points with break lines are edited together, anything else opens
// the contour settings.
CodeErrs ContourElemsCommand(ContourLineCls& cl)
{
    VF_List<API_Element> points, lines;
    VF_List<VF_Segment2D> segments;
    VF_List<API_Elem_Head> drawn;
    if (!gMain.SelectedEntities(EntPoint, API_ElemType_Hotspot, true, true, points, true) ||
        !gMain.SelectedEntities(EntConstraint, API_ElemType_Line, true, true, lines, true) ||
        !SelectedEntitiesToSegms(true, true, segments, drawn, &cl.crossingDrawn))
        return kErrNoTerrain;
    // Without drawn segments the result is Default, even when points and break lines are selected.
    // With segments, points and break lines together are edited, and neither of them means new
    // elements are made from the segments. Only one of the two, say 4 points and no break line,
    // ends in Default.
    if (segments.IsEmpty()) {
        cl.Default();
        return kErrNone;
    }
    if (!points.IsEmpty() && !lines.IsEmpty()) {
        gMain.editCount = points.GetCount() + lines.GetCount();
        return cl.EditElems(points, lines);
    }
    if (points.IsEmpty() && lines.IsEmpty())
        return cl.CreateElems(segments, drawn);
    cl.Default();
    return kErrNone;
}

// The counts are reached through gMain because this is a free function. Commands call it before
// their first read, so an early return does not leave the counts of the command before.
void StartCommand()
{
    gCodeErr = kErrNone;
    gMain.selectionCount = 0;
    gMain.editCount = 0;
}

}  // namespace

void Main::ContourLines()
{
    StartCommand();
    if (!SwitchToPlan(true)) {
        Errors(static_cast<CodeErrs>(42), -1);
        return;
    }
    VF_List<API_Element> terrains;
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains)) {
        Errors(kErrNoTerrain, -1);
        return;
    }
    bool suspended = false;
    ACAPI_Environment('ISSG', &suspended, nullptr);
    // The same call is sent before and after the work and acts as a toggle. It is skipped both
    // times when suspension was already on, so the user's own setting survives.
    if (!suspended)
        ACAPI_Element_Tool(GS::Array<API_Guid>(), static_cast<API_ToolCmdID>('PSUS'), nullptr);
    CodeErrs code = kErrNone;
    ContourLineCls cl;
    if (!terrains.IsEmpty()) {
        // The selection is dropped in this branch only; ContourElemsCommand still has to read it.
        ACAPI_Element_DeselectAll();
        code = cl.EditCreate(terrains[0]);
    } else {
        code = ContourElemsCommand(cl);
    }
    // This must run after a failure too, which is why the code is kept in a variable. A return
    // between the two calls would leave the suspension switched on.
    if (!suspended)
        ACAPI_Element_Tool(GS::Array<API_Guid>(), static_cast<API_ToolCmdID>('PSUS'), nullptr);
    if (code != kErrNone)
        Errors(code, -1);
}

// Existing slope maps come first: if any are found they are edited and the terrains are not read.
// Otherwise Create receives the whole list of terrains, not just the first.
void Main::SlopeRanges()
{
    StartCommand();
    VF_List<API_Element> maps;
    if (!GetEntities(EntSlopeRange, API_ElemType_Object, true, maps)) {
        Errors(kErrNoTerrain, -1);
        return;
    }
    SlopeRangeCls slope;
    if (!maps.IsEmpty()) {
        editCount = maps.GetCount();
        Errors(slope.Edit(maps), -1);
        return;
    }
    VF_List<API_Element> terrains;
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains)) {
        Errors(kErrNoTerrain, -1);
        return;
    }
    if (!terrains.IsEmpty())
        Errors(slope.Create(terrains), -1);
    else
        slope.Default();
}

void Main::Calculation()
{
    StartCommand();
    VF_List<API_Element> terrains;
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains)) {
        Errors(kErrNoTerrain, -1);
        return;
    }
    // Volumes are computed for a single terrain. None or several end in the alert, which also
    // keeps terrains[0] from being read on an empty list.
    if (terrains.GetCount() != 1) {
        VF_Dialog::ShowAlert(-1, TerrainCommon::Text(32520, kErrTitle), TerrainCommon::Text(32580, 7),
                             VF_String("", VF_String::EncASCII));
        return;
    }
    CalculationCls calc;
    Errors(calc.Compute(terrains[0]), -1);
}

// Runs the same command as Markers, which does its own reset of the error code and counts.
void Main::SlopePercent() { Markers(); }
