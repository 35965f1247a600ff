// Triangulation of one simple polygon by ear clipping, the work behind the
// host's 'TRIP' service.
#pragma once

#include <vector>

#include "host/types/ApiBase.hpp"
#include "host/types/ApiErrors.hpp"

namespace HostGeometry {

// ring: the polygon's vertices once each (either orientation). Appends the
// triangles, three corners each, counter-clockwise. APIERR_BADPOLY for fewer
// than three distinct vertices or a ring that crosses or touches itself.
GSErrCode TriangulateSimplePolygon(const std::vector<API_Coord>& ring, std::vector<API_Coord>& triangles);

}  // namespace HostGeometry
