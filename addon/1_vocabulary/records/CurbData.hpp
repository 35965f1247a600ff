// The settings of a curb, held in the order layer, identifier, material,
// profile, use-profile switch, resolution, pens and the section's sizes.
#pragma once

#include "addon/1_vocabulary/FieldTable.hpp"

#include <cstdint>

struct CurbData {
    CurbData();
    // Every number 0, every text empty; a new record differs only in its side or profile switch.
    void Reset();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    static FieldSpan<CurbData> Fields();
    // Every field equal, reals within 1e-7.
    bool operator==(const CurbData& other) const;
    bool operator!=(const CurbData& other) const { return !(*this == other); }

    std::int32_t layer;  // 11
    VF_String id;  // 10
    std::int16_t material;  // 2
    std::int16_t profileIndex;  // 1
    std::int16_t useProfile;  // 0
    std::int16_t resolution;  // 9
    std::int16_t pen2D;  // 7
    std::int16_t pen3D;  // 8
    double height;  // 6
    double topWidth;  // 3
    double leftAngle;  // 4
    double rightAngle;  // 5
};
