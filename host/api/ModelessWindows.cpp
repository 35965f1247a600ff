/*
 * Keeps the list of registered modeless windows and passes injected palette messages to their
 * callbacks. Registration, removal and messages all find a window by its reference ID, which
 * occurs at most once in the list. Flags are stored but do not affect delivery.
 */
#include "host/api/ModelessWindows.hpp"

#include <algorithm>
#include <string>

#include "host/types/CallLog.hpp"
#include "host/gsroot/Violations.hpp"

namespace {

std::vector<HostPalettes::Registration>& Windows()
{
    static std::vector<HostPalettes::Registration> windows;
    return windows;
}

// The pointer leads into the vector, so it holds only until a window is added or removed.
HostPalettes::Registration* FindWindow(std::int32_t id)
{
    for (auto& w : Windows())
        if (w.referenceID == id)
            return &w;
    return nullptr;
}

}  // namespace

GSErrCode ACAPI_RegisterModelessWindow(std::int32_t referenceID, APIPaletteControlCallBackProc callback,
                                       std::int32_t flags, const API_Guid&)
{
    const std::string name = "ACAPI_RegisterModelessWindow";
    if (GSErrCode e = HostCalls::Enter(name, std::to_string(referenceID) + " flags " + std::to_string(flags)))
        return e;
    // Registering a known ID again updates its entry in place, which keeps the IDs unique.
    if (auto* w = FindWindow(referenceID)) {
        w->callback = callback;
        w->flags = flags;
    } else {
        Windows().push_back({referenceID, callback, flags});
    }
    HostCalls::Leave(name, NoError);
    return NoError;
}

GSErrCode ACAPI_UnregisterModelessWindow(std::int32_t referenceID)
{
    const std::string name = "ACAPI_UnregisterModelessWindow";
    if (GSErrCode e = HostCalls::Enter(name, std::to_string(referenceID)))
        return e;
    auto& w = Windows();
    const auto it = std::find_if(w.begin(), w.end(), [referenceID](const auto& r) { return r.referenceID == referenceID; });
    // Removing an unknown window is recorded as a violation as well as answered with an error.
    if (it == w.end()) {
        HostLog::RecordViolation(name, "window " + std::to_string(referenceID) + " is not registered");
        HostCalls::Leave(name, APIERR_BADID);
        return APIERR_BADID;
    }
    w.erase(it);
    HostCalls::Leave(name, NoError);
    return NoError;
}

namespace HostPalettes {

bool IsRegistered(std::int32_t referenceID) { return FindWindow(referenceID) != nullptr; }
// Returns a copy, so a caller can loop over it while windows come and go.
std::vector<Registration> Registered() { return Windows(); }

// The entry is not used once the callback has started, so a callback may unregister its own
// window.
GSErrCode SendMessage(std::int32_t referenceID, API_PaletteMessageID message, long long param)
{
    Registration* w = FindWindow(referenceID);
    if (w == nullptr) {
        HostLog::RecordViolation("script palette message", "window " + std::to_string(referenceID) + " is not registered");
        return APIERR_BADID;
    }
    // A window registered without a control callback takes the message silently.
    return w->callback != nullptr ? w->callback(referenceID, message, param) : NoError;
}

void Reset() { Windows().clear(); }

}  // namespace HostPalettes
