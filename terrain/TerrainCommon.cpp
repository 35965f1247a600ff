#include "terrain/TerrainCommon.hpp"

#include "addon/EntityScan.hpp"
#include "addon/UserData.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/api/types/ApiDatabase.hpp"
#include "host/gsroot/Memory.hpp"

#include <cstring>

namespace TerrainCommon {

VF_String Text(short list, long index)
{
    return VF_Resource_GetString(static_cast<short>(list + gVF_Language), index);
}

bool CurrentStory(std::int16_t& story, double* level)
{
    API_StoryInfo info;
    std::memset(&info, 0, sizeof info);
    const GSErrCode err = ACAPI_Environment('GSTO', &info);
    bool found = false;
    if (err == NoError && info.data != nullptr) {
        const long n = info.lastStory - info.firstStory + 1;
        for (long i = 0; i < n && !found; ++i)
            if ((*info.data)[i].index == info.actStory) {
                story = info.actStory;
                if (level != nullptr)
                    *level = (*info.data)[i].level;
                found = true;
            }
    }
    if (info.data != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle>(info.data));
    return found;
}

GSErrCode Undoable(const std::function<GSErrCode()>& body)
{
    return ACAPI_CallUndoableCommand(VF_ToUniString(Text(kUndoNames, 2)), body);
}

bool SurveyPoints(std::vector<SurveyPoint>& out, bool planFilters)
{
    out.clear();
    UserData ud;
    ForEachElementWithUserData(API_ElemType_Hotspot, [&](API_Element& e, const API_UserData& record) {
        if (planFilters && !ACAPI_Element_Filter(e.header.guid, APIFilt_OnVisLayer | APIFilt_OnActFloor))
            return true;
        if (!ud.IsEntity(EntPoint, record))
            return true;
        out.push_back({e.hotspot.pos, ud.level, e.header.guid, e.header.floorInd});
        return true;
    });
    return true;
}

const SurveyPoint* PointAt(const std::vector<SurveyPoint>& points, double x, double y)
{
    for (const SurveyPoint& p : points)
        if (SamePlan(p.pos.x, p.pos.y, x, y))
            return &p;
    return nullptr;
}

bool IsHotspotNeig(const API_Neig& neig) { return neig.neigID == API_Neig_Hotspot; }

bool IsSurveyPointNeig(const API_Neig& neig)
{
    if (!IsHotspotNeig(neig))
        return false;
    API_Element e;
    std::memset(&e, 0, sizeof e);
    if (VF_Element::NeigToElement(neig, e, nullptr) != NoError)
        return false;
    UserData ud;
    return ud.IsEntity(EntPoint, e.header, true);
}

}  // namespace TerrainCommon
