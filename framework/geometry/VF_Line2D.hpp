// The infinite plane line a·x + b·y + c = 0.
#pragma once

#include "host/types/ApiBase.hpp"

struct VF_Line2D {
    double a;
    double b;
    double c;

    // The line through two points.
    static VF_Line2D Through(API_Coord const& p1, API_Coord const& p2);

    // Nearly parallel lines meet far away rather than failing.
    API_Coord Intersect(VF_Line2D const& other, double const& tol) const;
    API_Coord3D Intersect3D(VF_Line2D const& other, double const& tol) const;
    bool IsParallelTo(VF_Line2D& other, double const& tol) const;
    API_Coord PerpendicularFoot(API_Coord const& p) const;
};
