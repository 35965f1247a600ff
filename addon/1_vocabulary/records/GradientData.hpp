// The settings of a gradient arrow. Field numbers: layer 8, ID 9, the label
// and line settings 0 to 7, the direction and slope 10 to 12.
#pragma once

#include "framework/core/VF_String.hpp"

#include <cstdint>

struct GradientData {
    GradientData();

    std::int32_t layer;        // 8
    VF_String id;              // 9
    std::int16_t textColour;   // 0
    std::int16_t bold;         // 1
    std::int16_t italic;       // 2
    std::int16_t underline;    // 3
    std::int16_t kept;         // 4: cleared whenever the defaults are read
    std::int16_t fontSize;     // 5
    std::int16_t lineColour;   // 6
    std::int16_t unit;         // 7: 0 degrees, otherwise percent
    double directionX;         // 10
    double directionY;         // 11
    double slope;              // 12
};
