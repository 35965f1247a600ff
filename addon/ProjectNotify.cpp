/*
 * Passes project events on to the tool palette and answers NoError to all, handled or not.
 */
#include "addon/ProjectNotify.hpp"

#include "addon/AddonState.hpp"
#include "addon/ToolsPlt.hpp"

GSErrCode Notify_Project_Proc(API_NotifyEventID notifID, std::int32_t)
{
    switch (notifID) {
    case APINotify_Close:
        // The palette closes with the project.
        gCToolsPlt.DoClose();
        // While this is set, window changes no longer set up the palette.
        gCToolsPltClose = true;
        break;
    case APINotify_ChangeWindow:
        if (!gCToolsPltClose)
            gCToolsPlt.DoWindowSetup();
        break;
    case APINotify_UnitsChanged: gCToolsPlt.CoordReset(); break;
    default: break;
    }
    return NoError;
}
