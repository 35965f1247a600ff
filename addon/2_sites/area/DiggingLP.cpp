/*
 * Names, limits and transfers the parameters of plateau parts. Data moves a whole record in either
 * direction and sets the sloped flag, on which the names and ranges of the slope parameters
 * depend. Numbers not handled here go to BaseIDLP.
 */
#include "addon/2_sites/area/DiggingLP.hpp"

#include <cstring>

// For a level plateau the numbers 46 to 49 fall through to the base class.
const char* DiggingLP::ParamName(long index)
{
    switch (index) {
    case 43: return "slope_angle_cut";
    case 44: return "slope_angle_fill";
    case 45: return "livello";
    case 50: return "language";
    default: break;
    }
    if (sloped) {
        switch (index) {
        case 46: return "slope_direction";
        case 47: return "slope";
        case 48: return "X_origo";
        case 49: return "Y_origo";
        default: break;
        }
    }
    return BaseIDLP::ParamName(index);
}

BaseIDLP::Range DiggingLP::ParamRange(long index)
{
    switch (index) {
    case kSlopeAngleCut:
    case kSlopeAngleFill: return Within(0, kUpright);
    case kSlopeIncCut:
    case kSlopeIncFill: return AtLeast(0);
    case kSlope:
        // On a level plateau kSlope has no range of its own and takes the base class's answer.
        if (sloped)
            return Below(0, kQuarterTurn);
        break;
    default: break;
    }
    return BaseIDLP::ParamRange(index);
}

bool DiggingLP::Data(DiggingData& record, bool slopedPlateau, short mode)
{
    const short m = mode == 1 ? 1 : 0;
    sloped = slopedPlateau;
    // Reads go into a copy, so a failure halfway leaves the caller's record whole.
    DiggingData c = record;
    auto common = [&] {
        return DblPar(c.level, kLivello, m) && DblPar(c.cutAngle, kSlopeAngleCut, m) &&
               DblPar(c.fillAngle, kSlopeAngleFill, m) && ShrtPar(c.levelMat, kLevelMaterial, m) &&
               ShrtPar(c.fillMat, kFillMaterial, m) && ShrtPar(c.cutMat, kCutMaterial, m) &&
               ShrtPar(c.resolution, kResolArco, m) && ShrtPar(c.show2D, kShow2d, m) &&
               ShrtPar(c.pen2D, kPenna2D, m) && ShrtPar(c.obstacleShow2D, kShow2DObs, m) &&
               ShrtPar(c.obstaclePen, kPennaObs, m) && ShrtPar(c.obstacleLineType, kTlineaObs, m) &&
               DblPar(c.cutExtension, kSlopeIncCut, m) && DblPar(c.fillExtension, kSlopeIncFill, m);
    };
    // The sloped flag must be set before this, as it opens the name and range of kSlope.
    if (m == 1)
        return (!sloped || DblPar(c.slope, kSlope, 1)) && common();
    double slope = 0.0;
    if (!common() || (sloped && !DblPar(slope, kSlope, 0)))
        return false;
    // The kind comes from the caller's flag, and a level plateau always reads as slope 0.
    c.sloped = sloped ? 1 : 0;
    c.slope = sloped ? slope : 0.0;
    record = c;
    return true;
}

bool DiggingLP::GetDiggingLevel(API_Element& element, double& level)
{
    params.SetHandle(nullptr);
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(element.header.guid, &memo, APIMemoMask_AddPars) != NoError)
        return false;
    params.SetHandle(memo.params);
    // The caller's level is replaced only after a successful read.
    double read = level;
    const bool ok = DblPar(read, kLivello, 0);
    params.SetHandle(nullptr);
    ACAPI_DisposeElemMemoHdls(&memo);
    if (ok)
        level = read;
    return ok;
}
