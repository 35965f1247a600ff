// The basin's outline read back from the builder's plan symbol: the fills it
// draws are the terrain's areas below the basin's level. At a creation the
// area the user clicked is taken with every area a chain of touching areas
// joins to it; at an update, the area that still meets the old outline.
#include <algorithm>
#include <cmath>
#include <vector>

#include "addon/2_sites/area/BasinCls.hpp"
#include "framework/geometry/VF_HPoly.hpp"
#include "framework/geometry/VF_Line2D.hpp"
#include "framework/geometry/VF_Poly.hpp"
#include "framework/geometry/VF_Segment2D.hpp"
#include "framework/geometry/VF_Tolerance.hpp"

namespace Basin {

namespace {

constexpr double kTol = 1e-7;
constexpr double kFar = 1.79769313486231e308;

// The polygon's outer contour as plain coordinates: with one contour all its
// vertices but the repeated last; with several the first contour's, the
// repeated last included.
VF_List<API_Coord> OuterContour(VF_Explode& explode, long i)
{
    VF_List<API_Coord> c;
    const VF_Explode_Poly& p = explode.polys[i];
    const long n = p.prim.nCoords;
    long last = n - 1;
    if (p.prim.nSubPolys > 1)
        last = explode.polyEnds[p.firstEnd + 1];
    for (long k = 1; k <= last; ++k)
        if (p.firstCoord + k < explode.polyCoords.GetCount())
            c.AddData(explode.polyCoords[p.firstCoord + k], -1);
    return c;
}

// The shortest distance from p to an edge of the contour whose perpendicular
// foot falls on the edge; the far value when none does.
double EdgeDistance(VF_List<API_Coord>& c, const API_Coord& p)
{
    double d = kFar;
    for (long k = 0; k + 1 < c.GetCount(); ++k) {
        const API_Coord a = c[k], b = c[k + 1];
        VF_Line2D line;
        line.a = a.y - b.y;
        line.b = b.x - a.x;
        line.c = a.x * b.y - b.x * a.y;
        const API_Coord q = line.PerpendicularFoot(p);
        VF_Segment2D seg;
        seg.start = a;
        seg.end = b;
        if (seg.CoordLieOn(q, kTol))
            d = std::min(d, std::hypot(q.x - p.x, q.y - p.y));
    }
    return d;
}

// Whether p lies in the polygon's filled area: inside its outline and in none of its holes.
bool InFill(VF_Explode& explode, long i, const API_Coord& p)
{
    VF_List<VF_CoordLong> nodes;
    BasinCls_GetPolygon(i, explode, nodes);
    VF_HPoly h;
    h.Set(nodes, 1);
    long edge = 0;
    if (h.GetCount() == 0 || h[0].CoordInside(p, edge, kTol) != 1)
        return false;
    for (long k = 1; k < h.GetCount(); ++k)
        if (h[k].CoordInside(p, edge, kTol) != -1)
            return false;
    return true;
}

}  // namespace

bool OutlinesMeet(const VF_Poly& mine, const VF_Poly& other, double tol)
{
    auto closed = [](const VF_Poly& p) {
        return p.vertices.GetCount() >= 2 && p.edges.GetCount() == p.vertices.GetCount() &&
               !(p.vertices.GetCount() == 2 && !p.HasArcEdge());
    };
    if (!closed(mine) || !closed(other))
        return false;
    const VF_Box a = mine.Get2DBox(), b = other.Get2DBox();
    const double t = VF_ScaledTolerance(tol, VF_Magnitude({{a.xMin, a.yMin}, {a.xMax, a.yMax}, {b.xMin, b.yMin},
                                                           {b.xMax, b.yMax}}));
    if (a.xMin > b.xMax + t || b.xMin > a.xMax + t || a.yMin > b.yMax + t || b.yMin > a.yMax + t)
        return false;
    // Two edges meet when an end of one lies within the tolerance of the
    // other or they cross: then their boxes, each widened by the tolerance
    // (at the magnitude of all the coordinates, no less than any pair's),
    // overlap.
    struct Reach {
        double xa, xb, ya, yb;
        long edge;
        int side;  // 0 mine, 1 the other's
    };
    std::vector<Reach> reach;
    reach.reserve(static_cast<std::size_t>(mine.vertices.GetCount() + other.vertices.GetCount()));
    const VF_Poly* polys[2] = {&mine, &other};
    for (int side = 0; side < 2; ++side) {
        const VF_List<API_Coord>& v = polys[side]->vertices;
        const long n = v.GetCount();
        for (long i = 0; i < n; ++i) {
            const API_Coord &p = v[i], &q = v[(i + 1) % n];
            reach.push_back({std::min(p.x, q.x) - t, std::max(p.x, q.x) + t, std::min(p.y, q.y) - t,
                             std::max(p.y, q.y) + t, i, side});
        }
    }
    auto edgeOf = [&](int side, long i) {
        const VF_List<API_Coord>& v = polys[side]->vertices;
        return VF_Segment2D{v[i], v[(i + 1) % v.GetCount()]};
    };
    auto meet = [&](const Reach& m, const Reach& o) {
        return !(m.yb < o.ya || o.yb < m.ya) && edgeOf(0, m.edge).Intersect_ChkTouch(edgeOf(1, o.edge), tol) != 0;
    };
    // A sweep along x: each edge is tried only against the other
    // outline's edges whose reach it overlaps.
    std::sort(reach.begin(), reach.end(), [](const Reach& l, const Reach& r) { return l.xa < r.xa; });
    std::vector<const Reach*> open[2];
    for (const Reach& r : reach) {
        std::vector<const Reach*>& others = open[1 - r.side];
        others.erase(std::remove_if(others.begin(), others.end(), [&](const Reach* o) { return o->xb < r.xa; }),
                     others.end());
        for (const Reach* o : others)
            if (r.side == 0 ? meet(r, *o) : meet(*o, r))
                return true;
        open[r.side].push_back(&r);
    }
    return false;
}

void BasinCls_GetPolygon(long const& index, VF_Explode& explode, VF_List<VF_CoordLong>& out)
{
    out.Reset();
    const VF_Explode_Poly& p = explode.polys[index];
    const long n = p.prim.nCoords;
    for (long k = 1; k <= n && p.firstCoord + k < explode.polyCoords.GetCount(); ++k)
        out.AddData(VF_CoordLong{explode.polyCoords[p.firstCoord + k], 0}, -1);
    if (out.GetCount() == 0)
        return;
    if (p.prim.nSubPolys <= 1) {
        out[out.GetCount() - 1].status = -1;
        return;
    }
    for (long c = 1; c <= p.prim.nSubPolys && p.firstEnd + c < explode.polyEnds.GetCount(); ++c) {
        const long e = explode.polyEnds[p.firstEnd + c];
        if (e >= 1 && e <= out.GetCount())
            out[e - 1].status = -1;
    }
}

bool BasinCls::CreateTmpExplode(VF_Explode& explode)
{
    // Only the fills' borders are read: the fill lines, as many as the areas
    // are wide, would be collected for nothing.
    explode.splitPolys = false;
    explode.getHotspots = explode.getPoints = explode.getLines = explode.getArcs = false;
    explode.getTexts = explode.getPLines = explode.getTriangles = false;
    return explode.SingleElement(object) == NoError;
}

void BasinCls::CreateTmpCutTrames(VF_Explode& explode)
{
    for (long i = explode.polys.GetCount() - 1; i >= 0; --i)
        if (explode.polys[i].type != VF_Prim_Type_HatchBorder)
            explode.polys.DeleteData(i);
}

bool BasinCls::CreateGetPolygon(VF_Explode& explode, VF_List<VF_CoordLong>& out)
{
    out.Reset();
    const long n = explode.polys.GetCount();
    if (n < 1)
        return false;
    if (n == 1) {
        BasinCls_GetPolygon(0, explode, out);
        return true;
    }
    const API_Coord p{click.x, click.y};
    VF_List<VF_Poly> polys;
    std::vector<VF_Box> boxes;
    long start = -1;
    double best = kFar;
    long nearest = -1;
    for (long i = 0; i < n; ++i) {
        VF_List<API_Coord> c = OuterContour(explode, i);
        VF_Poly poly;
        poly.Set(c, true);
        polys.AddData(poly, -1);
        boxes.push_back(poly.Get2DBox());
        if (c.GetCount() > 0) {
            const API_Coord f = c[0], l = c[c.GetCount() - 1];
            if (std::fabs(f.x - l.x) >= kTol || std::fabs(f.y - l.y) >= kTol)
                c.AddData(f, -1);
        }
        // The area that holds the click is the one meant; the nearest edge
        // decides only for a click that no area holds.
        if (start < 0 && InFill(explode, i, p))
            start = i;
        const double d = EdgeDistance(c, p);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (start < 0)
        start = nearest;
    if (start < 0)
        return false;

    VF_List<bool> marked;
    for (long i = 0; i < n; ++i)
        marked.AddData(i == start, -1);
    // Each area's box is taken once: areas whose boxes are apart cannot
    // touch, and the search goes over every area for each one it reaches.
    auto apart = [&](long j, long k) {
        const VF_Box &a = boxes[static_cast<std::size_t>(j)], &b = boxes[static_cast<std::size_t>(k)];
        return a.xMin > b.xMax + kTol || b.xMin > a.xMax + kTol || a.yMin > b.yMax + kTol || b.yMin > a.yMax + kTol;
    };
    VF_List<long> queue;
    queue.AddData(start, -1);
    for (long q = 0; q < queue.GetCount(); ++q) {
        const long k = queue[q];
        for (long j = 0; j < n; ++j)
            if (!marked[j] && !apart(j, k) && OutlinesMeet(polys[j], polys[k], kTol)) {
                marked[j] = true;
                queue.AddData(j, -1);
            }
    }

    VF_List<VF_HPoly> groups;
    for (long k = 0; k < n; ++k) {
        if (!marked[k])
            continue;
        VF_List<VF_CoordLong> nodes;
        BasinCls_GetPolygon(k, explode, nodes);
        for (long i = 0; i < nodes.GetCount(); ++i) {
            nodes[i].c.x = std::ceil(nodes[i].c.x * 1e9) * 1e-9;
            nodes[i].c.y = std::ceil(nodes[i].c.y * 1e9) * 1e-9;
        }
        VF_HPoly h;
        h.Set(nodes, 1);
        for (long t = groups.GetCount() - 1; t >= 0; --t) {
            VF_List<VF_HPoly> u;
            groups[t].Clipping(VF_Poly_Clipping_Union, h, u);
            if (u.GetCount() == 1) {
                h = u[0];
                groups.DeleteData(t);
            }
        }
        groups.AddData(h, -1);
    }
    for (long g = 0; g < groups.GetCount(); ++g)
        for (long c = 0; c < groups[g].GetCount(); ++c) {
            VF_List<VF_CoordLong> part;
            groups[g][c].GetCoordLongList(part, 1);
            out.InsertData(part, out.GetCount());
        }
    return out.GetCount() > 0;
}

bool BasinCls::UpdateGetPolygon(VF_Explode& explode, VF_List<VF_CoordLong>& outline)
{
    VF_HPoly previous;
    previous.Set(outline, 1);
    if (previous.GetCount() == 0)
        return false;
    const VF_Poly& o = previous[0];
    for (long i = 0; i < explode.polys.GetCount(); ++i) {
        VF_List<VF_CoordLong> nodes;
        BasinCls_GetPolygon(i, explode, nodes);
        VF_List<VF_CoordLong> outer;
        for (long k = 0; k < nodes.GetCount(); ++k) {
            outer.AddData(VF_CoordLong{nodes[k].c, 0}, -1);
            if (nodes[k].status == -1)
                break;
        }
        VF_Poly q;
        q.Set(outer, 1);
        // Edges that meet, or either outline inside the other: a terrain
        // that rose shrinks the area, one that sank widens it.
        if (o.Intersect(q, kTol, nullptr) >= 0) {
            outline = nodes;
            return true;
        }
    }
    return false;
}

void BasinCls::UpdateGetPolygonSingle(VF_Explode& explode, VF_List<VF_CoordLong>& out)
{
    BasinCls_GetPolygon(0, explode, out);
}

}  // namespace Basin
