// Hit-testing of a pick in the current window: what element part lies under
// a scripted click that names none, as the host's snapping would find it.
#pragma once

#include "host/types/ApiElements.hpp"

namespace HostModel {

// Hotspots within 1 mm of the position first (neighbour kind 50; a hotspot
// of a placed part's symbol gives the part's kind, 13 or 14, and the
// hotspot's number as the index), then line edges within 0.5 % of the zoom
// box's width (kind 40); elements of the current database and story on a
// shown layer. The nearest of a kind wins, the earlier element on a tie.
// False when nothing is near.
bool HitTest(const API_Coord3D& pos, API_Neig& neig);

}  // namespace HostModel
