// The commands of what is placed on the terrain without the add-on's record:
// trees, camera paths and objects set onto the terrain.
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "addon/2_sites/placed/Camera.hpp"
#include "addon/2_sites/placed/Gravity.hpp"
#include "addon/2_sites/placed/Tree.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Selection.hpp"
#include "framework/ui/VF_Dialog.hpp"

namespace {

// Three commands place or edit trees, camera paths and objects on the terrain. Each begins with
// StartCommand, which clears the error code and the counts kept in gMain, and passes its tool's
// code to Show. Trees and Gravity edit what is selected and otherwise create, handing over a null
// terrain when the project has none. Cameras accepts only one terrain together with one selected
// polyline.
void StartCommand()
{
    gCodeErr = kErrNone;
    gMain.selectionCount = 0;
    gMain.editCount = 0;
}

void Show(CodeErrs code) { Errors(code, -1); }

// Both count checks in Cameras end here, whether there are no terrains, several terrains, no
// polyline or several polylines. The alert is shown directly, without an error code going through
// Errors.
void CameraAlert()
{
    VF_Dialog::ShowAlert(-1, TerrainCommon::Text(32520, kErrTitle), TerrainCommon::Text(32580, 8),
                         VF_String("", VF_String::EncASCII));
}

}  // namespace

void Main::Trees()
{
    StartCommand();
    if (!SwitchToPlan(true)) {
        Show(static_cast<CodeErrs>(42));
        return;
    }
    long index = -1;
    // Without a part index above 0 the command ends with no alert. The same index narrows the
    // selection below, so objects placed from other library parts do not count as trees.
    if (!VF_General::GetLPIdxFullLib(VF_String(kTreePart, VF_String::EncASCII), index, true, VF_String(),
                                     API_LibTypeObject) ||
        index <= 0)
        return;
    VF_List<API_Element> trees;
    if (!VF_Selection::GetSelected(trees, true, API_ElemType_Object, true, false, index)) {
        Show(kErrNoTerrain);
        return;
    }
    if (!trees.IsEmpty()) {
        editCount = trees.GetCount();
        Show(SiteSteps::Step([&] { return ModificaTree(trees); }));
        return;
    }
    VF_List<API_Element> terrains;
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains)) {
        Show(kErrNoTerrain);
        return;
    }
    Show(SiteSteps::Step([&] { return Tree(terrains.IsEmpty() ? nullptr : &terrains[0]); }));
}

void Main::Cameras()
{
    StartCommand();
    VF_List<API_Element> terrains;
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains)) {
        Show(kErrNoTerrain);
        return;
    }
    if (terrains.GetCount() != 1) {
        CameraAlert();
        return;
    }
    VF_List<API_Element> polylines;
    if (!VF_Selection::GetSelected(polylines, true, API_ElemType_PolyLine, true, false, -1)) {
        Show(kErrNoTerrain);
        return;
    }
    if (polylines.GetCount() != 1) {
        CameraAlert();
        return;
    }
    CameraCls camera;
    Show(camera.Create(polylines[0], terrains[0]));
}

void Main::Gravity()
{
    StartCommand();
    VF_List<API_Element> selected;
    // Objects and lamps are gathered in one list because Edit takes both kinds in a single call. A
    // failed read of either ends the command.
    if (!VF_Selection::GetSelected(selected, true, API_ElemType_Object, true, true, -1) ||
        !VF_Selection::GetSelected(selected, false, API_ElemType_Lamp, true, true, -1)) {
        Show(kErrNoTerrain);
        return;
    }
    GravityCls gravity;
    // The selection is handled before the terrains are looked up, so editing does not depend on
    // that lookup.
    if (!selected.IsEmpty()) {
        editCount = selected.GetCount();
        Show(gravity.Edit(selected));
        return;
    }
    VF_List<API_Element> terrains;
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains)) {
        Show(kErrNoTerrain);
        return;
    }
    Show(gravity.Create(terrains.IsEmpty() ? nullptr : &terrains[0]));
}
