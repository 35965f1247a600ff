// The settings of a ditch. Record order and field numbers differ: the
// full-result flag (8) sits before the bank angles (6, 7), the profile reals
// (11 to 13) after the identifier.
#pragma once

#include "addon/1_vocabulary/records/FieldRecord.hpp"

#include <cstdint>

struct DitchData : FieldRecord<DitchData> {
    DitchData();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    static FieldSpan<DitchData> Fields();

    std::int16_t beside;  // 0
    double distance;  // 1
    std::int16_t simpleSection;  // 2
    double topWidth;  // 3
    double bottomWidth;  // 4
    double depth;  // 5
    std::int16_t fullResult;  // 8
    double leftAngle;  // 6
    double rightAngle;  // 7
    double wallThickness;  // 9
    std::int16_t profileIndex;  // 10
    std::int16_t edgePen;  // 14
    std::int16_t pen3D;  // 15
    std::int16_t surfaceMat;  // 16
    std::int16_t cutMat;  // 17
    std::int16_t resolution;  // 18
    std::int32_t layer;  // 19
    VF_String id;  // 20
    double sectionLeft;  // 11
    double sectionRight;  // 12
    double sectionBottom;  // 13
    std::int16_t resolutionFromRoad;  // 21
    std::int16_t roadResolution;  // 22
};
