/*
 * Plan geometry on segments, circles, arcs and polygons: ordering loose segments into chains,
 * intersecting circles and lines, testing points against polygons, and turning arcs or node lists
 * into edges. The functions work on the caller's lists and output arguments; the only shared state
 * is gSegmentation, which ArcToSegms reads to decide how an arc is cut. Sorting and edge building
 * replace what the list held, while ArcToSegms adds to it and tests each new chord against what is
 * already there.
 */
#include "framework/geometry/SegmentTools.hpp"

#include <cmath>
#include <vector>

#include "framework/geometry/SegmentationData.hpp"

namespace {

constexpr double kChainTol = 5e-5;

// Compares per axis and in plan only, so ends of 3D segments that differ just in height count as
// joined.
template <typename P>
bool Equal(const P& a, const P& b)
{
    return std::fabs(a.x - b.x) < kChainTol && std::fabs(a.y - b.y) < kChainTol;
}

template <typename S>
void Reverse(S& s)
{
    const auto t = s.start;
    s.start = s.end;
    s.end = t;
}

// Moves the element at `from` to position `to` (to <= from), shifting the ones between up.
template <typename S>
void MoveTo(std::vector<S>& v, std::size_t from, std::size_t to)
{
    // The copy comes first because the shift overwrites v[from]. Shifting rather than swapping
    // keeps the other segments in their relative order.
    const S s = v[from];
    for (std::size_t i = from; i > to; --i)
        v[i] = v[i - 1];
    v[to] = s;
}

// Reorders and flips segments in place so that neighbours join end to start where they can; the
// count never changes. For example 1→2, 0→1 becomes 0→1, 1→2.
template <typename S>
void SortChain(VF_List<S>& list)
{
    const std::size_t n = static_cast<std::size_t>(list.GetCount());
    if (n < 2)
        return;
    std::vector<S> v(list.GetData(), list.GetData() + n);
    // Junctions first: a segment whose start or end two later segments share.
    std::size_t f = 0;
    // Only later segments are counted, so where three meet, the first goes to the front and the
    // other two stay available for chaining. The f segments gathered there are not touched by the
    // chain scan below.
    for (std::size_t i = 0; i + 1 < n; ++i) {
        int atStart = 0, atEnd = 0;
        for (std::size_t j = i + 1; j < n; ++j) {
            if (Equal(v[j].start, v[i].start) || Equal(v[j].end, v[i].start))
                ++atStart;
            if (Equal(v[j].start, v[i].end) || Equal(v[j].end, v[i].end))
                ++atEnd;
        }
        if (atStart >= 2 || atEnd >= 2)
            MoveTo(v, i, f++);
    }
    // Chains grow forwards at k + 1 and backwards at k. Restarts are bounded:
    // hostile data must not keep the scan going for ever.
    std::size_t restarts = 0;
    const std::size_t maxRestarts = 4 * n * n + 16;
    for (std::size_t k = f; k + 1 < n; ++k) {
        for (std::size_t j = k + 1; j < n; ++j) {
            // Two ends meet, so v[j] is flipped to lead onwards from v[k]: 0→1 and 2→1 become 0→1,
            // 1→2.
            if (Equal(v[k].end, v[j].end)) {
                Reverse(v[j]);
                MoveTo(v, j, k + 1);
                continue;
            }
            // Two starts meet: once flipped, v[j] ends where v[k] starts and goes in front of it.
            if (Equal(v[k].start, v[j].start) && restarts < maxRestarts) {
                Reverse(v[j]);
                MoveTo(v, j, k);
                ++restarts;
                j = k;  // the scan starts again after the new segment k
                continue;
            }
            if (Equal(v[k].start, v[j].end) && restarts < maxRestarts) {
                // Finds how far the chain from k already runs unbroken. If v[j] is part of that
                // run, the chain is a closed loop, and moving v[j] to the front would only rotate
                // it, again and again.
                std::size_t runEnd = k;
                while (runEnd + 1 <= j && Equal(v[runEnd].end, v[runEnd + 1].start))
                    ++runEnd;
                if (j > runEnd) {
                    MoveTo(v, j, k);
                    ++restarts;
                    j = k;
                    continue;
                }
            }
            if (j != k + 1 && Equal(v[k].end, v[j].start))
                MoveTo(v, j, k + 1);
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        list[static_cast<long>(i)] = v[i];
}

}  // namespace

void SegmsSortChain(VF_List<VF_Segment2D>& segments) { SortChain(segments); }

void Segms3DSortChain(VF_List<VF_Segment3D>& segments) { SortChain(segments); }

// Subtracting the two circle equations gives the line A·x + B·y + C = 0 through both crossings,
// which is then put into the first circle. Centres (0,0) and (6,0) with radii 5 give x = 3 and the
// points (3,-4) and (3,4). On false, p1 and p2 are left unchanged.
bool CirclesIntersections(API_Coord& c1, API_Coord& c2, double& r1, double& r2, API_Coord& p1, API_Coord& p2)
{
    const double A = 2.0 * (c1.x - c2.x), B = 2.0 * (c1.y - c2.y);
    const double C = (c2.x * c2.x + c2.y * c2.y - r2 * r2) - (c1.x * c1.x + c1.y * c1.y - r1 * r1);
    const double d = std::hypot(c1.x - c2.x, c1.y - c2.y);
    const double larger = r1 > r2 ? r1 : r2, smaller = r1 > r2 ? r2 : r1;
    // Circles that miss each other by less than 0.003, side by side or one within the other, still
    // count as touching.
    if (r1 + r2 - d <= -0.003 || smaller + d - larger <= -0.003)
        return false;
    if (d == 0.0)
        return false;  // concentric circles: no common chord
    double a, b, c, m = 0.0, q = 0.0, y0 = 0.0;
    // With nearly equal centre x the common line is horizontal and cannot be written as x = m·y +
    // q, so y is fixed and the quadratic is solved for x instead.
    const bool horizontal = std::fabs(A) < 1e-4;
    if (horizontal) {
        y0 = -C / B;
        a = 1.0;
        b = -2.0 * c1.x;
        c = c1.x * c1.x + c1.y * c1.y - r1 * r1 + y0 * y0 - 2.0 * c1.y * y0;
    } else {
        q = -C / A;
        m = -B / A;
        a = m * m + 1.0;
        b = 2.0 * m * q - 2.0 * c1.x * m - 2.0 * c1.y;
        c = q * q - 2.0 * c1.x * q + c1.x * c1.x + c1.y * c1.y - r1 * r1;
    }
    const double disc = b * b - 4.0 * a * c;
    // A near miss let through by the tolerance can give a negative discriminant; taking it as zero
    // makes both points the same.
    const double s = disc < 0.0 ? 0.0 : std::sqrt(disc);
    const double root1 = -(b + s) / (2.0 * a), root2 = -(b - s) / (2.0 * a);
    if (horizontal) {
        p1 = {root1, y0};
        p2 = {root2, y0};
    } else {
        p1 = {m * root1 + q, root1};
        p2 = {m * root2 + q, root2};
    }
    return true;
}

// Treats pa and pb as an endless line and the arc as its full circle, so callers must check for
// themselves that a point lies on the segment or arc. A tangent gives the same point twice. For
// the line y = 3 and radius 5 about the origin, p1 is (4,3) and p2 is (-4,3).
bool LineArcIntersections(API_Coord& pa, API_Coord& pb, API_Coord& centre, double& radius, API_Coord& p1, API_Coord& p2)
{
    const double A = pb.y - pa.y, B = pa.x - pb.x, C = pb.x * pa.y - pb.y * pa.x;
    // Solves for x unless the line is almost vertical, where the slope would blow up; then x is
    // expressed through y.
    const bool byX = std::fabs(pa.x - pb.x) > 1e-5;
    double m, q, a, b, c;
    if (byX) {
        m = -A / B;
        q = -C / B;
        a = 1.0 + m * m;
        b = 2.0 * m * q - 2.0 * centre.x - 2.0 * centre.y * m;
        c = centre.x * centre.x + centre.y * centre.y - radius * radius + q * q - 2.0 * centre.y * q;
    } else {
        if (A == 0.0)
            return false;  // a and b coincide: no line
        m = -B / A;
        q = -C / A;
        a = 1.0 + m * m;
        b = 2.0 * m * q - 2.0 * centre.y - 2.0 * centre.x * m;
        c = centre.x * centre.x + centre.y * centre.y - radius * radius + q * q - 2.0 * centre.x * q;
    }
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0)
        return false;
    const double root1 = (-b + std::sqrt(disc)) / (2.0 * a), root2 = (-b - std::sqrt(disc)) / (2.0 * a);
    if (byX) {
        p1 = {root1, m * root1 + q};
        p2 = {root2, m * root2 + q};
    } else {
        p1 = {m * root1 + q, root1};
        p2 = {m * root2 + q, root2};
    }
    return true;
}

bool IsPointInsidePoly(VF_Poly const& poly, API_Coord const& p)
{
    // Splitting arcs changes the polygon, so it is done on a copy and the caller's arcs survive.
    VF_Poly copy = poly;
    copy.SplitArcsToLineSegments(36, 0.001);
    long edge = 0;
    return copy.CoordInside(p, edge, 1e-7) == 1;
}

bool IsPointInsidePoly(VF_Poly const& poly, API_Coord3D const& p) { return IsPointInsidePoly(poly, API_Coord{p.x, p.y}); }

namespace {

// More chords than this per arc are not made: the crossing test of every
// chord against the list would not end in useful time.
constexpr long kMaxChords = 10000;

// A chord that IntersectNoExt reports as crossing the list is dropped, yet the caller carries on
// from its far end, so the resulting outline can have gaps.
void AddChord(const API_Coord& a, const API_Coord& b, VF_List<VF_Segment2D>& segments)
{
    const VF_Segment2D chord = {a, b};
    if (!chord.IntersectNoExt(segments))
        segments.AddData(chord, -1);
}

}  // namespace

// The sign of endAng - begAng gives the direction, and angles are in radians. Chords come either
// in a fixed number or at a fixed length, as gSegmentation says.
void ArcToSegms(VF_Arc const& arc, VF_List<VF_Segment2D>& segments)
{
    const double sweep = arc.endAng - arc.begAng;
    const bool ccw = sweep >= 0.0;
    if (gSegmentation.byCount) {
        const long n = gSegmentation.chordCount > kMaxChords ? kMaxChords : gSegmentation.chordCount;
        if (n < 1)
            return;
        const double step = sweep / static_cast<double>(n);
        API_Coord prev = arc.Coord(arc.begAng);
        for (long i = 1; i <= n; ++i) {
            // Each angle is computed from begAng rather than from the previous one, so rounding
            // does not build up along the arc.
            const API_Coord next = arc.Coord(arc.begAng + static_cast<double>(i) * step);
            AddChord(prev, next, segments);
            prev = next;
        }
        return;
    }
    const double length = gSegmentation.chordLength;
    if (!(length > 0.0) || sweep == 0.0)
        return;
    // A chord of length L spans the angle 2·asin(L / 2r). A length of a full diameter or more
    // would take asin to its limit or beyond, so the whole sweep becomes one chord.
    double step = (length >= 2.0 * arc.radius) ? std::fabs(sweep) : 2.0 * std::asin(length / (2.0 * arc.radius));
    if (std::fabs(sweep) / step > kMaxChords)
        step = std::fabs(sweep) / kMaxChords;
    if (!ccw)
        step = -step;
    auto before = [&](double a) { return ccw ? a < arc.endAng : a > arc.endAng; };
    API_Coord prev = arc.Coord(arc.begAng);
    double lastAngle = arc.begAng;
    for (long k = 1;; ++k) {
        const double a = arc.begAng + static_cast<double>(k) * step;
        if (!before(a))
            break;
        const API_Coord next = arc.Coord(a);
        AddChord(prev, next, segments);
        prev = next;
        lastAngle = a;
    }
    // Closes the remainder up to the exact end of the arc. With radius 10, length 10 and a sweep
    // of 1.571, the step is 1.047, so one full chord is followed by a shorter one from 1.047 to
    // 1.571.
    if (before(lastAngle))
        AddChord(prev, arc.Coord(arc.endAng), segments);
}

// Rebuilds edges from consecutive nodes, ignoring heights. A node of status 2 after one of status
// 0 is a point on an arc that ends at the node after it, so statuses 0, 2, 0, 0 give one arc and
// one straight edge. No edge is added from the last node back to the first.
void Coords3DLongToPrimsPoly(VF_List<VF_Coord3DLong>& nodes, VF_List<PrimPoly>& edges)
{
    edges.Reset();
    const long n = nodes.GetCount();
    if (n < 2)
        return;
    auto plan = [&](long i) { return API_Coord{nodes[i].c.x, nodes[i].c.y}; };
    for (long i = 0; i < n - 1;) {
        if (nodes[i].status == 0 && nodes[i + 1].status == 2 && i + 2 < n) {
            const API_Coord s = plan(i), m = plan(i + 1), e = plan(i + 2);
            if (VF_Arc::IsCollinear(s, m, e)) {
                // No circle through three points on a line: the edge is straight.
                edges.AddData({s, e, 1, {0.0, 0.0}, {0.0, 0.0}, 0.0}, -1);
            } else {
                const API_Coord c = VF_Arc::Origin(s, m, e);
                edges.AddData({s, e, 0, m, c, std::hypot(s.x - c.x, s.y - c.y)}, -1);
            }
            // Skips the point on the arc; the arc's end node becomes the start of the next edge.
            i += 2;
            continue;
        }
        edges.AddData({plan(i), plan(i + 1), 1, {0.0, 0.0}, {0.0, 0.0}, 0.0}, -1);
        i += 1;
    }
}
