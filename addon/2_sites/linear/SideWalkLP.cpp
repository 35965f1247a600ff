/*
 * Moves a SideWalkData record to and from a part's library parameters, adding indexes 43 and 44 to
 * those that BaseIDLP names and bounds.
 */
#include "addon/2_sites/linear/SideWalkLP.hpp"

const char* SideWalkLP::ParamName(long index)
{
    switch (index) {
    case 43: return "thck";
    case 44: return "latosinistro";
    default: return BaseIDLP::ParamName(index);
    }
}

BaseIDLP::Range SideWalkLP::ParamRange(long index)
{
    return index == 43 ? Above(0) : BaseIDLP::ParamRange(index);  // the thickness
}

bool SideWalkLP::Data(SideWalkData& record, short mode)
{
    const short m = mode == 1 ? 1 : 0;
    SideWalkData c = record;
    // The chain stops at the first failure, so a write that fails may already have set the
    // parameters before it.
    const bool ok = ShrtPar(c.surfaceMat, kLevelMaterial, m) && ShrtPar(c.fillMat, kFillMaterial, m) &&
                    ShrtPar(c.cutMat, kCutMaterial, m) && ShrtPar(c.resolution, kResolArco, m) &&
                    DblPar(c.thickness, 43, m) && ShrtPar(c.show2D, kShow2d, m) && ShrtPar(c.pen2D, kPenna2D, m) &&
                    ShrtPar(c.leftSide, 44, m);
    if (ok && m == 0)
        record = c;
    return ok;
}
