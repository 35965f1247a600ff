// The settings of a bridge.
#pragma once

#include "addon/1_vocabulary/records/FieldRecord.hpp"

#include <cstdint>

// Holds one bridge's settings as plain public members, which PrefsLP::DefaultsBridge fills from
// the part apart from position and layer.
struct BridgeData : FieldRecord<BridgeData> {
    BridgeData();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    static FieldSpan<BridgeData> Fields();

    std::int16_t pen3D;  // 0
    std::int16_t bridgeMat;  // 1
    std::int16_t roadMat;  // 2
    std::int16_t sidewalkMat;  // 3
    double roadWidth;  // 4
    // Not among the preferences, so it changes through Default or the field table but not through
    // a reading of the part.
    VF_String position;  // 5
    std::int16_t fill;  // 6
    std::int16_t fillPen;  // 7
    std::int16_t fillBkgPen;  // 8
    std::int16_t pen2D;  // 9
    std::int32_t layer;  // 10
    VF_String id;  // 11
    double thickness;  // 12
    std::int16_t sidewalkLeft;  // 13
    std::int16_t sidewalkRight;  // 14
    double leftSidewalkWidth;  // 15
    double leftSidewalkThickness;  // 16
    double rightSidewalkWidth;  // 17
    double rightSidewalkThickness;  // 18
    std::int16_t railingLeft;  // 19
    std::int16_t railingRight;  // 20
    std::int16_t railway;  // 21
    // 1 for two tracks. Any other value is written to the part as a single track.
    std::int16_t doubleTrack;  // 22
    double tieSpacing;  // 23
    double gauge;  // 24
};
