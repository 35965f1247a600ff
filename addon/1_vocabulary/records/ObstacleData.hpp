// The settings of a retaining wall. Its thickness is a global setting.
#pragma once

#include "addon/1_vocabulary/FieldTable.hpp"

#include <cstdint>

struct ObstacleData {
    ObstacleData();
    // Every number 0, every text empty.
    void Reset();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    static FieldSpan<ObstacleData> Fields();
    // Every field equal, reals within 1e-7.
    bool operator==(const ObstacleData& other) const;
    bool operator!=(const ObstacleData& other) const { return !(*this == other); }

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
