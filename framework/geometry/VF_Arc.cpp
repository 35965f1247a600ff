/*
 * Builds arcs from two end points plus a centre, a sweep or a third point, and turns them into
 * points, lengths and hit tests. The Set overloads reduce their input to a centre, a radius and
 * two angles whose signed difference carries both extent and direction. Coord maps an angle back
 * to a point, and both GetArcCos overloads sample the arc through it, so one of the Set calls (or
 * filled fields) has to come first. Degenerate input ends in SetNull, which callers can detect
 * with IsNull.
 */
#include "framework/geometry/VF_Arc.hpp"

#include <cmath>
#include <numbers>

#include "framework/geometry/VF_Tolerance.hpp"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Counts beyond this are clamped: a setting read from outside must not make
// an arc allocate without bound.
constexpr long kMaxParts = 1000000;

void To3D(const VF_List<API_Coord>& in, VF_List<API_Coord3D>& out)
{
    out.SetSize(in.GetCount(), true);
    // The second bound keeps the writes inside the output if it holds fewer slots than were asked
    // for.
    for (long i = 0; i < in.GetCount() && i < out.GetCount(); ++i)
        out[i] = {in[i].x, in[i].y, 0.0};
}

}  // namespace

void VF_Arc::SetNull()
{
    centre = {0.0, 0.0};
    begAng = endAng = radius = radius2 = 0.0;
    // A ratio of 1 sends Length down its circular branch, where the zero radius gives 0.
    ratio = 1.0;
    rotation = 0.0;
}

double VF_Arc::PointAngle(API_Coord const& c, API_Coord const& p)
{
    const double dx = p.x - c.x, dy = p.y - c.y;
    // This close to the centre atan2 would return the direction of rounding noise.
    if (std::fabs(dx) < 1e-5 && std::fabs(dy) < 1e-5)
        return 0.0;
    double w = std::atan2(dy, dx);
    // atan2 answers in [-π, π]; a point straight below the centre gives -π/2 and becomes 3π/2.
    if (w < 0.0)
        w += kTwoPi;
    return w;
}

void VF_Arc::GridAngles(double start, double end, double h, VF_List<double>& angles)
{
    // Multiples of h strictly between start and end, in the sweep's direction;
    // a multiple within rounding of the end is the end itself.
    const double eps = h * 1e-9;
    if (end > start) {
        // The floor plus one skips a start that is itself a multiple. With h = π/4, start 0.1 and
        // end 2.0 the angles are 0.785 and 1.571; the next, 2.356, is past the end.
        for (double k = std::floor(start / h) + 1.0; k * h < end - eps; k += 1.0)
            angles.AddData(k * h, -1);
    } else {
        for (double k = std::ceil(start / h) - 1.0; k * h > end + eps; k -= 1.0)
            angles.AddData(k * h, -1);
    }
}

double VF_Arc::GridStep(double step)
{
    // Rounding the exponent down keeps the result at or below the step: 0.5/π is 0.159, its log2
    // is -2.65, so the power is 1/8 and the result π/8 = 0.393. The step must be positive.
    const float power = std::pow(2.0f, static_cast<float>(std::floor(std::log2(step / std::numbers::pi))));
    return std::numbers::pi * static_cast<double>(power);
}

void VF_Arc::Set(API_Coord const& beg, API_Coord const& end, API_Coord const& c, bool clockwise)
{
    ratio = 1.0;
    rotation = 0.0;
    centre = c;
    // The radius comes from beg alone; end contributes just its direction.
    radius = std::hypot(beg.x - c.x, beg.y - c.y);
    begAng = PointAngle(c, beg);
    endAng = PointAngle(c, end);
    if (std::fabs(endAng - begAng) < 1e-5) {
        SetNull();
        return;
    }
    // Both angles start in one turn, so the end is moved by a turn when it lies on the wrong side.
    // Clockwise from 1.0 to 2.0 turns the end into -4.283, a sweep of -5.283.
    if (clockwise && endAng > begAng)
        endAng -= kTwoPi;
    else if (!clockwise && begAng > endAng)
        endAng += kTwoPi;
    radius2 = radius;
}

void VF_Arc::Set(API_Coord const& beg, API_Coord const& end, double const& sweep)
{
    ratio = 1.0;
    rotation = 0.0;
    if (std::fabs(sweep) < 1e-5) {
        SetNull();
        return;
    }
    const API_Coord m = {(beg.x + end.x) / 2.0, (beg.y + end.y) / 2.0};
    const double dx = end.x - beg.x, dy = end.y - beg.y;
    // At a half turn the chord is a diameter, so its middle is the centre, and the tangent below
    // would grow without bound.
    if (std::fabs(std::fabs(sweep) - std::numbers::pi) <= 1e-5) {
        centre = m;
    } else {
        // The centre lies off the chord's middle along its normal, and the sign of k picks the
        // side. From (0,0) to (2,0) with sweep π/2, k is 0.5 and the centre (1,1); a sweep of -π/2
        // gives (1,-1).
        const double k = 1.0 / (2.0 * std::tan(sweep / 2.0));
        centre = {m.x - k * dy, m.y + k * dx};
    }
    radius = radius2 = std::hypot(centre.x - beg.x, centre.y - beg.y);
    begAng = PointAngle(centre, beg);
    // The end angle is not brought back into one turn, so that end minus begin stays equal to the
    // sweep.
    endAng = begAng + sweep;
}

void VF_Arc::Set(API_Coord const& beg, API_Coord const& end, API_Coord const& through, bool* clockwise)
{
    ratio = 1.0;
    rotation = 0.0;
    if (IsCollinear(beg, end, through)) {
        SetNull();  // no circle: the caller keeps the edge straight
        return;
    }
    centre = Origin(beg, end, through);
    radius = std::hypot(centre.x - beg.x, centre.y - beg.y);
    begAng = PointAngle(centre, beg);
    endAng = PointAngle(centre, end);
    if (std::fabs(endAng - begAng) < 1e-5) {
        SetNull();
        return;
    }
    if (clockwise != nullptr) {
        if (*clockwise && endAng > begAng)
            endAng -= kTwoPi;
        else if (!*clockwise && begAng > endAng)
            endAng += kTwoPi;
    } else {
        // Without a forced direction the third point decides. With begin 0.5, end 2.0 and that
        // point at 3.0, the direct way misses it, so the end becomes -4.283 and the arc runs
        // clockwise through it.
        const double w = PointAngle(centre, through);
        if (endAng > begAng) {
            if (w < begAng || w > endAng)
                endAng -= kTwoPi;
        } else if (w < endAng || w > begAng) {
            endAng += kTwoPi;
        }
    }
    radius2 = radius;
}

bool VF_Arc::IsCollinear(API_Coord const& p1, API_Coord const& p2, API_Coord const& p3)
{
    // Twice the triangle's area against its longest side: the height of the
    // third point over that side.
    const double twiceArea = std::fabs((p2.x - p1.x) * (p3.y - p1.y) - (p3.x - p1.x) * (p2.y - p1.y));
    const double l12 = std::hypot(p2.x - p1.x, p2.y - p1.y);
    const double l13 = std::hypot(p3.x - p1.x, p3.y - p1.y);
    const double l23 = std::hypot(p3.x - p2.x, p3.y - p2.y);
    const double longest = std::fmax(l12, std::fmax(l13, l23));
    // The comparison is negated so that NaN also counts as collinear, as do coincident points,
    // where both sides are zero.
    return !(twiceArea > VF_ScaledTolerance(1e-7, VF_Magnitude({p1, p2, p3})) * longest) || !std::isfinite(twiceArea);
}

API_Coord VF_Arc::Origin(API_Coord const& p1, API_Coord const& p2, API_Coord const& p3)
{
    // Relative to p2, so that survey coordinates keep their precision.
    const double x1 = p1.x - p2.x, y1 = p1.y - p2.y, x3 = p3.x - p2.x, y3 = p3.y - p2.y;
    const double s1 = x1 * x1 + y1 * y1, s3 = x3 * x3 + y3 * y3;
    const double d = x3 * y1 - x1 * y3;
    if (d == 0.0 || !std::isfinite(s1 / d) || !std::isfinite(s3 / d))
        return {(p1.x + p3.x) / 2.0, (p1.y + p3.y) / 2.0};
    // The circumcentre as an offset from p2: (1,0), (0,0), (0,1) give d = -1 and the centre (0.5,
    // 0.5).
    return {p2.x + (y1 * s3 - y3 * s1) / (2.0 * d), p2.y - (s3 * x1 - s1 * x3) / (2.0 * d)};
}

API_Coord3D VF_Arc::Origin(API_Coord3D const& p1, API_Coord3D const& p2, API_Coord3D const& p3)
{
    // The circle is found in plan; heights play no part, and the result takes that of the middle
    // argument.
    const API_Coord c = Origin(API_Coord{p1.x, p1.y}, API_Coord{p2.x, p2.y}, API_Coord{p3.x, p3.y});
    return {c.x, c.y, p2.z};
}

API_Coord VF_Arc::Coord(double angle) const
{
    // For an ellipse the angle is the curve's parameter, not the direction in which the point is
    // seen from the centre.
    double ox = radius * std::cos(angle), oy = radius2 * std::sin(angle);
    if (std::fabs(rotation) >= 1e-7) {
        const double c = std::cos(rotation), s = std::sin(rotation);
        const double rx = ox * c - oy * s, ry = ox * s + oy * c;
        ox = rx;
        oy = ry;
    }
    return {centre.x + ox, centre.y + oy};
}

double VF_Arc::Length() const
{
    if (ratio == 1.0)
        return std::fabs(endAng - begAng) * radius;
    // An ellipse is measured approximately, as a circle whose radius is the root mean square of
    // the two semi-axes.
    return std::fabs(endAng - begAng) * std::sqrt((radius * radius + radius2 * radius2) / 2.0);
}

bool VF_Arc::IsPointOver(API_Coord const& p, double const& tolerance) const
{
    // The tolerance grows with the coordinates' magnitude and keeps its sign.
    const double tol = std::copysign(VF_ScaledTolerance(tolerance, VF_Magnitude({p, centre})), tolerance);
    if (std::fabs(std::hypot(p.x - centre.x, p.y - centre.y) - radius) >= std::fabs(tol))
        return false;
    double w = PointAngle(centre, p);
    const double ta = tol / radius;
    double lo = std::fmin(begAng, endAng);
    const double hi = std::fmax(begAng, endAng);
    if (std::fabs(ta) <= hi - lo) {
        // A span of one full turn moves lo up to hi, which the next test recognises as a whole
        // circle.
        lo += std::trunc((hi - lo + ta) / kTwoPi) * kTwoPi;
        if (std::fabs(hi - lo) < std::fabs(ta))
            return true;  // a whole circle
    }
    if (std::fabs(w - lo) < std::fabs(ta))
        return true;
    if (w >= lo) {
        w -= std::trunc((ta + w - lo) / kTwoPi) * kTwoPi;
    } else {
        // Lifts the angle into the turn that begins at lo. For an arc from 6.0 to 7.0, a point at
        // 0.5 becomes 6.783 and lies on it.
        w += (std::trunc((ta + lo - w) / kTwoPi) + 1.0) * kTwoPi;
        // A point just before the start lands almost a full turn above it and still counts as on
        // the start.
        if (std::fabs(w - lo - kTwoPi) < std::fabs(ta))
            return true;
    }
    return w <= hi;
}

void VF_Arc::GetArcCos(VF_List<API_Coord>& list, long const& n)
{
    list.Reset();
    list.AddData(Coord(begAng), -1);
    const long parts = n > kMaxParts ? kMaxParts : n;
    if (parts <= 0)
        return;
    const double step = (endAng - begAng) / static_cast<double>(parts);
    // Each angle is computed from the start instead of being accumulated, so rounding does not
    // build up towards the end.
    for (long i = 1; i <= parts; ++i)
        list.AddData(Coord(begAng + static_cast<double>(i) * step), -1);
}

void VF_Arc::GetArcCos(VF_List<API_Coord>& list, long nLarge, long nSmall, double radiusLimit)
{
    list.Reset();
    // Unusable settings leave the list empty; the negated test also rejects a NaN limit.
    if (nLarge < 1 || nSmall < 1 || !(radiusLimit > 0.0))
        return;
    list.AddData(Coord(begAng), -1);
    long n = radius > radiusLimit ? nLarge : nSmall;
    if (n < 3)
        n = 3;
    if (n > kMaxParts)
        n = kMaxParts;
    const double sweep = std::fabs(endAng - begAng);
    if (sweep > 0.0) {
        // The grid step is at most sweep/n, so n is a minimum. A quarter circle from angle 0 with
        // n = 3 gets step π/8, hence four parts and five points.
        const double h = GridStep(sweep / static_cast<double>(n));
        double start = begAng, end = endAng;
        // The grid step divides a full turn evenly, so moving both angles by whole turns leaves
        // the points unchanged.
        while (start < 0.0) {
            start += kTwoPi;
            end += kTwoPi;
        }
        VF_List<double> angles;
        GridAngles(start, end, h, angles);
        for (long i = 0; i < angles.GetCount(); ++i)
            list.AddData(Coord(angles[i]), -1);
    }
    // The end is added outside the grid, so the arc closes on it even when it is no multiple of
    // the step.
    list.AddData(Coord(endAng), -1);
}

void VF_Arc::GetArcCos3D(VF_List<API_Coord3D>& list, long const& n)
{
    VF_List<API_Coord> work;
    GetArcCos(work, n);
    To3D(work, list);
}

void VF_Arc::GetArcCos3D(VF_List<API_Coord3D>& list, long nLarge, long nSmall, double radiusLimit)
{
    VF_List<API_Coord> work;
    GetArcCos(work, nLarge, nSmall, radiusLimit);
    To3D(work, list);
}
