#include "addon/2_sites/base/SiteSteps.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_String.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/types/Report.hpp"

#include <cstring>

namespace SiteSteps {

bool StoryLevel(std::int16_t floor, double& level)
{
    level = kNoStoryLevel;
    if (VF_Database::StoryLevel(floor, level))
        return true;
    level = kNoStoryLevel;
    return false;
}

bool GoToStory(std::int16_t floor)
{
    API_StoryCmdType cmd;
    std::memset(&cmd, 0, sizeof cmd);
    cmd.action = API_StoryGoTo;
    cmd.index = floor;
    return ACAPI_Environment('CSTO', &cmd) == NoError;
}

void ReportWhy(long index)
{
    constexpr short kAlerts = 32520;
    const VF_CString text = DlgFrame::GetString(kAlerts, index).ToCStr(VF_String::EncUTF8);
    ACAPI_WriteReport("%s", false, text.Get() != nullptr ? text.Get() : "");
}

}  // namespace SiteSteps
