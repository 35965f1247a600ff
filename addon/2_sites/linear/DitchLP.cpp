/*
 * Carries a ditch's record to and from its library part, mostly through parameters 43 to 60; other
 * indexes go to the base class for their names and ranges. Data serves both directions with one
 * list of calls, so its numbers must agree with the name table and the ranges.
 */
#include "addon/2_sites/linear/DitchLP.hpp"

namespace {

// Position decides the number: entry 0 is parameter 43, so 47 gives entry 4, xTopGeom. The
// assertion below checks the count, not the order.
const char* const kNames[] = {
    "bUIProfile",       "myProfileIdx", "material_surf", "material_cut", "xTopGeom",      "xBotGeom",
    "yGeom",            "xTopCutGeom",  "xBotCutGeom",   "yCutGeom",     "copperAngleLeft", "copperAngleRight",
    "wallThicness",     "pen_curb",     "pen_3d",        "onlyFloorPlan", "iResolution",  "resol_arco",
};
constexpr long kFirst = 43, kLast = 60;
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kLast - kFirst + 1);

}  // namespace

const char* DitchLP::ParamName(long index)
{
    if (index >= kFirst && index <= kLast)
        return kNames[index - kFirst];
    return BaseIDLP::ParamName(index);
}

BaseIDLP::Range DitchLP::ParamRange(long index)
{
    switch (index) {
    case 47:
    case 50: return Above(0);                 // the top width
    case 48:
    case 51: return AtLeast(0);               // the bottom width
    case 49:
    case 52: return Above(0);                 // the depth
    case 53:
    case 54: return Within(0, kUpright);      // the banks
    case 55: return AtLeast(0);               // the wall
    case 59:
    case 60: return AtLeast(1);               // the arc's segments
    default: return BaseIDLP::ParamRange(index);
    }
}

bool DitchLP::Data(DitchData& record, short mode)
{
    const short m = mode == 1 ? 1 : 0;
    DitchData c = record;
    // A size written into both of its parameters; read from the second.
    auto pair = [&](double& field, long outline, long cut) {
        // On a read with 2.0 in parameter 47 and 2.5 in 50, the 2.0 lands in this copy and is
        // dropped, and the field becomes 2.5.
        double first = field;
        return DblPar(first, outline, m) && DblPar(field, cut, m);
    };
    // With resolutionFromRoad set, an own resolution of 6 and a road's of 12 are written as 59 = 6
    // and 60 = 12; without it both get 6.
    short resolution = c.resolutionFromRoad != 0 ? c.roadResolution : c.resolution;
    const bool ok = ShrtPar(c.simpleSection, 43, m) && pair(c.topWidth, 47, 50) && pair(c.bottomWidth, 48, 51) &&
                    pair(c.depth, 49, 52) && DblPar(c.leftAngle, 53, m) && DblPar(c.rightAngle, 54, m) &&
                    DblPar(c.wallThickness, 55, m) && ShrtPar(c.profileIndex, 44, m) && ShrtPar(c.edgePen, 56, m) &&
                    ShrtPar(c.pen3D, 57, m) && ShrtPar(c.surfaceMat, 45, m) && ShrtPar(c.cutMat, 46, m) &&
                    ShrtPar(c.fullResult, 0, m) && ShrtPar(c.resolution, 59, m) && ShrtPar(resolution, 60, m);
    if (ok && m == 0) {
        c.roadResolution = resolution;
        record = c;
    }
    return ok;
}
