// Free geometric functions shared by several subsystems: ordering segments
// into chains, circle and line intersections, strict point-in-polygon, arcs
// to chords by the segmentation setting, and node lists to outline edges.
#pragma once

#include "framework/core/VF_CoordLong.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/geometry/VF_Arc.hpp"
#include "framework/geometry/VF_Poly.hpp"
#include "framework/geometry/VF_Segment2D.hpp"
#include "framework/geometry/VF_Segment3D.hpp"

// One edge of an outline. A straight edge has middle point, centre and radius 0.
struct PrimPoly {
    API_Coord start;
    API_Coord end;
    int kind;  // 1 straight, 0 arc
    API_Coord middle;
    API_Coord centre;
    double radius;
};

// Reorders (and reverses) segments in place so that each one's end is the
// next one's start; ends closer than 5e-5 in x and y are equal. Segments at a
// junction of three or more come first and take no part in the chaining.
void SegmsSortChain(VF_List<VF_Segment2D>& segments);
void Segms3DSortChain(VF_List<VF_Segment3D>& segments);
// The two crossing points of two circles; circles that miss each other by
// less than 0.003 give their point of nearest approach twice.
bool CirclesIntersections(API_Coord& c1, API_Coord& c2, double& r1, double& r2, API_Coord& p1, API_Coord& p2);
// The two crossing points of the line through a and b with a circle.
bool LineArcIntersections(API_Coord& a, API_Coord& b, API_Coord& centre, double& radius, API_Coord& p1, API_Coord& p2);
// True only for a point strictly inside (arcs as chords).
bool IsPointInsidePoly(VF_Poly const& poly, API_Coord const& p);
bool IsPointInsidePoly(VF_Poly const& poly, API_Coord3D const& p);
// Appends the arc's chords by gSegmentation; a chord that would cross a
// segment already in the list (other than at a shared end) is left out.
void ArcToSegms(VF_Arc const& arc, VF_List<VF_Segment2D>& segments);
// The edges of a node list: nodes 0, 2, x (three-point form) make an arc edge.
void Coords3DLongToPrimsPoly(VF_List<VF_Coord3DLong>& nodes, VF_List<PrimPoly>& edges);
