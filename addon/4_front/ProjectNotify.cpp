/*
 * Keeps the add-on in step with the host's project events. On open, the text stored with the
 * project is parsed into gOffset and gShapeH; just before a save, the two globals are turned back
 * into that text. Other events reach the tool palette, Mesh or gMain from the same switch.
 */
#include "addon/4_front/ProjectNotify.hpp"

#include "addon/1_vocabulary/Main.hpp"

#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/ProjectOffset.hpp"
#include "addon/3_import/shape/ShapeTerrain.hpp"
#include "addon/4_front/ConvertUnId.hpp"
#include "addon/4_front/ToolsPlt.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/types/Report.hpp"

#include <cstring>
#include <string>

namespace {

// The offset and shape height the project keeps; (0, 0) and no shape height
// when it keeps none or keeps a text that is not theirs.
void ReadProjectOffset()
{
    // The defaults go in first, so both early returns below leave no offset or shape height from
    // the project before.
    gOffset = {0.0, 0.0};
    gShapeH = kShapeHeightUnset;
    API_ModulData data;
    std::memset(&data, 0, sizeof data);
    const GSErrCode err = ACAPI_ModulData_Get(&data, GS::UniString());
    std::string text;
    if (err == NoError && data.dataHdl != nullptr) {
        // The text ends at its first NUL or at the end of the handle.
        const GSSize size = BMGetHandleSize(data.dataHdl);
        const char* bytes = *data.dataHdl;
        // The size is tested before the byte is read, so a text without a NUL ends at the handle's
        // last byte.
        GSSize n = 0;
        while (n < size && bytes[n] != 0)
            ++n;
        text.assign(bytes, static_cast<std::size_t>(n));
    }
    // Released before the returns below, whatever the error code; text holds its own copy of the
    // bytes by now.
    if (data.dataHdl != nullptr)
        BMKillHandle(data.dataHdl);
    // A project that has stored nothing is a normal case, so it gives no report, unlike a failed
    // read or a text that does not parse.
    if (err == APIERR_NOMODULEDATA)
        return;
    // Parsing goes into locals, so a text that fails partway cannot leave the globals half
    // changed.
    API_Coord offset{0.0, 0.0};
    double shapeHeight = kShapeHeightUnset;
    if (err != NoError || !ProjectOffset::Parse(text, offset, shapeHeight)) {
        ACAPI_WriteReport("The project's coordinate offset could not be read; the offset (0, 0) and no shape height "
                          "are used.",
                          false);
        return;
    }
    gOffset = offset;
    gShapeH = shapeHeight;
}

// A failure is only reported: the handler still answers NoError.
void WriteProjectOffset()
{
    const std::string text = ProjectOffset::Text(gOffset, gShapeH);
    if (!VF_General::DoModuleDataStore(VF_String(text.c_str(), VF_String::EncASCII)))
        ACAPI_WriteReport("The project's coordinate offset could not be stored with the project.", false);
}

}  // namespace

GSErrCode Notify_Project_Proc(API_NotifyEventID notifID, std::int32_t)
{
    switch (notifID) {
    case APINotify_Close:
        // The palette closes with the project.
        gCToolsPlt.DoClose();
        // While this flag is set, window changes no longer reach DoWindowSetup.
        gCToolsPltClose = true;
        Mesh::ProjectChanged();
        break;
    case APINotify_New:
    case APINotify_NewAndReset:
        // A new project keeps the offset of the one before.
        Mesh::ProjectChanged();
        gMain.UpdateProjectData();
        break;
    case APINotify_Open:
        Mesh::ProjectChanged();
        gMain.UpdateProjectData();
        ReadProjectOffset();
        break;
    case APINotify_PreSave: WriteProjectOffset(); break;
    case APINotify_ConvertUnId: Notify_Project_ConvertUnID(); break;
    case APINotify_ChangeWindow:
        if (!gCToolsPltClose)
            gCToolsPlt.DoWindowSetup();
        break;
    case APINotify_UnitsChanged: gCToolsPlt.CoordReset(); break;
    default: break;
    }
    return NoError;
}
