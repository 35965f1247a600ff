// The commands of gradient arrows and of level and point markers.
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/terrain/Gradient.hpp"
#include "addon/2_sites/terrain/Marker.hpp"
#include "framework/core/VF_Selection.hpp"
#include "host/types/ApiElements.hpp"

// Two commands create or edit gradient arrows and markers, depending on what is selected. Gradient
// works on the first terrain found and falls back to Default when there is none. Markers decides
// from the number of selected elements and looks for a terrain only within the selection. Both
// reset gCodeErr and the two counts before reading the selection, then keep the tool's code in
// gCodeErr and hand it to Errors.
void Main::Gradient()
{
    VF_List<API_Element> terrains;
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains)) {
        Errors(kErrNoTerrain);
        return;
    }
    GradientCls arrows;
    if (terrains.IsEmpty()) {
        arrows.Default();
        return;
    }
    gCodeErr = kErrNone;
    selectionCount = 0;
    editCount = 0;
    VF_List<API_Element> selected;
    if (!SelectedEntities(EntGradient, API_ElemType_Object, true, true, selected, true)) {
        Errors(kErrNoTerrain);
        return;
    }
    CodeErrs code = kErrNone;
    if (!selected.IsEmpty()) {
        editCount = selected.GetCount();
        code = arrows.Edit(selected, terrains[0]);
    } else {
        code = arrows.CreateFromUserInput(terrains[0]);
    }
    gCodeErr = code;
    Errors(code, -1);
}

void Main::Markers()
{
    gCodeErr = kErrNone;
    selectionCount = 0;
    editCount = 0;
    const long n = VF_Selection::GetNSelected(true, API_ElemType_None, true, true, -1);
    selectionCount = n;
    // A negative count means the selection could not be read. Zero is a valid empty selection and
    // goes on to CreateOnPoints.
    if (n < 0) {
        Errors(kErrNoTerrain);
        return;
    }
    MarkerCls markers;
    CodeErrs code = kErrNone;
    if (n == 0) {
        code = markers.CreateOnPoints();
    } else {
        VF_List<API_Element> terrains, levels, points;
        if (!SelectedEntities(EntTerrain, API_ElemType_Mesh, true, true, terrains, true) ||
            !SelectedEntities(EntLevelMarker, API_ElemType_Object, true, true, levels, true) ||
            !SelectedEntities(EntPointMarker, API_ElemType_Object, true, true, points, true)) {
            Errors(kErrNoTerrain);
            return;
        }
        // Equal totals mean the selection holds nothing but markers: 2 level and 1 point markers
        // with n = 3 are edited. One further element of another kind makes n 4, and the command
        // ends with code 52.
        if (levels.GetCount() + points.GetCount() == n) {
            editCount = n;
            code = markers.Edit(levels, points);
        } else if (n == 1 && terrains.GetCount() == 1) {
            code = markers.CreateOnTerrain(terrains[0]);
        } else {
            code = static_cast<CodeErrs>(52);
        }
    }
    gCodeErr = code;
    Errors(code);
}
