/*
 * Wraps two story calls: a level lookup that presets kNoStoryLevel, so a failed query needs no
 * check of its own, and a host environment command that switches the current story.
 */
#include "addon/2_sites/placed/PlacedCommon.hpp"

#include "framework/core/VF_Database.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiDatabase.hpp"

#include <cstring>

namespace PlacedCommon {

double StoryLevel(std::int16_t index)
{
    double level = kNoStoryLevel;
    VF_Database::StoryLevel(index, level);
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
