// Shared entry and exit of the interface calls of the project database:
// every call is logged, an injected failure is answered before any effect,
// and the result is recorded.
#pragma once

#include <string>

#include "host/api/types/ApiBase.hpp"
#include "host/api/types/CallLog.hpp"

namespace HostApi {

std::string GuidText(const API_Guid& guid);

inline GSErrCode Done(const char* name, GSErrCode result)
{
    HostCalls::Leave(name, result);
    return result;
}

}  // namespace HostApi

#define HOSTAPI_ENTER(name, detail)                                \
    do {                                                           \
        if (GSErrCode injected_ = HostCalls::Enter(name, detail))  \
            return injected_;                                      \
    } while (false)
