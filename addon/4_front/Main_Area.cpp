// The plateau, wall and retaining-wall commands: each edits the selected
// objects of its kind, makes a new one from the selected input on the first
// terrain, or opens only its settings dialog.
#include "addon/1_vocabulary/Main.hpp"
#include "addon/4_front/AreaCommands.hpp"

#include "addon/2_sites/area/AreaUpdate.hpp"
#include "addon/2_sites/area/Digging.hpp"
#include "addon/2_sites/area/Obstacle.hpp"
#include "addon/2_sites/area/Wall.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "framework/core/VF_Selection.hpp"

// Tries three things in order: edit the selected plateaus, create from selected hatches on the
// first terrain, or open the settings. One builder serves all three.
void Main::Plateaus()
{
    DiggingCls builder;
    // True means the selection was dealt with, successfully or not, and ends the command; false
    // lets it go on to creation. Unlike walls and obstacles, plateaus pass through Results before
    // Edit, and a failure there becomes the error code.
    if (AreaCommands::EditSelected(*this, EntDigging, [&](VF_List<API_Element>& parts) {
            if (builder.Results(parts, EntDigging))
                return builder.Edit(parts);
            editCount = 0;  // nothing was edited
            return kErrNoTerrain;
        }))
        return;
    VF_List<API_Element> terrains;
    bool failed = false;
    // False has two meanings, told apart by the flag: the query failed, which is reported, or
    // there is no terrain, which leads to the settings. Below this block terrains[0] can be used.
    if (!AreaCommands::FirstTerrain(*this, terrains, failed)) {
        if (failed) {
            Errors(kErrNoTerrain);
            return;
        }
        VF_List<API_Element> picked;
        // The reason is reported only when a hatch is selected, since only then was there
        // something to build from. A failed query here is not an error; the settings open all the
        // same.
        if (VF_Selection::GetSelected(picked, true, API_ElemType_Hatch, true, false, -1) && picked.GetCount() > 0)
            SiteSteps::ReportWhy(SiteSteps::kNoTerrainPlateau);
        builder.Default();
        return;
    }
    VF_List<API_Element> hatches;
    if (!VF_Selection::GetSelected(hatches, true, API_ElemType_Hatch, true, false, -1)) {
        Errors(kErrNoTerrain);
        return;
    }
    // No hatch opens the settings, one goes to CreateFromHatch, and three go together to
    // CreateFromHatches, in each case on the first terrain.
    if (hatches.GetCount() == 0)
        builder.Default();
    else if (hatches.GetCount() == 1)
        Errors(builder.CreateFromHatch(hatches[0], terrains[0]));
    else
        Errors(builder.CreateFromHatches(hatches, terrains[0]));
}

void Main::Walls()
{
    WallCls builder;
    if (AreaCommands::EditSelected(*this, EntWall, [&](VF_List<API_Element>& parts) { return builder.Edit(parts); }))
        return;
    VF_List<API_Element> terrains;
    bool failed = false;
    if (!AreaCommands::FirstTerrain(*this, terrains, failed)) {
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
    // Exactly one polyline makes a wall. Two selected polylines open the settings, where two
    // hatches would have made plateaus.
    if (polylines.GetCount() == 1)
        Errors(builder.CreateFromPolyline(polylines[0], terrains[0]));
    else
        builder.Default();
}

void Main::Obstacle()
{
    ObstacleCls builder;
    if (AreaCommands::EditSelected(*this, EntObstacle, [&](VF_List<API_Element>& parts) { return builder.Edit(parts); }))
        return;
    VF_List<API_Element> terrains;
    bool failed = false;
    if (!AreaCommands::FirstTerrain(*this, terrains, failed)) {
        if (failed)
            Errors(kErrNoTerrain);
        else
            builder.Default();
        return;
    }
    VF_List<API_Element> plateaus, roads, polylines;
    // The queries run left to right and stop at the first failure, so the counts below are taken
    // only when all three lists were filled.
    if (!SelectedEntities(EntDigging, API_ElemType_Object, true, true, plateaus, true) ||
        !SelectedEntities(EntRoad, API_ElemType_Object, true, true, roads, true) ||
        !VF_Selection::GetSelected(polylines, true, API_ElemType_PolyLine, true, false, -1)) {
        Errors(kErrNoTerrain);
        return;
    }
    const long p = polylines.GetCount(), l = plateaus.GetCount(), r = roads.GetCount();
    // The counts choose the action. A lone polyline makes a free-standing object; with one road or
    // one plateau beside it the new object is attached to that; one road or plateau without a
    // polyline is detached. Other mixes, such as one of each (1, 1, 1) or two roads, open the
    // settings.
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
