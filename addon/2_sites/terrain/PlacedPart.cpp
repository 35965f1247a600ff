/*
 * Turns a library part name into an index, builds a default object element from such an index,
 * reads the current story and measures the slope between two points. Each function reports failure
 * by returning false.
 */
#include "addon/2_sites/terrain/PlacedPart.hpp"

#include "framework/core/VF_General.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/types/ApiDatabase.hpp"

#include <cmath>
#include <cstring>

namespace PlacedPart {

bool Index(const char* name, long& cache)
{
    // Only a positive index counts as found, so a failed lookup leaves the cache alone and the
    // next call searches again.
    if (cache > 0)
        return true;
    long index = -1;
    if (!VF_General::GetLPIdxFullLib(VF_String(name, VF_String::EncASCII), index, true, VF_String(),
                                     API_LibTypeObject) ||
        index <= 0)
        return false;
    cache = index;
    return true;
}

bool NewObject(long libIndex, API_Element& element, API_ElementMemo& memo)
{
    if (!SiteSteps::NewPart(libIndex, element, memo))
        return false;
    element.header.hasMemo = true;
    element.object.level = 0;
    element.object.useObjPens = true;
    element.object.useObjLtypes = true;
    element.object.useObjMaterials = true;
    element.object.useObjSectAttrs = false;
    return true;
}

bool CurrentStory(std::int16_t& story)
{
    API_StoryInfo info;
    std::memset(&info, 0, sizeof info);
    if (ACAPI_Environment('GSTO', &info) != NoError) {
        story = -32768;
        return false;
    }
    story = info.actStory;
    // The host allocates the story table along with the answer; only actStory is needed, so the
    // handle is released here.
    if (info.data != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle>(info.data));
    return true;
}

bool Slope(const API_Coord3D& a, const API_Coord3D& b, std::int16_t unit, double& slope)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double run = std::hypot(dx, dy);
    // Written as a negated comparison so that a NaN distance is refused too.
    if (!(run > 1e-7) || !std::isfinite(run) || !std::isfinite(a.z) || !std::isfinite(b.z))
        return false;
    const double r = (b.z - a.z) / run;
    // A rise of 1 over a run of 2 gives r = 0.5: about 26.57 degrees, or 50 percent. A fall from a
    // to b comes out negative.
    const double value = unit == 0 ? std::atan(r) * 57.29577951308232 : r * 100.0;
    if (!std::isfinite(value))
        return false;
    slope = value;
    return true;
}

}  // namespace PlacedPart
