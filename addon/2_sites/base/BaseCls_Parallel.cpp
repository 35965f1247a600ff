// Offset edges: the input outline's straight and circular edges moved sideways
// by a distance, neighbours joined again where the offset pulled them apart or
// made them cross, arcs that shrink through their centre dropped, and the
// loops of a self-crossing offset cut away with the host's regularization.
//
// The join works edge by edge on the moved copies: a pair that still meets
// (within 1e-4) is snapped together; otherwise two lines meet at the crossing
// of their lines, a line and an arc at the nearer crossing of line and circle,
// two arcs at the nearer crossing of their circles. A neighbour that cannot
// be reached is dropped: such arcs have vanished on the inner side of a bend.
#include "addon/2_sites/base/BaseCls.hpp"

#include <cmath>

#include "framework/geometry/SegmentTools.hpp"
#include "framework/geometry/VF_Arc.hpp"
#include "framework/geometry/VF_Line2D.hpp"
#include "framework/geometry/VF_Poly2DAC.hpp"
#include "framework/geometry/VF_Segment2D.hpp"
#include "host/geometry/Polygon2DData.hpp"

namespace {

// Two joint points coincide; a line coefficient counts as zero; line crossings.
constexpr double kJoint = 1e-4;
// Slope difference under which two straight neighbours count as parallel.
constexpr double kParallel = 1e-3;
// Node and edge comparisons after the regularization.
constexpr double kRegular = 1e-5;

bool Near(const API_Coord& a, const API_Coord& b, double tol)
{
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol;
}

double Dist(const API_Coord& a, const API_Coord& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The point halfway along an arc through its start, end and a point on it.
void RecomputeMiddle(PrimPoly& arc)
{
    VF_Arc a;
    a.Set(arc.start, arc.end, arc.middle, nullptr);
    if (a.IsNull())
        return;  // the ends met the old middle on one line: keep the old middle
    arc.middle = a.Coord(a.begAng + (a.endAng - a.begAng) / 2.0);
}

// Moves one edge sideways; false when an arc shrinks through its centre.
bool OffsetEdge(PrimPoly& e, bool right, double distance)
{
    if (e.kind == 0) {
        const double s = (e.middle.y - e.start.y) * (e.end.x - e.start.x) -
                         (e.middle.x - e.start.x) * (e.end.y - e.start.y);
        // s > 0: the arc bulges to the left of its chord, its centre lies to the right.
        const double change = (right == (s > 0.0)) ? -distance : distance;
        const double radius = e.radius + change;
        if (radius < 0.0)
            return false;
        e.start = VF_Segment2D::CoordAtDistance(e.centre, e.start, radius);
        e.end = VF_Segment2D::CoordAtDistance(e.centre, e.end, radius);
        e.middle = VF_Segment2D::CoordAtDistance(e.centre, e.middle, radius);
        e.radius = radius;
        return true;
    }
    VF_Line2D line = VF_Line2D::Through(e.start, e.end);
    const double norm = std::sqrt(line.a * line.a + line.b * line.b);
    line.c += right ? norm * distance : -norm * distance;
    auto perpendicular = [&line](const API_Coord& p) -> VF_Line2D {
        if (std::fabs(line.a) < kJoint)
            return {1.0, 0.0, -p.x};
        const double k = line.b / line.a;
        return {k, -1.0, p.y - k * p.x};
    };
    const API_Coord start = line.Intersect(perpendicular(e.start), kJoint);
    const API_Coord end = line.Intersect(perpendicular(e.end), kJoint);
    e.start = start;
    e.end = end;
    return true;
}

// The joint of two neighbours: a straight edge (or none) and one or two arcs.
// `straightFirst`: the straight edge comes before the arc.
bool BaseCls_ParallelIntersect(PrimPoly* straight, PrimPoly* arc1, PrimPoly* arc2, bool straightFirst,
                               API_Coord& result)
{
    API_Coord p1{}, p2{}, a{}, b{};
    if (straight != nullptr) {
        if (!LineArcIntersections(straight->start, straight->end, arc1->centre, arc1->radius, p1, p2))
            return false;
        a = straightFirst ? straight->end : straight->start;
        b = straightFirst ? arc1->start : arc1->end;
    } else {
        if (arc2 == nullptr ||
            !CirclesIntersections(arc1->centre, arc2->centre, arc1->radius, arc2->radius, p1, p2))
            return false;
        a = arc1->end;
        b = arc2->start;
    }
    const bool first = Dist(p1, b) < Dist(p2, b) && Dist(p1, a) < Dist(p2, a);
    result = first ? p1 : p2;
    return true;
}

// Joins a straight edge and an arc meeting at index i; `straightFirst`: the
// arc is the later of the two.
void BaseCls_ParallelArcLine(VF_List<PrimPoly>& list, long& i, bool straightFirst)
{
    PrimPoly& prev = list[i - 1];
    PrimPoly& cur = list[i];
    if (Near(prev.end, cur.start, kJoint)) {
        // The straight edge's joint end moves onto the arc's.
        if (straightFirst)
            prev.end = cur.start;
        else
            cur.start = prev.end;
        ++i;
        return;
    }
    PrimPoly& arc = straightFirst ? cur : prev;
    PrimPoly& straight = straightFirst ? prev : cur;
    API_Coord joint{};
    if (!BaseCls_ParallelIntersect(&straight, &arc, nullptr, straightFirst, joint)) {
        list.DeleteData(straightFirst ? i : i - 1);
        return;
    }
    cur.start = joint;
    prev.end = joint;
    RecomputeMiddle(arc);
    ++i;
}

}  // namespace

void BaseCls::Parallel(bool right, double& distance, VF_List<PrimPoly>& result, bool regularize)
{
    result.Reset();
    VF_List<PrimPoly> work = primPolys;
    for (long i = 0; i < work.GetCount();) {
        if (OffsetEdge(work[i], right, distance))
            ++i;
        else
            work.DeleteData(i);
    }

    for (long i = 1; i < work.GetCount();) {
        PrimPoly& prev = work[i - 1];
        PrimPoly& cur = work[i];
        if (prev.kind == 0 && cur.kind == 0) {
            if (Near(prev.end, cur.start, kJoint)) {
                prev.end = cur.start;
            } else {
                API_Coord joint{};
                if (!BaseCls_ParallelIntersect(nullptr, &prev, &cur, false, joint)) {
                    work.DeleteData(i);
                    continue;
                }
                cur.start = joint;
                prev.end = joint;
                RecomputeMiddle(prev);
                RecomputeMiddle(cur);
            }
            ++i;
        } else if (prev.kind == 0) {
            BaseCls_ParallelArcLine(work, i, false);
        } else if (cur.kind == 0) {
            BaseCls_ParallelArcLine(work, i, true);
        } else {
            VF_Line2D l1 = VF_Line2D::Through(prev.start, prev.end);
            VF_Line2D l2 = VF_Line2D::Through(cur.start, cur.end);
            const bool parallel = (std::fabs(l1.a) < kJoint && std::fabs(l2.a) < kJoint) ||
                                  (std::fabs(l1.b) < kJoint && std::fabs(l2.b) < kJoint) ||
                                  l1.IsParallelTo(l2, kParallel);
            if (!parallel && !Near(prev.end, cur.start, kJoint))
                cur.start = l1.Intersect(l2, kJoint);
            prev.end = cur.start;
            ++i;
        }
    }

    if (regularize)
        ParallelRegularize(right, work);
    if (!right) {
        result.InsertData(work, 0);
    } else {
        result = work;
        PrimPolyReverse(result);
    }
}

namespace {

// An edge chain as host-polygon nodes: first start (0); per edge an arc's
// centre (1) and middle (2), then its end (0); the last node ends the contour (-1).
void ChainNodes(VF_List<PrimPoly>& edges, VF_List<VF_CoordLong>& nodes)
{
    nodes.Reset();
    if (edges.GetCount() == 0)
        return;
    nodes.AddData(VF_CoordLong{edges[0].start, 0}, -1);
    for (long i = 0; i < edges.GetCount(); ++i) {
        if (edges[i].kind == 0) {
            nodes.AddData(VF_CoordLong{edges[i].centre, 1}, -1);
            nodes.AddData(VF_CoordLong{edges[i].middle, 2}, -1);
        }
        nodes.AddData(VF_CoordLong{edges[i].end, 0}, -1);
    }
    nodes[nodes.GetCount() - 1].status = -1;
}

// The outline contour of a host polygon as nodes of the same notation, led by
// a copy of its last node.
void ContourNodes(const Geometry::Polygon2DData& poly, VF_List<VF_CoordLong>& nodes)
{
    nodes.Reset();
    if (poly.nContours < 1 || poly.contourEnds == nullptr || poly.vertices == nullptr)
        return;
    const Geometry::Int32 last = (*poly.contourEnds)[1];
    const Geometry::PolyArcRec* arcs = poly.arcs != nullptr ? *poly.arcs : nullptr;
    nodes.AddData(VF_CoordLong{}, -1);
    for (Geometry::Int32 k = 1; k < last; ++k) {
        const API_Coord from = (*poly.vertices)[k], to = (*poly.vertices)[k + 1];
        const Geometry::PolyArcRec* arc = arcs != nullptr ? Geometry::FindArc(arcs, poly.nArcs, k) : nullptr;
        if (arc != nullptr) {
            VF_Arc a;
            a.Set(from, to, arc->arcAngle);
            if (!a.IsNull()) {
                nodes.AddData(VF_CoordLong{a.centre, 1}, -1);
                nodes.AddData(VF_CoordLong{a.Coord(a.begAng + (a.endAng - a.begAng) / 2.0), 2}, -1);
            }
        }
        nodes.AddData(VF_CoordLong{to, 0}, -1);
    }
    if (nodes.GetCount() < 2) {
        nodes.Reset();
        return;
    }
    nodes[0] = nodes[nodes.GetCount() - 1];
    nodes[nodes.GetCount() - 1].status = -1;
}

bool CarriesAll(VF_List<VF_CoordLong>& outline, VF_List<VF_CoordLong>& nodes)
{
    for (long i = 0; i < outline.GetCount(); ++i) {
        bool found = false;
        for (long j = 0; j < nodes.GetCount() && !found; ++j)
            found = Near(outline[i].c, nodes[j].c, kRegular);
        if (!found)
            return false;
    }
    return true;
}

// Edges from nodes: a node followed by a centre starts an arc (start, centre,
// middle, end), any other node makes a straight edge with the next.
void NodesToEdges(VF_List<VF_CoordLong>& nodes, VF_List<PrimPoly>& edges)
{
    edges.Reset();
    long i = 0;
    while (i + 1 < nodes.GetCount()) {
        PrimPoly e{};
        e.start = nodes[i].c;
        if (nodes[i + 1].status == 1 && i + 3 < nodes.GetCount()) {
            e.kind = 0;
            e.centre = nodes[i + 1].c;
            e.middle = nodes[i + 2].c;
            e.end = nodes[i + 3].c;
            e.radius = Dist(e.start, e.centre);
            i += 3;
        } else {
            e.kind = 1;
            e.end = nodes[i + 1].c;
            i += 1;
        }
        edges.AddData(e, -1);
    }
}

bool SameEdge(const PrimPoly& a, const PrimPoly& b)
{
    if (a.kind != b.kind)
        return false;
    return (Near(a.start, b.start, kRegular) && Near(a.end, b.end, kRegular)) ||
           (Near(a.start, b.end, kRegular) && Near(a.end, b.start, kRegular));
}

// The regular part comes back as a closed ring that may start anywhere; the
// edges left after the outline and the closing edges are taken away must run
// as one chain, so the ring is turned to begin where the chain begins.
void RotateToChainStart(VF_List<PrimPoly>& edges)
{
    const long n = edges.GetCount();
    for (long k = 0; k < n; ++k) {
        const PrimPoly& before = edges[(k + n - 1) % n];
        if (!Near(before.end, edges[k].start, kRegular)) {
            if (k == 0)
                return;
            VF_List<PrimPoly> turned;
            for (long j = 0; j < n; ++j)
                turned.AddData(edges[(k + j) % n], -1);
            edges = turned;
            return;
        }
    }
}

}  // namespace

void BaseCls::ParallelRegularize(bool right, VF_List<PrimPoly>& list)
{
    if (list.GetCount() == 0 || primPolys.GetCount() == 0)
        return;
    VF_List<PrimPoly> reversed = list;
    PrimPolyReverse(reversed);
    VF_List<VF_CoordLong> a, b;
    ChainNodes(primPolys, a);
    ChainNodes(reversed, b);

    VF_List<VF_CoordLong> ring = b;
    ring[ring.GetCount() - 1].status = 0;
    for (long i = 0; i < a.GetCount(); ++i)
        ring.AddData(a[i], -1);
    ring[ring.GetCount() - 1].status = 0;
    VF_CoordLong close = b[0];
    close.status = -1;
    ring.AddData(close, -1);

    VF_Poly2DAC poly;
    if (!poly.Set(ring))
        return;
    GS::Array<Geometry::Polygon2DData> parts;
    const bool abort = false;
    if (Geometry::RegularizePolygon2DData(poly.Data(), &abort, 1, 2, &parts) != NoError) {
        for (auto& p : parts)
            Geometry::FreePolygon2DData(&p);
        return;
    }
    VF_List<VF_CoordLong> chosen;
    for (GS::USize k = 0; k < parts.GetSize() && chosen.GetCount() == 0; ++k) {
        VF_List<VF_CoordLong> nodes;
        ContourNodes(parts[k], nodes);
        if (nodes.GetCount() > 0 && CarriesAll(a, nodes))
            chosen = nodes;
    }
    for (auto& p : parts)
        Geometry::FreePolygon2DData(&p);
    if (chosen.GetCount() == 0)
        return;

    VF_List<PrimPoly> edges;
    NodesToEdges(chosen, edges);
    const API_Coord first = primPolys[0].start;
    const API_Coord last = primPolys[primPolys.GetCount() - 1].end;
    for (long i = 0; i < edges.GetCount();) {
        bool drop = false;
        for (long j = 0; j < primPolys.GetCount() && !drop; ++j)
            drop = SameEdge(edges[i], primPolys[j]);
        for (const API_Coord& end : {first, last})
            drop = drop || Near(edges[i].start, end, kRegular) || Near(edges[i].end, end, kRegular);
        if (drop)
            edges.DeleteData(i);
        else
            ++i;
    }
    RotateToChainStart(edges);
    if (!right)
        PrimPolyReverse(edges);
    list = edges;
}
