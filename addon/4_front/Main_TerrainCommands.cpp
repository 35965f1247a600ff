// The terrain-model commands: survey points, break lines, the outline, the
// terrain and turning a mesh into the terrain. Each looks at the selection,
// hands over to its class and shows the class's code.
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/Constraint.hpp"
#include "addon/2_sites/terrain/Outline.hpp"
#include "addon/2_sites/terrain/Point.hpp"
#include "addon/2_sites/terrain/Terrain.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_Selection.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/types/ApiElements.hpp"

#include <cstring>

namespace {

// These commands build the terrain model from survey points, break lines and an outline, or from
// an existing mesh. Each calls StartCommand before its first read, and the code of the tool it
// runs goes to Show. Points and Constraints edit selected elements of their kind or create new
// ones. Outline and MeshAC go ahead only while there is no terrain, whereas Terrain edits the
// terrains it finds and otherwise builds from the first outline.
void StartCommand()
{
    gCodeErr = kErrNone;
    gMain.selectionCount = 0;
    gMain.editCount = 0;
}

void Show(CodeErrs code) { Errors(code, -1); }

}  // namespace

void Main::Points()
{
    StartCommand();
    VF_List<API_Element> selected;
    if (!SelectedEntities(EntPoint, API_ElemType_Hotspot, true, true, selected, true)) {
        Show(kErrNoTerrain);
        return;
    }
    PointCls points;
    if (selected.IsEmpty()) {
        // An empty list only says that no survey points are selected. Other elements may still be,
        // so they are deselected before Create runs.
        ACAPI_Element_DeselectAll();
        Show(points.Create());
        return;
    }
    editCount = selected.GetCount();
    Show(points.Edit(selected));
}

void Main::Constraints()
{
    StartCommand();
    VF_List<API_Element> selected;
    if (!SelectedEntities(EntConstraint, API_ElemType_Line, true, true, selected, true)) {
        Show(kErrNoTerrain);
        return;
    }
    ConstraintCls lines;
    if (selected.IsEmpty()) {
        // As in Points, elements of other kinds may still be selected at this moment.
        ACAPI_Element_DeselectAll();
        Show(lines.Create());
        return;
    }
    editCount = selected.GetCount();
    Show(lines.Edit(selected));
}

void Main::Outline()
{
    StartCommand();
    if (!SwitchToPlan(true)) {
        Show(static_cast<CodeErrs>(42));
        return;
    }
    VF_List<API_Elem_Head> terrains;
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains)) {
        Show(kErrNoTerrain);
        return;
    }
    if (!terrains.IsEmpty()) {
        VF_Dialog::ShowAlert(-1, TerrainCommon::Text(32520, kErrTitle), TerrainCommon::Text(32580, 34),
                             VF_String("", VF_String::EncASCII));
        return;
    }
    VF_List<API_Elem_Head> hatches;
    if (!VF_Selection::GetSelected(hatches, true, API_ElemType_Hatch, true, false, -1)) {
        Show(kErrNoTerrain);
        return;
    }
    OutlineCls outline;
    // Several hatches give no single outline to work on, so they end with code 17. One hatch is
    // edited or transformed, and none leads to InputCreate.
    if (hatches.GetCount() >= 2) {
        Show(static_cast<CodeErrs>(17));
        return;
    }
    if (hatches.GetCount() == 1) {
        UserData ud;
        // The add-on's record tells an outline from an ordinary hatch: with it the hatch is
        // edited, without it the hatch is turned into an outline.
        if (ud.IsEntity(EntOutline, hatches[0], false)) {
            editCount = 1;
            Show(outline.Edit(hatches[0]));
        } else {
            Show(outline.TransformCreate(hatches[0]));
        }
        return;
    }
    Show(outline.InputCreate());
}

void Main::Terrain()
{
    StartCommand();
    VF_List<API_Element> terrains;
    VF_List<API_Element> outlines;
    // Both lists are read before either is used, so a failed read of the outlines stops the
    // command even when there is a terrain to edit.
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains) ||
        !GetEntities(EntOutline, API_ElemType_Hatch, true, outlines)) {
        Show(kErrNoTerrain);
        return;
    }
    TerrainCls terrain;
    if (!terrains.IsEmpty()) {
        editCount = terrains.GetCount();
        Show(terrain.Edit(terrains));
    } else if (!outlines.IsEmpty()) {
        Show(terrain.CreateFromOutline(outlines[0]));
    } else {
        terrain.Default();
    }
}

void Main::MeshAC()
{
    StartCommand();
    VF_List<API_Element> terrains;
    // A failed read and an existing terrain both end the command without an alert, unlike a failed
    // read of the selected meshes below.
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains) || !terrains.IsEmpty())
        return;
    VF_List<API_Element> meshes;
    if (!VF_Selection::GetSelected(meshes, true, API_ElemType_Mesh, true, false, -1)) {
        Show(kErrNoTerrain);
        return;
    }
    // Only a single selected mesh can be attached; any other number ends the command silently.
    if (meshes.GetCount() != 1)
        return;
    TerrainCls terrain;
    Show(terrain.AttachMesh(meshes[0], true));
}
