/*
 * Keeps one contour in three lists and reads, measures, tests, segments and writes it. edges[k]
 * describes the edge leaving vertex k: -1 for a straight one, otherwise an index into arcs. A
 * closed contour has as many edges as vertices and does not repeat its first vertex; an open one
 * has one edge fewer. positiveArea holds the sign of Area, and SetOrientation relies on it, so
 * readers set it once the lists are filled. CoordInside, Intersect and Centroid use the chords
 * between vertices, while Area, Get2DBox and the segmenting methods follow the arcs.
 */
#include "framework/geometry/VF_Poly.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "framework/geometry/VF_PolyElement.hpp"
#include "framework/geometry/VF_Segment2D.hpp"
#include "framework/geometry/VF_Tolerance.hpp"
#include "framework/geometry/VF_Vector2D.hpp"
#include "host/types/ApiElements.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kCoordEps = 1e-7;

bool Near(const API_Coord& a, const API_Coord& b, double t)
{
    return std::fabs(a.x - b.x) < t && std::fabs(a.y - b.y) < t;
}

// The C++ remainder keeps the sign of a, so n is added before the second one: Mod(-1, 4) is 3.
long Mod(long a, long n) { return ((a % n) + n) % n; }

// Chord count that keeps every chord within 1 mm of the arc.
long MillimetreParts(double radius, double sweep)
{
    // Below this radius the argument of acos would turn negative, and for still smaller radii
    // leave its domain.
    if (radius < 0.001)
        return 3;
    // A chord over the angle 2 * acos(1 - s / r) bulges by s. For radius 1 and a full turn that
    // angle is 0.0894, 6.283 / 0.0894 is 70.2, and 71 parts result.
    const long n = static_cast<long>(std::trunc(std::fabs(sweep) / (2.0 * std::acos(1.0 - 0.001 / radius)) + 1.0));
    return n < 3 ? 3 : n;
}

// Whether the absolute angle a lies on the arc's angular range, within 1e-7.
bool AngleOnArc(const VF_Arc& arc, double a)
{
    const double lo = std::fmin(arc.begAng, arc.endAng), hi = std::fmax(arc.begAng, arc.endAng);
    if (hi - lo >= kTwoPi - 1e-7)
        return true;
    // Moves a by whole turns into the turn that starts at lo. For an arc from 1.5π to 2.5π the
    // angle 0 becomes 0.5π, which is within the range of π.
    double w = a - lo;
    w -= std::floor(w / kTwoPi) * kTwoPi;  // 0 … 2π above lo
    // The second test catches an angle a hair below lo, which the shift has sent to nearly a full
    // turn.
    return w <= hi - lo + 1e-7 || w >= kTwoPi - 1e-7;
}

}  // namespace

// ---------------------------------------------------------------------------
// Basic helpers

void VF_Poly::Clear()
{
    vertices.Reset();
    arcs.Reset();
    edges.Reset();
    positiveArea = false;
}

bool VF_Poly::HasArcEdge() const
{
    for (long k = 0; k < edges.GetCount(); ++k)
        if (edges[k] >= 0)
            return true;
    return false;
}

bool VF_Poly::IsClosed() const
{
    const long n = vertices.GetCount();
    // Two vertices enclose something only if an edge between them is an arc; two straight edges
    // would just run there and back.
    return n >= 2 && edges.GetCount() == n && !(n == 2 && !HasArcEdge());
}

// Null stands for a straight edge as well as for an index out of range. The pointer leads into the
// arcs list, so it must not be kept across changes to that list.
const VF_Arc* VF_Poly::EdgeArc(long edge) const
{
    if (edge < 0 || edge >= edges.GetCount())
        return nullptr;
    const long a = edges[edge];
    return (a >= 0 && a < arcs.GetCount()) ? &arcs[a] : nullptr;
}

// The modulo makes the closing edge, which leaves the last vertex, end at vertex 0.
API_Coord VF_Poly::EdgeEnd(long edge) const { return vertices[(edge + 1) % vertices.GetCount()]; }

double VF_Poly::EdgeLength(long edge) const
{
    if (const VF_Arc* arc = EdgeArc(edge))
        return arc->Length();
    const API_Coord a = vertices[edge], b = EdgeEnd(edge);
    return std::hypot(b.x - a.x, b.y - a.y);
}

// ---------------------------------------------------------------------------
// Readers

bool VF_Poly::Set(API_Polygon const& poly, API_Coord** coords, int** pends, API_PolyArc** parcs,
                  VF_Poly_Orientation orientation)
{
    // Reads the first contour only; holes are left to VF_HPoly. Missing arrays or counts below 1
    // give an empty contour and still return true.
    Clear();
    if (coords == nullptr || pends == nullptr || poly.nCoords < 1 || poly.nSubPolys < 1)
        return true;
    const long coordCount = BMGetHandleSize(reinterpret_cast<GSHandle>(coords)) / static_cast<long>(sizeof(API_Coord));
    long last = (*pends)[1];
    if (last > poly.nCoords)
        last = poly.nCoords;
    // A handle with coordCount slots ends at index coordCount - 1, as slot 0 is present but
    // unused.
    if (last >= coordCount)
        last = coordCount - 1;
    if (last < 1)
        return true;
    const long arcCount = (parcs != nullptr && poly.nArcs > 0)
                              ? std::min<long>(poly.nArcs, BMGetHandleSize(reinterpret_cast<GSHandle>(parcs)) /
                                                               static_cast<long>(sizeof(API_PolyArc)))
                              : 0;
    vertices.AddData((*coords)[1], -1);
    for (long i = 1; i < last; ++i) {
        const API_Coord next = (*coords)[i + 1];
        long arcIndex = -1;
        for (long a = 0; a < arcCount; ++a)
            if ((*parcs)[a].begIndex == i) {
                VF_Arc arc;
                arc.Set((*coords)[i], next, (*parcs)[a].arcAngle);
                if (!arc.IsNull()) {
                    arcIndex = arcs.GetCount();
                    arcs.AddData(arc, -1);
                }
                break;
            }
        vertices.AddData(next, -1);
        edges.AddData(arcIndex, -1);
    }
    // Without a closing repetition the contour stays open, with one edge fewer than vertices. The
    // comparison is exact here, not within kCoordEps.
    const long n = vertices.GetCount();
    if (n >= 2 && vertices[n - 1].x == vertices[0].x && vertices[n - 1].y == vertices[0].y)
        vertices.DeleteLast();  // the closing repetition: its edge entry now closes the contour
    positiveArea = Area() > 0.0;
    SetOrientation(orientation);
    return true;
}

// Each vertex is added together with a straight edge leaving it, and a marker that follows turns
// that edge into an arc. In mode 0 the marker is the arc's centre, in mode 1 a point on the arc,
// and in mode 2 the centre followed by a point on the arc. The node after these is the arc's end
// and becomes the next vertex. A marker with no vertex before it is read as a vertex.
void VF_Poly::Set(VF_List<VF_CoordLong>& nodes, int mode)
{
    Clear();
    const long count = nodes.GetCount();
    if (count < 2)
        return;
    // Indices past the end wrap round, so an arc at the end of the list can finish at the first
    // node.
    auto entry = [&](long i) -> const VF_CoordLong& { return nodes[i < count ? i : i - count]; };
    auto isMarker = [mode](long status) {
        return (mode == 1) ? status == 2 : (mode == 0 || mode == 2) && status == 900;
    };
    for (long i = 0; i < count; ++i) {
        const VF_CoordLong& e = nodes[i];
        if (isMarker(e.status) && vertices.GetCount() > 0) {
            const API_Coord from = vertices[vertices.GetCount() - 1];
            VF_Arc arc;
            if (mode == 0) {
                arc.Set(from, entry(i + 1).c, e.c, false);
            } else if (mode == 1) {
                arc.Set(from, entry(i + 1).c, e.c, nullptr);
            } else {
                // The three points fix the arc, so the centre in the marker itself is not used.
                arc.Set(from, entry(i + 2).c, entry(i + 1).c, nullptr);
                ++i;  // the arc's middle point
            }
            // Three points on a line (or a null sweep) keep the edge straight.
            if (!arc.IsNull()) {
                edges[edges.GetCount() - 1] = arcs.GetCount();
                arcs.AddData(arc, -1);
            }
            continue;
        }
        vertices.AddData(e.c, -1);
        edges.AddData(-1, -1);
        if (e.status == -1)
            break;
    }
    long n = vertices.GetCount();
    // In this notation a contour that ends with an arc has one more entry at the same place to
    // carry the -1. It goes first, so that the test below then meets the real closing vertex.
    if (mode == 2 && n >= 3 && Near(vertices[n - 1], vertices[n - 2], kCoordEps)) {
        vertices.DeleteLast();
        edges.DeleteLast();
        --n;
    }
    if (n >= 2 && Near(vertices[n - 1], vertices[0], kCoordEps)) {
        // The last vertex repeats the first: its own entry goes, the entry of
        // the edge that reached it now closes the contour.
        vertices.DeleteLast();
        edges.DeleteData(edges.GetCount() - 1);
    }
    positiveArea = Area() > 0.0;
}

void VF_Poly::Set(VF_List<VF_Coord3DLong>& nodes)
{
    VF_List<API_Coord> points;
    // Heights and status values are dropped: every node becomes a vertex with straight edges, and
    // the contour is closed only if the last point repeats the first.
    for (long i = 0; i < nodes.GetCount(); ++i)
        points.AddData({nodes[i].c.x, nodes[i].c.y}, -1);
    Set(points, false);
}

void VF_Poly::Set(VF_List<API_Coord>& points, bool close)
{
    Set(points.GetData(), points.GetCount(), close);
}

void VF_Poly::Set(const API_Coord* points, long n, bool close)
{
    Clear();
    if (n < 2)
        return;
    const bool repeats = Near(points[n - 1], points[0], kCoordEps);
    const long keep = repeats ? n - 1 : n;
    // Sized once: appending point by point would move the whole list each time.
    vertices.SetSize(keep, false);
    for (long i = 0; i < keep && i < vertices.GetCount(); ++i)
        vertices[i] = points[i];
    // Four distinct points give three edges, or four with close set. Five points whose last
    // repeats the first keep four vertices and four edges whatever close says.
    const long edgeCount = (repeats || close) ? keep : keep - 1;
    edges.SetSize(edgeCount, false);
    for (long k = 0; k < edges.GetCount(); ++k)
        edges[k] = -1;
    positiveArea = Area() > 0.0;
}

void VF_Poly::Set(VF_List<API_Coord3D>& points, bool close)
{
    Clear();
    const long n = points.GetCount();
    if (n < 2)
        return;
    const API_Coord3D& a = points[0];
    const API_Coord3D& b = points[n - 1];
    // The height takes part in this test, so a run that ends straight above its start is not taken
    // as closed by repetition, although the height is not stored.
    const bool repeats = std::fabs(a.x - b.x) < kCoordEps && std::fabs(a.y - b.y) < kCoordEps &&
                         std::fabs(a.z - b.z) < kCoordEps;
    const long keep = repeats ? n - 1 : n;
    vertices.SetSize(keep, false);
    for (long i = 0; i < keep && i < vertices.GetCount(); ++i)
        vertices[i] = {points[i].x, points[i].y};
    const long edgeCount = (repeats || close) ? keep : keep - 1;
    edges.SetSize(edgeCount, false);
    for (long k = 0; k < edges.GetCount(); ++k)
        edges[k] = -1;
    positiveArea = Area() > 0.0;
}

void VF_Poly::SetOrientation(VF_Poly_Orientation orientation)
{
    if (orientation == VF_Poly_Orientation_Keep)
        return;
    // Area is positive for a clockwise contour, so the flag alone tells whether anything must be
    // turned.
    const bool wantPositive = orientation == VF_Poly_Orientation_Clockwise;
    if (wantPositive == positiveArea)
        return;
    const long n = vertices.GetCount();
    if (IsClosed()) {
        // Keep the first vertex: 0, n-1, …, 1.
        for (long i = 1, j = n - 1; i < j; ++i, --j) {
            const API_Coord t = vertices[i];
            vertices[i] = vertices[j];
            vertices[j] = t;
        }
    } else {
        vertices.Reverse();
    }
    // The edges 0-1, 1-2, 2-3, 3-0 become 3-0, 2-3, 1-2, 0-1, which matches the vertex order 0, 3,
    // 2, 1. The indices into arcs move along with them, so the arcs list itself keeps its order.
    edges.Reverse();
    for (long a = 0; a < arcs.GetCount(); ++a) {
        VF_Arc& arc = arcs[a];
        // Exchanging the two angles reverses the sweep while centre and radius stay.
        const double t = arc.begAng;
        arc.begAng = arc.endAng;
        arc.endAng = t;
        if (std::fabs(arc.endAng - arc.begAng) < 1e-5)
            arc.SetNull();
    }
    positiveArea = wantPositive;
}

// ---------------------------------------------------------------------------
// Building edge by edge

bool VF_Poly::AddPoint(API_Coord const& p, long /*arcIndex*/, bool close, double const& tol, double const* sweep)
{
    const long n = vertices.GetCount();
    if (n == 0) {
        vertices.AddData(p, -1);
        return true;
    }
    if (edges.GetCount() == n)
        return false;  // already closed
    const double t = std::fabs(tol);
    const API_Coord last = vertices[n - 1];
    // A point on top of the last vertex is accepted without adding an edge, so callers may repeat
    // points.
    if (Near(p, last, t))
        return true;
    bool closing = false;
    if (close && Near(p, vertices[0], t)) {
        // Going back to the start needs at least three vertices. Closing then adds an edge but no
        // vertex, which brings both counts level and makes later calls return false.
        if (n < 3)
            return false;
        closing = true;
    }
    // When closing, the arc is built to the stored first vertex and not to the nearby point passed
    // in.
    const API_Coord to = closing ? vertices[0] : p;
    long entry = -1;
    if (sweep != nullptr) {
        VF_Arc arc;
        arc.Set(last, to, *sweep);
        if (!arc.IsNull()) {
            entry = arcs.GetCount();
            arcs.AddData(arc, -1);
        }
    }
    if (!closing)
        vertices.AddData(p, -1);
    edges.AddData(entry, -1);
    positiveArea = Area() > 0.0;
    return true;
}

bool VF_Poly::AddEdge(double const& x, double const& y, bool close, double const& tol)
{
    return AddPoint({x, y}, -1, close, tol, nullptr);
}

bool VF_Poly::AddEdge(API_Coord const& p, bool close, double const& tol) { return AddPoint(p, -1, close, tol, nullptr); }

bool VF_Poly::AddArcEdge(double const& x, double const& y, double const& sweep, bool close, double const& tol)
{
    return AddPoint({x, y}, -1, close, tol, &sweep);
}

// ---------------------------------------------------------------------------
// Measures

double VF_Poly::Area() const
{
    // Sums the trapezoids between each edge and a horizontal base line. For the square (0,0),
    // (0,1), (1,1), (1,0) only the top edge contributes, 1 * 2 / 2 = 1, so clockwise comes out
    // positive. An open contour is measured against y = 0, since moving the base line would change
    // its sum.
    const long m = edges.GetCount();
    const long n = vertices.GetCount();
    if (n < 2 || m == 0)
        return 0.0;
    // A closed contour is measured against a local origin: the trapezoid sum
    // of survey coordinates would otherwise lose its digits.
    const double y0 = (m == n) ? vertices[0].y : 0.0;
    double sum = 0.0;
    if (arcs.GetCount() == 0 && m <= n) {
        // Straight edges only (the usual case, and every clipping result): the
        // same sum, without looking up each edge's arc.
        const API_Coord* v = &vertices[0];
        for (long k = 0; k < m; ++k) {
            const API_Coord a = v[k], b = v[k + 1 < n ? k + 1 : 0];
            sum += (b.x - a.x) * (b.y + a.y - 2.0 * y0) / 2.0;
        }
        return sum;
    }
    for (long k = 0; k < m; ++k) {
        const API_Coord a = vertices[k], b = EdgeEnd(k);
        if (const VF_Arc* arc = EdgeArc(k)) {
            // An arc is measured as chords; the last one ends exactly at the edge's end, so
            // rounding in Coord leaves no gap before the next edge.
            const long parts = MillimetreParts(arc->radius, arc->Sweep());
            API_Coord prev = a;
            for (long i = 1; i <= parts; ++i) {
                const API_Coord q = (i == parts) ? b : arc->Coord(arc->begAng + arc->Sweep() * i / parts);
                sum += (q.x - prev.x) * (q.y + prev.y - 2.0 * y0) / 2.0;
                prev = q;
            }
        } else {
            sum += (b.x - a.x) * (b.y + a.y - 2.0 * y0) / 2.0;
        }
    }
    return sum;
}

API_Coord VF_Poly::Centroid(double* cx, double* cy, double* area) const
{
    const long n = vertices.GetCount();
    API_Coord c = {0.0, 0.0};
    double a = 0.0;
    if (n > 0) {
        const API_Coord o = vertices[0];  // local origin
        double sx = 0.0, sy = 0.0;
        for (long i = 0; i < n; ++i) {
            const API_Coord p = {vertices[i].x - o.x, vertices[i].y - o.y};
            const API_Coord q = {vertices[(i + 1) % n].x - o.x, vertices[(i + 1) % n].y - o.y};
            // Cross product of two neighbouring vertices. Its sum is positive for a
            // counter-clockwise contour, the opposite of Area, so callers that need a size take
            // the magnitude. The square (0,0), (2,0), (2,2), (0,2) gives a = 4 and sx = 24, hence
            // x = 24 / (6 * 4) = 1.
            const double ci = p.x * q.y - q.x * p.y;
            a += ci;
            sx += (p.x + q.x) * ci;
            sy += (p.y + q.y) * ci;
        }
        a /= 2.0;
        if (a != 0.0) {
            c = {o.x + sx / (6.0 * a), o.y + sy / (6.0 * a)};
        } else {
            // No area: the mean of the vertices rather than an infinite point.
            for (long i = 0; i < n; ++i) {
                c.x += vertices[i].x / static_cast<double>(n);
                c.y += vertices[i].y / static_cast<double>(n);
            }
        }
    }
    if (cx != nullptr)
        *cx = c.x;
    if (cy != nullptr)
        *cy = c.y;
    if (area != nullptr)
        *area = a;
    return c;
}

VF_Box VF_Poly::Get2DBox() const
{
    const long n = vertices.GetCount();
    if (n == 0)
        return {0.0, 0.0, 0.0, 0.0};
    VF_Box box = {vertices[0].x, vertices[0].y, vertices[0].x, vertices[0].y};
    for (long i = 1; i < n; ++i) {
        box.xMin = std::fmin(box.xMin, vertices[i].x);
        box.yMin = std::fmin(box.yMin, vertices[i].y);
        box.xMax = std::fmax(box.xMax, vertices[i].x);
        box.yMax = std::fmax(box.yMax, vertices[i].y);
    }
    // An arc reaches beyond its end points only where it passes an axis direction of its circle.
    // The upper half circle from (1, 0) to (-1, 0) passes π / 2, which lifts yMax from 0 to 1.
    for (long k = 0; k < edges.GetCount(); ++k) {
        const VF_Arc* arc = EdgeArc(k);
        if (arc == nullptr)
            continue;
        if (AngleOnArc(*arc, 0.0))
            box.xMax = std::fmax(box.xMax, arc->centre.x + arc->radius);
        if (AngleOnArc(*arc, std::numbers::pi / 2.0))
            box.yMax = std::fmax(box.yMax, arc->centre.y + arc->radius);
        if (AngleOnArc(*arc, std::numbers::pi))
            box.xMin = std::fmin(box.xMin, arc->centre.x - arc->radius);
        if (AngleOnArc(*arc, 1.5 * std::numbers::pi))
            box.yMin = std::fmin(box.yMin, arc->centre.y - arc->radius);
    }
    return box;
}

namespace {

// One edge of the ray cast toward +x: 0 on the edge, 1 toggles, -1 nothing.
// The tolerance tol grows with the coordinates' magnitude.
int RayEdge(const API_Coord& a, const API_Coord& b, const API_Coord& p, double tol)
{
    const double t = VF_ScaledTolerance(tol, VF_Magnitude({a, b, p}));
    const double ymin = std::fmin(a.y, b.y), ymax = std::fmax(a.y, b.y);
    const bool horizontal = std::fabs(a.y - b.y) <= t;
    // An edge does not toggle at the height of its lower end but does at its upper end. With p at
    // height 1 and edges running from 0 to 1 and from 1 to 2, just the first toggles, so a ray
    // through their shared vertex is counted once.
    if (p.y <= ymin + t) {
        if (std::fabs(p.y - ymin) < t) {
            if (!horizontal) {
                if (Near(p, a, t) || Near(p, b, t))
                    return 0;
            } else if (std::fmin(a.x, b.x) - t <= p.x && p.x <= std::fmax(a.x, b.x) + t) {
                return 0;
            }
        }
        return -1;
    }
    if (p.y <= ymax + t && p.x <= std::fmax(a.x, b.x) + t) {
        if (horizontal)
            return p.x >= std::fmin(a.x, b.x) - t ? 0 : -1;
        // Where the edge reaches the height of p. Horizontal edges have returned above, so the
        // divisor is not zero.
        const double xi = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
        if (std::fabs(xi - p.x) < t)
            return 0;
        if (std::fabs(a.x - b.x) <= t || p.x <= xi + t)
            return 1;
    }
    return -1;
}

}  // namespace

long VF_Poly::CoordInside(API_Coord const& p, long& edge, double const& tol) const
{
    const double t = std::fabs(tol);
    const long m = edges.GetCount();
    bool inside = false;
    // Counts from 1, because the edge number handed back is 1-based and 0 means that p lies on no
    // edge. Results are 1 inside, 0 on an edge and -1 outside.
    for (long e = 1; e <= m; ++e) {
        const int r = RayEdge(vertices[e - 1], vertices[e % m], p, t);
        if (r == 0) {
            edge = e;
            return 0;
        }
        if (r == 1)
            inside = !inside;
    }
    edge = 0;
    return inside ? 1 : -1;
}

long VF_Poly::CoordInside(VF_List<API_Coord> const& points, API_Coord const& p, double const& tol)
{
    const double t = std::fabs(tol);
    if (points.GetCount() < 2)
        return -1;
    bool inside = false;
    // No closing edge is added here, so the list has to repeat its first point at the end.
    for (long i = 0; i + 1 < points.GetCount(); ++i) {
        const int r = RayEdge(points[i], points[i + 1], p, t);
        if (r == 0)
            return 0;
        if (r == 1)
            inside = !inside;
    }
    return inside ? 1 : -1;
}

int VF_Poly::Intersect(VF_Poly const& other, double const& tol, bool* touch) const
{
    if (touch != nullptr)
        *touch = false;
    auto closed = [](const VF_Poly& p) {
        return p.vertices.GetCount() >= 2 && p.edges.GetCount() == p.vertices.GetCount() &&
               !(p.vertices.GetCount() == 2 && !p.HasArcEdge());
    };
    if (!closed(*this) || !closed(other))
        return -1;
    const VF_Box a = Get2DBox(), b = other.Get2DBox();
    const double t = VF_ScaledTolerance(tol, VF_Magnitude({{a.xMin, a.yMin}, {a.xMax, a.yMax}, {b.xMin, b.yMin},
                                                           {b.xMax, b.yMax}}));
    // Contours whose boxes lie apart cannot meet, which spares the comparison of every edge pair.
    if (a.xMin > b.xMax + t || b.xMin > a.xMax + t || a.yMin > b.yMax + t || b.yMin > a.yMax + t)
        return -1;
    bool touched = false;
    const long n = vertices.GetCount(), m = other.vertices.GetCount();
    for (long j = 0; j < m; ++j) {
        const VF_Segment2D s = {other.vertices[j], other.vertices[(j + 1) % m]};
        for (long i = 0; i < n; ++i) {
            const VF_Segment2D mine = {vertices[i], vertices[(i + 1) % n]};
            const int r = mine.Intersect_ChkTouch(s, tol);
            if (r == 1) {
                if (touch != nullptr)
                    *touch = false;
                return 0;
            }
            // Without a touch argument a mere contact ends the search with 0. With one, the
            // contact is noted and the search goes on, since a later real crossing must still win
            // and clear the flag.
            if (r == 2) {
                if (touch == nullptr)
                    return 0;
                touched = true;
                *touch = true;
            }
        }
    }
    // No edges cross at this point, so one vertex is enough to tell whether a whole contour lies
    // inside the other.
    long edge = 0;
    if (CoordInside(other.vertices[0], edge, tol) >= 0)
        return 1;
    if (other.CoordInside(vertices[0], edge, tol) >= 0)
        return 2;
    return touched ? 0 : -1;
}

bool VF_Poly::IsEqual(VF_Poly const& other, double const& tol) const
{
    const long n = vertices.GetCount(), m = edges.GetCount();
    if (n != other.vertices.GetCount() || m != other.edges.GetCount() || arcs.GetCount() != other.arcs.GetCount() ||
        n < 1)
        return false;
    const double t = std::fabs(tol);
    // Contours of opposite direction are compared by walking the other one backwards.
    const long d = (positiveArea == other.positiveArea) ? 1 : -1;
    auto match = [&](long i, long q) { return Near(vertices[Mod(i, n)], other.vertices[Mod(q, n)], t); };
    long p = (d == 1) ? 0 : 2 * n - 1;
    const bool withArcs = arcs.GetCount() > 0;
    for (long i = 0; i < n; ++i) {
        for (long tries = 0; tries < n; ++tries) {
            if (!match(i, p)) {
                p += d;
                continue;
            }
            bool ok = true;
            // With vertex i placed on the other's vertex p, the remaining vertices must follow in
            // step.
            for (long s = 1; s < n && ok; ++s)
                ok = match(i + s, p + s * d);
            if (ok && !withArcs)
                return true;
            if (ok && m == n) {
                for (long s = 0; s < m && ok; ++s) {
                    const VF_Arc* mine = EdgeArc(Mod(i + s, m));
                    // Walking backwards, the edge leaving p is the one stored at p - 1, as edges
                    // are stored at the vertex they start from in their own direction.
                    const VF_Arc* theirs = other.EdgeArc(Mod(d == 1 ? p + s : p - 1 - s, m));
                    if ((mine == nullptr) != (theirs == nullptr))
                        ok = false;
                    else if (mine != nullptr)
                        ok = std::fabs(mine->radius - theirs->radius) <= t &&
                             std::fabs(mine->centre.x - theirs->centre.x) < t &&
                             std::fabs(mine->centre.y - theirs->centre.y) < t;
                }
                if (ok)
                    return true;
            }
            break;  // this vertex matched but the contour did not: try the next vertex from here
        }
    }
    return false;
}

API_Coord VF_Poly::GetPointOnEdge(long const& edge, double const& d, bool fromEnd) const
{
    const long n = vertices.GetCount();
    if (n == 0)
        return {0.0, 0.0};
    // Edge numbers start at 1 as in CoordInside and wrap round, so 0 names the last edge.
    const long k = Mod(edge - 1, n);
    API_Coord s = vertices[k], o = vertices[(k + 1) % n];
    if (fromEnd) {
        const API_Coord t = s;
        s = o;
        o = t;
    }
    if (std::fabs(d) < 1e-5)
        return s;
    const VF_Arc* arc = EdgeArc(k);
    if (arc == nullptr) {
        const double len = std::hypot(o.x - s.x, o.y - s.y);
        if (std::fabs(len - d) < 1e-5 || len == 0.0)
            return o;
        return {s.x + (o.x - s.x) * d / len, s.y + (o.y - s.y) * d / len};
    }
    if (std::fabs(arc->Length() - d) < 1e-5)
        return o;
    const bool ccw = arc->endAng > arc->begAng;
    const double start = fromEnd ? arc->endAng : arc->begAng;
    // Measuring from the far end turns the direction of travel: a counter-clockwise arc is then
    // followed with falling angles.
    const bool increasing = (ccw && !fromEnd) || (!ccw && fromEnd);
    // Distance along the arc divided by the radius gives the angle. On a quarter circle of radius
    // 2 starting at 0, d = π / 2 turns by π / 4, the middle of the arc.
    const double step = d / arc->radius;
    return arc->Coord(increasing ? start + step : start - step);
}

// ---------------------------------------------------------------------------
// Writers

void VF_Poly::GetCoordLongList(VF_List<VF_CoordLong>& list, int mode) const
{
    const long n = vertices.GetCount(), m = edges.GetCount();
    if (n == 0)
        return;
    const bool known = mode == 0 || mode == 1 || mode == 2;
    // The contour is appended in the notation that Set reads with the same mode. Vertices carry
    // status 0 in mode 1 and 15 otherwise.
    const long vertexStatus = (mode == 1) ? 0 : 15;
    list.AddData({vertices[0], vertexStatus}, -1);
    bool lastWasArc = false;
    for (long k = 0; k < m; ++k) {
        const VF_Arc* arc = EdgeArc(k);
        const API_Coord end = EdgeEnd(k);
        if (arc == nullptr) {
            list.AddData({end, vertexStatus}, -1);
            lastWasArc = false;
            continue;
        }
        if (!known)
            continue;  // unknown notation: arc edges write nothing
        const API_Coord middle = arc->Coord(arc->begAng + arc->Sweep() / 2.0);
        if (mode == 0) {
            // In mode 0 the node an arc starts from is marked too, so the entry already written is
            // raised by 64, 15 becoming 79.
            list[list.GetCount() - 1].status += 64;
            list.AddData({arc->centre, 900}, -1);
            list.AddData({end, 3015}, -1);
        } else if (mode == 1) {
            list.AddData({middle, 2}, -1);
            list.AddData({end, 0}, -1);
        } else {
            list.AddData({arc->centre, 900}, -1);
            list.AddData({middle, 3015}, -1);
            list.AddData({end, 3015}, -1);
        }
        lastWasArc = true;
    }
    if (!known || !IsClosed())
        return;  // open contours carry no end mark
    // The end mark normally replaces the status of the closing node. After an arc the status 3015
    // has to stay: mode 2 adds a separate entry for the mark, mode 0 writes none.
    VF_CoordLong& last = list[list.GetCount() - 1];
    if (mode == 2 && lastWasArc)
        list.AddData({vertices[0], -1}, -1);
    else if (!(mode == 0 && lastWasArc))
        last.status = -1;
}

void VF_Poly::GetCoordLongListArcSeg(VF_List<VF_CoordLong>& list, long const& vertexStatus, long const& arcStatus,
                                     long const& nLarge, long const& nSmall, double const& radiusLimit) const
{
    const long m = edges.GetCount();
    if (m == 0)
        return;
    for (long k = 0; k < m; ++k) {
        list.AddData({vertices[k], vertexStatus}, -1);
        if (const VF_Arc* arc = EdgeArc(k)) {
            long parts = arc->radius > radiusLimit ? nLarge : nSmall;
            if (parts > 1000000)
                parts = 1000000;
            // Writes the inner points alone: 4 parts give 3 of them, between the start vertex
            // above and the end written by the next edge or after the loop. Fewer than 2 parts
            // leave the chord.
            for (long i = 1; parts >= 2 && i < parts; ++i)
                list.AddData({arc->Coord(arc->begAng + arc->Sweep() * i / parts), arcStatus}, -1);
        }
    }
    list.AddData({EdgeEnd(m - 1), vertexStatus}, -1);
}

void VF_Poly::SplitArc(VF_Poly& target, VF_Arc* arc, double step) const
{
    // The negated comparison also refuses a step that is not a number.
    if (arc == nullptr || !(step > 0.0))
        return;
    const double h = VF_Arc::GridStep(step);
    double start = arc->begAng, end = arc->endAng;
    // Both angles move by the same whole turns, so the sweep and the points on the circle stay as
    // they were.
    while (start < 0.0) {
        start += kTwoPi;
        end += kTwoPi;
    }
    VF_List<double> angles;
    VF_Arc::GridAngles(start, end, h, angles);
    for (long i = 0; i < angles.GetCount(); ++i) {
        target.vertices.AddData(arc->Coord(angles[i]), -1);
        target.edges.AddData(-1, -1);
    }
    // The end is added from the arc itself, so the edge reaches it whether or not a grid angle
    // falls there.
    target.vertices.AddData(arc->Coord(arc->endAng), -1);
    target.edges.AddData(-1, -1);
}

// Copies straight edges and replaces arcs by chords, asking step for the angle to use on each arc.
// The data pointer carries the caller's settings, because a plain function pointer cannot hold
// captures. target must be empty on entry and gets no positiveArea from here.
void VF_Poly::SegmentWithStep(VF_Poly& target, double (*step)(const VF_Arc&, const void*), const void* data) const
{
    const long n = vertices.GetCount(), m = edges.GetCount();
    if (n == 0)
        return;
    target.vertices.AddData(vertices[0], -1);
    for (long k = 0; k < m; ++k) {
        if (const VF_Arc* arc = EdgeArc(k)) {
            VF_Arc copy = *arc;
            SplitArc(target, &copy, step(*arc, data));
        } else {
            target.vertices.AddData(EdgeEnd(k), -1);
            target.edges.AddData(-1, -1);
        }
    }
    // Every edge has appended its end, so a closed contour now ends with its first vertex again.
    // Removing it leaves as many vertices as edges.
    if (IsClosed())
        target.vertices.DeleteLast();  // the repeated first vertex
}

void VF_Poly::GetPolyWithArcsSegmented(VF_Poly& target, long parts, double sagitta) const
{
    target.Clear();
    if (parts < 0 || sagitta < 0.0)
        return;
    struct Data {
        long parts;
        double sagitta;
    } data = {parts, sagitta};
    SegmentWithStep(target, [](const VF_Arc& arc, const void* p) {
        const Data& d = *static_cast<const Data*>(p);
        long count;
        // A positive sagitta takes precedence over parts. With radius 1, sagitta 0.01 and a half
        // circle, the chord angle is 0.283, 3.1416 / 0.283 is 11.1, and 12 parts result.
        if (d.sagitta > 0.0) {
            if (arc.radius < d.sagitta)
                count = 3;
            else {
                count = static_cast<long>(
                    std::trunc(std::fabs(arc.Sweep()) / (2.0 * std::acos(1.0 - d.sagitta / arc.radius)) + 1.0));
                if (count < 3)
                    count = 3;
            }
        } else {
            count = d.parts < 3 ? 3 : d.parts;
        }
        if (count > 1000000)
            count = 1000000;
        return std::fabs(arc.Sweep()) / static_cast<double>(count);
    }, &data);
}

void VF_Poly::GetPolyWithArcsSegmented(VF_Poly& target, long nLarge, long nSmall, double radiusLimit) const
{
    target.Clear();
    if (nLarge < 1 || nSmall < 1 || !(radiusLimit > 0.0))
        return;
    struct Data {
        long nLarge, nSmall;
        double limit;
    } data = {nLarge, nSmall, radiusLimit};
    SegmentWithStep(target, [](const VF_Arc& arc, const void* p) {
        const Data& d = *static_cast<const Data*>(p);
        long count = arc.radius > d.limit ? d.nLarge : d.nSmall;
        if (count < 3)
            count = 3;
        if (count > 1000000)
            count = 1000000;
        return std::fabs(arc.Sweep()) / static_cast<double>(count);
    }, &data);
}

void VF_Poly::GetPolyWithArcsSegmented(VF_Poly& target, double const& chordLength) const
{
    target.Clear();
    if (!(chordLength > 0.0))
        return;
    SegmentWithStep(target, [](const VF_Arc& arc, const void* p) {
        // The length is taken along the arc: 0.5 on a radius of 2 gives a step of 0.25 radians.
        const double step = *static_cast<const double*>(p) / arc.radius;
        // Never finer than a millionth of a turn: a tiny chord on a huge arc must not run away.
        return std::fmax(step, std::fabs(arc.Sweep()) / 1000000.0);
    }, &chordLength);
}

void VF_Poly::SplitArcsToLineSegments(long parts, double sagitta)
{
    if (arcs.GetCount() == 0)
        return;
    VF_Poly out;
    // Both arguments have to be zero or more; a negative one yields an empty copy, which then
    // replaces this contour.
    GetPolyWithArcsSegmented(out, parts, sagitta);
    *this = out;
    // The copy arrives with the flag still cleared, so the sign has to be worked out again.
    positiveArea = Area() > 0.0;
}

bool VF_Poly::Triangulate(VF_List<VF_Triangle>& triangles) const
{
    if (!IsClosed())
        return false;
    const long n = vertices.GetCount();
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // Lays the contour out as the host expects it: slot 0 unused, the vertices from 1, then the
    // first vertex again. A square takes 6 slots and has the end index 5. Only vertices are
    // passed, so arc edges are triangulated as chords.
    memo.coords = reinterpret_cast<API_Coord**>(BMAllocateHandle(static_cast<GSSize>((n + 2) * sizeof(API_Coord)), ALLCLEAR, 0));
    memo.pends = reinterpret_cast<std::int32_t**>(BMAllocateHandle(2 * sizeof(std::int32_t), ALLCLEAR, 0));
    bool ok = memo.coords != nullptr && memo.pends != nullptr;
    if (ok) {
        for (long i = 0; i < n; ++i)
            (*memo.coords)[i + 1] = vertices[i];
        (*memo.coords)[n + 1] = vertices[0];
        (*memo.pends)[0] = 0;
        (*memo.pends)[1] = static_cast<std::int32_t>(n + 1);
        API_Coord** result = nullptr;
        ok = ACAPI_Goodies('TRIP', &memo, &result) == NoError && result != nullptr;
        if (ok) {
            // Three coordinates in a row make one triangle, so 6 coordinates give 2. They are
            // appended to what triangles already holds.
            const long count = BMGetHandleSize(reinterpret_cast<GSHandle>(result)) / static_cast<long>(3 * sizeof(API_Coord));
            for (long t = 0; t < count; ++t)
                triangles.AddData({{(*result)[3 * t], (*result)[3 * t + 1], (*result)[3 * t + 2]}}, -1);
        }
        if (result != nullptr)
            BMKillHandle(reinterpret_cast<GSHandle>(result));
    }
    if (memo.coords != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle>(memo.coords));
    if (memo.pends != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle>(memo.pends));
    return ok;
}

bool VF_Poly::CheckTooShortEdges(double const& minLength)
{
    for (long k = 0; k < edges.GetCount(); ++k)
        if (EdgeLength(k) < minLength)
            return true;
    return false;
}

// Returns 0 if nothing was removed, 1 if something was, and 2 if too little is left for a contour;
// in the last case vertices may already be gone.
int VF_Poly::RemoveIrregularities(double const& tol)
{
    auto valid = [this]() {
        const long n = vertices.GetCount(), m = edges.GetCount();
        if (n < 2 || !(m == n || m == n - 1))
            return false;
        // A closed contour of two vertices counts only when both edges are arcs.
        return !(n == 2 && m == 2 && arcs.GetCount() != 2);
    };
    if (!valid())
        return 2;
    bool changedEver = false;
    // A removal can create a new fold-back or short edge, so the passes repeat until one removes
    // nothing.
    for (bool removed = true; removed;) {
        removed = false;
        // Fold-backs: an edge followed by one that runs straight back.
        long m = edges.GetCount();
        VF_Vector2D following{};
        bool followingStraight = false;
        // Runs from the last edge to the first and keeps the direction of the edge after e. For
        // the last edge that is edge 0, read afresh.
        for (long e = m - 1; e >= 0; --e) {
            m = edges.GetCount();
            long n = vertices.GetCount();
            if (e >= m)
                continue;
            const API_Coord a = vertices[e], b = vertices[(e + 1) % n];
            const VF_Vector2D dir = {b.x - a.x, b.y - a.y};
            const bool straight = edges[e] < 0;
            if (e == m - 1) {
                const API_Coord c = vertices[0], d = vertices[1 % n];
                following = {d.x - c.x, d.y - c.y};
                followingStraight = edges[0] < 0;
            }
            double ratio = 0.0;
            if (straight && followingStraight && dir.IsParallelTo(following, &ratio, tol) && ratio < 0.0) {
                // The turning point goes, together with the edge leaving it. The path (0,0),
                // (5,0), (3,0) becomes (0,0), (3,0). That edge is straight, so no arc has to be
                // removed with it.
                const long shared = (e + 1) % m;
                vertices.DeleteData(shared);
                edges.DeleteData(shared);
                removed = true;
                if (!valid())
                    return 2;
            }
            following = dir;
            followingStraight = straight;
        }
        // Too-short edges collapse onto their neighbours.
        for (long e = edges.GetCount() - 1; e >= 0; --e) {
            if (e >= edges.GetCount() || EdgeLength(e) >= tol)
                continue;
            const long arcIndex = edges[e];
            // Normally the edge's start vertex goes and the edge before it reaches on to the end.
            // For edge 0 the end goes instead, so vertex 0 stays.
            vertices.DeleteData(e == 0 ? 1 : e);
            if (arcIndex >= 0 && arcIndex < arcs.GetCount()) {
                arcs.DeleteData(arcIndex);
                // Arcs behind the deleted one have moved down by one place, and the edges pointing
                // to them must follow.
                for (long k = 0; k < edges.GetCount(); ++k)
                    if (edges[k] > arcIndex)
                        --edges[k];
            }
            edges.DeleteData(e);
            removed = true;
            if (!valid())
                return 2;
        }
        changedEver = changedEver || removed;
    }
    return changedEver ? 1 : 0;
}

namespace {

// The plane tests of a ring's edges with a distance tolerance `t`.
struct RingEdges {
    const VF_Poly& p;
    long n;
    double t;

    API_Coord At(long v) const { return p.vertices[v % n]; }

    // Edges e and f, not neighbours, cross or touch.
    bool Meet(long e, long f) const
    {
        return VF_Segment2D{At(e), At(e + 1)}.Intersect_ChkTouch({At(f), At(f + 1)}, kCoordEps) != 0;
    }
    // The ring folds back at vertex v: the edges leaving it run the same way.
    bool Folds(const API_Coord& v, const API_Coord& u1, const API_Coord& u2) const
    {
        const double x1 = u1.x - v.x, y1 = u1.y - v.y, x2 = u2.x - v.x, y2 = u2.y - v.y;
        const double l1 = std::hypot(x1, y1), l2 = std::hypot(x2, y2);
        if (l1 <= t || l2 <= t)
            return false;
        // The first test says that the shorter edge's tip lies within t of the other edge's line;
        // the second that both edges leave v to the same side. Edges no longer than t have no
        // reliable direction and were passed over above.
        return std::fabs(x1 * y2 - y1 * x2) <= t * std::fmax(l1, l2) && x1 * x2 + y1 * y2 > 0.0;
    }
};

}  // namespace

bool VF_Poly::SelfIntersect() const
{
    VF_Poly chords;
    const VF_Poly* p = this;
    if (arcs.GetCount() > 0) {
        // The positive sagitta decides the number of chords, so the 12 has no effect. chords is
        // declared outside the block because p goes on pointing to it.
        GetPolyWithArcsSegmented(chords, 12, 0.001);
        p = &chords;
    }
    const long n = p->vertices.GetCount(), m = p->edges.GetCount();
    if (n < 2)
        return false;
    // The tolerance grows with the coordinates' magnitude, so that their
    // rounding never decides; no pair of edges is judged with a wider one.
    double magnitude = 0.0;
    for (long v = 0; v < n; ++v)
        magnitude = std::fmax(magnitude, VF_Magnitude({p->vertices[v]}));
    const RingEdges ring{*p, n, VF_ScaledTolerance(kCoordEps, magnitude)};
    const double t = ring.t;
    // Neighbouring edges share a vertex and would register as touching, so they are tested for
    // folding back here and left out of the sweep below. The vertex 0 of a ring follows
    // separately.
    for (long a = 0; a + 1 < m; ++a)
        if (ring.Folds(ring.At(a + 1), ring.At(a), ring.At(a + 2)))
            return true;
    if (m > 2 && ring.Folds(ring.At(0), ring.At(1), ring.At(m - 1)))
        return true;
    // A sweep along the longer side of the box: the edges in the order their
    // extents start, each tested against those whose extents still reach it.
    struct Extent {
        double lo, hi, lo2, hi2;
        long e;
    };
    const VF_Box box = p->Get2DBox();
    // A ring 10 wide and 2 high is swept along x, where the extents overlap least and few edges
    // are active together.
    const bool alongX = box.xMax - box.xMin >= box.yMax - box.yMin;
    std::vector<Extent> ext;
    ext.reserve(static_cast<std::size_t>(m));
    for (long e = 0; e < m; ++e) {
        const API_Coord u = ring.At(e), w = ring.At(e + 1);
        const double ux = alongX ? u.x : u.y, uy = alongX ? u.y : u.x, wx = alongX ? w.x : w.y,
                     wy = alongX ? w.y : w.x;
        // Extents are widened by t on both sides, so edges that merely touch are still compared.
        ext.push_back({std::fmin(ux, wx) - t, std::fmax(ux, wx) + t, std::fmin(uy, wy) - t, std::fmax(uy, wy) + t, e});
    }
    std::sort(ext.begin(), ext.end(), [](const Extent& a, const Extent& b) { return a.lo < b.lo; });
    auto neighbours = [m](long a, long b) {
        const long lo = std::min(a, b), hi = std::max(a, b);
        return hi == lo + 1 || (lo == 0 && hi == m - 1);
    };
    std::vector<const Extent*> active;
    for (const Extent& s : ext) {
        std::size_t kept = 0;
        for (const Extent* o : active) {
            if (o->hi < s.lo)
                continue;  // ended before this one starts: gone for good
            // Compacts the list in place: kept never passes the entry being read.
            active[kept++] = o;
            if (o->hi2 < s.lo2 || s.hi2 < o->lo2 || neighbours(o->e, s.e))
                continue;
            if (ring.Meet(o->e, s.e))
                return true;
        }
        active.resize(kept);
        // active holds pointers into ext, which is why ext must not grow or be sorted again during
        // the sweep.
        active.push_back(&s);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Elements

bool VF_Poly::Set(API_Elem_Head const& head, VF_Poly_Orientation orientation)
{
    Clear();
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.guid = head.guid;
    if (ACAPI_Element_Get(&element) != NoError)
        return false;
    const API_Polygon* poly = VF_PolygonOfElement(element);
    if (poly == nullptr)
        return false;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(element.header.guid, &memo, kVF_PolyMemoMask) != NoError) {
        // A failed call may have filled some handles, so the memo is released on this path too.
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    Set(*poly, memo.coords, reinterpret_cast<int**>(memo.pends), memo.parcs, orientation);
    ACAPI_DisposeElemMemoHdls(&memo);
    return true;
}

namespace {

template <typename T>
T** NewHandle(long count)
{
    const long long bytes = static_cast<long long>(count) * static_cast<long long>(sizeof(T));
    // Null is returned when the size does not fit the host's 32-bit count.
    if (count < 0 || bytes > INT32_MAX)
        return nullptr;
    return reinterpret_cast<T**>(BMAllocateHandle(static_cast<GSSize>(bytes), ALLCLEAR, 0));
}

template <typename T>
void Renew(T**& h, long count)
{
    if (h != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle>(h));
    h = NewHandle<T>(count);
}

}  // namespace

void VF_Poly::GetElementAndMemo(API_Element& element, API_ElementMemo& memo) const
{
    const long m = edges.GetCount(), n = vertices.GetCount();
    long arcEdges = 0;
    for (long k = 0; k < m; ++k)
        if (EdgeArc(k) != nullptr)
            ++arcEdges;
    // m + 2 slots: the unused slot 0, one per edge, and the closing or last vertex.
    Renew(memo.coords, m + 2);
    Renew(memo.pends, 2);
    Renew(memo.parcs, arcEdges);
    Renew(memo.vertexIDs, m + 2);
    Renew(memo.edgeIDs, m + 2);
    Renew(memo.contourIDs, 2);
    if (API_Polygon* poly = VF_PolygonOfElement(element)) {
        poly->nCoords = static_cast<std::int32_t>(m + 1);
        poly->nSubPolys = 1;
        poly->nArcs = static_cast<std::int32_t>(arcEdges);
    }
    if (memo.coords == nullptr || memo.pends == nullptr || memo.vertexIDs == nullptr || memo.edgeIDs == nullptr ||
        memo.contourIDs == nullptr || (arcEdges > 0 && memo.parcs == nullptr) || n == 0)
        return;
    long a = 0;
    for (long k = 0; k < m; ++k) {
        (*memo.coords)[k + 1] = vertices[k];
        (*memo.vertexIDs)[k + 1] = static_cast<std::uint32_t>(k + 1);
        (*memo.edgeIDs)[k + 1] = static_cast<std::uint32_t>(k + 1);
        if (const VF_Arc* arc = EdgeArc(k))
            (*memo.parcs)[a++] = {static_cast<std::int32_t>(k + 1), static_cast<std::int32_t>(k + 2), arc->Sweep()};
    }
    // A closed square has m = 4: coordinate 5 repeats vertex 0 and takes its id 1. An open run of
    // four vertices has m = 3, and coordinate 4 is its last vertex with an id of its own, 4. Slot
    // 0 of the ids holds 4, the highest id, in both cases.
    const bool closed = (m == n);
    (*memo.coords)[m + 1] = closed ? vertices[0] : vertices[n - 1];
    (*memo.vertexIDs)[m + 1] = static_cast<std::uint32_t>(closed ? 1 : m + 1);
    (*memo.edgeIDs)[m + 1] = static_cast<std::uint32_t>(closed ? 1 : m + 1);
    (*memo.pends)[1] = static_cast<std::int32_t>(m + 1);
    (*memo.contourIDs)[1] = 1;
    (*memo.vertexIDs)[0] = static_cast<std::uint32_t>(closed ? m : m + 1);
    VF_ResizeEdgeTables(memo, m + 2);
}
