// The solid a band part stands for, from its two edges: the road surface
// between them and, for a cut or a fill part, the slopes that run outwards
// from the edges up to a level above the terrain (cut) or down to a level
// below it (fill); for a result part, the road's slab under its surface.
//
// The body is one closed surface, its faces counter-clockwise seen from
// outside: the surface between the edges, a slope along each edge (or a
// vertical face for the slab), the outer face (a level face, or the slab's
// underside) and the two end faces, which stand on the end lines. The
// surface and the outer face are made by one walk along both of their node
// lists, each triangle turning as the outline does, so a bend folds none;
// where the slopes' feet on the inner side of a bend cross, they become one.
// Each part is checked as it is made, so a body is a valid solid or none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/types/ApiBase.hpp"

enum class BandRole { Cut, Fill, Result };

struct BandBody {
    std::vector<API_Coord3D> vertices;
    std::vector<std::vector<std::int32_t>> faces;  // indices into vertices
};

struct BandShape {
    BandRole role = BandRole::Result;
    double leftAngle = 0.7853981633974483;   // slope against the horizontal, radians
    double rightAngle = 0.7853981633974483;
    double outerLevel = 0.0;                 // the level face of a cut (above) or fill (below)
    double thickness = 0.2;                  // the result's slab
};

// Left and right edge nodes (x, y, z), both running from the band's start to
// its end. False (and no body) for edges of fewer than two nodes, values that
// are not finite, a cut or fill level that does not lie beyond every node, an
// outline that crosses or touches itself (an axis that doubles back), or
// slopes that cannot meet their level without folding.
bool MakeBandBody(const std::vector<API_Coord3D>& left, const std::vector<API_Coord3D>& right, const BandShape& shape,
                  BandBody& out);

// The band's bodies: one where MakeBandBody makes it; where the slopes fold
// on the inner side of a sharp turn (the slopes of its two legs meet in a
// ridge below the outer level, so no single slope surface reaches the level
// face), one for each stretch between such turns, cut across at the turn's
// corner nodes. The stretches' bodies overlap in the turn; the solid they
// stand for is their union. False (and none) where no stretch can be made.
bool MakeBandBodies(const std::vector<API_Coord3D>& left, const std::vector<API_Coord3D>& right,
                    const BandShape& shape, std::vector<BandBody>& out);

// The triangles of a simple polygon of a few thousand vertices at most, each
// three indices into it in its own order. False for one of no area or one
// that crosses itself.
bool PolygonTriangles(const std::vector<API_Coord>& ring, std::vector<std::array<std::size_t, 3>>& out);

// The body's volume (positive when its faces turn outwards).
double BandBodyVolume(const BandBody& body);
