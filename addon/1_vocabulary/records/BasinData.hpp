// The settings of a basin. The record numbers its own fields.
#pragma once

#include "addon/1_vocabulary/records/FieldRecord.hpp"

#include <cstdint>

namespace Basin {

struct BasinData : FieldRecord<BasinData> {
    BasinData();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    // Only what the preferences do not carry: show fill, layer, material.
    void DefaultBase();
    static FieldSpan<BasinData> Fields();

    std::int16_t pen3D;  // 0
    std::int16_t material;  // 1
    std::int16_t pen2D;  // 2
    std::int32_t lineType;  // 3
    std::int16_t fill;  // 4
    std::int16_t fillPen;  // 5
    std::int16_t fillBkgPen;  // 6
    std::int16_t showFill;  // 7
    std::int32_t layer;  // 8
    VF_String id;  // 9
    double level;  // 10
};

}  // namespace Basin
