/*
 * Maps a curb record onto the library part's parameters 43 to 54: their names, their allowed
 * ranges and the transfer in both directions. Other indices go to BaseIDLP.
 */
#include "addon/2_sites/linear/CurbLP.hpp"

namespace {

const char* const kNames[] = {"bHidden",  "bUIProfile", "myProfileIdx", "material_surf", "xTopGeom", "angleLeft",
                              "angleRight", "yGeom",    "pen_curb",     "pen_3d",        "iResolution", "resol_arco"};
constexpr long kFirst = 43, kLast = 54;
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kLast - kFirst + 1);

}  // namespace

const char* CurbLP::ParamName(long index)
{
    // The table starts at kFirst, so index 47 gives entry 4, "xTopGeom".
    if (index >= kFirst && index <= kLast)
        return kNames[index - kFirst];
    return BaseIDLP::ParamName(index);
}

BaseIDLP::Range CurbLP::ParamRange(long index)
{
    switch (index) {
    case 47: return Above(0);                 // the top
    case 48:
    case 49: return Within(0, kUpright);      // the faces lean at most upright
    case 50: return Above(0);                 // the height
    case 54: return AtLeast(1);               // the arc's segments
    default: return BaseIDLP::ParamRange(index);
    }
}

bool CurbLP::Data(CurbData& record, short mode)
{
    const short m = mode == 1 ? 1 : 0;
    CurbData c = record;
    // Parameter 53 gets a variable of its own: a write puts the resolution into both 53 and 54,
    // while a read drops what 53 held and keeps the value of 54.
    short first = c.resolution;
    const bool ok = ShrtPar(c.useProfile, 44, m) && ShrtPar(c.profileIndex, 45, m) && ShrtPar(c.material, 46, m) &&
                    DblPar(c.topWidth, 47, m) && DblPar(c.leftAngle, 48, m) && DblPar(c.rightAngle, 49, m) &&
                    DblPar(c.height, 50, m) && ShrtPar(c.pen2D, 51, m) && ShrtPar(c.pen3D, 52, m) &&
                    ShrtPar(first, 53, m) && ShrtPar(c.resolution, 54, m);
    if (ok && m == 0)
        record = c;
    return ok;
}
