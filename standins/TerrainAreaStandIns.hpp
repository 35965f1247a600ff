// The stand-ins of the add-on's area parts: the basin builder, the basin, the
// building block and the painted areas.
#pragma once

#include <vector>

#include "host/library/StandIn.hpp"

// The plan regions of a triangulated surface that lie below a level: the
// surface's upward faces clipped to z < level and merged, each region an
// outline (counter-clockwise) followed by its holes (clockwise). Faces are
// joined where they share vertices, so regions that meet along an edge come
// out as one.
std::vector<HostStandIn::Contours> AreasBelowLevel(const std::vector<std::vector<API_Coord3D>>& faces, double level);

// The height of a surface's upward faces at a plan point; false when no face lies over it.
bool SurfaceHeight(const std::vector<std::vector<API_Coord3D>>& faces, double x, double y, double& z);

void RegisterTerrainAreaStandIns();
