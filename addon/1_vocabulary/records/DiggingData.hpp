// The settings of a plateau.
#pragma once

#include "addon/1_vocabulary/records/FieldRecord.hpp"

#include <cstdint>

// Holds the nineteen numbered settings of a plateau and takes its accessors from FieldRecord.
// Construction clears the record, and a separate call to Default() fills in working values. The
// numbers beside the members must match the table's rows, since access by number goes through the
// table.
struct DiggingData : FieldRecord<DiggingData> {
    DiggingData();
    // The built-in defaults, used when the preferences part is missing.
    void Default();
    // FieldRecord calls this as T::Fields(), so it must stay static and public.
    static FieldSpan<DiggingData> Fields();

    std::int16_t sloped;  // 0
    double level;  // 1
    std::int32_t layer;  // 2
    double cutAngle;  // 3
    double fillAngle;  // 4
    VF_String id;  // 5
    std::int16_t levelMat;  // 6
    std::int16_t fillMat;  // 7
    std::int16_t cutMat;  // 8
    double slope;  // 9
    std::int16_t resolution;  // 10
    std::int16_t show2D;  // 11
    std::int16_t pen2D;  // 12
    std::int16_t pen3D;  // 13
    std::int16_t obstacleShow2D;  // 14
    std::int16_t obstaclePen;  // 15
    std::int16_t obstacleLineType;  // 16
    double cutExtension;  // 17
    double fillExtension;  // 18
};
