// The parameters of road parts (and of the road cross-sections drawn from
// them): the shared site-part block, then the road's own names from 43 on.
// A road part also carries the display settings of its cross-sections.
#pragma once

#include "addon/1_vocabulary/records/RoadData.hpp"
#include "addon/1_vocabulary/records/SectionData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "host/types/ApiBase.hpp"

class RoadLP : public BaseIDLP {
public:
    enum {
        kSlopeSXCut = 43,
        kSlopeDXCut = 44,
        kSlopeSXFill = 45,
        kSlopeDXFill = 46,
        kRoadSX = 47,
        kRoadDX = 48,
        kIDoriginal = 49,
        kSezione = 50,
        kLanguage = 68,
        kUseNewSlope = 69,
        kSlopeDepthFill = 70,
        kSlopeDepthCut = 71,
    };

    RoadLP() : BaseIDLP(nullptr, EntRoad) {}
    explicit RoadLP(API_AddParType** handle) : BaseIDLP(handle, EntRoad) {}

    const char* ParamName(long index) override;
    Range ParamRange(long index) override;
    // The ranges of the slopes a road and a railway share.
    static Range RoadRange(long index);
    // The names 43 to 71, shared with the railway parts; null outside them.
    static const char* RoadName(long index);

    // 1 writes, 0 reads; a read changes the record only when every parameter was read.
    bool Data(RoadData& record, short mode);
    bool Data(SectionData& record, short mode);
    // The left and right edges with their terrain heights, n rows of x, y, z;
    // reading appends, other modes do nothing.
    bool roadSX(VF_List<API_Coord3D>& points, short mode);
    bool roadDX(VF_List<API_Coord3D>& points, short mode);

    // The section settings both road and railway parts carry.
    static bool SectionSettings(BaseLP& lp, SectionData& record, short mode);
    // An edge array of x, y, z rows through any adapter.
    static bool EdgeRows(BaseLP& lp, VF_List<API_Coord3D>& points, long index, short mode);
};
