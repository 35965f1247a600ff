// The tool palette's Update button: brings the selected object up to date
// with the terrain. The kinds join it as they are built; a selection of a
// kind not built yet gets alert 52 as any selection that fits no case.
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/area/AreaUpdate.hpp"
#include "addon/2_sites/area/BasinCls.hpp"
#include "addon/2_sites/area/BuildingCls.hpp"
#include "addon/2_sites/area/PaintCls.hpp"
#include "addon/4_front/NotInThisBuild.hpp"
#include "framework/core/VF_Selection.hpp"
#include "host/types/ApiElements.hpp"

bool UpdateRoadOrSection(API_Element& element, CodeErrs& code);
bool UpdateBridges(VF_List<API_Element>& selected, CodeErrs& code);
bool UpdateSideWalk(API_Element& element, CodeErrs& code);

namespace {

// The update of one selected basin, building or painted area; false when the
// selection is none of them (the project update goes on with other kinds).
bool UpdateAreaObject(API_Element& element, CodeErrs& code)
{
    UserData ud;
    if (ud.IsEntity(EntBasin, element.header, true)) {
        Basin::BasinCls basin;
        code = basin.Update(element);
        // An update that finds no area at the basin's level keeps the basin:
        // the terrain may come back, and deleting it silently loses the work.
        return true;
    }
    if (ud.IsEntity(EntBuilding, element.header, true)) {
        BuildingCls building;
        code = building.Update(element);
        return true;
    }
    if (ud.IsEntity(EntPaint, element.header, true)) {
        PaintCls paint;
        code = paint.Update(element);
        return true;
    }
    return false;
}

}  // namespace

void Main::Update()
{
    gCodeErr = kErrNone;
    selectionCount = 0;
    editCount = 0;
    VF_List<API_Element> terrains, selectedTerrains;
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains) ||
        !SelectedEntities(EntTerrain, API_ElemType_Mesh, true, true, selectedTerrains, true)) {
        Errors(kErrNoTerrain, -1);
        return;
    }
    const long n = VF_Selection::GetNSelected(true, API_ElemType_None, true, true, -1);
    if (n < 0) {
        Errors(kErrNoTerrain, -1);
        return;
    }
    selectionCount = n;
    if (n == 0 || (n == 1 && selectedTerrains.GetCount() == 1)) {
        if (n == 0 && terrains.IsEmpty()) {
            Errors(static_cast<CodeErrs>(52), -1);
            return;
        }
        NotInThisBuild("Update");
        return;
    }
    VF_List<API_Element> selected;
    if (!VF_Selection::GetSelected(selected, true, API_ElemType_None, true, true, -1)) {
        Errors(kErrNoTerrain, -1);
        return;
    }
    CodeErrs code = static_cast<CodeErrs>(52);
    if (UpdateBridges(selected, code)) {
        gCodeErr = code;
        Errors(gCodeErr, -1);
        return;
    }
    if (UpdateAreaSelection(n, code)) {
        gCodeErr = code;
        Errors(gCodeErr, -1);
        return;
    }
    if (n == 1 && selected.GetCount() == 1 &&
        (UpdateRoadOrSection(selected[0], code) || UpdateSideWalk(selected[0], code) ||
         UpdateAreaObject(selected[0], code))) {
        gCodeErr = code;
        Errors(gCodeErr, -1);
        return;
    }
    gCodeErr = static_cast<CodeErrs>(52);
    Errors(gCodeErr, -1);
}
