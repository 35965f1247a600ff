// A plane segment from start to end.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/geometry/VF_Line2D.hpp"
#include "host/types/ApiBase.hpp"

struct VF_Segment2D {
    API_Coord start;
    API_Coord end;

    // 1 and the crossing point when this segment and a–b meet within both.
    int Intersect(API_Coord const& a, API_Coord const& b, API_Coord& out) const;
    // As Intersect, but 0 when the two share an endpoint; out starts at (0, 0).
    int IntersectNoExt(VF_Segment2D const& other, API_Coord& out) const;
    // True when this segment crosses a listed segment with which it shares no endpoint.
    bool IntersectNoExt(VF_List<VF_Segment2D>& list) const;
    // 0 apart, 1 crossing, 2 touching (an endpoint of one on the other).
    int Intersect_ChkTouch(VF_Segment2D const& other, double const& tol) const;
    bool CoordLieOn(API_Coord const& p, double const& tol) const;
    API_Coord CoordAtDistance(double const& d) const;
    // False when the two share no endpoint; else the bisector at the shared one.
    bool Bisector(VF_Segment2D const& other, VF_Line2D& line) const;

    static API_Coord CoordAtDistance(API_Coord const& a, API_Coord const& b, double const& d);
    // Direction angle of b − a in [0, 2π).
    static double AngleRad(API_Coord const& a, API_Coord const& b, double const& tol);
    static double AngleRad(double const& dx, double const& dy, double const& tol);
};
