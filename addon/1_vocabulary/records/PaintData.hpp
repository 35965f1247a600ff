// The settings of painted areas.
#pragma once

#include "addon/1_vocabulary/FieldTable.hpp"

#include <cstdint>

struct PaintData {
    PaintData();
    // Every number 0, every text empty.
    void Reset();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    static FieldSpan<PaintData> Fields();
    // Every field equal, reals within 1e-7.
    bool operator==(const PaintData& other) const;
    bool operator!=(const PaintData& other) const { return !(*this == other); }

    std::int16_t show2D;  // 0
    std::int32_t layer;  // 1
    VF_String id;  // 2
    double offset;  // 3
    std::int16_t resolution;  // 4
    std::int16_t showID;  // 5
};
