/*
 * Maps a BuildingData record to the numbered parameters of the building part and back. Data passes
 * each field through the typed accessors of the base class, while HeightSplit handles the top,
 * which takes two parameters. Indices not listed here fall through to BaseIDLP.
 */
#include "addon/2_sites/area/BuildingLP.hpp"

namespace {

// Values a hair under zero, such as rounding noise, still count as not negative.
constexpr double kBelow = -0.0000001;

}  // namespace

const char* BuildingLP::ParamName(long index)
{
    switch (index) {
    case 43: return "mat_oggetto";
    case 44: return "mostra_falda";
    case 45: return "angolo_falda";
    case 46: return "mat_falda";
    case 47: return "retino";
    case 48: return "negative_level";
    case 49: return "acca_palazzo";
    default: return BaseIDLP::ParamName(index);
    }
}

BaseIDLP::Range BuildingLP::ParamRange(long index)
{
    switch (index) {
    case 45: return Below(0, kQuarterTurn);
    case 49: return AtLeast(0);
    default: return BaseIDLP::ParamRange(index);
    }
}

// A level is stored as two parameters, one of which is 0: 7 becomes 7 and 0, and -2.5 becomes 0
// and -2.5. Reading adds them up again, and level is left alone if either read fails.
bool BuildingLP::HeightSplit(BaseLP& lp, double& level, long negativeIndex, short mode)
{
    if (mode == 1) {
        double above = level > kBelow ? level : 0.0;
        double below = level > kBelow ? 0.0 : level;
        return lp.DblPar(above, 2, 1) && lp.DblPar(below, negativeIndex, 1);
    }
    double above = 0.0, below = 0.0;
    if (!lp.DblPar(above, 2, 0) || !lp.DblPar(below, negativeIndex, 0))
        return false;
    level = above + below;
    return true;
}

// Mode 1 writes and any other mode reads. Work is done on a copy, so a read that fails halfway
// leaves record unchanged.
bool BuildingLP::Data(BuildingData& record, short mode)
{
    const short m = mode == 1 ? 1 : 0;
    BuildingData c = record;
    auto shrt = [&](short field, long index) {
        short v = c.GetShrt(field);
        if (!ShrtPar(v, index, m))
            return false;
        c.SetShrt(field, v);
        return true;
    };
    auto dbl = [&](short field, long index) {
        double v = c.GetDbl(field);
        if (!DblPar(v, index, m))
            return false;
        c.SetDbl(field, v);
        return true;
    };
    // Field 11 goes through HeightSplit instead of dbl because it spans two parameters.
    double height = c.GetDbl(11);
    const bool ok = shrt(0, kPenna3D) && shrt(1, 43) && shrt(2, 44) && dbl(3, 45) && shrt(4, 46) && shrt(5, 47) &&
                    shrt(6, kPennaFill) && shrt(7, kPennaBkgFill) && shrt(8, kPenna2D) &&
                    HeightSplit(*this, height, 48, m) && shrt(12, kResolArco) && dbl(13, 49);
    if (ok && m == 0) {
        c.SetDbl(11, height);
        record = c;
    }
    return ok;
}
