/*
 * Finds points and heights on a segment in space by working in plan: one method steps along the x,
 * y direction, the other interpolates z from a plan position.
 */
#include "framework/geometry/VF_Segment3D.hpp"

#include <cmath>
#include <numbers>

#include "framework/geometry/VF_Segment2D.hpp"

namespace {


double Toward(double from, double to, double step)
{
    if (from > to)
        return from - step;
    if (from < to)
        return from + step;
    return from;
}

}  // namespace

API_Coord3D VF_Segment3D::CoordAtDistance(double const& d) const
{
    double alpha;
    if (std::fabs(start.x - end.x) <= 1e-7)
        alpha = std::numbers::pi / 2.0;
    else if (std::fabs(start.y - end.y) <= 1e-7)
        alpha = 0.0;
    else {
        // Reduces the direction to an acute angle, because Toward picks the sign on each axis;
        // 225° becomes 45°.
        alpha = std::fmod(VF_Segment2D::AngleRad(end.x - start.x, end.y - start.y, 1e-7), std::numbers::pi);
        if (alpha > std::numbers::pi / 2.0)
            alpha = std::numbers::pi - alpha;
    }
    return {Toward(start.x, end.x, d * std::cos(alpha)), Toward(start.y, end.y, d * std::sin(alpha)), start.z};
}

double VF_Segment3D::CoordZ(API_Coord3D const& p, double const& tol) const
{
    const double t = std::fabs(tol);
    if (std::fabs(p.x - start.x) < t && std::fabs(p.y - start.y) < t)
        return start.z;
    if (std::fabs(p.x - end.x) < t && std::fabs(p.y - end.y) < t)
        return end.z;
    // The longer plan axis is the divisor, which limits rounding error. From (0, 0, 10) to (4, 0,
    // 2), p.x = 1 gives 2 + (−3) · 8 / (−4) = 8.
    if (std::fabs(end.y - start.y) > std::fabs(end.x - start.x))
        return end.z + (p.y - end.y) * (start.z - end.z) / (start.y - end.y);
    if (end.x == start.x)
        return start.z;  // both ends at one plan point: no slope to follow
    return end.z + (p.x - end.x) * (start.z - end.z) / (start.x - end.x);
}
