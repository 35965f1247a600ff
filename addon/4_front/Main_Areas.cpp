// The commands of the area objects read from the terrain's shape: basins,
// buildings and painted areas. Each edits the selected objects of its kind,
// or makes new ones from a click or selected hatches on the first terrain,
// or only opens its settings for the next new object.
#include "addon/1_vocabulary/Main.hpp"
#include "addon/4_front/AreaCommands.hpp"

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/2_sites/area/BasinCls.hpp"
#include "addon/2_sites/area/BuildingCls.hpp"
#include "addon/2_sites/area/PaintCls.hpp"
#include "framework/core/VF_General.hpp"

void Main::Basins()
{
    Basin::BasinCls basin;
    if (AreaCommands::EditSelected(*this, EntBasin, [&](VF_List<API_Element>& parts) { return basin.Edit(parts); }))
        return;
    VF_List<API_Element> terrains;
    bool failed = false;
    if (!AreaCommands::FirstTerrain(*this, terrains, failed)) {
        if (failed)
            Errors(kErrNoTerrain);
        else
            basin.Default();
        return;
    }
    Errors(basin.Create(terrains[0]));
}

void Main::Buildings()
{
    BuildingCls building;
    if (AreaCommands::EditSelected(*this, EntBuilding, [&](VF_List<API_Element>& parts) { return building.Edit(parts); }))
        return;
    VF_List<API_Element> terrains, hatches;
    if (!AreaCommands::TerrainsAndHatches(*this, terrains, hatches))
        return;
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
    if (AreaCommands::EditSelected(*this, EntPaint, [&](VF_List<API_Element>& parts) { return paint.Edit(parts); }))
        return;
    VF_List<API_Element> terrains, hatches;
    if (!AreaCommands::TerrainsAndHatches(*this, terrains, hatches))
        return;
    if (terrains.GetCount() == 0 || hatches.GetCount() == 0) {
        paint.Default();
        return;
    }
    Errors(paint.CreateFromHatches(hatches, terrains[0]));
}
