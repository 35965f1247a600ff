// The interface call that hands an element's drawing primitives to the add-on.
#include "host/types/ApiShapePrims.hpp"

#include <string>

#include "host/types/CallLog.hpp"
#include "host/gsroot/Guid.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/model/ElementOps.hpp"
#include "host/model/Memo.hpp"
#include "host/model/Project.hpp"
#include "host/model/ShapePrims.hpp"
#include "host/model/Hooks.hpp"

namespace {

std::string GuidText(const API_Guid& guid)
{
    char text[37] = {};
    APIGuid2GSGuid(guid).ConvertToString(text);
    return text;
}

bool FillOf(std::int32_t fillInd, API_FilltypeType& fill)
{
    const HostModel::AttrRec* rec = HostModel::TheProject().attributes.Get(API_AttrType_Filltype, fillInd);
    if (rec == nullptr || rec->deleted)
        return false;
    fill = rec->attr.filltype;
    return true;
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
    const HostModel::ElementRec* rec = nullptr;
    if (GSErrCode err = HostModel::LookupForRead(elemHead.guid, rec, name))
        return Finish(name, err);
    // The whole list is made before the first call back, so that the callback
    // may change the project without disturbing the delivery.
    API_ElementMemo memo{};
    if (GSErrCode err = HostModel::MemoToApi(rec->memo, rec->elem.header.typeID, APIMemoMask_All, memo))
        return Finish(name, err);
    const HostShapePrims::PrimList prims = HostShapePrims::GenerateForDelivery(rec->elem, memo, FillOf);
    HostModel::DisposeMemo(memo);
    return Finish(name, HostShapePrims::Deliver(prims, shapePrimsProc));
}
