/*
 * Provides the host-facing steps for placing parts: finding a story's level, preparing an object
 * element with its memo, reading or replacing the ID text and converting coordinates. PartTemplate
 * starts a new part, SetMemoID can then name it in the same memo, and ToPlan and ToPart undo each
 * other. The caller owns a memo it passes in, while ElementID disposes its own.
 */
#include "addon/2_sites/area/AreaCommon.hpp"

#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/types/ApiDatabase.hpp"

#include <cmath>
#include <cstring>

namespace AreaCommon {

bool StoryLevel(std::int16_t index, double& level)
{
    API_StoryInfo info;
    std::memset(&info, 0, sizeof info);
    bool found = false;
    if (ACAPI_Environment('GSTO', &info) == NoError && info.data != nullptr) {
        // Both ends count: stories -1 to 2 give 2 - (-1) + 1 = 4 entries. The loop compares the
        // stored index, not the position, because numbering may start below zero.
        const long n = info.lastStory - info.firstStory + 1;
        for (long i = 0; i < n && !found; ++i)
            if ((*info.data)[i].index == index) {
                level = (*info.data)[i].level;
                found = true;
            }
    }
    // The story list is a handle this function has to free, whether or not the story was found. On
    // false, level keeps the caller's value.
    if (info.data != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle>(info.data));
    return found;
}

bool PartTemplate(long libIndex, API_Element& element, API_ElementMemo& memo)
{
    std::memset(&element, 0, sizeof element);
    std::memset(&memo, 0, sizeof memo);
    element.header.typeID = API_ElemType_Object;
    if (ACAPI_Element_GetDefaults(&element, nullptr) != NoError)
        return false;
    API_AddParType** params = nullptr;
    double a = 1.0, b = 1.0;
    long count = 0;
    if (!VF_LibPart::Params(libIndex, &params, &a, &b, &count) || params == nullptr)
        return false;
    // From here the memo holds the parameter handle, so it is released with the memo and must not
    // be freed separately.
    memo.params = params;
    element.object.libInd = static_cast<std::int32_t>(libIndex);
    element.object.xRatio = 1.0;
    element.object.yRatio = 1.0;
    element.object.angle = 0.0;
    element.object.reflected = false;
    return true;
}

bool ElementID(const API_Guid& guid, VF_String& id)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_ElemInfoString) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    id = memo.elemInfoString != nullptr ? VF_FromUniString(*memo.elemInfoString) : VF_String();
    ACAPI_DisposeElemMemoHdls(&memo);
    return true;
}

void SetMemoID(API_ElementMemo& memo, const VF_String& id)
{
    // The memo owns its text, so the old one is deleted before the new one is stored; deleting
    // null is harmless.
    delete memo.elemInfoString;
    memo.elemInfoString = new GS::UniString(VF_ToUniString(id));
}

// Example: a mirrored part at (10, 5) turned by 90 degrees takes local (2, 1) to (-2, 1) by the
// mirror, then to (-1, -2) by the turn, and to (9, 3) by the move.
API_Coord ToPlan(const API_Element& part, API_Coord local)
{
    if (part.object.reflected)
        local.x = -local.x;
    const double c = std::cos(part.object.angle), s = std::sin(part.object.angle);
    return {part.object.pos.x + c * local.x - s * local.y, part.object.pos.y + s * local.x + c * local.y};
}

// Undoes ToPlan in reverse order, so the mirror comes last: (9, 3) in that example gives the
// offset (-1, -2), turned back (-2, 1), mirrored (2, 1).
API_Coord ToPart(const API_Element& part, API_Coord plan)
{
    const double dx = plan.x - part.object.pos.x, dy = plan.y - part.object.pos.y;
    const double c = std::cos(part.object.angle), s = std::sin(part.object.angle);
    API_Coord local{c * dx + s * dy, -s * dx + c * dy};
    if (part.object.reflected)
        local.x = -local.x;
    return local;
}

GSErrCode Undoable(const std::function<GSErrCode()>& body) { return TerrainCommon::Undoable(body); }

}  // namespace AreaCommon
