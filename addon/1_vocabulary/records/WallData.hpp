// The settings of a free-standing wall.
#pragma once

#include "addon/1_vocabulary/records/FieldRecord.hpp"

#include <cstdint>

struct WallData : FieldRecord<WallData> {
    WallData();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    static FieldSpan<WallData> Fields();

    std::int16_t pen3D;  // 0
    std::int16_t material;  // 1
    double thickness;  // 2
    VF_String position;  // 3
    std::int16_t fill;  // 4
    std::int16_t fillPen;  // 5
    std::int16_t fillBkgPen;  // 6
    std::int16_t pen2D;  // 7
    std::int32_t layer;  // 8
    VF_String id;  // 9
    double height;  // 10
    std::int16_t resolution;  // 11
};
