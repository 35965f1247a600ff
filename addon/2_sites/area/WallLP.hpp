// The parameters of free-standing wall parts: the shared site-part block,
// then the material, thickness, side and fill from 43 on.
#pragma once

#include "addon/1_vocabulary/records/WallData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"

class WallLP : public BaseIDLP {
public:
    WallLP() : BaseIDLP(nullptr, EntWall) {}
    explicit WallLP(API_AddParType** handle) : BaseIDLP(handle, EntWall) {}

    const char* ParamName(long index) override;
    // The height and the thickness are above 0.
    Range ParamRange(long index) override;
    // 1 writes, 0 reads; a read changes the record only when every parameter was read.
    bool Data(WallData& record, short mode);
};
