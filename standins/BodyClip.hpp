// A closed body cut back to a convex outline in plan: what of it lies
// outside the outline's vertical walls goes, and the openings are closed on
// those walls. The body's faces turn outwards and share their edges.
#pragma once

#include <vector>

#include "addon/2_sites/base/BandBody.hpp"

// `hull`: the outline's corners counter-clockwise. A body the cut cannot
// follow (a face that is no simple polygon in plan) stays as it is; a body
// wholly outside ends with no faces.
void ClipToHull(BandBody& body, const std::vector<API_Coord>& hull);
