// The parameters of building parts: the shared site-part block, then the
// materials, the roof and the levels from 43 on.
#pragma once

#include "addon/1_vocabulary/records/BuildingData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"

class BuildingLP : public BaseIDLP {
public:
    BuildingLP() : BaseIDLP(nullptr, EntBuilding) {}
    explicit BuildingLP(API_AddParType** handle) : BaseIDLP(handle, EntBuilding) {}

    const char* ParamName(long index) override;
    // The roof leans from flat to under upright; the height above the ground
    // is 0 or more.
    Range ParamRange(long index) override;
    // 1 writes, 0 reads; a read changes the record only when every parameter
    // was read. The height stands in ZZYZX when above ground and in
    // negative_level when below; a read gives their sum.
    bool Data(BuildingData& record, short mode);
    // The split of a level into ZZYZX and negative_level, through any adapter.
    static bool HeightSplit(BaseLP& lp, double& level, long negativeIndex, short mode);
};
