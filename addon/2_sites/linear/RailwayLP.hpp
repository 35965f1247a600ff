// The parameters of railway parts: the road's names (43 to 71) and the
// track's own (72 to 77).
#pragma once

#include "addon/1_vocabulary/records/RailwayData.hpp"
#include "addon/1_vocabulary/records/SectionData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "host/types/ApiBase.hpp"

class RailwayLP : public BaseIDLP {
public:
    enum {
        kKvNumTrack = 72,
        kKvGaugeTrack = 73,
        kKvRailMaterial = 74,
        kKvTieMaterial = 75,
        kKvDistTie = 76,
        kKvBLevelCrossing = 77,
    };

    RailwayLP() : BaseIDLP(nullptr, EntRailway) {}
    explicit RailwayLP(API_AddParType** handle) : BaseIDLP(handle, EntRailway) {}

    const char* ParamName(long index) override;
    Range ParamRange(long index) override;

    // 1 writes, 0 reads; a read changes the record only when every parameter was read.
    bool Data(RailwayData& record, short mode);
    bool Data(SectionData& record, short mode);
    bool railwaySX(VF_List<API_Coord3D>& points, short mode);
    bool railwayDX(VF_List<API_Coord3D>& points, short mode);
    // Writing stores 0 for a set identifier and -1 for the null one; reading
    // gives the null identifier without reading anything.
    bool IDoriginal(API_Guid& guid, short mode);
};
