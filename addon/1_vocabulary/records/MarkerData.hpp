// The settings of level and point markers (one record for both kinds) and
// its change mask.
#pragma once

#include "framework/core/VF_String.hpp"

#include <cstdint>

struct MarkerData {
    MarkerData();
    ~MarkerData();
    // The built-in defaults; the font is that of the host's text tool.
    void Default();

    std::int16_t net;          // 0: a net of level markers instead of single ones
    std::int32_t layer;        // 1
    std::int16_t type;         // 2
    double size;               // 3
    std::int16_t markerPen;    // 4
    double textAngle;          // 5, radians
    std::int16_t textPen;      // 6
    VF_String font;            // 7
    double textSize;           // 8
    std::int16_t italic;       // 9
    std::int16_t showLevel;    // 10
    std::int16_t showCode;     // 11
    std::int16_t showComment;  // 12
    double stepX;              // 13
    double stepY;              // 14
    std::int16_t active;       // 15
};

struct MarkerDataChg {
    static constexpr int kFields = 16;
    MarkerDataChg();
    // Copies the flagged fields; the layer (1) travels in the element header.
    void FillParams(MarkerData& dst, MarkerData& src) const;

    std::uint8_t flags[kFields];
};
