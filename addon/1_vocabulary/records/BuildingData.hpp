// The settings of a building block. The record numbers its own fields; its
// shorts setter also takes the layer (9), widened to the attribute index.
#pragma once

#include "addon/1_vocabulary/records/FieldRecord.hpp"

#include <cstdint>

struct BuildingData : FieldRecord<BuildingData> {
    BuildingData();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    // Only what the preferences do not carry: the layer and the two heights.
    void DefaultBase();
    static FieldSpan<BuildingData> Fields();
    // The layer (9) is also set through the shorts, widened to the attribute index.
    void SetShrt(short field, std::int16_t value);

    std::int16_t pen3D;  // 0
    std::int16_t material;  // 1
    std::int16_t showRoof;  // 2
    double roofAngle;  // 3
    std::int16_t roofMat;  // 4
    std::int16_t fill;  // 5
    std::int16_t fillPen;  // 6
    std::int16_t fillBkgPen;  // 7
    std::int16_t pen2D;  // 8
    std::int32_t layer;  // 9
    VF_String id;  // 10
    double height;  // 11
    std::int16_t resolution;  // 12
    double buildingHeight;  // 13
};
