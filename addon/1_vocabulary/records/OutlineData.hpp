// The settings of the terrain outline, and the attributes of a hatch the
// add-on makes.
#pragma once

#include "framework/core/VF_String.hpp"

#include <cstdint>

struct OutlineData {
    OutlineData();
    ~OutlineData();

    std::int16_t contourPen;      // 0
    std::int16_t fillPen;         // 1
    std::int16_t fillBkgPen;      // 2
    std::int32_t fill;            // 3
    std::int32_t contourLineType; // 4
    std::int32_t layer;           // 5
    VF_String id;                 // 6
};

struct HatchData {
    HatchData();

    std::int16_t floorInd;
    std::int32_t layer;
    std::int16_t contourPen;
    std::int16_t fillPen;
    std::int16_t fillBkgPen;
    std::int32_t fill;
    std::int32_t contourLineType;
    VF_String id;
};
