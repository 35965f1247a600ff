// The parameters of retaining-wall parts: the shared site-part block, then
// the slopes, fill, material and the outline the wall was drawn on from 43 on.
#pragma once

#include "addon/1_vocabulary/records/ObstacleData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"

class ObstacleLP : public BaseIDLP {
public:
    enum { kOriginale = 47, kASinistra = 48 };

    ObstacleLP() : BaseIDLP(nullptr, EntObstacle) {}
    explicit ObstacleLP(API_AddParType** handle) : BaseIDLP(handle, EntObstacle) {}

    const char* ParamName(long index) override;
    // The height is above 0; the fill slopes lean above flat and at most upright.
    Range ParamRange(long index) override;
    // 1 writes, 0 reads; a read changes the record only when every parameter was read.
    bool Data(ObstacleData& record, short mode);
    // The outline kept with the wall, rows of x, y, status; reading appends,
    // other modes do nothing.
    bool originale(VF_List<VF_CoordLong>& nodes, short mode);
    // Rows of x, y, status through any adapter, checked before anything is appended.
    static bool NodeRows3(BaseLP& lp, VF_List<VF_CoordLong>& nodes, long index, short mode);
};
