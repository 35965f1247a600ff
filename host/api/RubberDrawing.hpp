// Rubber drawing: inside a rubber-line callback the add-on draws temporary
// lines ('DRLI') and arcs ('DRAR'). The host records them per callback
// invocation (HostDrawing::RubberInvocations).
#pragma once

#include <cstdint>

#include "host/types/ApiBase.hpp"

struct API_RubberLineType {
    API_Coord3D c1;
    API_Coord3D c2;
    std::int32_t lineThick;  // thickness code
    std::int32_t reserved[3];
};

struct API_RubberArcType {
    API_Coord3D origC;  // centre
    double r;
    double angle;  // rotation of the axes
    double ratio;  // axis ratio; 1 for a circular arc
    double begAng;
    double endAng;  // radians
    std::int32_t lineThick;
    std::int32_t reserved[3];
};

namespace HostRubberDrawing {

void RegisterSelectors();

}  // namespace HostRubberDrawing
