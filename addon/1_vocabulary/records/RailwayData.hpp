// The settings of a railway. The record numbers its own fields; its reals
// accessor also answers the two track shorts (20, 21) as reals.
#pragma once

#include "addon/1_vocabulary/records/FieldRecord.hpp"

#include <cstdint>

struct RailwayData : FieldRecord<RailwayData> {
    RailwayData();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    // Only what the preferences do not carry: the layer and the retaining-wall display.
    void DefaultBase();
    static FieldSpan<RailwayData> Fields();
    // The two track shorts (20, 21) are also read as reals.
    double GetDbl(short field) const;

    std::int32_t layer;  // 0
    double leftCutAngle;  // 1
    double rightCutAngle;  // 2
    double leftFillAngle;  // 3
    double rightFillAngle;  // 4
    VF_String id;  // 5
    std::int16_t railMat;  // 6
    std::int16_t tieMat;  // 7
    std::int16_t surfaceMat;  // 8
    std::int16_t fillMat;  // 9
    std::int16_t cutMat;  // 10
    std::int16_t resolution;  // 11
    std::int16_t show2D;  // 12
    std::int16_t pen2D;  // 13
    std::int16_t pen3D;  // 14
    std::int16_t obstacleShow2D;  // 15
    std::int16_t obstaclePen;  // 16
    std::int16_t obstacleLineType;  // 17
    double cutExtension;  // 18
    double fillExtension;  // 19
    std::int16_t trackCountSet;  // 20
    std::int16_t doubleTrack;  // 21
    double gauge;  // 22
    double tieSpacing;  // 23
    std::int16_t levelCrossing;  // 24
};
