#include "host/api/ApiUndo.hpp"

#include "host/types/ApiEnter.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/model/Undo.hpp"

GSErrCode ACAPI_CallUndoableCommand(const GS::UniString& undoName, const std::function<GSErrCode()>& body)
{
    const char* name = "ACAPI_CallUndoableCommand";
    const std::string text = undoName.ToCStr(GS::CC_UTF8);
    const bool nested = HostModel::Undo::Depth() > 0 && HostModel::Undo::InStep();
    HOSTAPI_ENTER(name, nested ? "nested " + text : text);
    if (!body)
        return HostApi::Done(name, APIERR_BADPARS);
    GSErrCode result = APIERR_GENERAL;
    try {
        result = HostModel::Undo::Run(text, body);
    } catch (...) {
        // The step is rolled back and closed by now; the exception goes on
        // as it would through the host, and the add-on's mistake is on record.
        HostLog::RecordViolation(name, "the body of \"" + text + "\" left by an exception");
        HostApi::Done(name, APIERR_GENERAL);
        throw;
    }
    return HostApi::Done(name, result);
}
