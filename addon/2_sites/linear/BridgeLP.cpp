/*
 * Maps a BridgeData record to the numbered parameters of a bridge part and back. Numbers 43 to 61
 * belong to the bridge and are named here; others go to BaseIDLP. Data carries the whole record in
 * one call, using the same parameter numbers in both directions, and turns the record's
 * double-track switch into a track count and back.
 */
#include "addon/2_sites/linear/BridgeLP.hpp"

namespace {

// The order is the numbering: entry i names parameter 43 + i, so 54 finds entry 11, "RoadSurface".
// Moving an entry would break the numbers used in ParamRange and Data.
const char* const kNames[] = {
    "BridgeSurface",        "roadWidth",          "posizione",       "retino",          "bridgeThick",
    "bSidewalkOnLeft",      "bSidewalkOnRight",   "sidewalkWidthOnLeft", "sideWalkThickOnLeft",
    "sidewalkWidthOnRight", "sideWalkThickOnRight", "RoadSurface",   "SidewalkSurface", "bRailingOnLeft",
    "bRailingOnRight",      "bRailroad",          "num_track",       "DistTie",         "GaugeTrack",
};
constexpr long kFirst = 43, kLast = 61;
// 61 - 43 + 1 makes 19 names. This catches a missing or extra name, but not two that changed
// places.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kLast - kFirst + 1);

}  // namespace

const char* BridgeLP::ParamName(long index)
{
    if (index >= kFirst && index <= kLast)
        return kNames[index - kFirst];
    return BaseIDLP::ParamName(index);
}

BaseIDLP::Range BridgeLP::ParamRange(long index)
{
    // The road's width and the deck's thickness; the sidewalks' and the
    // track's sizes count only when they are on, and are not checked here.
    return index == 44 || index == 47 ? Above(0) : BaseIDLP::ParamRange(index);
}

bool BridgeLP::Data(BridgeData& record, short mode)
{
    // Starting from the caller's values keeps those fields that no parameter fills.
    BridgeData c = record;
    if (mode == 1) {
        // The part stores a number of tracks where the record has a switch: 1 becomes 2 tracks, 0
        // becomes 1.
        short tracks = c.doubleTrack == 1 ? 2 : 1;
        // The chain stops at the first parameter that fails, with the earlier ones already
        // written, so after false the parameters must not be used as a complete set.
        return ShrtPar(c.pen3D, kPenna3D, 1) && ShrtPar(c.bridgeMat, 43, 1) && ShrtPar(c.roadMat, 54, 1) &&
               ShrtPar(c.sidewalkMat, 55, 1) && DblPar(c.roadWidth, 44, 1) && ShrtPar(c.fill, 46, 1) &&
               DblPar(c.thickness, 47, 1) && ShrtPar(c.sidewalkLeft, 48, 1) && ShrtPar(c.sidewalkRight, 49, 1) &&
               DblPar(c.leftSidewalkThickness, 51, 1) && DblPar(c.leftSidewalkWidth, 50, 1) &&
               DblPar(c.rightSidewalkThickness, 53, 1) && DblPar(c.rightSidewalkWidth, 52, 1) &&
               ShrtPar(c.railingLeft, 56, 1) && ShrtPar(c.railingRight, 57, 1) && ShrtPar(c.railway, 58, 1) &&
               ShrtPar(tracks, 59, 1) && DblPar(c.tieSpacing, 60, 1) && DblPar(c.gauge, 61, 1) &&
               ShrtPar(c.pen2D, kPenna2D, 1);
    }
    short tracks = 0;
    const bool ok = ShrtPar(c.pen3D, kPenna3D, 0) && ShrtPar(c.bridgeMat, 43, 0) && ShrtPar(c.roadMat, 54, 0) &&
                    ShrtPar(c.sidewalkMat, 55, 0) && DblPar(c.roadWidth, 44, 0) && ShrtPar(c.fill, 46, 0) &&
                    DblPar(c.thickness, 47, 0) && ShrtPar(c.fillPen, kPennaFill, 0) &&
                    ShrtPar(c.fillBkgPen, kPennaBkgFill, 0) && ShrtPar(c.pen2D, kPenna2D, 0) &&
                    ShrtPar(c.sidewalkLeft, 48, 0) && ShrtPar(c.sidewalkRight, 49, 0) &&
                    DblPar(c.rightSidewalkWidth, 52, 0) && DblPar(c.rightSidewalkThickness, 53, 0) &&
                    DblPar(c.leftSidewalkWidth, 50, 0) && DblPar(c.leftSidewalkThickness, 51, 0) &&
                    ShrtPar(c.railingLeft, 56, 0) && ShrtPar(c.railingRight, 57, 0) && ShrtPar(c.railway, 58, 0) &&
                    ShrtPar(tracks, 59, 0) && DblPar(c.tieSpacing, 60, 0) && DblPar(c.gauge, 61, 0);
    if (!ok)
        return false;
    // Two tracks set the switch, one clears it; any other count is kept as read.
    c.doubleTrack = tracks == 2 ? 1 : tracks == 1 ? 0 : tracks;
    record = c;
    return true;
}
