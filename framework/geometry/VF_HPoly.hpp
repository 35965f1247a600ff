// A polygon with holes: contour 0 is the outline, the contours after it are
// holes. A new polygon holds one empty contour, and every successful reader
// leaves at least one.
#pragma once

#include "framework/core/VF_CoordLong.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/geometry/VF_Poly.hpp"

class VF_Poly2DAC;
using VF_Polys2DAC = VF_List<VF_Poly2DAC>;

// The Boolean operations of Clipping; this polygon is the subject.
enum VF_Poly_Clipping {
    VF_Poly_Clipping_Difference = 0,  // this minus the other
    VF_Poly_Clipping_Intersection = 1,
    VF_Poly_Clipping_ExclusiveOr = 2,
    VF_Poly_Clipping_Union = 3,
};

class VF_HPoly : public VF_List<VF_Poly> {
public:
    VF_HPoly();

    bool Set(API_Elem_Head const& head, VF_Poly_Orientation orientation);
    bool Set(API_Element const& element, API_ElementMemo const& memo, VF_Poly_Orientation orientation);
    // Raw host arrays: coordinates (API_Coord from 1), arcs (API_PolyArc) and
    // contour ends (32-bit, from 1).
    bool Set(int nCoords, int nArcs, int unused, void const* coords, void const* parcs, void const* pends,
             VF_Poly_Orientation orientation);
    // Node lists: every run ended by a -1 entry is one contour.
    void Set(VF_List<VF_CoordLong>& nodes, int mode);
    void Set(VF_List<VF_Coord3DLong>& nodes);
    bool Set(VF_Poly2DAC const& poly, bool clockwise);
    bool Set(VF_Polys2DAC const& polys, bool clockwise);
    static bool ExtractPoly(VF_Poly2DAC const& poly, VF_List<VF_CoordLong>& nodes, bool clockwise);

    // 1 the other lies in this polygon's filled area, 2 the reverse, -1 apart
    // (inside a hole counts as apart), 0 overlapping or touching.
    int Intersect(VF_HPoly const& other, double const& tol) const;
    void GetElementAndMemo(API_Element& element, API_ElementMemo& memo) const;
    API_Coord Centroid() const;
    // Boolean operation with the other polygon; the result list is emptied
    // first. Each result polygon is an outline with the holes it contains.
    void Clipping(VF_Poly_Clipping operation, VF_HPoly const& other, VF_List<VF_HPoly>& result) const;

    // Reads the contours of host polygon arrays (contour ends from 1).
    void ReadArrays(long nCoords, long nArcs, const API_Coord* coords, const API_PolyArc* parcs, long nContours,
                    const int* pends, VF_Poly_Orientation orientation);
};
