// The settings of a contour-line object, its change mask, and the settings
// of turning drawn contours into survey points and break lines. The last five
// fields of ContourLineData are numbered 22, 26, 23, 25, 24 in record order:
// every access by number goes through the numbers, never the position.
#pragma once

#include "host/types/ApiAttributes.hpp"

#include <cstdint>

struct ContourLineData {
    double lowest;          // 0
    double highest;         // 1
    double step;            // 2
    std::int32_t layer;     // 3
    std::int32_t lineType;  // 4
    std::int16_t pen;       // 5
    std::int16_t show2D;    // 6
    std::int16_t show3D;    // 7
    std::int16_t showSection;  // 8
    std::int16_t mainLines;    // 9
    std::int16_t mainPen;      // 10
    std::int64_t mainStep;     // 11
    std::int16_t useMiddle1;   // 12
    std::int16_t useMiddle2;   // 13
    double depthLowest;        // 14
    double middle1;            // 15
    double middle2;            // 16
    double depthHighest;       // 17
    API_RGBColor depthColour[4];  // 18 to 21
    std::int16_t depthPen;        // 22
    std::int16_t colourIndex1;    // 26
    std::int16_t colourIndex2;    // 23
    std::int16_t colourIndex3;    // 25
    std::int16_t colourIndex4;    // 24
};

struct ContourLineDataChg {
    static constexpr int kFields = 27;
    ContourLineDataChg();
    // Copies into target the fields whose flags are set; layer and line type
    // (3, 4) are the element's and are applied by the object's update.
    void FillParams(ContourLineData& target, ContourLineData& source) const;

    std::uint8_t flags[kFields];
};

struct ContourElemsData {
    double level;
    std::int16_t pointPen;
    std::int16_t linePen;
    std::int32_t lineType;
    std::int32_t layer;
};
