// A stand-in plug-in for the runner's tests: it links no host (its calls are
// answered by the runner that loads it), writes what it sees into the report
// window, and puts one line on a hidden layer so the plan drawing can be
// checked for leaving it out. Built twice: once answering CheckEnvironment
// with 2, once (FAKE_REFUSE) with 0.
#include <cstdint>

#include "host/types/ApiAttributes.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiNotify.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/types/Report.hpp"
#include "host/script/AddonLoader.hpp"

namespace {

// A new project gets a hidden layer holding a line from (20, 20) to (30, 30).
void AddHiddenLine()
{
    API_Attribute layer{};
    layer.header.typeID = API_AttrType_Layer;
    layer.header.flags = APILay_Hidden;
    GS::UniString name("Fake hidden layer", GS::CC_UTF8);
    layer.header.uniStringNamePtr = &name;
    if (ACAPI_Attribute_Create(&layer, nullptr) != NoError)
        return;
    ACAPI_CallUndoableCommand(GS::UniString("Fake line", GS::CC_UTF8), [&]() -> GSErrCode {
        API_Element line{};
        line.header.typeID = API_ElemType_Line;
        line.header.layer = layer.header.index;
        line.line.begC = {20, 20};
        line.line.endC = {30, 30};
        return ACAPI_Element_Create(&line, nullptr);
    });
}

GSErrCode ProjectEvent(API_NotifyEventID event, std::int32_t)
{
    ACAPI_WriteReport("fake add-on: project event %d", false, static_cast<int>(event));
    if (event == APINotify_New)
        AddHiddenLine();
    return NoError;
}

std::int32_t CheckEnvironment(API_EnvirParams* envir)
{
    envir->addOnInfo.name = GS::UniString("Fake add-on", GS::CC_UTF8);
    envir->addOnInfo.description = GS::UniString("for the runner's tests", GS::CC_UTF8);
#ifdef FAKE_REFUSE
    return APIAddon_DontRegister;
#else
    return envir->serverInfo.serverApplication == 1 ? APIAddon_Preload : APIAddon_DontRegister;
#endif
}

GSErrCode RegisterInterface() { return NoError; }

GSErrCode Initialize()
{
    ACAPI_WriteReport("fake add-on: initialized", false);
    return ACAPI_Notify_CatchProjectEvent(APINotify_New | APINotify_Open | APINotify_PreSave | APINotify_Close,
                                          ProjectEvent);
}

GSErrCode FreeData()
{
    ACAPI_WriteReport("fake add-on: freed", false);
    return NoError;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int LantovaPlus_EntryPoints(HostAddon::EntryPoints* out,
                                                                                const char** version)
{
    out->checkEnvironment = CheckEnvironment;
    out->registerInterface = RegisterInterface;
    out->initialize = Initialize;
    out->freeData = FreeData;
    *version = "0.0-fake";
    return 0;
}
