// Shared entry and exit of the interface calls of the project database:
// every call is logged, an injected failure is answered before any effect,
// and the result is recorded.
#pragma once

#include <string>

#include "host/types/ApiBase.hpp"
#include "host/types/CallLog.hpp"

namespace HostApi {

std::string GuidText(const API_Guid& guid);

// Logs a call about one element: its GUID is kept as bytes and turned into
// text only when the log is read, "null" when there is none. `id` is the
// name's number (HostCalls::Intern): the calls made per element of a large
// site keep theirs in a static.
inline GSErrCode EnterGuid(const char* name, HostCalls::CallId id, const API_Guid* guid)
{
    if (guid == nullptr)
        return HostCalls::Enter(name, "null");
    HostCalls::GuidDetail detail;
    static_assert(sizeof detail.bytes == sizeof *guid);
    __builtin_memcpy(detail.bytes, guid, sizeof detail.bytes);
    return HostCalls::Enter(id, detail);
}

inline GSErrCode EnterGuid(const char* name, const API_Guid* guid)
{
    return EnterGuid(name, HostCalls::Intern(name), guid);
}

inline GSErrCode Done(const char* name, GSErrCode result)
{
    HostCalls::Leave(name, result);
    return result;
}

// The same for a call entered by its number.
inline GSErrCode Done(HostCalls::CallId id, GSErrCode result)
{
    HostCalls::Leave(id, result);
    return result;
}

}  // namespace HostApi

#define HOSTAPI_ENTER(name, detail)                                \
    do {                                                           \
        if (GSErrCode injected_ = HostCalls::Enter(name, detail))  \
            return injected_;                                      \
    } while (false)

#define HOSTAPI_ENTER_GUID(name, guidPtr)                               \
    do {                                                                \
        if (GSErrCode injected_ = HostApi::EnterGuid(name, guidPtr))    \
            return injected_;                                           \
    } while (false)
