// The display settings of road cross-sections.
#pragma once

#include "addon/1_vocabulary/records/FieldRecord.hpp"

#include <cstdint>

struct SectionData : FieldRecord<SectionData> {
    SectionData();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    static FieldSpan<SectionData> Fields();

    std::int32_t layer;  // 0
    double bottomLevel;  // 1
    std::int16_t straightPen;  // 2
    std::int16_t curvePen;  // 3
    std::int16_t terrainPen;  // 4
    std::int16_t leaderLineType;  // 5
    std::int16_t leaderPen;  // 6
    std::int16_t gridLineType;  // 7
    std::int16_t gridPen;  // 8
    VF_String font;  // 9
    double textSize;  // 10
    std::int16_t textPen;  // 11
    std::int16_t showPlan;  // 12
    std::int16_t showLeft;  // 13
    std::int16_t showRight;  // 14
    std::int16_t flipLeft;  // 15
    std::int16_t flipRight;  // 16
};
