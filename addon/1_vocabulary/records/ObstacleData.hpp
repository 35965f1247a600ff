// The settings of a retaining wall. Its thickness is a global setting.
#pragma once

#include "addon/1_vocabulary/records/FieldRecord.hpp"

#include <cstdint>

struct ObstacleData : FieldRecord<ObstacleData> {
    ObstacleData();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    static FieldSpan<ObstacleData> Fields();

    double height;  // 0
    double leftAngle;  // 1
    double rightAngle;  // 2
    std::int16_t pen3D;  // 3
    std::int16_t resolution;  // 4
    std::int16_t material;  // 5
    std::int16_t pen2D;  // 6
    std::int16_t fill;  // 7
    std::int16_t fillPen;  // 8
    std::int16_t fillBkgPen;  // 9
    VF_String id;  // 10
    std::int32_t layer;  // 11
};
