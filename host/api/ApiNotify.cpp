/*
 * Passes the add-on's notification handlers on to HostModel::Notify and answers its questions
 * about the event now being delivered. Four calls hand over a handler pointer; the other two fill
 * the caller's record from the notifier's current state. Each call goes through HOSTAPI_ENTER
 * first and leaves through Done with its own name and result.
 */
#include "host/types/ApiNotify.hpp"

#include "host/types/ApiEnter.hpp"
#include "host/model/Notifications.hpp"

using HostApi::Done;

GSErrCode ACAPI_Notify_CatchNewElement(const API_ToolBoxItem* elemType, APIElementEventHandlerProc* handler)
{
    const char* name = "ACAPI_Notify_CatchNewElement";
    HOSTAPI_ENTER(name, elemType ? std::to_string(elemType->typeID) : "all");
    // A null elemType becomes API_ElemType_None here and "all" in the log, so it stands for no
    // filter.
    HostModel::Notify::CatchNewElement(elemType ? elemType->typeID : API_ElemType_None, handler);
    return Done(name, NoError);
}

GSErrCode ACAPI_Notify_InstallElementObserver(APIElementEventHandlerProc* handler)
{
    const char* name = "ACAPI_Notify_InstallElementObserver";
    HOSTAPI_ENTER(name, handler ? "install" : "remove");
    HostModel::Notify::InstallObserver(handler);
    return Done(name, NoError);
}

GSErrCode ACAPI_Notify_CatchToolChange(APIToolChangeHandlerProc* handler)
{
    const char* name = "ACAPI_Notify_CatchToolChange";
    HOSTAPI_ENTER(name, handler ? "install" : "remove");
    HostModel::Notify::CatchToolChange(handler);
    return Done(name, NoError);
}

GSErrCode ACAPI_Notify_CatchProjectEvent(std::int32_t eventMask, APIProjectEventHandlerProc* handler)
{
    const char* name = "ACAPI_Notify_CatchProjectEvent";
    HOSTAPI_ENTER(name, std::to_string(eventMask));
    HostModel::Notify::CatchProjectEvent(eventMask, handler);
    return Done(name, NoError);
}

GSErrCode ACAPI_Notify_GetParentElement(API_Element* element, API_ElementMemo*, std::uint64_t, API_UserData*)
{
    const char* name = "ACAPI_Notify_GetParentElement";
    HOSTAPI_ENTER(name, "");
    // Tested before the pointer is dereferenced to form the reference that CurrentParent fills.
    if (element == nullptr)
        return Done(name, APIERR_BADPARS);
    // The memo, mask and user data arguments have no effect on the result; only the element is
    // filled.
    if (!HostModel::Notify::CurrentParent(*element))
        return Done(name, APIERR_GENERAL);
    return Done(name, NoError);
}

GSErrCode ACAPI_Notify_GetTranParams(API_ActTranPars* actTranPars)
{
    const char* name = "ACAPI_Notify_GetTranParams";
    HOSTAPI_ENTER(name, "");
    if (actTranPars == nullptr)
        return Done(name, APIERR_BADPARS);
    if (!HostModel::Notify::CurrentTran(*actTranPars))
        return Done(name, APIERR_GENERAL);
    return Done(name, NoError);
}
