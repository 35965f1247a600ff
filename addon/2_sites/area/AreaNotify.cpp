// The notification handlers of basins, buildings and painted areas: copies
// the user made lose their terrain, so that they do not cut it twice.
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/2_sites/area/AreaNotify.hpp"
#include "addon/2_sites/area/BasinCls.hpp"
#include "addon/2_sites/area/BuildingCls.hpp"
#include "addon/2_sites/area/PaintCls.hpp"

void InstallBasinBuildingPaintNotify()
{
    gNotifyHandlers[SlotBasin] = [](API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, Notify&) {
        return Basin::BasinNotifyCls().DoIt(event, heads);
    };
    gNotifyHandlers[SlotBuilding] = [](API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, Notify&) {
        return BuildingNotifyCls().DoIt(event, heads);
    };
    gNotifyHandlers[SlotPaint] = [](API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, Notify&) {
        return PaintNotifyCls().DoIt(event, heads);
    };
}
