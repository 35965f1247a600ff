#include "addon/2_sites/placed/PlacedCommon.hpp"

#include "host/api/Selectors.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/gsroot/Memory.hpp"

#include <cstring>

namespace PlacedCommon {

double StoryLevel(std::int16_t index)
{
    API_StoryInfo info;
    std::memset(&info, 0, sizeof info);
    double level = kNoStoryLevel;
    if (ACAPI_Environment('GSTO', &info) == NoError && info.data != nullptr) {
        const long n = info.lastStory - info.firstStory + 1;
        for (long i = 0; i < n; ++i)
            if ((*info.data)[i].index == index) {
                level = (*info.data)[i].level;
                break;
            }
    }
    if (info.data != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle>(info.data));
    return level;
}

bool GoToStory(std::int16_t index)
{
    API_StoryCmdType cmd;
    std::memset(&cmd, 0, sizeof cmd);
    cmd.action = API_StoryGoTo;
    cmd.index = index;
    return ACAPI_Environment('CSTO', &cmd) == NoError;
}

}  // namespace PlacedCommon
