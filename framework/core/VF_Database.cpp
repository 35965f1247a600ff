/*
 * Wraps the host's selector calls for the visible window, the current database and the story list.
 * The record that Current fills can go back through Restore once a SwitchTo has done its work.
 * Query records are zeroed first, so no stray stack bytes reach the host.
 */
#include "framework/core/VF_Database.hpp"

#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"

#include <algorithm>
#include <cstring>

namespace VF_Database {

GSErrCode WindowType(API_WindowTypeID& kind)
{
    API_WindowInfo info;
    std::memset(&info, 0, sizeof info);
    const GSErrCode err = ACAPI_Database('GWIN', &info);
    kind = err == NoError ? info.typeID : API_WindowType_None;
    return err;
}

GSErrCode Current(API_WindowInfo& info)
{
    std::memset(&info, 0, sizeof info);
    return ACAPI_Database('GDAT', &info);
}

GSErrCode Restore(const API_WindowInfo& info)
{
    // The host call gets a modifiable copy, so the caller's const record stays untouched.
    API_WindowInfo copy = info;
    return ACAPI_Database('CDAT', &copy);
}

GSErrCode SwitchTo(API_WindowTypeID kind)
{
    API_WindowInfo info;
    std::memset(&info, 0, sizeof info);
    info.typeID = kind;
    return ACAPI_Database('CDAT', &info);
}

bool StoryLevel(std::int16_t floor, double& level)
{
    API_StoryInfo info;
    std::memset(&info, 0, sizeof info);
    bool found = false;
    if (ACAPI_Environment('GSTO', &info) == NoError && info.data != nullptr) {
        // The list's ends are story indices; a list with gaps in its indices
        // holds fewer entries than they span, so the handle's size bounds it.
        const long held = static_cast<long>(BMGetHandleSize(reinterpret_cast<GSHandle>(info.data)) /
                                            static_cast<long>(sizeof(API_StoryType)));
        const long n = std::min<long>(info.lastStory - info.firstStory + 1, held);
        // With stories -1 to 2 the span is 4, but a handle holding 3 entries stops the loop at 3.
        for (long i = 0; i < n && !found; ++i)
            if ((*info.data)[i].index == floor) {
                level = (*info.data)[i].level;
                found = true;
            }
    }
    // Freed outside the success branch, so a handle left by a failed call goes too.
    if (info.data != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle>(info.data));
    return found;
}

}  // namespace VF_Database
