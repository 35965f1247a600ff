// The parameters of sidewalk parts: the shared site-part block, then the
// thickness and the side from 43 on.
#pragma once

#include "addon/1_vocabulary/records/SideWalkData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"

class SideWalkLP : public BaseIDLP {
public:
    SideWalkLP() : BaseIDLP(nullptr, EntSideWalk) {}
    explicit SideWalkLP(API_AddParType** handle) : BaseIDLP(handle, EntSideWalk) {}

    const char* ParamName(long index) override;
    Range ParamRange(long index) override;
    // 1 writes, 0 reads; a read changes the record only when every parameter was read.
    bool Data(SideWalkData& record, short mode);
};
