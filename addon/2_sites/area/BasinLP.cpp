/*
 * Names the parameters of the basin and builder parts and moves a basin's record and outline to or
 * from the parameter list. Both classes start their own names at 43 and leave other indexes to
 * BaseIDLP, so the same index means perimetro_base in one and livello in the other.
 */
#include "addon/2_sites/area/BasinLP.hpp"

#include "addon/2_sites/area/BuildingLP.hpp"
#include "addon/2_sites/area/ObstacleLP.hpp"

const char* BasinLP::ParamName(long index)
{
    switch (index) {
    case 43: return "perimetro_base";
    case 44: return "show_fill";
    case 45: return "retino";
    case 46: return "negative_level";
    case 47: return "language";
    default: return BaseIDLP::ParamName(index);
    }
}

bool BasinLP::Data(Basin::BasinData& record, short mode)
{
    const short m = mode == 1 ? 1 : 0;
    // Values are gathered in a copy, so a read that fails halfway leaves the record whole. A write
    // that fails halfway has already stored the earlier parameters.
    Basin::BasinData c = record;
    auto shrt = [&](short field, long index) {
        short v = c.GetShrt(field);
        if (!ShrtPar(v, index, m))
            return false;
        c.SetShrt(field, v);
        return true;
    };
    double level = c.GetDbl(10);
    const bool ok = BuildingLP::HeightSplit(*this, level, kNegativeLevel, m) && shrt(0, kPenna3D) &&
                    shrt(1, kLevelMaterial) && shrt(4, kRetino) && shrt(5, kPennaFill) && shrt(6, kPennaBkgFill) &&
                    shrt(2, kPenna2D) && shrt(7, kShowFill);
    if (ok && m == 0) {
        c.SetDbl(10, level);
        record = c;
    }
    return ok;
}

bool BasinLP::perimetrobase(VF_List<VF_CoordLong>& nodes, short mode)
{
    return ObstacleLP::NodeRows3(*this, nodes, kPerimetroBase, mode);
}

const char* BasinBuilderLP::ParamName(long index)
{
    switch (index) {
    case 43: return "livello";
    case 44: return "mesh_level";
    default: return BaseIDLP::ParamName(index);
    }
}
