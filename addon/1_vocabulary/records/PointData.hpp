// The settings of survey points and of break lines.
#pragma once

#include "framework/core/VF_String.hpp"

#include <cstdint>

struct PointData {
    PointData();
    ~PointData();
    void Default();

    std::int16_t pen;      // 0
    std::int32_t layer;    // 1
    VF_String codePrefix;  // 2: text in front of the number in a point's code
    std::int64_t codeNumber;  // 3: number of the next new point
    double level;          // 5 (field 4 is the comment)
    VF_String comment;     // 4
};

// Zeroed by the settings store; no constructor of its own.
struct ConstraintData {
    std::int16_t pen;       // 0
    std::int32_t lineType;  // 1
    std::int32_t layer;     // 2
};
