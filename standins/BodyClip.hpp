// A closed body cut back to a convex outline in plan: what of it lies
// outside the outline's vertical walls goes, and the openings are closed on
// those walls. The body's faces turn outwards and share their edges.
#pragma once

#include <vector>

#include "addon/2_sites/base/BandBody.hpp"
#include "host/library/StandIn.hpp"

// `hull`: the outline's corners counter-clockwise. A body the cut cannot
// follow (a face that is no simple polygon in plan) stays as it is; a body
// wholly outside ends with no faces.
void ClipToHull(BandBody& body, const std::vector<API_Coord>& hull);

// The terrain's outline as a part linked to it sees it (its `cuts_enne` and
// `cuts_node`): the outline's convex hull, counter-clockwise; empty when the
// part carries no usable cut polygons. The hull keeps a body off every side
// of a convex terrain; in a notch of a concave one the body still reaches out.
std::vector<API_Coord> TerrainHull(const HostStandIn::Context& ctx);

// The body cut back to the terrain's outline: a work's body linked to the
// terrain must change no earth outside the terrain's own ground (a fill
// slope reaching past the outline would add an embankment standing on
// nothing). A part that carries no outline keeps its body whole.
void ClipToTerrain(const HostStandIn::Context& ctx, BandBody& body);
