// The palette's Update button. This build updates one selected basin,
// building or painted area against its terrain; the terrain's own update and
// the other kinds' come with them.
#include "addon/1_vocabulary/Main.hpp"

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/area/BasinCls.hpp"
#include "addon/2_sites/area/BuildingCls.hpp"
#include "addon/2_sites/area/PaintCls.hpp"
#include "addon/4_front/NotInThisBuild.hpp"
#include "framework/core/VF_Selection.hpp"

namespace {

constexpr CodeErrs kErrNoCase = static_cast<CodeErrs>(52);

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
    const long n = VF_Selection::GetNSelected(true, static_cast<API_ElemTypeID>(0), true, true, -1);
    if (n < 0) {
        Errors(kErrNoTerrain);
        return;
    }
    selectionCount = n;
    if (n == 0) {
        NotInThisBuild("Update");
        return;
    }
    VF_List<API_Element> selected;
    if (!VF_Selection::GetSelected(selected, true, API_ElemType_Object, true, true, -1)) {
        Errors(kErrNoTerrain);
        return;
    }
    CodeErrs code = kErrNoCase;
    if (n == 1 && selected.GetCount() == 1 && UpdateAreaObject(selected[0], code)) {
        gCodeErr = code;
        Errors(gCodeErr);
        return;
    }
    gCodeErr = kErrNoCase;
    Errors(gCodeErr);
}
