// The interface call that hands an element's drawing primitives to the add-on.
#include "host/api/ApiShapePrims.hpp"

#include <string>

#include "host/api/CallLog.hpp"
#include "host/gsroot/Guid.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/model/ShapePrims.hpp"

namespace {

std::string GuidText(const API_Guid& guid)
{
    char text[37] = {};
    APIGuid2GSGuid(guid).ConvertToString(text);
    return text;
}

GSErrCode Finish(const char* name, GSErrCode result)
{
    HostCalls::Leave(name, result);
    return result;
}

}  // namespace

GSErrCode ACAPI_Element_ShapePrims(const API_Elem_Head& elemHead, ShapePrimsProc* shapePrimsProc)
{
    const char* name = "ACAPI_Element_ShapePrims";
    if (GSErrCode injected = HostCalls::Enter(name, GuidText(elemHead.guid)))
        return injected;
    if (shapePrimsProc == nullptr) {
        HostLog::RecordViolation(name, "no callback");
        return Finish(name, APIERR_BADPARS);
    }
    // A copy: the callback may call the host again, even for this element.
    if (const HostShapePrims::PrimList* scripted = HostShapePrims::FindScripted(elemHead.guid)) {
        const HostShapePrims::PrimList prims = *scripted;
        return Finish(name, HostShapePrims::Deliver(prims, shapePrimsProc));
    }
    return Finish(name, APIERR_BADID);
}
