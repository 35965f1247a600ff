// The host's plane polygon record and its services. Arrays number vertices
// from 1 (entry 0 unused) and repeat each contour's first vertex at its end;
// contour c runs from contourEnds[c - 1] + 1 to contourEnds[c]. The first
// contour is the outline, the others are holes. An arc record turns the edge
// from vertex begIndex to begIndex + 1 into a circular arc of the signed sweep
// arcAngle (positive counter-clockwise).
#pragma once

#include <cstdint>

#include "host/types/ApiBase.hpp"
#include "host/types/ApiErrors.hpp"
#include "host/gsroot/Array.hpp"
#include "host/gsroot/Memory.hpp"

namespace Geometry {

using Int32 = std::int32_t;

struct PolyArcRec {
    Int32 begIndex;
    Int32 endIndex;
    double arcAngle;
};

struct Box2DData {
    double xMin;
    double yMin;
    double xMax;
    double yMax;
};

// Status bits of a polygon record.
constexpr Int32 Polygon2DData_BoundBoxValid = 1;
constexpr Int32 Polygon2DData_Oriented = 2;

struct Polygon2DData {
    Int32 status;
    Box2DData boundBox;
    Int32 nVertices;
    API_Coord** vertices;  // nVertices + 1 entries
    Int32 nArcs;
    PolyArcRec** arcs;  // nArcs + 1 entries
    Int32 nContours;
    Int32** contourEnds;  // nContours + 1 entries
    // User data: entries of the sizes given at initialisation, one per vertex
    // index (entry 0 included) for the two vertex tables and the edge table
    // (edge i starts at vertex i), one per contour index for the contour table.
    Int32 vertexDataSize;
    Int32 edgeDataSize;
    Int32 contourDataSize;
    GSHandle vertexData;
    GSHandle edgeData;
    GSHandle contourData;
    GSHandle vertexData2;
};

void InitPolygon2DData(Polygon2DData* poly, Int32 vertexDataSize, Int32 edgeDataSize, Int32 contourDataSize);
void FreePolygon2DData(Polygon2DData* poly);
// Deep copy; dst is freed first. APIERR_MEMFULL leaves dst empty.
GSErrCode CopyPolygon2DData(Polygon2DData* dst, const Polygon2DData& src);
// Box of the vertices and of the arcs' extreme points; sets the box bit.
GSErrCode GetPolygon2DDataBoundBox(Polygon2DData* poly);
// Outline counter-clockwise, holes clockwise; user data follow their vertices
// and edges; sets the orientation bit.
GSErrCode OrientPolygon2DData(Polygon2DData* poly);
bool CheckPolygon2DDataIntegrity(const Polygon2DData& poly);
// The arc record (1 … nArcs) whose edge starts at the vertex, or null.
const PolyArcRec* FindArc(const PolyArcRec* arcs, Int32 nArcs, Int32 beginVertex);

// Centre and radius of the arc over the chord a->b with the signed sweep.
void ArcCentre(const API_Coord& a, const API_Coord& b, double sweep, API_Coord& centre, double& radius);

// The regular polygons of `poly` by the even-odd rule: contours are cut where
// they cross or touch themselves or one another, and each inside face becomes
// an outline (counter-clockwise) with its holes (clockwise); parts below
// 1e-10 m² are dropped. Arcs are cut where they meet other edges: an arc not
// cut comes back whole, the pieces of a cut one as arcs about its centre (the
// cut points lie within 0.1 mm of the arc). The caller frees each result.
// APIERR_IRREGULARPOLY when nothing regular remains.
// `flags` and `holeHandling` are accepted for the caller's sake and not used.
GSErrCode RegularizePolygon2DData(const Polygon2DData& poly, const bool* abort, Int32 flags, Int32 holeHandling,
                                  GS::Array<Polygon2DData>* results);
// Whether two polygons have the same contours, each the same vertices in the
// same cyclic order, either way round, within 1e-7.
bool SameContours(const Polygon2DData& a, const Polygon2DData& b);

}  // namespace Geometry
