/*
 * Builds a chain of cubic Bézier segments from points and tangent records, evaluates it and
 * measures it by arc length. Value and Derivative both go through Locate to find the segment and
 * the local fraction. SplineLen integrates the speed taken from Derivative, and DivSplinePart
 * inverts that length numerically to place its division parameters.
 */
#include "host/geometry/Spline.hpp"

#include <cmath>

namespace Geometry {

namespace {

// 7-point Gauss–Legendre nodes and weights on [-1, 1].
constexpr double kNodes[7] = {0.0, 0.4058451513773972, -0.4058451513773972, 0.7415311855993945,
                              -0.7415311855993945, 0.9491079123427585, -0.9491079123427585};
constexpr double kWeights[7] = {0.4179591836734694, 0.3818300505051189, 0.3818300505051189, 0.2797053914892766,
                                0.2797053914892766, 0.1294849661688697, 0.1294849661688697};

}  // namespace

void SetBezierDirType(const API_Coord& prev, const API_Coord& cur, const API_Coord& next, DirType& dir)
{
    const double dx = next.x - prev.x, dy = next.y - prev.y;
    dir.dirAng = (dx == 0.0 && dy == 0.0) ? 0.0 : std::atan2(dy, dx);
    dir.lenPrev = std::hypot(cur.x - prev.x, cur.y - prev.y) / 3.0;
    dir.lenNext = std::hypot(next.x - cur.x, next.y - cur.y) / 3.0;
}

BezierDetails::BezierDetails(std::int32_t n, const API_Coord* points, const DirType* dirs, bool closed)
{
    // Unusable input leaves segments_ empty, the state that Value, Derivative and SplineLen test
    // for first.
    if (n < 2 || points == nullptr || dirs == nullptr)
        return;
    // Closing adds a segment from the last point back to the first: four points give 3 segments
    // open and 4 closed.
    const std::int32_t count = closed ? n : n - 1;
    segments_.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t j = (i + 1) % n;
        Segment& s = segments_[static_cast<std::size_t>(i)];
        s.p[0] = points[i];
        // Both handles at a point use the same dirAng, one added and one subtracted, so the
        // tangent keeps its direction across a joint.
        s.p[1] = {points[i].x + dirs[i].lenNext * std::cos(dirs[i].dirAng),
                  points[i].y + dirs[i].lenNext * std::sin(dirs[i].dirAng)};
        s.p[2] = {points[j].x - dirs[j].lenPrev * std::cos(dirs[j].dirAng),
                  points[j].y - dirs[j].lenPrev * std::sin(dirs[j].dirAng)};
        s.p[3] = points[j];
    }
}

void BezierDetails::Locate(double t, std::size_t& seg, double& u) const
{
    const double maxT = MaxParameter();
    // Negated so that NaN also becomes 0 and never reaches the integer cast.
    if (!(t > 0.0))
        t = 0.0;
    if (t > maxT)
        t = maxT;
    double whole = std::floor(t);
    // The end parameter belongs to the last segment: with 3 segments, t = 3 gives segment 2 and u
    // = 1, not an index past the end. The chain must not be empty here.
    if (whole >= maxT)
        whole = maxT - 1.0;
    seg = static_cast<std::size_t>(whole);
    u = t - whole;
}

API_Coord BezierDetails::Value(double t) const
{
    if (segments_.empty())
        return {0.0, 0.0};
    std::size_t seg;
    double u;
    Locate(t, seg, u);
    const API_Coord* p = segments_[seg].p;
    const double a = (1 - u) * (1 - u) * (1 - u), b = 3 * u * (1 - u) * (1 - u), c = 3 * u * u * (1 - u), d = u * u * u;
    return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y};
}

API_Coord BezierDetails::Derivative(double t) const
{
    if (segments_.empty())
        return {0.0, 0.0};
    std::size_t seg;
    double u;
    Locate(t, seg, u);
    const API_Coord* p = segments_[seg].p;
    // A segment spans one unit of t, so the derivative by u is also the derivative by t.
    const double a = 3 * (1 - u) * (1 - u), b = 6 * u * (1 - u), c = 3 * u * u;
    return {a * (p[1].x - p[0].x) + b * (p[2].x - p[1].x) + c * (p[3].x - p[2].x),
            a * (p[1].y - p[0].y) + b * (p[2].y - p[1].y) + c * (p[3].y - p[2].y)};
}

API_Coord GetSplineVal(const BezierDetails& details, double t) { return details.Value(t); }

namespace {

double Gauss(const BezierDetails& d, double a, double b)
{
    const double half = (b - a) / 2.0, mid = (a + b) / 2.0;
    double sum = 0.0;
    for (int i = 0; i < 7; ++i) {
        const API_Coord v = d.Derivative(mid + half * kNodes[i]);
        sum += kWeights[i] * std::hypot(v.x, v.y);
    }
    return sum * half;
}

double Adaptive(const BezierDetails& d, double a, double b, double whole, int depth)
{
    const double m = (a + b) / 2.0;
    const double left = Gauss(d, a, m), right = Gauss(d, m, b);
    // Halving stops once the two halves agree with the estimate for the whole; the depth limit
    // ends it where the speed is not smooth enough to converge.
    if (depth >= 30 || std::fabs(left + right - whole) <= 1e-10 * std::fabs(left + right) + 1e-300)
        return left + right;
    return Adaptive(d, a, m, left, depth + 1) + Adaptive(d, m, b, right, depth + 1);
}

}  // namespace

double SplineLen(const BezierDetails& details, double t0, double t1)
{
    if (details.segments_.empty())
        return 0.0;
    double sign = 1.0;
    if (t1 < t0) {
        std::swap(t0, t1);
        sign = -1.0;
    }
    t0 = std::fmax(t0, 0.0);
    t1 = std::fmin(t1, details.MaxParameter());
    double total = 0.0;
    // Integrate segment by segment: the derivative is smooth only inside one.
    for (double a = t0; a < t1;) {
        // From 0.5 to 2.25 the pieces are 0.5 to 1, 1 to 2 and 2 to 2.25.
        const double b = std::fmin(std::floor(a) + 1.0, t1);
        total += Adaptive(details, a, b, Gauss(details, a, b), 0);
        a = b;
    }
    return sign * total;
}

GS::Array<double> DivSplinePart(const GS::Array<API_Coord>& points, const GS::Array<DirType>& dirs, bool closed,
                                bool /*fromStart*/, const API_Coord& /*first*/, double step)
{
    GS::Array<double> result;
    const std::int32_t n = static_cast<std::int32_t>(points.GetSize());
    if (n < 2 || dirs.GetSize() < points.GetSize() || !(step > 0.0))
        return result;
    std::vector<API_Coord> pts(points.begin(), points.end());
    std::vector<DirType> ds(dirs.begin(), dirs.end());
    const BezierDetails details(n, pts.data(), ds.data(), closed);
    const double maxT = details.MaxParameter();
    const double total = SplineLen(details, 0.0, maxT);
    if (!(total > 0.0) || total / step > 1e7)  // refuse divisions that would not end
        return result;
    double t = 0.0, reached = 0.0;
    for (long k = 1;; ++k) {
        // Multiplying avoids the rounding drift of repeated addition. With total 10 and step 2.5
        // the targets are 2.5, 5 and 7.5; the tolerance below keeps 10 out even if rounding puts
        // it just short of the end.
        const double target = static_cast<double>(k) * step;
        if (target >= total - 1e-9 * total)
            break;
        // Newton steps from the previous parameter, kept inside a bracket.
        double lo = t, hi = maxT, x = t;
        double len = reached;
        for (int it = 0; it < 60; ++it) {
            const double f = len - target;
            if (std::fabs(f) <= 1e-10 * total)
                break;
            if (f < 0.0)
                lo = x;
            else
                hi = x;
            const API_Coord dv = details.Derivative(x);
            const double speed = std::hypot(dv.x, dv.y);
            // The derivative of arc length is the speed, hence the Newton step f / speed. Where
            // the speed is zero, or the step leaves the bracket, bisection takes over.
            double next = speed > 0.0 ? x - f / speed : (lo + hi) / 2.0;
            if (!(next > lo && next < hi))
                next = (lo + hi) / 2.0;
            // SplineLen is negative for a backward step, so len stays the arc length at x without
            // integrating from the start again.
            len += SplineLen(details, x, next);
            x = next;
        }
        t = x;
        reached = len;
        result.Push(t);
    }
    return result;
}

}  // namespace Geometry
