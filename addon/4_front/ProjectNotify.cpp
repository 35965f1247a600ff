#include "addon/4_front/ProjectNotify.hpp"

#include "addon/1_vocabulary/Main.hpp"

#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/4_front/ToolsPlt.hpp"
#include "framework/geometry/Mesh.hpp"

GSErrCode Notify_Project_Proc(API_NotifyEventID notifID, std::int32_t)
{
    switch (notifID) {
    case APINotify_Close:
        // The palette closes with the project.
        gCToolsPlt.DoClose();
        gCToolsPltClose = true;
        Mesh::ProjectChanged();
        break;
    case APINotify_New:
    case APINotify_NewAndReset:
        Mesh::ProjectChanged();
        break;
    case APINotify_Open:
        Mesh::ProjectChanged();
        // Observers are not saved with a project: without them the parts of
        // the opened objects would stop following one another's edits.
        gMain.AttachObserverEntities();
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
