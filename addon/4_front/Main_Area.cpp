// The plateau, wall and retaining-wall commands: each edits the selected
// objects of its kind, makes a new one from the selected input on the first
// terrain, or opens only its settings dialog.
#include "addon/1_vocabulary/Main.hpp"

#include "addon/2_sites/area/AreaUpdate.hpp"
#include "addon/2_sites/area/Digging.hpp"
#include "addon/2_sites/area/Obstacle.hpp"
#include "addon/2_sites/area/Wall.hpp"
#include "framework/core/VF_Selection.hpp"

namespace {

bool FirstTerrain(VF_List<API_Element>& terrains, bool& failed)
{
    failed = !gMain.GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains);
    return !failed && terrains.GetCount() > 0;
}

}  // namespace

void Main::Plateaus()
{
    selectionCount = 0;
    editCount = 0;
    VF_List<API_Element> parts;
    if (!SelectedEntities(EntDigging, API_ElemType_Object, true, true, parts, true)) {
        Errors(kErrNoTerrain);
        return;
    }
    DiggingCls builder;
    if (parts.GetCount() > 0) {
        if (!builder.Results(parts, EntDigging)) {
            Errors(kErrNoTerrain);
            return;
        }
        editCount = parts.GetCount();
        Errors(builder.Edit(parts));
        return;
    }
    VF_List<API_Element> terrains;
    bool failed = false;
    if (!FirstTerrain(terrains, failed)) {
        if (failed)
            Errors(kErrNoTerrain);
        else
            builder.Default();
        return;
    }
    VF_List<API_Element> hatches;
    if (!VF_Selection::GetSelected(hatches, true, API_ElemType_Hatch, true, false, -1)) {
        Errors(kErrNoTerrain);
        return;
    }
    if (hatches.GetCount() == 0)
        builder.Default();
    else if (hatches.GetCount() == 1)
        Errors(builder.CreateFromHatch(hatches[0], terrains[0]));
    else
        Errors(builder.CreateFromHatches(hatches, terrains[0]));
}

void Main::Walls()
{
    selectionCount = 0;
    editCount = 0;
    VF_List<API_Element> walls;
    if (!SelectedEntities(EntWall, API_ElemType_Object, true, true, walls, true)) {
        Errors(kErrNoTerrain);
        return;
    }
    WallCls builder;
    if (walls.GetCount() > 0) {
        editCount = walls.GetCount();
        Errors(builder.Edit(walls));
        return;
    }
    VF_List<API_Element> terrains;
    bool failed = false;
    if (!FirstTerrain(terrains, failed)) {
        if (failed)
            Errors(kErrNoTerrain);
        else
            builder.Default();
        return;
    }
    VF_List<API_Element> polylines;
    if (!VF_Selection::GetSelected(polylines, true, API_ElemType_PolyLine, true, false, -1)) {
        Errors(kErrNoTerrain);
        return;
    }
    if (polylines.GetCount() == 1)
        Errors(builder.CreateFromPolyline(polylines[0], terrains[0]));
    else
        builder.Default();
}

void Main::Obstacle()
{
    selectionCount = 0;
    editCount = 0;
    VF_List<API_Element> walls;
    if (!SelectedEntities(EntObstacle, API_ElemType_Object, true, true, walls, true)) {
        Errors(kErrNoTerrain);
        return;
    }
    ObstacleCls builder;
    if (walls.GetCount() > 0) {
        editCount = walls.GetCount();
        Errors(builder.Edit(walls));
        return;
    }
    VF_List<API_Element> terrains;
    bool failed = false;
    if (!FirstTerrain(terrains, failed)) {
        if (failed)
            Errors(kErrNoTerrain);
        else
            builder.Default();
        return;
    }
    VF_List<API_Element> plateaus, roads, polylines;
    if (!SelectedEntities(EntDigging, API_ElemType_Object, true, true, plateaus, true) ||
        !SelectedEntities(EntRoad, API_ElemType_Object, true, true, roads, true) ||
        !VF_Selection::GetSelected(polylines, true, API_ElemType_PolyLine, true, false, -1)) {
        Errors(kErrNoTerrain);
        return;
    }
    const long p = polylines.GetCount(), l = plateaus.GetCount(), r = roads.GetCount();
    if (p == 1 && l == 0 && r == 0)
        Errors(builder.CreateFromPolyline(polylines[0], terrains[0]));
    else if (p == 1 && l == 0 && r == 1)
        Errors(builder.CreateAttachObstacle(polylines[0], terrains[0], roads[0], EntRoad));
    else if (p == 1 && l == 1 && r == 0)
        Errors(builder.CreateAttachObstacle(polylines[0], terrains[0], plateaus[0], EntDigging));
    else if (p == 0 && l == 1 && r == 0)
        Errors(builder.DetachObstacle(plateaus[0], EntDigging));
    else if (p == 0 && l == 0 && r == 1)
        Errors(builder.DetachObstacle(roads[0], EntRoad));
    else
        builder.Default();
}
