/*
 * Moves road records, section settings and edge arrays between their structs and a part's
 * parameter list, one index at a time. The mode picks the direction. The index also leads to the
 * parameter's name and range, and BaseIDLP answers where the road defines neither. The static
 * functions need no RoadLP object, so other adapters can share them.
 */
#include "addon/2_sites/linear/RoadLP.hpp"

#include "addon/2_sites/base/FontName.hpp"

namespace {

// The position is the index minus 43: index 50 finds entry 7, sezione. An entry inserted or moved
// here shifts the names of other parameters.
const char* const kNames[] = {
    "slope_SX_cut",   "slope_DX_cut",   "slope_SX_fill",   "slope_DX_fill",    "road_SX",
    "road_DX",        "IDoriginal",     "sezione",         "penna_divisori",   "penna_rette",
    "penna_curve",    "penna_linee",    "penna_terreno",   "font",             "size",
    "font_pen",       "livello_minimo", "tlinea_divisore", "tlinea_rette",     "mostra_strada",
    "left_section",   "right_section",  "flip_left",       "flip_right",       "flag_modificato",
    "language",       "use_new_slope",  "slope_depth_fill", "slope_depth_cut",
};
// 71 - 43 + 1 is 29. This checks the count alone; two swapped names would still compile.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == 29, "indices 43 to 71");

}  // namespace

const char* RoadLP::RoadName(long index)
{
    if (index >= kSlopeSXCut && index <= kSlopeDepthCut)
        return kNames[index - kSlopeSXCut];
    return nullptr;
}

const char* RoadLP::ParamName(long index)
{
    const char* name = RoadName(index);
    return name != nullptr ? name : BaseIDLP::ParamName(index);
}

BaseIDLP::Range RoadLP::RoadRange(long index)
{
    switch (index) {
    case kSlopeSXCut:
    case kSlopeDXCut:
    case kSlopeSXFill:
    case kSlopeDXFill: return Within(0, kUpright);
    case kSlopeIncCut:
    case kSlopeIncFill: return AtLeast(0);     // a slope reaches out no distance or more
    default: return {};
    }
}

BaseIDLP::Range RoadLP::ParamRange(long index)
{
    const Range r = RoadRange(index);
    // A kind of Any means the road sets no limit of its own, so the base class decides.
    return r.kind != Range::Kind::Any ? r : BaseIDLP::ParamRange(index);
}

bool RoadLP::Data(RoadData& record, short mode)
{
    // Every mode but 1 is a read here, unlike in EdgeRows, which ignores modes other than 0 and 1.
    const short m = mode == 1 ? 1 : 0;
    RoadData c = record;
    double useNewSlope = 0.0;
    // The chain stops at the first parameter that fails. Reads go into the copy, so the record
    // stays whole, but a failed write has already passed on the parameters before the failing one.
    // kUseNewSlope is asked for on a read only, and its value does not enter the record.
    const bool ok = DblPar(c.leftCutAngle, kSlopeSXCut, m) && DblPar(c.rightCutAngle, kSlopeDXCut, m) &&
                    DblPar(c.leftFillAngle, kSlopeSXFill, m) && DblPar(c.rightFillAngle, kSlopeDXFill, m) &&
                    ShrtPar(c.surfaceMat, kLevelMaterial, m) && ShrtPar(c.fillMat, kFillMaterial, m) &&
                    ShrtPar(c.cutMat, kCutMaterial, m) && ShrtPar(c.resolution, kResolArco, m) &&
                    ShrtPar(c.show2D, kShow2d, m) && ShrtPar(c.pen2D, kPenna2D, m) &&
                    ShrtPar(c.obstacleShow2D, kShow2DObs, m) && ShrtPar(c.obstaclePen, kPennaObs, m) &&
                    DblPar(c.cutExtension, kSlopeIncCut, m) && DblPar(c.fillExtension, kSlopeIncFill, m) &&
                    DblPar(c.cutDepth, kSlopeDepthCut, m) && DblPar(c.fillDepth, kSlopeDepthFill, m) &&
                    ShrtPar(c.obstacleLineType, kTlineaObs, m) &&
                    (m == 1 || DblPar(useNewSlope, kUseNewSlope, 0));
    if (ok && m == 0)
        record = c;
    return ok;
}

bool RoadLP::SectionSettings(BaseLP& lp, SectionData& record, short mode)
{
    const short m = mode == 1 ? 1 : 0;
    SectionData c = record;
    // The literal indices must agree with kNames: 59 is entry 16, livello_minimo, and 52 is entry
    // 9, penna_rette.
    const bool ok = lp.DblPar(c.bottomLevel, 59, m) && lp.ShrtPar(c.straightPen, 52, m) &&
                    lp.ShrtPar(c.curvePen, 53, m) && lp.ShrtPar(c.terrainPen, 55, m) &&
                    lp.ShrtPar(c.leaderLineType, 60, m) && lp.ShrtPar(c.leaderPen, 51, m) &&
                    lp.ShrtPar(c.gridLineType, 61, m) && lp.ShrtPar(c.gridPen, 54, m) && lp.StrPar(c.font, 56, m) &&
                    lp.DblPar(c.textSize, 57, m) && lp.ShrtPar(c.textPen, 58, m) && lp.ShrtPar(c.showPlan, 62, m) &&
                    lp.ShrtPar(c.showLeft, 63, m) && lp.ShrtPar(c.showRight, 64, m) &&
                    lp.ShrtPar(c.flipLeft, 65, m) && lp.ShrtPar(c.flipRight, 66, m);
    if (ok && m == 0) {
        CheckFontName(c.font);
        record = c;
    }
    return ok;
}

bool RoadLP::Data(SectionData& record, short mode) { return SectionSettings(*this, record, mode); }

bool RoadLP::EdgeRows(BaseLP& lp, VF_List<API_Coord3D>& points, long index, short mode)
{
    if (mode == 1) {
        VF_List<double> values;
        for (long i = 0; i < points.GetCount(); ++i) {
            values.AddData(points[i].x, -1);
            values.AddData(points[i].y, -1);
            values.AddData(points[i].z, -1);
        }
        // The matrix is flat, row by row: two points give 2 rows, 3 columns and six values.
        long rows = points.GetCount(), cols = 3;
        return lp.DblMatrixPar(values, rows, cols, index, 1);
    }
    if (mode != 0)
        return true;
    VF_List<double> values;
    long rows = 0, cols = 0;
    if (!lp.DblMatrixPar(values, rows, cols, index, 0))
        return false;
    // Three values a point: an array of another width is not an edge.
    if (cols != 3 || values.GetCount() != rows * cols)
        return false;
    // Both checks come first, so a failed read adds no points. Point 1 takes values 3, 4 and 5.
    // Points already in the list stay, so a caller that wants just the stored edge empties it
    // beforehand.
    for (long i = 0; i < rows; ++i)
        points.AddData(API_Coord3D{values[3 * i], values[3 * i + 1], values[3 * i + 2]}, -1);
    return true;
}

bool RoadLP::roadSX(VF_List<API_Coord3D>& points, short mode) { return EdgeRows(*this, points, kRoadSX, mode); }

bool RoadLP::roadDX(VF_List<API_Coord3D>& points, short mode) { return EdgeRows(*this, points, kRoadDX, mode); }
