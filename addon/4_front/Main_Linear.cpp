// The commands of the linear site works besides the road: sidewalks, curbs,
// bridges, ditches and railways. Each edits the selected objects of its kind,
// or makes a new one from the selected input on the first terrain, or opens
// only the kind's settings dialog.
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/linear/Bridge.hpp"
#include "addon/2_sites/linear/Curb.hpp"
#include "addon/2_sites/linear/Ditch.hpp"
#include "addon/2_sites/linear/SideWalk.hpp"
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

}  // namespace

void Main::SideWalks()
{
    StartCounters();
    VF_List<API_Element> parts;
    if (!Selected(EntSideWalk, parts))
        return;
    SideWalkCls tool;
    if (parts.GetCount() > 0) {
        if (!tool.Results(parts, EntSideWalk)) {
            Errors(kErrNoTerrain);
            return;
        }
        editCount = parts.GetCount();
        Errors(tool.Edit(parts));
        return;
    }
    Inputs in = Gather(true);
    if (!in.ok) {
        Errors(kErrNoTerrain);
        return;
    }
    if (in.terrains.GetCount() == 0) {
        tool.Default();
        return;
    }
    if (in.hatches.GetCount() == 1 && in.polylines.GetCount() == 0)
        Errors(tool.CreateFromHatch(in.hatches[0], in.terrains[0]));
    else if (in.hatches.GetCount() == 0 && in.polylines.GetCount() == 1)
        Errors(tool.CreateFromPolyline(in.polylines[0], in.terrains[0]));
    else
        tool.Default();
}

void Main::Curb()
{
    StartCounters();
    VF_List<API_Element> parts;
    if (!Selected(EntCurb, parts))
        return;
    CurbCls tool;
    if (parts.GetCount() > 0) {
        if (!tool.Results(parts, EntCurb)) {
            Errors(kErrNoTerrain);
            return;
        }
        editCount = parts.GetCount();
        Errors(tool.Edit(parts));
        return;
    }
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
    if (parts.GetCount() > 0) {
        editCount = parts.GetCount();
        Errors(tool.Edit(parts));
        return;
    }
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
    if (parts.GetCount() > 0) {
        if (!tool.Results(parts, EntDitch)) {
            Errors(kErrNoTerrain);
            return;
        }
        editCount = parts.GetCount();
        Errors(tool.Edit(parts));
        return;
    }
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
