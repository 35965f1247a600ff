#include "framework/geometry/VF_Segment2D.hpp"

#include <cmath>
#include <numbers>

namespace {


double Cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

bool SamePoint(const API_Coord& a, const API_Coord& b)
{
    return std::fabs(a.x - b.x) < 1e-7 && std::fabs(a.y - b.y) < 1e-7;
}

// Extent test of q against the segment s0–s1: on x unless the segment is
// (nearly) vertical. The upper bound is fixed, the lower one uses t.
bool InExtent(const API_Coord& q, const API_Coord& s0, const API_Coord& s1, double t)
{
    if (s1.x < s0.x - t || s1.x > s0.x + t)
        return std::fmin(s0.x, s1.x) - t <= q.x && q.x <= std::fmax(s0.x, s1.x) + 1e-7;
    return std::fmin(s0.y, s1.y) - t <= q.y && q.y <= std::fmax(s0.y, s1.y) + 1e-7;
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
        alpha = std::fmod(alphaIfSlanted, std::numbers::pi);
        if (alpha > std::numbers::pi / 2.0)
            alpha = std::numbers::pi - alpha;
    }
    return {Toward(s.x, e.x, d * std::cos(alpha)), Toward(s.y, e.y, d * std::sin(alpha))};
}

VF_Line2D Scaled(const VF_Line2D& l1, double k1, const VF_Line2D& l2, double k2)
{
    VF_Line2D out = {k1 * l1.a + k2 * l2.a, k1 * l1.b + k2 * l2.b, k1 * l1.c + k2 * l2.c};
    if (std::fabs(out.a) < 0.001)
        out.a = 0.001;
    if (std::fabs(out.b) < 0.001)
        out.b = 0.001;
    return out;
}

}  // namespace

double VF_Segment2D::AngleRad(double const& dx, double const& dy, double const& tol)
{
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
    if (std::fabs(dx) < tol && std::fabs(dy) < tol)
        return 0.0;
    double w = std::atan2(dy, dx);
    if (w < 0.0)
        w += 2.0 * std::numbers::pi;
    return w;
}

int VF_Segment2D::Intersect(API_Coord const& a, API_Coord const& b, API_Coord& out) const
{
    const double dx = end.x - start.x, dy = end.y - start.y;
    const double den = dx * (b.y - a.y) - dy * (b.x - a.x);
    if (std::fabs(den) < 1e-5)
        return 0;
    const double s = ((start.y - a.y) * dx + (a.x - start.x) * dy) / den;
    double t;
    if (std::fabs(dx) >= 1e-5)
        t = (a.x + (b.x - a.x) * s - start.x) / dx;
    else
        t = ((b.y - a.y) * s + a.y - start.y) / dy;
    if (s < 0.0 || s > 1.0 || t < 0.0 || t > 1.0)
        return 0;
    out = {start.x + dx * t, start.y + dy * t};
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
    const double t = std::fabs(tol);
    const API_Coord& p0 = start;
    const API_Coord& p1 = end;
    const API_Coord& a = other.start;
    const API_Coord& b = other.end;
    const double c1 = Cross(p1.x - p0.x, p1.y - p0.y, a.x - p0.x, a.y - p0.y);
    const double c2 = Cross(p1.x - p0.x, p1.y - p0.y, b.x - p0.x, b.y - p0.y);
    if (std::fabs(c1) < t && InExtent(a, p0, p1, t))
        return 2;
    if (std::fabs(c2) < t) {
        if (InExtent(b, p0, p1, t))
            return 2;
        if (std::fabs(c1) < t)
            return 0;
    }
    if (c1 * c2 >= tol * tol)
        return 0;
    const double d1 = Cross(b.x - a.x, b.y - a.y, p0.x - a.x, p0.y - a.y);
    const double d2 = Cross(b.x - a.x, b.y - a.y, p1.x - a.x, p1.y - a.y);
    if (std::fabs(d1) < t && InExtent(p0, a, b, t))
        return 2;
    if (std::fabs(d2) < t) {
        if (InExtent(p1, a, b, t))
            return 2;
        if (std::fabs(d1) < t)
            return 0;
    }
    return d1 * d2 < tol * tol ? 1 : 0;
}

bool VF_Segment2D::CoordLieOn(API_Coord const& p, double const& tol) const
{
    if (SamePoint(start, end))
        return false;
    const double dx = start.x - end.x, dy = start.y - end.y;
    double u;
    bool near;
    if (std::fabs(dx) <= std::fabs(dy)) {
        u = (p.y - end.y) / dy;
        near = std::fabs(p.x - start.x * u - end.x * (1.0 - u)) < tol;
    } else {
        u = (p.x - end.x) / dx;
        near = std::fabs(p.y - start.y * u - end.y * (1.0 - u)) < tol;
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
    line = Scaled(av, lb, vb, la);
    const API_Coord t = {v.x + 0.001, (-line.a * (v.x + 0.001) - line.c) / line.b};
    const double kb = (t.y - v.y) * (b.x - v.x) - (b.y - v.y) * (t.x - v.x);
    const double ka = (t.y - a.y) * (v.x - a.x) - (t.x - a.x) * (v.y - a.y);
    if ((kb > 0.0) == (ka <= 0.0))
        line = Scaled(av, lb, vb, -la);
    return true;
}
