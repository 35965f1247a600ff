// The settings that belong to no single element kind: the settings store's
// record of kind 0, reached only by field number.
#pragma once

#include "addon/1_vocabulary/FieldTable.hpp"

#include <cstdint>

struct GlobalData {
    // Strings empty, fields 0 to 9 zero, 12 and 13 one, 14 and 15 two.
    GlobalData();
    static FieldSpan<GlobalData> Fields();

    std::int16_t deleteFlag;        // 0
    std::int16_t obstacleShow2D;    // 1
    std::int16_t obstaclePen;       // 2
    std::int16_t obstacleLineType;  // 3
    double sidewalkWidth;           // 4
    double roadWidth;               // 5
    double retainingThickness;      // 6
    std::int16_t paintMat;          // 7
    double paintReal;               // 8
    double cameraDistance;          // 9
    VF_String worksheetName;        // 10
    VF_String worksheetRef;         // 11
    std::int16_t sosiPen;           // 12
    std::int16_t sosiLineType;      // 13
    std::int16_t roadAlignment;     // 14: 1 left edge, 2 axis, 3 right edge
    std::int16_t railwayAlignment;  // 15
};
