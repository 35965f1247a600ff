#include "host/api/ApiUndo.hpp"

#include "host/api/types/ApiEnter.hpp"
#include "host/model/Undo.hpp"

GSErrCode ACAPI_CallUndoableCommand(const GS::UniString& undoName, const std::function<GSErrCode()>& body)
{
    const char* name = "ACAPI_CallUndoableCommand";
    const std::string text = undoName.ToCStr(GS::CC_UTF8);
    const bool nested = HostModel::Undo::Depth() > 0 && HostModel::Undo::InStep();
    HOSTAPI_ENTER(name, nested ? "nested " + text : text);
    if (!body)
        return HostApi::Done(name, APIERR_BADPARS);
    HostModel::Undo::Begin(text);
    const GSErrCode result = body();
    HostModel::Undo::End(result == NoError);
    return HostApi::Done(name, result);
}
