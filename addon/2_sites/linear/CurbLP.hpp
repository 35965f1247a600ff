// The parameters of curb parts: the shared site-part block, then the
// profile, its material, pens and resolution from 43 on.
#pragma once

#include "addon/1_vocabulary/records/CurbData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"

class CurbLP : public BaseIDLP {
public:
    CurbLP() : BaseIDLP(nullptr, EntCurb) {}
    explicit CurbLP(API_AddParType** handle) : BaseIDLP(handle, EntCurb) {}

    const char* ParamName(long index) override;
    Range ParamRange(long index) override;
    // 1 writes, 0 reads; a read changes the record only when every parameter
    // was read. The resolution goes into both of its parameters.
    bool Data(CurbData& record, short mode);
};
