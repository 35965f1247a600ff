// The parameters of a gradient arrow and its settings record.
#pragma once

#include "objects/base/BaseIDLP.hpp"
#include "terrain/GradientData.hpp"

class GradientLP : public BaseIDLP {
public:
    GradientLP() = default;
    explicit GradientLP(API_AddParType** handle) : BaseIDLP(handle, EntGradient) {}

    const char* ParamName(long index) override;
    // 1 writes, any other mode reads; a failed read leaves the record as it was.
    bool Data(GradientData& record, short mode);
};
