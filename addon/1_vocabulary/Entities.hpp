// The kinds of element the add-on makes and tags with its user-data record.
// The values are stored nowhere (the record keeps one code character per
// kind), but every command, query and handler names its elements by them.
#pragma once

#include <cstdint>

enum Entities : std::int32_t {
    EntGlobal = 0,  // no element: the settings store's global record
    EntPoint = 1,
    EntConstraint = 2,
    EntOutline = 3,
    EntTerrain = 4,
    EntContourLine = 5,
    EntRoad = 6,
    EntDigging = 7,
    EntPaint = 8,
    EntBuilding = 9,
    EntWall = 10,
    EntSideWalk = 11,
    EntBasin = 12,
    EntLevelMarker = 13,
    EntPointMarker = 14,
    EntObstacle = 15,
    EntSection = 16,
    EntNoKind = 17,  // no record: the writer stores an all-zero record
    EntSlopeRange = 18,
    EntBand19 = 19,  // a band object no command creates any more
    EntBridge = 20,
    EntRailway = 21,
    EntDitch = 22,
    EntCurb = 23,
    EntGradient = 24,
};

constexpr Entities kFirstEntity = EntPoint;
constexpr Entities kLastEntity = EntGradient;
