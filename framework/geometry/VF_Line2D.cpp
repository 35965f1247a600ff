/*
 * Works on plane lines by their coefficients: Intersect solves two line equations, and the
 * perpendicular foot is found as such an intersection. The coefficients are not normalised, so
 * tolerances compare against values that grow with the distance between the defining points.
 */
#include "framework/geometry/VF_Line2D.hpp"

#include <cfloat>
#include <cmath>

VF_Line2D VF_Line2D::Through(API_Coord const& p1, API_Coord const& p2)
{
    return {p1.y - p2.y, p2.x - p1.x, p1.x * p2.y - p2.x * p1.y};
}

API_Coord VF_Line2D::Intersect(VF_Line2D const& other, double const& tol) const
{
    double det = a * other.b - b * other.a;
    if (det < tol && det > 0.0)
        det = tol;
    else if (det > -tol && det < 0.0)
        det = -tol;
    else if (det == 0.0)
        det = 1e-8;
    return {(b * other.c - other.b * c) / det, (other.a * c - a * other.c) / det};
}

API_Coord3D VF_Line2D::Intersect3D(VF_Line2D const& other, double const& tol) const
{
    const API_Coord p = Intersect(other, tol);
    return {p.x, p.y, 0.0};
}

bool VF_Line2D::IsParallelTo(VF_Line2D& other, double const& tol) const
{
    const double t = std::fabs(tol);
    if (std::fabs(b) < t)
        return std::fabs(other.b) < t;
    auto slope = [](const VF_Line2D& l) {
        if (l.b == 0.0)
            return l.a > 0.0 ? -DBL_MAX : DBL_MAX;
        return -l.a / l.b;
    };
    return std::fabs(slope(*this) - slope(other)) < t;
}

API_Coord VF_Line2D::PerpendicularFoot(API_Coord const& p) const
{
    VF_Line2D perp;
    // The perpendicular has slope b / a. For y = x from (0, 0) and (2, 2), a = -2 and b = 2; the
    // point (2, 0) gives k = -1 and the foot (1, 1).
    if (std::fabs(a) >= 1e-4) {
        const double k = b / a;
        perp = {k, -1.0, p.y - p.x * k};
    } else {
        perp = {1.0, 0.0, -p.x};
    }
    return Intersect(perp, 1e-4);
}
