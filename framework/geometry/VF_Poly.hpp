// A single plane contour whose edges are straight or circular arcs: a closed
// polygon (as many edges as vertices) or an open polyline (one edge fewer).
// Edge k runs from vertex k to vertex (k + 1) modulo the vertex count; its
// entry in `edges` is the index of its arc in `arcs`, or -1 when straight.
// A closed contour does not repeat its first vertex. Area() is positive for a
// clockwise contour (y up) and negative for a counter-clockwise one.
#pragma once

#include "framework/core/VF_CoordLong.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/geometry/VF_Arc.hpp"
#include "host/types/ApiBase.hpp"

struct API_Elem_Head;
struct API_Polygon;
union API_Element;
struct API_ElementMemo;

enum VF_Poly_Orientation {
    VF_Poly_Orientation_Keep = 0,              // as read
    VF_Poly_Orientation_Clockwise = 1,         // positive area
    VF_Poly_Orientation_CounterClockwise = 2,  // negative area
};

struct VF_Box {
    double xMin;
    double yMin;
    double xMax;
    double yMax;
};

struct VF_Triangle {
    API_Coord c[3];
};

class VF_Poly {
public:
    VF_List<API_Coord> vertices;
    VF_List<VF_Arc> arcs;
    VF_List<long> edges;
    bool positiveArea = false;

    // The first contour of a polygon element, arcs included.
    bool Set(API_Elem_Head const& head, VF_Poly_Orientation orientation);
    // The first contour of host polygon arrays (coordinates and contour ends
    // from 1, the closing repetition included).
    bool Set(API_Polygon const& poly, API_Coord** coords, int** pends, API_PolyArc** parcs,
             VF_Poly_Orientation orientation);
    // A status-coded node list in notation 0, 1 or 2; always a closed contour.
    void Set(VF_List<VF_CoordLong>& nodes, int mode);
    // Plan points of a 3D node list, statuses ignored, straight edges.
    void Set(VF_List<VF_Coord3DLong>& nodes);
    // Points with straight edges: closed when the last repeats the first or
    // when `close` is set.
    void Set(VF_List<API_Coord>& points, bool close);
    void Set(const API_Coord* points, long n, bool close);
    void Set(VF_List<API_Coord3D>& points, bool close);
    void SetOrientation(VF_Poly_Orientation orientation);

    bool AddEdge(double const& x, double const& y, bool close, double const& tol);
    bool AddEdge(API_Coord const& p, bool close, double const& tol);
    bool AddArcEdge(double const& x, double const& y, double const& sweep, bool close, double const& tol);

    double Area() const;
    API_Coord Centroid(double* cx, double* cy, double* area) const;
    VF_Box Get2DBox() const;
    // 1 inside, -1 outside, 0 on the edge numbered (from 1) in `edge`.
    long CoordInside(API_Coord const& p, long& edge, double const& tol) const;
    static long CoordInside(VF_List<API_Coord> const& points, API_Coord const& p, double const& tol);
    // 0 edges meet, 1 the other lies inside this, 2 this inside the other, -1 apart.
    int Intersect(VF_Poly const& other, double const& tol, bool* touch) const;
    bool IsEqual(VF_Poly const& other, double const& tol) const;
    API_Coord GetPointOnEdge(long const& edge, double const& d, bool fromEnd) const;

    void GetCoordLongList(VF_List<VF_CoordLong>& list, int mode) const;
    void GetCoordLongListArcSeg(VF_List<VF_CoordLong>& list, long const& vertexStatus, long const& arcStatus,
                                long const& nLarge, long const& nSmall, double const& radiusLimit) const;
    void GetPolyWithArcsSegmented(VF_Poly& target, long parts, double sagitta) const;
    void GetPolyWithArcsSegmented(VF_Poly& target, long nLarge, long nSmall, double radiusLimit) const;
    void GetPolyWithArcsSegmented(VF_Poly& target, double const& chordLength) const;
    void SplitArc(VF_Poly& target, VF_Arc* arc, double step) const;
    void SplitArcsToLineSegments(long parts, double sagitta);
    bool Triangulate(VF_List<VF_Triangle>& triangles) const;
    bool CheckTooShortEdges(double const& minLength);
    // 0 unchanged, 1 changed, 2 invalid contour.
    int RemoveIrregularities(double const& tol);
    bool SelfIntersect() const;
    void GetElementAndMemo(API_Element& element, API_ElementMemo& memo) const;

    // Helpers shared by the polygon types.
    void Clear();
    bool IsClosed() const;
    bool HasArcEdge() const;
    long EdgeCount() const { return edges.GetCount(); }
    const VF_Arc* EdgeArc(long edge) const;
    API_Coord EdgeEnd(long edge) const;
    double EdgeLength(long edge) const;

private:
    bool AddPoint(API_Coord const& p, long arcIndex, bool close, double const& tol, double const* sweep);
    void SegmentWithStep(VF_Poly& target, double (*step)(const VF_Arc&, const void*), const void* data) const;
};
