/*
 * Keeps launched URLs and opened document paths in one shared state, which the HostLaunch
 * functions read, preset and empty. A caller gets an instance from ICStart, passes it to
 * ICLaunchURL and gives it up with ICStop; the set of live instances ties the three together. Each
 * system call asks HostCalls::Enter first, and a nonzero answer ends it before the state is
 * touched.
 */
#include "host/os/Launch.hpp"

#include "host/types/CallLog.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/os/Hooks.hpp"

#include <set>

namespace {

struct LaunchState {
    std::vector<std::string> urls;
    std::vector<std::string> documents;
    std::set<ICInstance> instances;
    GSErrCode startError = NoError;
    // Handed out cast to a pointer, so an instance is a number and must not be dereferenced;
    // starting at 1 keeps the first one from being null.
    long nextInstance = 1;
};

LaunchState& State()
{
    static LaunchState state;
    return state;
}

bool Known(ICInstance instance) { return State().instances.count(instance) != 0; }

}  // namespace

GSErrCode ICStart(ICInstance* instance, std::uint32_t /*creator*/)
{
    if (GSErrCode e = HostCalls::Enter("ICStart"))
        return e;
    if (instance == nullptr) {
        HostLog::RecordViolation("ICStart", "no instance record");
        return APIERR_BADPARS;
    }
    // A preset error leaves *instance unwritten and uses up no number.
    if (State().startError != NoError)
        return State().startError;
    *instance = reinterpret_cast<ICInstance>(State().nextInstance++);
    State().instances.insert(*instance);
    return NoError;
}

GSErrCode ICLaunchURL(ICInstance instance, const unsigned char* /*hint*/, const char* data, long length,
                      long* selStart, long* selEnd)
{
    if (GSErrCode e = HostCalls::Enter("ICLaunchURL"))
        return e;
    if (!Known(instance)) {
        HostLog::RecordViolation("ICLaunchURL", "instance not started");
        return APIERR_BADPARS;
    }
    // A missing bound means that end of the text: with length 10, *selStart 4 and no selEnd, bytes
    // 4 to 9 are recorded.
    const long from = selStart != nullptr ? *selStart : 0;
    const long to = selEnd != nullptr ? *selEnd : length;
    // Past this check to - from cannot be negative, which the cast to size_t relies on; equal
    // bounds pass and record an empty URL.
    if (data == nullptr || from < 0 || to < from || to > length) {
        HostLog::RecordViolation("ICLaunchURL", "selection outside the text");
        return APIERR_BADPARS;
    }
    State().urls.emplace_back(data + from, static_cast<std::size_t>(to - from));
    return NoError;
}

GSErrCode ICStop(ICInstance instance)
{
    if (GSErrCode e = HostCalls::Enter("ICStop"))
        return e;
    // An instance leaves the set when stopped, so stopping it twice is a violation.
    if (State().instances.erase(instance) == 0) {
        HostLog::RecordViolation("ICStop", "instance not started");
        return APIERR_BADPARS;
    }
    return NoError;
}

namespace OS {

GSErrCode OpenDocument(const char* path)
{
    if (GSErrCode e = HostCalls::Enter("OS::OpenDocument", path != nullptr ? path : ""))
        return e;
    if (path == nullptr) {
        HostLog::RecordViolation("OS::OpenDocument", "no path");
        return APIERR_BADPARS;
    }
    State().documents.emplace_back(path);
    return NoError;
}

}  // namespace OS

namespace HostLaunch {

const std::vector<std::string>& URLs() { return State().urls; }
const std::vector<std::string>& Documents() { return State().documents; }
void FailURLLauncher(GSErrCode error) { State().startError = error; }

// nextInstance runs on, so an instance from before the call is not mistaken for a later one.
void Clear()
{
    State().urls.clear();
    State().documents.clear();
    State().instances.clear();
    State().startError = NoError;
}

}  // namespace HostLaunch
