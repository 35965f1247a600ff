// The settings of a road: the record the road dialog edits and the settings store keeps.
// The last four reals are held in the order cut extension, fill extension, cut
// depth, fill depth; their field numbers are 18, 19, 16, 17.
#pragma once

#include "addon/1_vocabulary/records/FieldRecord.hpp"

#include <cstdint>

struct RoadData : FieldRecord<RoadData> {
    RoadData();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    static FieldSpan<RoadData> Fields();

    std::int32_t layer;  // 0
    double leftCutAngle;  // 1
    double rightCutAngle;  // 2
    double leftFillAngle;  // 3
    double rightFillAngle;  // 4
    VF_String id;  // 5
    std::int16_t surfaceMat;  // 6
    std::int16_t fillMat;  // 7
    std::int16_t cutMat;  // 8
    std::int16_t resolution;  // 9
    std::int16_t show2D;  // 10
    std::int16_t pen2D;  // 11
    std::int16_t pen3D;  // 12
    std::int16_t obstacleShow2D;  // 13
    std::int16_t obstaclePen;  // 14
    std::int16_t obstacleLineType;  // 15
    double cutExtension;  // 18
    double fillExtension;  // 19
    double cutDepth;  // 16
    double fillDepth;  // 17
};
