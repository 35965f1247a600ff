// The parameters of ditch parts: the shared site-part block, then the
// profile, its materials, pens and resolution from 43 on.
#pragma once

#include "addon/1_vocabulary/records/DitchData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"

class DitchLP : public BaseIDLP {
public:
    DitchLP() : BaseIDLP(nullptr, EntDitch) {}
    explicit DitchLP(API_AddParType** handle) : BaseIDLP(handle, EntDitch) {}

    const char* ParamName(long index) override;
    Range ParamRange(long index) override;
    // 1 writes, 0 reads; a read changes the record only when every parameter
    // was read. Each profile size goes into the outline's and the cut's
    // parameter alike; the cut's is the one read back.
    bool Data(DitchData& record, short mode);
};
