/*
 * Maps a WallData record to the wall part's numbered parameters, adding the names from 43 to 46
 * and leaving other indexes to BaseIDLP.
 */
#include "addon/2_sites/area/WallLP.hpp"

const char* WallLP::ParamName(long index)
{
    switch (index) {
    case 43: return "mat";
    case 44: return "spessore";
    case 45: return "posizione";
    case 46: return "retino";
    default: return BaseIDLP::ParamName(index);
    }
}

BaseIDLP::Range WallLP::ParamRange(long index)
{
    // Index 2 is the height and 44 the thickness, as Data uses them; both must be greater than
    // zero.
    return index == 2 || index == 44 ? Above(0) : BaseIDLP::ParamRange(index);
}

bool WallLP::Data(WallData& record, short mode)
{
    const short m = mode == 1 ? 1 : 0;
    // Reading fills this copy, so a read that fails midway leaves the caller's record unchanged.
    WallData c = record;
    const bool ok = ShrtPar(c.pen3D, kPenna3D, m) && ShrtPar(c.material, 43, m) && DblPar(c.thickness, 44, m) &&
                    StrPar(c.position, 45, m) && ShrtPar(c.fill, 46, m) && ShrtPar(c.fillPen, kPennaFill, m) &&
                    ShrtPar(c.fillBkgPen, kPennaBkgFill, m) && ShrtPar(c.pen2D, kPenna2D, m) &&
                    DblPar(c.height, 2, m) && ShrtPar(c.resolution, kResolArco, m);
    if (ok && m == 0)
        record = c;
    return ok;
}
