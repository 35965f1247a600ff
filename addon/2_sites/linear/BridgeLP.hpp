// The parameters of bridge parts: the shared site-part block, then the deck,
// its sidewalks, railings and tracks from 43 on.
#pragma once

#include "addon/1_vocabulary/records/BridgeData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"

class BridgeLP : public BaseIDLP {
public:
    BridgeLP() : BaseIDLP(nullptr, EntBridge) {}
    explicit BridgeLP(API_AddParType** handle) : BaseIDLP(handle, EntBridge) {}

    const char* ParamName(long index) override;
    Range ParamRange(long index) override;
    // 1 writes, 0 reads; a read changes the record only when every parameter
    // was read. The position text is no parameter: a read keeps the record's.
    bool Data(BridgeData& record, short mode);
};
