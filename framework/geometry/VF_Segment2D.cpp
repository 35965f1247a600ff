/*
 * Answers plane geometry questions about segments: where two cross or touch, whether a point lies
 * on one, which point sits at a given distance, and which line bisects a shared corner. Crossing
 * tests rest on cross products held against tolerances derived from the coordinates involved. Both
 * CoordAtDistance forms work out a direction angle and hand it to one helper. No call changes a
 * segment.
 */
#include "framework/geometry/VF_Segment2D.hpp"
#include "framework/geometry/VF_Tolerance.hpp"

#include <cmath>
#include <numbers>

namespace {


constexpr double kCoordTol = 1e-7;

double Cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

bool SamePoint(const API_Coord& a, const API_Coord& b)
{
    const double t = VF_ScaledTolerance(kCoordTol, VF_Magnitude({a, b}));
    return std::fabs(a.x - b.x) < t && std::fabs(a.y - b.y) < t;
}

// The distance of q from the segment a–b (from a when the two coincide).
double Distance(const API_Coord& a, const API_Coord& b, const API_Coord& q)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    // u is q's projection as a fraction of a–b. For a (0, 0), b (4, 0), q (6, 1) it is 24 / 16 =
    // 1.5; clamping to 1 measures from b and gives √5.
    double u = len2 > 0.0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0.0;
    u = std::fmin(1.0, std::fmax(0.0, u));
    return std::hypot(q.x - a.x - u * dx, q.y - a.y - u * dy);
}

// The signed distance of q from the line through a and b (length len > 0).
double Side(const API_Coord& a, const API_Coord& b, double len, const API_Coord& q)
{
    return Cross(b.x - a.x, b.y - a.y, q.x - a.x, q.y - a.y) / len;
}

// Moves from `from` toward `to` by `step` (no move when they are equal).
double Toward(double from, double to, double step)
{
    if (from > to)
        return from - step;
    if (from < to)
        return from + step;
    return from;
}

API_Coord AtDistance(const API_Coord& s, const API_Coord& e, double d, double alphaIfSlanted)
{
    double alpha;
    if (std::fabs(s.x - e.x) < 1e-7)
        alpha = std::numbers::pi / 2.0;
    else if (std::fabs(s.y - e.y) < 1e-7)
        alpha = 0.0;
    else {
        // Folds the direction into the first quadrant, since Toward supplies the sign on each
        // axis: 300° becomes 120°, then 60°.
        alpha = std::fmod(alphaIfSlanted, std::numbers::pi);
        if (alpha > std::numbers::pi / 2.0)
            alpha = std::numbers::pi - alpha;
    }
    // d is not limited to the segment's length: a larger one runs past e, a negative one backward
    // from s.
    return {Toward(s.x, e.x, d * std::cos(alpha)), Toward(s.y, e.y, d * std::sin(alpha))};
}

VF_Line2D Scaled(const VF_Line2D& l1, double k1, const VF_Line2D& l2, double k2)
{
    VF_Line2D out = {k1 * l1.a + k2 * l2.a, k1 * l1.b + k2 * l2.b, k1 * l1.c + k2 * l2.c};
    // Small coefficients, negative ones included, become +0.001, which keeps b nonzero for the
    // division in Bisector.
    if (std::fabs(out.a) < 0.001)
        out.a = 0.001;
    if (std::fabs(out.b) < 0.001)
        out.b = 0.001;
    return out;
}

}  // namespace

double VF_Segment2D::AngleRad(double const& dx, double const& dy, double const& tol)
{
    // atan only yields angles between −π/2 and π/2, so the quadrant comes from the signs. With dx
    // > 0 and dy = 0 the sum is exactly 2π, which the next step brings back to 0.
    if (std::fabs(dx) >= tol) {
        double a = std::atan(dy / dx);
        if (dx < 0.0)
            a += std::numbers::pi;
        else if (dy <= 0.0)
            a += 2.0 * std::numbers::pi;
        if (a >= 2.0 * std::numbers::pi)
            a -= 2.0 * std::numbers::pi;
        if (a < 0.0)
            a += 2.0 * std::numbers::pi;
        return a;
    }
    if (std::fabs(dy) >= tol)
        return dy > 0.0 ? std::numbers::pi / 2.0 : 3.0 * std::numbers::pi / 2.0;
    return 0.0;
}

double VF_Segment2D::AngleRad(API_Coord const& a, API_Coord const& b, double const& tol)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    // Unlike the overload above, a small dx alone is not snapped to vertical; both differences
    // must be small.
    if (std::fabs(dx) < tol && std::fabs(dy) < tol)
        return 0.0;
    double w = std::atan2(dy, dx);
    if (w < 0.0)
        w += 2.0 * std::numbers::pi;
    return w;
}

int VF_Segment2D::Intersect(API_Coord const& a, API_Coord const& b, API_Coord& out) const
{
    const double dx = end.x - start.x, dy = end.y - start.y, ex = b.x - a.x, ey = b.y - a.y;
    const double den = Cross(dx, dy, ex, ey);
    // Parallel when the shorter segment drifts off the longer one's direction
    // by no more than the coordinate tolerance along its length (a cross
    // product is an area: it is held against a length times a distance).
    const double longest = std::fmax(std::hypot(dx, dy), std::hypot(ex, ey));
    const double t = VF_ScaledTolerance(kCoordTol, VF_Magnitude({start, end, a, b}));
    // The negated comparison also returns 0 for a NaN product. Collinear overlaps stop here too,
    // with out untouched.
    if (!(std::fabs(den) > t * longest))
        return 0;
    const double wx = a.x - start.x, wy = a.y - start.y;
    // For this segment (0, 0)–(4, 0) and a–b (1, −1)–(1, 1), den is 8, s = 4 / 8 = 0.5 and u = 2 /
    // 8 = 0.25, so out is (1, 0).
    const double s = Cross(wx, wy, dx, dy) / den;  // along a–b
    const double u = Cross(wx, wy, ex, ey) / den;  // along this segment
    if (s < 0.0 || s > 1.0 || u < 0.0 || u > 1.0)
        return 0;
    out = {start.x + dx * u, start.y + dy * u};
    return 1;
}

int VF_Segment2D::IntersectNoExt(VF_Segment2D const& other, API_Coord& out) const
{
    out = {0.0, 0.0};
    if (SamePoint(other.start, start) || SamePoint(other.start, end) || SamePoint(other.end, start) ||
        SamePoint(other.end, end))
        return 0;
    return Intersect(other.start, other.end, out);
}

bool VF_Segment2D::IntersectNoExt(VF_List<VF_Segment2D>& list) const
{
    API_Coord p;
    for (long i = 0; i < list.GetCount(); ++i)
        if (IntersectNoExt(list[i], p) != 0)
            return true;
    return false;
}

int VF_Segment2D::Intersect_ChkTouch(VF_Segment2D const& other, double const& tol) const
{
    const API_Coord &p0 = start, &p1 = end, &q0 = other.start, &q1 = other.end;
    const double t = VF_ScaledTolerance(tol, VF_Magnitude({p0, p1, q0, q1}));
    // Tested before crossing, so a meeting at an end gives 2, not 1. Overlapping collinear
    // segments also give 2, as an end of one lies on the other.
    if (Distance(p0, p1, q0) <= t || Distance(p0, p1, q1) <= t || Distance(q0, q1, p0) <= t ||
        Distance(q0, q1, p1) <= t)
        return 2;
    // No end lies on the other segment: they cross when each one's ends lie
    // clearly on either side of the other's line.
    const double lp = std::hypot(p1.x - p0.x, p1.y - p0.y), lq = std::hypot(q1.x - q0.x, q1.y - q0.y);
    // Side divides by these lengths, so segments no longer than the tolerance must leave first.
    if (!(lp > t && lq > t))
        return 0;
    const double a0 = Side(p0, p1, lp, q0), a1 = Side(p0, p1, lp, q1);
    const double b0 = Side(q0, q1, lq, p0), b1 = Side(q0, q1, lq, p1);
    const bool across = (a0 > t && a1 < -t) || (a0 < -t && a1 > t);
    const bool back = (b0 > t && b1 < -t) || (b0 < -t && b1 > t);
    return across && back ? 1 : 0;
}

bool VF_Segment2D::CoordLieOn(API_Coord const& p, double const& tol) const
{
    if (SamePoint(start, end))
        return false;
    const double t = VF_ScaledTolerance(tol, VF_Magnitude({start, end, p}));
    const double dx = start.x - end.x, dy = start.y - end.y;
    double u;
    bool near;
    // Dividing by the larger difference keeps steep and vertical segments solvable. u is the
    // weight of start: 1 there, 0 at end. The tolerance applies only across the other axis, so a
    // point just past an end fails.
    if (std::fabs(dx) <= std::fabs(dy)) {
        u = (p.y - end.y) / dy;
        near = std::fabs(p.x - start.x * u - end.x * (1.0 - u)) < t;
    } else {
        u = (p.x - end.x) / dx;
        near = std::fabs(p.y - start.y * u - end.y * (1.0 - u)) < t;
    }
    return near && u >= 0.0 && u <= 1.0;
}

API_Coord VF_Segment2D::CoordAtDistance(double const& d) const
{
    return AtDistance(start, end, d, AngleRad(end.x - start.x, end.y - start.y, 1e-7));
}

API_Coord VF_Segment2D::CoordAtDistance(API_Coord const& a, API_Coord const& b, double const& d)
{
    return AtDistance(a, b, d, AngleRad(a, b, 1e-5));
}

bool VF_Segment2D::Bisector(VF_Segment2D const& other, VF_Line2D& line) const
{
    API_Coord v, a, b;
    if (SamePoint(start, other.start)) {
        v = start, a = end, b = other.end;
    } else if (SamePoint(start, other.end)) {
        v = start, a = end, b = other.start;
    } else if (SamePoint(end, other.start)) {
        v = end, a = start, b = other.end;
    } else if (SamePoint(end, other.end)) {
        v = end, a = start, b = other.start;
    } else {
        return false;
    }
    const double la = std::hypot(v.x - a.x, v.y - a.y);
    const double lb = std::hypot(v.x - b.x, v.y - b.y);
    const VF_Line2D av = {v.y - a.y, a.x - v.x, a.y * v.x - a.x * v.y};
    const VF_Line2D vb = {v.y - b.y, b.x - v.x, b.y * v.x - b.x * v.y};
    // Each line's normal is as long as its arm; weighting by the other arm's length evens them
    // out, so their sum bisects the angle.
    line = Scaled(av, lb, vb, la);
    const API_Coord t = {v.x + 0.001, (-line.a * (v.x + 0.001) - line.c) / line.b};
    const double kb = (t.y - v.y) * (b.x - v.x) - (b.y - v.y) * (t.x - v.x);
    const double ka = (t.y - a.y) * (v.x - a.x) - (t.x - a.x) * (v.y - a.y);
    // Unlike signs of kb and ka mean the sample point t is outside the angle, so the difference is
    // used instead. For a (1, 0), v (0, 0), b (0, 1), t is (0.001, 0.001), both are −0.001 and the
    // sum stays.
    if ((kb > 0.0) == (ka <= 0.0))
        line = Scaled(av, lb, vb, -la);
    return true;
}
