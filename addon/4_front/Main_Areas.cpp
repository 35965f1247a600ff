// The commands of the area objects read from the terrain's shape: basins,
// buildings and painted areas. Each edits the selected objects of its kind,
// or makes new ones from a click or selected hatches on the first terrain,
// or only opens its settings for the next new object.
#include "addon/1_vocabulary/Main.hpp"

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/2_sites/area/BasinCls.hpp"
#include "addon/2_sites/area/BuildingCls.hpp"
#include "addon/2_sites/area/PaintCls.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Selection.hpp"

void Main::Basins()
{
    selectionCount = 0;
    editCount = 0;
    Basin::BasinCls basin;
    VF_List<API_Element> basins;
    if (!SelectedEntities(EntBasin, API_ElemType_Object, true, true, basins, true)) {
        Errors(kErrNoTerrain);
        return;
    }
    if (basins.GetCount() > 0) {
        editCount = basins.GetCount();
        Errors(basin.Edit(basins));
        return;
    }
    VF_List<API_Element> terrains;
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains)) {
        Errors(kErrNoTerrain);
        return;
    }
    if (terrains.GetCount() == 0) {
        basin.Default();
        return;
    }
    Errors(basin.Create(terrains[0]));
}

void Main::Buildings()
{
    selectionCount = 0;
    editCount = 0;
    BuildingCls building;
    VF_List<API_Element> buildings, terrains, hatches;
    if (!SelectedEntities(EntBuilding, API_ElemType_Object, true, true, buildings, true)) {
        Errors(kErrNoTerrain);
        return;
    }
    if (buildings.GetCount() > 0) {
        editCount = buildings.GetCount();
        Errors(building.Edit(buildings));
        return;
    }
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains) ||
        (terrains.GetCount() > 0 && !VF_Selection::GetSelected(hatches, true, API_ElemType_Hatch, true, false, -1))) {
        Errors(kErrNoTerrain);
        return;
    }
    if (terrains.GetCount() == 0 || hatches.GetCount() == 0) {
        building.Default();
        return;
    }
    if (hatches.GetCount() == 1)
        Errors(building.CreateFromHatch(hatches[0], terrains[0]));
    else
        Errors(building.CreateFromHatches(hatches, terrains[0]));
}

void Main::Paints()
{
    selectionCount = 0;
    editCount = 0;
    PaintCls paint;
    long painter = -1;
    if (!VF_General::GetLPIdxFullLib(VF_String("ZR_PAINTER", VF_String::EncASCII), painter, true, VF_String(), API_LibTypeObject)) {
        Errors(kErrNoTerrain);
        return;
    }
    paint.lpIndex = painter;
    VF_List<API_Element> paints, terrains, hatches;
    if (!SelectedEntities(EntPaint, API_ElemType_Object, true, true, paints, true)) {
        Errors(kErrNoTerrain);
        return;
    }
    if (paints.GetCount() > 0) {
        editCount = paints.GetCount();
        Errors(paint.Edit(paints));
        return;
    }
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains) ||
        (terrains.GetCount() > 0 && !VF_Selection::GetSelected(hatches, true, API_ElemType_Hatch, true, false, -1))) {
        Errors(kErrNoTerrain);
        return;
    }
    if (terrains.GetCount() == 0 || hatches.GetCount() == 0) {
        paint.Default();
        return;
    }
    Errors(paint.CreateFromHatches(hatches, terrains[0]));
}
