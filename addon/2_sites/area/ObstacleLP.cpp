/*
 * Maps a retaining wall's record and its outline to the numbered parameters of its library part.
 * Data moves the settings in either direction, while NodeRows3 moves node lists as a three-column
 * matrix and is static, so that other adapters can use it too. Numbers without a case here fall
 * through to the shared block in BaseIDLP.
 */
#include "addon/2_sites/area/ObstacleLP.hpp"

#include <cmath>
#include <limits>

const char* ObstacleLP::ParamName(long index)
{
    switch (index) {
    case 43: return "slope_SX_fill";
    case 44: return "slope_DX_fill";
    case 45: return "retino";
    case 46: return "mat_oggetto";
    case 47: return "originale";
    case 48: return "a_sinistra";
    default: return BaseIDLP::ParamName(index);
    }
}

BaseIDLP::Range ObstacleLP::ParamRange(long index)
{
    switch (index) {
    case 2: return Above(0);
    case 43:
    case 44: return Within(0, kUpright);
    default: return BaseIDLP::ParamRange(index);
    }
}

// Any mode but 1 reads. Working on a copy of the record keeps the fields that have no parameter
// here, such as the layer and the ID, when the copy is assigned back. The chain stops at the first
// parameter that fails.
bool ObstacleLP::Data(ObstacleData& record, short mode)
{
    const short m = mode == 1 ? 1 : 0;
    ObstacleData c = record;
    const bool ok = DblPar(c.height, 2, m) && DblPar(c.leftAngle, 43, m) && DblPar(c.rightAngle, 44, m) &&
                    ShrtPar(c.resolution, kResolArco, m) && ShrtPar(c.material, 46, m) &&
                    ShrtPar(c.pen2D, kPenna2D, m) && ShrtPar(c.fill, 45, m) && ShrtPar(c.fillPen, kPennaFill, m) &&
                    ShrtPar(c.fillBkgPen, kPennaBkgFill, m);
    if (ok && m == 0)
        record = c;
    return ok;
}

bool ObstacleLP::NodeRows3(BaseLP& lp, VF_List<VF_CoordLong>& nodes, long index, short mode)
{
    if (mode == 1) {
        VF_List<double> values;
        for (long i = 0; i < nodes.GetCount(); ++i) {
            values.AddData(nodes[i].c.x, -1);
            values.AddData(nodes[i].c.y, -1);
            values.AddData(static_cast<double>(nodes[i].status), -1);
        }
        long rows = nodes.GetCount(), cols = 3;
        return lp.DblMatrixPar(values, rows, cols, index, 1);
    }
    if (mode != 0)
        return true;
    VF_List<double> values;
    long rows = 0, cols = 0;
    if (!lp.DblMatrixPar(values, rows, cols, index, 0))
        return false;
    if (cols != 3 || values.GetCount() != rows * cols)
        return false;
    VF_List<VF_CoordLong> found;
    for (long i = 0; i < rows; ++i) {
        // The values lie row by row, so the status of row 1 is at 3 * 1 + 2 = 5. It must be finite
        // and below the 32-bit limit in size, or the cast to long could be undefined; a fraction
        // is cut off.
        const double s = values[3 * i + 2];
        if (!std::isfinite(s) || std::fabs(s) >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
            return false;
        found.AddData(VF_CoordLong{{values[3 * i], values[3 * i + 1]}, static_cast<long>(s)}, -1);
    }
    nodes.InsertData(found, nodes.GetCount());
    return true;
}

bool ObstacleLP::originale(VF_List<VF_CoordLong>& nodes, short mode)
{
    return NodeRows3(*this, nodes, kOriginale, mode);
}
