/*
 * Answers two questions about the host's current window and keeps no state between calls. One
 * turns the window's scale or visible width into a factor; the other searches the floor-plan
 * database for an element and then switches back. A refused host call shows in the result, as 0.0
 * or false.
 */
#include "framework/ui/VF_Window.hpp"

#include <cmath>
#include <cstring>

#include "framework/core/VF_Element.hpp"
#include "host/api/Api3DWindow.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/api/Selectors.hpp"

double VF_Window::GetScale()
{
    API_WindowInfo window{};
    if (ACAPI_Database('GWIN', &window) != NoError)
        return 0.0;
    if (window.typeID == API_WindowType_3D) {
        API_3DWindowInfo info{};
        if (ACAPI_Environment('GW3D', &info) != NoError || info.scale == 0.0)
            return 0.0;
        // A scale of 60 gives 0.5; a scale of 0 has already returned above, so the division is
        // defined.
        return 30.0 / info.scale;
    }
    API_Box box{};
    if (ACAPI_Database('GZOM', &box) != NoError)
        return 0.0;
    // One fortieth of the zoom box's width: xMin 10 and xMax 50 give 1.0.
    return std::fabs(box.xMax - box.xMin) * 0.025;
}

bool VF_Window::PlanElement(API_Element& element)
{
    API_WindowInfo window{};
    if (ACAPI_Database('GWIN', &window) != NoError)
        return false;
    API_ElemTypeID type;
    switch (window.typeID) {
    case API_WindowType_Section: type = API_ElemType_CutPlane; break;
    case API_WindowType_Elevation: type = API_ElemType_Elevation; break;
    case API_WindowType_InteriorElevation: type = API_ElemType_InteriorElevation; break;
    default: return false;
    }
    // Must be read before the switch below, since it is what the last line switches back to.
    API_WindowInfo remembered{};
    if (ACAPI_Database('GDAT', &remembered) != NoError)
        return false;
    API_WindowInfo plan{};
    plan.typeID = API_WindowType_FloorPlan;
    if (ACAPI_Database('CDAT', &plan) != NoError)
        return false;
    GS::Array<API_Guid> guids;
    VF_List<unsigned int> filters;
    filters.AddData(1, -1);
    VF_Elements::GetElemsOfType(guids, type, &filters);
    bool found = false;
    for (std::size_t i = 0; i < guids.GetSize() && !found; ++i) {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.guid = guids[i];
        if (ACAPI_Element_Get(&e) == NoError && e.cutPlane.databaseId == window.databaseUnId) {
            element = e;
            found = true;
        }
    }
    // The switch back stands first in the condition so that it runs even when nothing was found.
    // If it fails the answer is false, although element may already be filled.
    return ACAPI_Database('CDAT', &remembered) == NoError && found;
}
