/*
 * Carries a railway's settings between its record and the parameters of the library part. Names
 * and ranges are looked up in layers: the road's set, the track's own, then the base class. One
 * Data routine serves writing and reading, so both directions share the same pairing of field and
 * parameter. Edges and section settings are handed to the road's shared routines.
 */
#include "addon/2_sites/linear/RailwayLP.hpp"

#include "addon/2_sites/linear/RoadLP.hpp"

namespace {

const char* const kTrackNames[] = {"kv_num_track", "kv_GaugeTrack", "kv_rail_material",
                                   "kv_tie_material", "kv_DistTie", "kv_bLevelCrossing"};

}  // namespace

// The road's names win, then indexes 72 to 77 pick from kTrackNames by offset, so 74 gives entry
// 2, kv_rail_material. The array must stay in the order of the enum.
const char* RailwayLP::ParamName(long index)
{
    if (const char* name = RoadLP::RoadName(index))
        return name;
    if (index >= kKvNumTrack && index <= kKvBLevelCrossing)
        return kTrackNames[index - kKvNumTrack];
    return BaseIDLP::ParamName(index);
}

BaseIDLP::Range RailwayLP::ParamRange(long index)
{
    if (index == kKvGaugeTrack || index == kKvDistTie)
        return Above(0);
    // A road range of kind Any means the road sets no limit, and the base class decides.
    const Range r = RoadLP::RoadRange(index);
    return r.kind != Range::Kind::Any ? r : BaseIDLP::ParamRange(index);
}

bool RailwayLP::Data(RailwayData& record, short mode)
{
    // Anything but 1 counts as a read.
    const short m = mode == 1 ? 1 : 0;
    RailwayData c = record;
    // The record's fields by number, through its own accessors.
    auto dbl = [&](short field, long index) {
        double v = c.GetDbl(field);
        if (!DblPar(v, index, m))
            return false;
        if (m == 0)
            c.SetDbl(field, v);
        return true;
    };
    auto shrt = [&](short field, long index) {
        short v = c.GetShrt(field);
        if (!ShrtPar(v, index, m))
            return false;
        if (m == 0)
            c.SetShrt(field, v);
        return true;
    };
    auto tracks = [&]() {
        // The record keeps a switch and the part a count: 0 is written as 1 track, any other value
        // as 2. Reading 2 back stores 1 in field 21 and sets field 20.
        short count = c.GetShrt(21) != 0 ? 2 : 1;
        if (!ShrtPar(count, kKvNumTrack, m))
            return false;
        if (m == 0) {
            if (count == 1 || count == 2) {
                c.SetShrt(21, count == 2 ? 1 : 0);
                c.SetShrt(20, 1);
            } else {
                // Neither one nor two tracks: the count as read, the
                // "count set" switch as it was.
                c.SetShrt(21, count);
            }
        }
        return true;
    };
    double unused = 0.0;
    // The chain stops at the first parameter that fails. A read also demands three further
    // parameters, whose values land in unused and are dropped; a write leaves those three alone.
    const bool ok = dbl(1, RoadLP::kSlopeSXCut) && dbl(2, RoadLP::kSlopeDXCut) && dbl(3, RoadLP::kSlopeSXFill) &&
                    dbl(4, RoadLP::kSlopeDXFill) && shrt(6, kKvRailMaterial) && shrt(7, kKvTieMaterial) &&
                    shrt(8, kLevelMaterial) && shrt(9, kFillMaterial) && shrt(10, kCutMaterial) &&
                    shrt(11, kResolArco) && shrt(12, kShow2d) && shrt(13, kPenna2D) && shrt(15, kShow2DObs) &&
                    shrt(16, kPennaObs) && dbl(18, RoadLP::kSlopeDepthCut) && dbl(19, RoadLP::kSlopeDepthFill) &&
                    shrt(17, kTlineaObs) && tracks() && dbl(22, kKvGaugeTrack) && dbl(23, kKvDistTie) &&
                    shrt(24, kKvBLevelCrossing) &&
                    (m == 1 || (DblPar(unused, kSlopeIncCut, 0) && DblPar(unused, kSlopeIncFill, 0) &&
                                DblPar(unused, RoadLP::kUseNewSlope, 0)));
    if (ok && m == 0)
        record = c;
    return ok;
}

bool RailwayLP::Data(SectionData& record, short mode) { return RoadLP::SectionSettings(*this, record, mode); }

bool RailwayLP::railwaySX(VF_List<API_Coord3D>& points, short mode)
{
    return RoadLP::EdgeRows(*this, points, RoadLP::kRoadSX, mode);
}

bool RailwayLP::railwayDX(VF_List<API_Coord3D>& points, short mode)
{
    return RoadLP::EdgeRows(*this, points, RoadLP::kRoadDX, mode);
}

bool RailwayLP::IDoriginal(API_Guid& guid, short mode)
{
    if (mode != 1) {
        guid = APINULLGuid;
        return true;
    }
    long value = guid == APINULLGuid ? -1 : 0;
    return LngPar(value, RoadLP::kIDoriginal, 1);
}
