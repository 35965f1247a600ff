// A closed body cut back to an outline in plan: what of it lies outside the
// outline's vertical walls goes, and the openings are closed on those walls.
// The body's faces turn outwards and share their edges. A concave outline is
// cut as the convex pieces that tile it.
#pragma once

#include <vector>

#include "addon/2_sites/base/BandBody.hpp"
#include "host/library/StandIn.hpp"

// `hull`: the outline's corners counter-clockwise. A body the cut cannot
// follow (a face that is no simple polygon in plan) stays as it is; a body
// wholly outside ends with no faces.
void ClipToHull(BandBody& body, const std::vector<API_Coord>& hull);

// The terrain's outline as a part linked to it sees it (its `cuts_enne` and
// `cuts_node`, the two polygons that fill the box around the terrain less
// the terrain): a simple polygon, counter-clockwise, concave where the
// outline is, arcs taken by their chords through the nodes the polygons
// carry; empty when the part carries no usable cut polygons.
std::vector<API_Coord> TerrainOutline(const HostStandIn::Context& ctx);

// A simple counter-clockwise polygon split into convex pieces, each
// counter-clockwise, that tile it: its triangles merged across the diagonals
// whose removal leaves both ends strictly convex (no piece is straight at a
// corner). Empty when it cannot be split (it crosses itself, or has fewer
// than three corners or more than a thousand).
std::vector<std::vector<API_Coord>> ConvexPieces(const std::vector<API_Coord>& outline);

// The body cut back to a simple counter-clockwise outline, concave or not:
// one body when it lies within the outline or the outline is convex, else
// what lies in each convex piece the body reaches, as a body of its own. The
// pieces meet on shared vertical walls. A body wholly outside gives none; an
// outline that cannot be split cuts by its convex hull.
std::vector<BandBody> ClipToOutline(const BandBody& body, const std::vector<API_Coord>& outline);

// The body cut back to the outline as ONE closed body: ClipToOutline's pieces
// joined along their shared walls (the faces on those walls dropped, the
// seams stitched). Pieces that do not join into a closed body, each edge met
// once each way, are cut by the outline's convex hull instead: a sound body
// that may keep some earth in a notch, never none at all. No faces when the
// body lies wholly outside.
BandBody CutToOutline(const BandBody& body, const std::vector<API_Coord>& outline);

// Draws the body cut back to the terrain's outline: a work's body linked to
// the terrain must change no earth outside the terrain's own ground (a fill
// slope reaching past the outline would add an embankment standing on
// nothing), into a notch of it too: one body, by CutToOutline. A part that
// carries no outline draws its body whole.
void DrawOnTerrain(const HostStandIn::Context& ctx, const BandBody& body, HostStandIn::Sink3D& sink);
