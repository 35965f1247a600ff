/*
 * Sends an update request to the builder that fits the selected elements, and registers the event
 * handlers for two kinds of area element. UpdateAreaSelection returns whether it took the request
 * and reports the outcome separately in code, so a true result can still carry an error. Builders
 * and handlers are local objects, made afresh for each element or event.
 */
#include "addon/2_sites/area/AreaUpdate.hpp"

#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/2_sites/area/AreaTools.hpp"
#include "addon/2_sites/area/Digging.hpp"
#include "addon/2_sites/area/Obstacle.hpp"
#include "addon/2_sites/area/Wall.hpp"

bool UpdateAreaSelection(long selected, CodeErrs& code)
{
    VF_List<API_Element> walls, plateaus, obstacles;
    if (!gMain.SelectedEntities(EntWall, API_ElemType_Object, true, true, walls, true) ||
        !gMain.SelectedEntities(EntDigging, API_ElemType_Object, true, true, plateaus, true) ||
        !gMain.SelectedEntities(EntObstacle, API_ElemType_Object, true, true, obstacles, true)) {
        code = kErrNoTerrain;
        return true;
    }
    // Equal counts mean nothing but walls is selected. With two walls and one other element,
    // selected is 3 and the count 2, so the request falls through and is declined below.
    if (selected > 0 && walls.GetCount() == selected) {
        if (!gMain.SwitchToPlan(true)) {
            code = static_cast<CodeErrs>(42);
            return true;
        }
        // One wall that cannot follow rolls the whole update back.
        code = SiteSteps::StepOk(
            [&] {
                for (long i = 0; i < walls.GetCount(); ++i) {
                    WallCls builder;
                    if (!builder.Update(walls[i]))
                        return false;
                }
                return true;
            },
            static_cast<CodeErrs>(51));
        return true;
    }
    // Walls were accepted in any number above; the remaining kinds are updated one at a time.
    if (selected != 1)
        return false;
    if (plateaus.GetCount() == 1) {
        DiggingCls builder;
        code = builder.Update(plateaus[0]);
        return true;
    }
    if (obstacles.GetCount() == 1) {
        ObstacleCls builder;
        code = builder.Update(obstacles[0]);
        return true;
    }
    return false;
}

void InstallAreaNotify()
{
    gNotifyHandlers[SlotWall] = [](API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, Notify&) {
        WallNotifyCls handler;
        return handler.DoIt(event, heads);
    };
    gNotifyHandlers[SlotObstacle] = [](API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, Notify&) {
        ObstacleNotifyCls handler;
        return handler.DoIt(event, heads);
    };
}
