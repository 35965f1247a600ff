// The host's call log and failure injection. Every interface call enters here
// first: the call is logged, and an injected failure is answered before the
// call has any effect.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/api/types/ApiErrors.hpp"

namespace HostCalls {

struct Call {
    std::string name;    // "ACAPI_Element_Get", "ACAPI_Environment 'GLIB'", "DG::SetItemText"
    std::string detail;  // key arguments, free text
    GSErrCode result = NoError;
};

// Logs the call and answers the injected error for it, or NoError.
// Usage: if (GSErrCode e = HostCalls::Enter("ACAPI_X", detail)) return e;
GSErrCode Enter(const std::string& name, const std::string& detail = {});
// Records the result of the last entered call with that name.
void Leave(const std::string& name, GSErrCode result);

const std::vector<Call>& Log();
void ClearLog();
// Calls logged with this name (exact match).
std::vector<Call> CallsNamed(const std::string& name);

// Injection: calls whose name matches (and, when given, whose detail satisfies
// the predicate) fail with `error`. `skip` matching calls pass first, then
// `count` fail (count < 0: all of them).
void InjectFailure(const std::string& name, GSErrCode error, int skip = 0, int count = 1,
                   std::function<bool(const std::string& detail)> predicate = {});
void ClearInjections();

// Text of a four-character selector code: 'GLIB' -> "GLIB".
std::string SelectorText(std::uint32_t code);

}  // namespace HostCalls
