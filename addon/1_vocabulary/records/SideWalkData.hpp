// The settings of a sidewalk. The thickness and the width shown in the dialog
// have no field number: only the record reaches them.
#pragma once

#include "addon/1_vocabulary/FieldTable.hpp"

#include <cstdint>

struct SideWalkData {
    SideWalkData();
    // Every number 0, every text empty; a new record differs only in its side or profile switch.
    void Reset();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    static FieldSpan<SideWalkData> Fields();
    // Every field equal, reals within 1e-7.
    bool operator==(const SideWalkData& other) const;
    bool operator!=(const SideWalkData& other) const { return !(*this == other); }

    std::int32_t layer;  // 0
    VF_String id;  // 1
    std::int16_t surfaceMat;  // 2
    std::int16_t fillMat;  // 3
    std::int16_t cutMat;  // 4
    std::int16_t resolution;  // 5
    double thickness;  // no field number
    double width;  // no field number
    std::int16_t show2D;  // 8
    std::int16_t pen2D;  // 9
    std::int16_t pen3D;  // 10
    std::int16_t leftSide;  // 11
};
