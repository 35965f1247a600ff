/*
 * Cuts a simple polygon into triangles by clipping ears. The ring is first cleaned of repeated
 * neighbours, checked for degeneracy and self-contact, and turned counter-clockwise, because the
 * ear test reads a positive Orient2D as a convex corner. Clipping then runs over a linked ring of
 * indices until three vertices remain.
 */
#include "host/geometry/Triangulation.hpp"

#include <algorithm>
#include <cmath>

#include "host/geometry/Predicates.hpp"

namespace HostGeometry {

namespace {

bool Equal(const API_Coord& a, const API_Coord& b) { return a.x == b.x && a.y == b.y; }

// Whether q, known collinear with a-b, lies within the segment's extent.
bool OnSegment(const API_Coord& a, const API_Coord& b, const API_Coord& q)
{
    return std::min(a.x, b.x) <= q.x && q.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= q.y &&
           q.y <= std::max(a.y, b.y);
}

// Whether two segments meet anywhere (touching included).
bool SegmentsMeet(const API_Coord& a, const API_Coord& b, const API_Coord& c, const API_Coord& d)
{
    const int o1 = Orient2D(a, b, c), o2 = Orient2D(a, b, d), o3 = Orient2D(c, d, a), o4 = Orient2D(c, d, b);
    // The ends of each segment lie on different sides of the other's line, or one end lies on it.
    // Collinear segments give equal signs and fall through to the extent tests below.
    if (o1 != o2 && o3 != o4 && o1 * o2 <= 0 && o3 * o4 <= 0) {
        if (o1 != 0 || o2 != 0)
            return true;
    }
    return (o1 == 0 && OnSegment(a, b, c)) || (o2 == 0 && OnSegment(a, b, d)) || (o3 == 0 && OnSegment(c, d, a)) ||
           (o4 == 0 && OnSegment(c, d, b));
}

bool SelfTouching(const std::vector<API_Coord>& v)
{
    const std::size_t n = v.size();
    // Adjacent edges only meet at their shared vertex unless they fold back.
    for (std::size_t i = 0; i < n; ++i) {
        const API_Coord& a = v[i];
        const API_Coord& b = v[(i + 1) % n];
        const API_Coord& c = v[(i + 2) % n];
        // A negative dot product on a straight corner means the path turns back: (0,0), (4,0),
        // (1,0) gives -12 and is rejected, while (0,0), (4,0), (6,0) gives 8 and passes.
        if (Orient2D(a, b, c) == 0 && (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) < 0.0)
            return true;
    }
    // Non-adjacent edges must not meet: sweep over x extents.
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    auto minX = [&](std::size_t e) { return std::min(v[e].x, v[(e + 1) % n].x); };
    auto maxX = [&](std::size_t e) { return std::max(v[e].x, v[(e + 1) % n].x); };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return minX(a) < minX(b); });
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t e = order[i];
        // The edges are sorted by left end, so the first one starting beyond e's right end rules
        // out all later ones too.
        for (std::size_t j = i + 1; j < n && minX(order[j]) <= maxX(e); ++j) {
            const std::size_t f = order[j];
            // Neighbours share a vertex and would always count as meeting; their fold-back case is
            // handled above.
            if ((e + 1) % n == f || (f + 1) % n == e)
                continue;
            if (SegmentsMeet(v[e], v[(e + 1) % n], v[f], v[(f + 1) % n]))
                return true;
        }
    }
    return false;
}

}  // namespace

GSErrCode TriangulateSimplePolygon(const std::vector<API_Coord>& ring, std::vector<API_Coord>& triangles)
{
    std::vector<API_Coord> v;
    v.reserve(ring.size());
    for (const API_Coord& p : ring)
        if (v.empty() || !Equal(v.back(), p))
            v.push_back(p);
    while (v.size() > 1 && Equal(v.front(), v.back()))
        v.pop_back();
    // Counts vertices that differ from all earlier ones by at least 1e-7 in x or y, and stops at
    // the third.
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        bool seen = false;
        for (std::size_t j = 0; j < i && !seen; ++j)
            seen = std::fabs(v[i].x - v[j].x) < 1e-7 && std::fabs(v[i].y - v[j].y) < 1e-7;
        if (!seen && ++distinct >= 3)
            break;
    }
    if (distinct < 3 || SelfTouching(v))
        return APIERR_BADPOLY;
    double area = 0.0;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const API_Coord& a = v[i];
        const API_Coord& b = v[(i + 1) % v.size()];
        // Sums to twice the signed area, of which just the sign matters: (0,0), (0,1), (1,0) gives
        // -1, so that ring is clockwise and gets reversed.
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0.0)
        std::reverse(v.begin(), v.end());

    const std::size_t n = v.size();
    // Links instead of erasing from v: removing a vertex changes two entries and the other indices
    // stay valid.
    std::vector<std::size_t> prev(n), next(n);
    for (std::size_t i = 0; i < n; ++i) {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    std::size_t remaining = n, cur = 0, sinceLastEar = 0;
    auto isEar = [&](std::size_t i) {
        const std::size_t p = prev[i], q = next[i];
        if (Orient2D(v[p], v[i], v[q]) <= 0)
            return false;
        // No other remaining vertex may lie inside or on the candidate triangle.
        for (std::size_t k = next[q]; k != p; k = next[k]) {
            const API_Coord& r = v[k];
            if (Equal(r, v[p]) || Equal(r, v[i]) || Equal(r, v[q]))
                continue;
            if (Orient2D(v[p], v[i], r) >= 0 && Orient2D(v[i], v[q], r) >= 0 && Orient2D(v[q], v[p], r) >= 0)
                return false;
        }
        return true;
    };
    while (remaining > 3) {
        const std::size_t p = prev[cur], q = next[cur];
        const int turn = Orient2D(v[p], v[cur], v[q]);
        // Clipping can leave a neighbour straight, so the turn is computed afresh on each visit.
        if (turn == 0 || isEar(cur)) {
            if (turn != 0) {  // a straight vertex leaves without a triangle
                triangles.push_back(v[p]);
                triangles.push_back(v[cur]);
                triangles.push_back(v[q]);
            }
            next[p] = q;
            prev[q] = p;
            --remaining;
            cur = q;
            // Any removal can create new ears, so the count restarts; more than a full round
            // without a removal ends the loop.
            sinceLastEar = 0;
            continue;
        }
        cur = q;
        if (++sinceLastEar > remaining)
            return APIERR_BADPOLY;  // cannot happen for a simple ring; never loop forever
    }
    const std::size_t p = prev[cur], q = next[cur];
    // The last three vertices may be collinear, in which case they add no triangle.
    if (Orient2D(v[p], v[cur], v[q]) > 0) {
        triangles.push_back(v[p]);
        triangles.push_back(v[cur]);
        triangles.push_back(v[q]);
    }
    return NoError;
}

}  // namespace HostGeometry
