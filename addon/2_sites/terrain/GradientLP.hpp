// The parameters of a gradient arrow and its settings record.
#pragma once

#include "addon/1_vocabulary/records/GradientData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"

class GradientLP : public BaseIDLP {
public:
    GradientLP() = default;
    explicit GradientLP(API_AddParType** handle) : BaseIDLP(handle, EntGradient) {}

    const char* ParamName(long index) override;
    // 1 writes, any other mode reads; a failed read leaves the record as it was.
    bool Data(GradientData& record, short mode);
};
