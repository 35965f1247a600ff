// Cutting a closed body back to a convex outline, one wall at a time: each
// face is cut where it crosses the wall, the points where an edge crosses are
// shared by both faces on that edge, and the edges left open on the wall
// are chained into the faces that close the body there. A concave outline is
// split into convex pieces first; two pieces cut the body on their shared
// wall at the very same points (the wall's side and each crossing are
// reckoned the same way from both), so their bodies join into one without
// slivers: the caps on the shared walls go, the rest is stitched.
#include "standins/BodyClip.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace {

// A face split into triangles of the same turn, ears cut off its projection
// on the coordinate plane it faces most (the plan for a level face, a side
// plane for a wall). False when the face is no simple polygon there.
bool Triangulate(const std::vector<API_Coord3D>& v, const std::vector<std::int32_t>& face,
                 std::vector<std::vector<std::int32_t>>& out)
{
    if (face.size() == 3) {
        out.push_back(face);
        return true;
    }
    double nx = 0.0, ny = 0.0, nz = 0.0;  // the face's normal, its area doubled
    for (std::size_t i = 0; i < face.size(); ++i) {
        const API_Coord3D& p = v[face[i]];
        const API_Coord3D& q = v[face[(i + 1) % face.size()]];
        nx += (p.y - q.y) * (p.z + q.z);
        ny += (p.z - q.z) * (p.x + q.x);
        nz += (p.x - q.x) * (p.y + q.y);
    }
    const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
    // u, v: the two coordinates kept; turn: the face's sense in them.
    auto u = [&](std::int32_t i) { return az >= ax && az >= ay ? v[i].x : ay >= ax ? v[i].z : v[i].y; };
    auto w = [&](std::int32_t i) { return az >= ax && az >= ay ? v[i].y : ay >= ax ? v[i].x : v[i].z; };
    const double n = az >= ax && az >= ay ? nz : ay >= ax ? ny : nx;
    if (n == 0.0)
        return false;
    const double turn = n > 0.0 ? 1.0 : -1.0;
    auto cross = [&](std::int32_t a, std::int32_t b, std::int32_t c) {
        return turn * ((u(b) - u(a)) * (w(c) - w(a)) - (w(b) - w(a)) * (u(c) - u(a)));
    };
    std::vector<std::int32_t> left = face;
    while (left.size() > 3) {
        bool cut = false;
        for (std::size_t i = 0; i < left.size() && !cut; ++i) {
            const std::int32_t a = left[(i + left.size() - 1) % left.size()], b = left[i],
                               c = left[(i + 1) % left.size()];
            if (cross(a, b, c) <= 1e-12)
                continue;
            bool empty = true;
            for (const std::int32_t p : left)
                if (p != a && p != b && p != c && cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0)
                    empty = false;
            if (!empty)
                continue;
            out.push_back({a, b, c});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
        }
        if (!cut)
            return false;
    }
    out.push_back(left);
    return true;
}

// Whether a face on a vertical wall turns one way only, seen along the
// wall's normal (its points in plan lie on one line: the wall's direction
// and the height are the two coordinates kept).
bool Convex(const std::vector<API_Coord3D>& v, const std::vector<std::int32_t>& face)
{
    const std::size_t n = face.size();
    double ux = 0.0, uy = 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        const double ex = v[face[i]].x - v[face[0]].x, ey = v[face[i]].y - v[face[0]].y;
        if (std::hypot(ex, ey) > std::hypot(ux, uy))
            ux = ex, uy = ey;
    }
    const double ul = std::hypot(ux, uy);
    if (ul > 0.0)
        ux /= ul, uy /= ul;
    auto u = [&](std::int32_t i) { return v[i].x * ux + v[i].y * uy; };
    int turn = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t a = face[i], b = face[(i + 1) % n], c = face[(i + 2) % n];
        const double cr = (u(b) - u(a)) * (v[c].z - v[a].z) - (v[b].z - v[a].z) * (u(c) - u(a));
        const int s = cr > 1e-12 ? 1 : cr < -1e-12 ? -1 : 0;
        if (s != 0 && turn != 0 && s != turn)
            return false;
        if (s != 0)
            turn = s;
    }
    return true;
}

// What of a closed body lies on the left of the vertical plane through a
// and b (seen from above, looking from a to b): each face cut at the plane,
// the openings closed by faces on the plane. Faces must be convex.
void KeepLeftOf(BandBody& body, const API_Coord& a, const API_Coord& b)
{
    // Distances are reckoned from the wall's lower end (by x, then y) and
    // only their sign follows the side kept: the piece on the wall's other
    // side gets the same numbers, negated.
    const bool flip = b.x < a.x || (b.x == a.x && b.y < a.y);
    const API_Coord& lo = flip ? b : a;
    const API_Coord& hi = flip ? a : b;
    const double dx = hi.x - lo.x, dy = hi.y - lo.y, len = std::hypot(dx, dy);
    if (!(len > 0.0))
        return;
    constexpr double kOn = 1e-9;
    std::vector<double> d(body.vertices.size());
    std::vector<int> side(body.vertices.size());
    for (std::size_t i = 0; i < d.size(); ++i) {
        const API_Coord3D& p = body.vertices[i];
        const double along = (dx * (p.y - lo.y) - dy * (p.x - lo.x)) / len;
        d[i] = flip ? -along : along;
        side[i] = d[i] > kOn ? 1 : d[i] < -kOn ? -1 : 0;
    }
    if (std::all_of(side.begin(), side.end(), [](int s) { return s >= 0; }))
        return;
    std::vector<std::pair<std::uint64_t, std::int32_t>> crossings;
    auto before = [&](std::int32_t p, std::int32_t q) {
        const API_Coord3D& P = body.vertices[p];
        const API_Coord3D& Q = body.vertices[q];
        return P.x < Q.x || (P.x == Q.x && (P.y < Q.y || (P.y == Q.y && P.z < Q.z)));
    };
    auto crossing = [&](std::int32_t p, std::int32_t q) {
        const std::uint64_t key = (static_cast<std::uint64_t>(std::min(p, q)) << 32) | static_cast<std::uint32_t>(std::max(p, q));
        for (const auto& c : crossings)
            if (c.first == key)
                return c.second;
        if (before(q, p))
            std::swap(p, q);  // from the edge's lower end, whichever face asks
        const double t = d[p] / (d[p] - d[q]);
        const API_Coord3D P = body.vertices[p];
        const API_Coord3D Q = body.vertices[q];
        API_Coord3D at{P.x + t * (Q.x - P.x), P.y + t * (Q.y - P.y), P.z + t * (Q.z - P.z)};
        // On a wall along an axis the point lies on it exactly: the pieces
        // either side of the wall, and the bodies cut by it, then meet in
        // one plane rather than in faces a rounding apart.
        if (dx == 0.0)
            at.x = lo.x;
        else if (dy == 0.0)
            at.y = lo.y;
        body.vertices.push_back(at);
        side.push_back(0);
        d.push_back(0.0);
        const auto idx = static_cast<std::int32_t>(body.vertices.size() - 1);
        crossings.push_back({key, idx});
        return idx;
    };
    std::vector<std::vector<std::int32_t>> kept;
    std::vector<std::pair<std::int32_t, std::int32_t>> onPlane;  // edges of the opening, as the cap runs
    for (const std::vector<std::int32_t>& f : body.faces) {
        bool in = false;
        for (const std::int32_t i : f)
            in = in || side[i] > 0;
        if (!in)
            continue;  // outside, or flat on the plane
        std::vector<std::int32_t> g;
        for (std::size_t k = 0; k < f.size(); ++k) {
            const std::int32_t p = f[k], q = f[(k + 1) % f.size()];
            if (side[p] >= 0)
                g.push_back(p);
            if (side[p] * side[q] < 0)
                g.push_back(crossing(p, q));
        }
        for (std::size_t k = 0; k < g.size(); ++k) {
            const std::int32_t p = g[k], q = g[(k + 1) % g.size()];
            if (side[p] == 0 && side[q] == 0 && p != q)
                onPlane.push_back({q, p});
        }
        if (g.size() >= 3)
            kept.push_back(std::move(g));
    }
    // An edge on the plane shared by two kept faces is no border of the opening.
    std::vector<std::pair<std::int32_t, std::int32_t>> border;
    for (const auto& e : onPlane)
        if (std::find(onPlane.begin(), onPlane.end(), std::make_pair(e.second, e.first)) == onPlane.end())
            border.push_back(e);
    while (!border.empty()) {
        std::vector<std::int32_t> loop{border.front().first};
        std::int32_t at = border.front().second;
        border.erase(border.begin());
        while (at != loop.front()) {
            loop.push_back(at);
            auto next = std::find_if(border.begin(), border.end(), [&](const auto& e) { return e.first == at; });
            if (next == border.end())
                break;
            at = next->second;
            border.erase(next);
        }
        if (at != loop.front() || loop.size() < 3)
            continue;
        // The next wall cuts only convex faces, and the cap of a body that
        // is not convex need not be: such a cap goes in triangles.
        std::vector<std::vector<std::int32_t>> pieces;
        if (!Convex(body.vertices, loop) && Triangulate(body.vertices, loop, pieces))
            kept.insert(kept.end(), pieces.begin(), pieces.end());
        else
            kept.push_back(std::move(loop));
    }
    body.faces = std::move(kept);
}

// The body cut by the walls of a convex ring, in the order given (edge k
// runs from ring[k] to the next corner).
void ClipByWalls(BandBody& body, const std::vector<API_Coord>& ring, const std::vector<std::size_t>& order)
{
    bool inside = true;
    for (const API_Coord3D& p : body.vertices)
        for (std::size_t i = 0; i < ring.size() && inside; ++i) {
            const API_Coord& a = ring[i];
            const API_Coord& b = ring[(i + 1) % ring.size()];
            inside = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) >= 0.0;
        }
    if (inside)
        return;
    BandBody split;
    split.vertices = body.vertices;
    for (const std::vector<std::int32_t>& f : body.faces)
        if (!Triangulate(body.vertices, f, split.faces))
            return;  // a body the cut cannot follow stays as it is
    for (const std::size_t k : order)
        KeepLeftOf(split, ring[k], ring[(k + 1) % ring.size()]);
    // Only the vertices the faces still use.
    std::vector<std::int32_t> renumber(split.vertices.size(), -1);
    body = BandBody{};
    for (std::vector<std::int32_t>& f : split.faces) {
        for (std::int32_t& i : f) {
            if (renumber[i] < 0) {
                renumber[i] = static_cast<std::int32_t>(body.vertices.size());
                body.vertices.push_back(split.vertices[i]);
            }
            i = renumber[i];
        }
        body.faces.push_back(f);
    }
}

double Cross(const API_Coord& o, const API_Coord& a, const API_Coord& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double SignedArea(const std::vector<API_Coord>& ring)
{
    double a = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const API_Coord& p = ring[i];
        const API_Coord& q = ring[(i + 1) % ring.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2.0;
}

std::vector<API_Coord> ConvexHull(std::vector<API_Coord> pts)
{
    std::sort(pts.begin(), pts.end(), [](const API_Coord& a, const API_Coord& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    if (pts.size() < 3)
        return {};
    std::vector<API_Coord> hull(2 * pts.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
            --k;
        hull[k++] = pts[i];
    }
    for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0)
            --k;
        hull[k++] = pts[i - 1];
    }
    hull.resize(k - 1);
    return hull.size() >= 3 ? hull : std::vector<API_Coord>{};
}

// How far off a line a corner may lie and still count as on it, for an
// outline of this size.
double Tolerance(const std::vector<API_Coord>& ring)
{
    double size = 0.0;
    for (const API_Coord& p : ring)
        size = std::max({size, std::fabs(p.x), std::fabs(p.y)});
    return 1e-12 * std::max(size, 1.0) * std::max(size, 1.0);
}

// Whether the body's plan lies within the outline: every vertex inside it
// or on it and no edge crossing it (the outline has no holes, so a face
// whose edges all lie within does too).
bool WithinOutline(const BandBody& body, const std::vector<API_Coord>& ring)
{
    const std::size_t n = ring.size();
    const double eps = Tolerance(ring);
    for (const API_Coord3D& p : body.vertices) {
        bool in = false, on = false;
        for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
            const API_Coord& a = ring[j];
            const API_Coord& b = ring[i];
            if (std::fabs(Cross(a, b, {p.x, p.y})) <= eps && p.x >= std::min(a.x, b.x) - 1e-9 &&
                p.x <= std::max(a.x, b.x) + 1e-9 && p.y >= std::min(a.y, b.y) - 1e-9 && p.y <= std::max(a.y, b.y) + 1e-9)
                on = true;
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                in = !in;
        }
        if (!in && !on)
            return false;
    }
    for (const std::vector<std::int32_t>& f : body.faces)
        for (std::size_t k = 0; k < f.size(); ++k) {
            const API_Coord p{body.vertices[f[k]].x, body.vertices[f[k]].y};
            const API_Coord q{body.vertices[f[(k + 1) % f.size()]].x, body.vertices[f[(k + 1) % f.size()]].y};
            for (std::size_t i = 0; i < n; ++i) {
                const API_Coord& a = ring[i];
                const API_Coord& b = ring[(i + 1) % n];
                const double d1 = Cross(a, b, p), d2 = Cross(a, b, q), d3 = Cross(p, q, a), d4 = Cross(p, q, b);
                if (((d1 > eps && d2 < -eps) || (d1 < -eps && d2 > eps)) &&
                    ((d3 > eps && d4 < -eps) || (d3 < -eps && d4 > eps)))
                    return false;
            }
        }
    return true;
}

// The corners of a ring without repeats and without corners that lie on
// the line through their neighbours.
std::vector<API_Coord> Simplified(std::vector<API_Coord> ring)
{
    const double eps = Tolerance(ring);
    bool changed = true;
    while (changed && ring.size() >= 3) {
        changed = false;
        for (std::size_t i = 0; i < ring.size() && ring.size() >= 3; ++i) {
            const API_Coord& a = ring[(i + ring.size() - 1) % ring.size()];
            const API_Coord& b = ring[i];
            const API_Coord& c = ring[(i + 1) % ring.size()];
            const bool same = std::hypot(b.x - c.x, b.y - c.y) <= 1e-9;
            // On the line and between its neighbours; a spike back along it stays (the ring then fails to split).
            const bool between = (b.x - a.x) * (c.x - b.x) + (b.y - a.y) * (c.y - b.y) > 0.0;
            if (same || (std::fabs(Cross(a, b, c)) <= eps && between)) {
                ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
            }
        }
    }
    return ring.size() >= 3 ? ring : std::vector<API_Coord>{};
}

}  // namespace

void ClipToHull(BandBody& body, const std::vector<API_Coord>& hull)
{
    std::vector<std::size_t> order(hull.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    ClipByWalls(body, hull, order);
}

// The two cut polygons run round the box beyond the terrain and back along
// one half of its outline each, the first from the node nearest the box's
// top-right corner to the one nearest its bottom-left, the second on from
// there: their nodes off the box, arc centres left out, are the outline's
// in turn.
std::vector<API_Coord> TerrainOutline(const HostStandIn::Context& ctx)
{
    const std::vector<double> counts = ctx.Numbers("cuts_enne");
    const std::vector<double> rows = ctx.Numbers("cuts_node");
    if (counts.size() != 2 || ctx.Dim2("cuts_node") != 6 || rows.size() % 6 != 0)
        return {};
    const std::size_t height = rows.size() / 6;
    constexpr double kCentre = 900.0;
    std::vector<API_Coord> pts;
    for (std::size_t k = 0; k < 2; ++k) {
        if (!std::isfinite(counts[k]) || counts[k] < 0)
            return {};
        const auto n = static_cast<std::size_t>(std::min(counts[k], static_cast<double>(height)));
        for (std::size_t i = 0; i < n; ++i) {
            const double x = rows[i * 6 + 3 * k], y = rows[i * 6 + 3 * k + 1], status = rows[i * 6 + 3 * k + 2];
            if (std::isfinite(x) && std::isfinite(y) && status != kCentre)
                pts.push_back({x, y});
        }
    }
    if (pts.size() < 3)
        return {};
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const API_Coord& p : pts) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    constexpr double kOnBox = 1e-6;
    std::vector<API_Coord> ring;
    for (const API_Coord& p : pts)
        if (p.x > x0 + kOnBox && p.x < x1 - kOnBox && p.y > y0 + kOnBox && p.y < y1 - kOnBox)
            ring.push_back(p);
    ring = Simplified(std::move(ring));
    const double area = SignedArea(ring);
    if (!(std::fabs(area) > 0.0))
        return {};
    if (area < 0.0)
        std::reverse(ring.begin(), ring.end());
    return ring;
}

std::vector<std::vector<API_Coord>> ConvexPieces(const std::vector<API_Coord>& outline)
{
    const std::size_t n = outline.size();
    // Cutting ears takes up to the cube of the corners: an outline of more
    // (a part's parameters may say anything) is not split.
    constexpr std::size_t kMostCorners = 1000;
    if (n < 3 || n > kMostCorners || !(SignedArea(outline) > 0.0))
        return {};
    const double eps = Tolerance(outline);
    auto cross = [&](std::size_t a, std::size_t b, std::size_t c) { return Cross(outline[a], outline[b], outline[c]); };
    // Ears cut off one by one; an ear holds no other corner, not even on its border.
    std::vector<std::vector<std::size_t>> polys;
    std::vector<std::pair<std::size_t, std::size_t>> diagonals;
    std::vector<std::size_t> left(n);
    for (std::size_t i = 0; i < n; ++i)
        left[i] = i;
    while (left.size() > 3) {
        bool cut = false;
        for (std::size_t i = 0; i < left.size() && !cut; ++i) {
            const std::size_t a = left[(i + left.size() - 1) % left.size()], b = left[i],
                              c = left[(i + 1) % left.size()];
            if (cross(a, b, c) <= eps)
                continue;
            bool empty = true;
            for (std::size_t k = 0; k < left.size() && empty; ++k) {
                const std::size_t p = left[k];
                if (p == a || p == b || p == c)
                    continue;
                // A corner at the same place as one of the ear's (the ring
                // touching itself) blocks it too.
                empty = !(cross(a, b, p) >= -eps && cross(b, c, p) >= -eps && cross(c, a, p) >= -eps);
            }
            if (!empty)
                continue;
            polys.push_back({a, b, c});
            diagonals.push_back({c, a});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            cut = true;
        }
        if (!cut)
            return {};
    }
    if (cross(left[0], left[1], left[2]) <= eps)
        return {};
    polys.push_back(left);
    // The triangles should tile the outline: a ring that crosses itself gives
    // ears whose areas add up to more or less than its own.
    double sum = 0.0;
    for (const auto& t : polys)
        sum += Cross(outline[t[0]], outline[t[1]], outline[t[2]]) / 2.0;
    if (!(std::fabs(sum - SignedArea(outline)) <= 1e-9 * std::max(1.0, SignedArea(outline))))
        return {};
    // Each diagonal removed while both its ends stay convex.
    std::vector<bool> alive(polys.size(), true);
    std::map<std::pair<std::size_t, std::size_t>, std::size_t> owner;
    auto own = [&](std::size_t k) {
        const auto& p = polys[k];
        for (std::size_t i = 0; i < p.size(); ++i)
            owner[{p[i], p[(i + 1) % p.size()]}] = k;
    };
    for (std::size_t k = 0; k < polys.size(); ++k)
        own(k);
    for (const auto& [u, v] : diagonals) {
        const auto f = owner.find({u, v}), g = owner.find({v, u});
        if (f == owner.end() || g == owner.end())
            continue;
        const std::size_t p = f->second, q = g->second;
        if (p == q || !alive[p] || !alive[q])
            continue;
        // p from v round to u, then q's corners strictly between u and v.
        auto rotated = [&](const std::vector<std::size_t>& poly, std::size_t start) {
            const auto at = std::find(poly.begin(), poly.end(), start);
            std::vector<std::size_t> r(at, poly.end());
            r.insert(r.end(), poly.begin(), at);
            return r;
        };
        std::vector<std::size_t> merged = rotated(polys[p], v);
        const std::vector<std::size_t> other = rotated(polys[q], u);
        merged.insert(merged.end(), other.begin() + 1, other.end() - 1);
        // Strictly: a piece straight at a corner would have two sides on one
        // wall, one shared and one the outline's, and its single cap there
        // would pair with no cap of the piece across.
        bool convex = true;
        for (std::size_t i = 0; i < merged.size() && convex; ++i)
            if (merged[i] == u || merged[i] == v)
                convex = cross(merged[(i + merged.size() - 1) % merged.size()], merged[i],
                               merged[(i + 1) % merged.size()]) > eps;
        if (!convex)
            continue;
        owner.erase({u, v});
        owner.erase({v, u});
        polys[p] = std::move(merged);
        alive[q] = false;
        own(p);
    }
    std::vector<std::vector<API_Coord>> out;
    for (std::size_t k = 0; k < polys.size(); ++k) {
        if (!alive[k])
            continue;
        std::vector<API_Coord> piece;
        for (const std::size_t i : polys[k])
            piece.push_back(outline[i]);
        out.push_back(std::move(piece));
    }
    return out;
}

namespace {

// Whether every vertex of a piece's body lies in the piece's plan (on its
// walls within a millimetre's thousandth).
bool WithinPiece(const BandBody& body, const std::vector<API_Coord>& piece)
{
    for (const API_Coord3D& p : body.vertices)
        for (std::size_t i = 0; i < piece.size(); ++i) {
            const API_Coord& a = piece[i];
            const API_Coord& b = piece[(i + 1) % piece.size()];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < -1e-6 * len)
                return false;
        }
    return true;
}

// ClipToOutline's bodies, and the walls two pieces share (each once, as
// one of the two pieces runs along it); `sound` false when a piece's body
// was left uncut (a face the cut cannot follow) and reaches out of it.
std::vector<BandBody> PieceBodies(const BandBody& body, const std::vector<API_Coord>& outline,
                                  std::vector<std::pair<API_Coord, API_Coord>>& shared, bool& sound)
{
    shared.clear();
    sound = true;
    const std::vector<API_Coord> ring = Simplified(outline);
    if (ring.size() < 3 || WithinOutline(body, ring))
        return {body};
    const double eps = Tolerance(ring);
    bool convex = true;
    for (std::size_t i = 0; i < ring.size() && convex; ++i)
        convex = Cross(ring[i], ring[(i + 1) % ring.size()], ring[(i + 2) % ring.size()]) >= -eps;
    const std::vector<std::vector<API_Coord>> pieces =
        convex ? std::vector<std::vector<API_Coord>>{ring} : ConvexPieces(ring);
    std::vector<BandBody> out;
    if (pieces.empty()) {
        BandBody whole = body;
        ClipToHull(whole, ConvexHull(ring));
        if (!whole.faces.empty())
            out.push_back(std::move(whole));
        return out;
    }
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const API_Coord3D& p : body.vertices) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // An outline edge is a corner and the next one of the outline; any other
    // side of a piece is a diagonal it shares with another piece.
    auto onOutline = [&](const API_Coord& a, const API_Coord& b) {
        for (std::size_t i = 0; i < ring.size(); ++i)
            if (ring[i].x == a.x && ring[i].y == a.y) {
                const API_Coord& next = ring[(i + 1) % ring.size()];
                return next.x == b.x && next.y == b.y;
            }
        return false;
    };
    // A piece the body barely touches gives a sliver no solid can be made of.
    constexpr double kLeast = 1e-7;
    std::vector<const std::vector<API_Coord>*> from;  // the piece of each body
    for (const std::vector<API_Coord>& piece : pieces) {
        double px0 = 1e300, px1 = -1e300, py0 = 1e300, py1 = -1e300;
        for (const API_Coord& p : piece) {
            px0 = std::min(px0, p.x), px1 = std::max(px1, p.x);
            py0 = std::min(py0, p.y), py1 = std::max(py1, p.y);
        }
        if (px0 >= x1 || px1 <= x0 || py0 >= y1 || py1 <= y0)
            continue;
        // The shared walls first: two pieces then cut the body's own edges
        // there, at the same points.
        std::vector<std::size_t> order, later;
        for (std::size_t k = 0; k < piece.size(); ++k)
            (onOutline(piece[k], piece[(k + 1) % piece.size()]) ? later : order).push_back(k);
        order.insert(order.end(), later.begin(), later.end());
        BandBody part = body;
        ClipByWalls(part, piece, order);
        if (!part.faces.empty() && BandBodyVolume(part) > kLeast) {
            if (!WithinPiece(part, piece))
                sound = false;
            out.push_back(std::move(part));
            from.push_back(&piece);
        }
    }
    // The host unites the bodies in the order drawn: each after one it
    // shares a wall with, so that none meets those before it along an edge
    // only (an edge of four faces, which no union gives).
    auto share = [](const std::vector<API_Coord>& p, const std::vector<API_Coord>& q) {
        for (std::size_t i = 0; i < p.size(); ++i)
            for (std::size_t j = 0; j < q.size(); ++j) {
                const API_Coord &a = p[i], &b = p[(i + 1) % p.size()], &c = q[j], &d = q[(j + 1) % q.size()];
                if (a.x == d.x && a.y == d.y && b.x == c.x && b.y == c.y)
                    return true;
            }
        return false;
    };
    // The walls between two pieces that both keep some of the body: the
    // caps on them face each other.
    for (std::size_t i = 0; i < from.size(); ++i)
        for (std::size_t j = i + 1; j < from.size(); ++j) {
            const std::vector<API_Coord>&p = *from[i], &q = *from[j];
            for (std::size_t a = 0; a < p.size(); ++a)
                for (std::size_t c = 0; c < q.size(); ++c) {
                    const API_Coord &pa = p[a], &pb = p[(a + 1) % p.size()], &qc = q[c], &qd = q[(c + 1) % q.size()];
                    if (pa.x == qd.x && pa.y == qd.y && pb.x == qc.x && pb.y == qc.y)
                        shared.push_back({pa, pb});
                }
        }
    std::vector<BandBody> ordered;
    std::vector<const std::vector<API_Coord>*> placed;
    std::vector<bool> taken(out.size(), false);
    for (std::size_t round = 0; round < out.size(); ++round) {
        std::size_t pick = out.size();
        for (std::size_t k = 0; k < out.size() && pick == out.size(); ++k)
            if (!taken[k])
                for (const auto* p : placed)
                    if (share(*from[k], *p)) {
                        pick = k;
                        break;
                    }
        for (std::size_t k = 0; k < out.size() && pick == out.size(); ++k)
            if (!taken[k])
                pick = k;
        taken[pick] = true;
        placed.push_back(from[pick]);
        ordered.push_back(std::move(out[pick]));
    }
    // Where two pieces' cuts met a corner's vertical line through different
    // walls their points differ in the last digits: each takes the point an
    // earlier body has there, so the shared walls match point for point.
    constexpr double kSame = 1e-6;
    for (std::size_t k = 1; k < ordered.size(); ++k)
        for (API_Coord3D& p : ordered[k].vertices)
            for (std::size_t j = 0; j < k; ++j)
                for (const API_Coord3D& q : ordered[j].vertices)
                    if (std::fabs(p.x - q.x) <= kSame && std::fabs(p.y - q.y) <= kSame && std::fabs(p.z - q.z) <= kSame)
                        p = q;
    return ordered;
}


// Points of the pieces' bodies closer than this are one point, and a face
// this close to a wall two pieces share lies on it: the cuts reckon the same
// point from two sides to within rounding.
constexpr double kWeld = 1e-6;

// The volume of closed faces, reckoned about their first point so that far
// survey coordinates keep their digits.
double LocalVolume(const std::vector<API_Coord3D>& v, const std::vector<std::vector<std::int32_t>>& faces)
{
    if (v.empty())
        return 0.0;
    const API_Coord3D o = v.front();
    double six = 0.0;
    for (const auto& f : faces)
        for (std::size_t k = 1; k + 1 < f.size(); ++k) {
            const API_Coord3D& A = v[static_cast<std::size_t>(f[0])];
            const API_Coord3D& B = v[static_cast<std::size_t>(f[k])];
            const API_Coord3D& C = v[static_cast<std::size_t>(f[k + 1])];
            const double ax = A.x - o.x, ay = A.y - o.y, az = A.z - o.z;
            const double bx = B.x - o.x, by = B.y - o.y, bz = B.z - o.z;
            const double cx = C.x - o.x, cy = C.y - o.y, cz = C.z - o.z;
            six += ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx);
        }
    return six / 6.0;
}

// The pieces' bodies as one: points welded, the faces on the shared walls
// dropped (they face each other in pairs: the cut reckons a wall's crossings
// alike from both sides, though it may split the two caps differently), and
// the seams closed where one side has a point on an edge of the other's.
// False unless the result is closed, every edge met once each way, each
// point's faces one fan round it, and its volume the pieces' together.
bool Unite(const std::vector<BandBody>& parts, const std::vector<std::pair<API_Coord, API_Coord>>& shared,
           BandBody& out)
{
    std::vector<API_Coord3D> pts;
    std::vector<std::vector<std::int32_t>> faces;
    double expected = 0.0;
    for (const BandBody& b : parts) {
        for (const auto& f : b.faces)
            for (const std::int32_t i : f)
                if (i < 0 || static_cast<std::size_t>(i) >= b.vertices.size())
                    return false;
        const auto base = static_cast<std::int32_t>(pts.size());
        pts.insert(pts.end(), b.vertices.begin(), b.vertices.end());
        for (std::vector<std::int32_t> f : b.faces) {
            for (std::int32_t& i : f)
                i += base;
            faces.push_back(std::move(f));
        }
        expected += LocalVolume(b.vertices, b.faces);
    }
    if (pts.size() > static_cast<std::size_t>(INT32_MAX / 2))
        return false;
    // Weld: points near one another join, each to the first of its group.
    std::vector<std::size_t> byX(pts.size()), root(pts.size());
    for (std::size_t i = 0; i < pts.size(); ++i)
        byX[i] = root[i] = i;
    std::sort(byX.begin(), byX.end(), [&](std::size_t a, std::size_t b) { return pts[a].x < pts[b].x; });
    auto find = [&](std::size_t i) {
        while (root[i] != i)
            i = root[i] = root[root[i]];
        return i;
    };
    for (std::size_t i = 0; i < byX.size(); ++i)
        for (std::size_t j = i + 1; j < byX.size() && pts[byX[j]].x - pts[byX[i]].x <= kWeld; ++j) {
            const API_Coord3D &p = pts[byX[i]], &q = pts[byX[j]];
            if (std::fabs(p.y - q.y) <= kWeld && std::fabs(p.z - q.z) <= kWeld) {
                const std::size_t a = find(byX[i]), b = find(byX[j]);
                root[std::max(a, b)] = std::min(a, b);
            }
        }
    auto onShared = [&](const std::vector<std::int32_t>& f) {
        for (const auto& [a, b] : shared) {
            const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
            if (!(len > 0.0))
                continue;
            bool on = true;
            for (std::size_t k = 0; k < f.size() && on; ++k) {
                const API_Coord3D& p = pts[static_cast<std::size_t>(f[k])];
                const double off = (dx * (p.y - a.y) - dy * (p.x - a.x)) / len;
                const double along = (dx * (p.x - a.x) + dy * (p.y - a.y)) / len;
                on = std::fabs(off) <= kWeld && along >= -kWeld && along <= len + kWeld;
            }
            if (on)
                return true;
        }
        return false;
    };
    std::vector<std::vector<std::int32_t>> kept;
    for (const std::vector<std::int32_t>& f : faces) {
        if (onShared(f))
            continue;
        std::vector<std::int32_t> g;
        for (const std::int32_t i : f) {
            const auto r = static_cast<std::int32_t>(find(static_cast<std::size_t>(i)));
            if (g.empty() || g.back() != r)
                g.push_back(r);
        }
        while (g.size() > 1 && g.front() == g.back())
            g.pop_back();
        if (g.size() >= 3)
            kept.push_back(std::move(g));
    }
    using Edge = std::pair<std::int32_t, std::int32_t>;
    auto edgeCounts = [&] {
        std::map<Edge, int> n;
        for (const auto& f : kept)
            for (std::size_t k = 0; k < f.size(); ++k)
                ++n[{f[k], f[(k + 1) % f.size()]}];
        return n;
    };
    // Seams: an open edge takes the open points lying on it, in order.
    for (int round = 0; round < 4; ++round) {
        const std::map<Edge, int> n = edgeCounts();
        std::vector<std::int32_t> open;
        for (const auto& [e, c] : n)
            if (n.find({e.second, e.first}) == n.end())
                open.push_back(e.first), open.push_back(e.second);
        std::sort(open.begin(), open.end());
        open.erase(std::unique(open.begin(), open.end()), open.end());
        if (open.empty())
            break;
        bool split = false;
        for (auto& f : kept) {
            std::vector<std::int32_t> g;
            for (std::size_t k = 0; k < f.size(); ++k) {
                const std::int32_t a = f[k], b = f[(k + 1) % f.size()];
                g.push_back(a);
                if (n.find({b, a}) != n.end())
                    continue;
                const API_Coord3D &A = pts[static_cast<std::size_t>(a)], &B = pts[static_cast<std::size_t>(b)];
                const double ex = B.x - A.x, ey = B.y - A.y, ez = B.z - A.z;
                const double len = std::sqrt(ex * ex + ey * ey + ez * ez);
                if (!(len > 2 * kWeld))
                    continue;
                std::vector<std::pair<double, std::int32_t>> on;
                for (const std::int32_t p : open) {
                    if (p == a || p == b)
                        continue;
                    const API_Coord3D& P = pts[static_cast<std::size_t>(p)];
                    const double px = P.x - A.x, py = P.y - A.y, pz = P.z - A.z;
                    const double t = (px * ex + py * ey + pz * ez) / len;
                    if (!(t > kWeld && t < len - kWeld))
                        continue;
                    const double cx = py * ez - pz * ey, cy = pz * ex - px * ez, cz = px * ey - py * ex;
                    if (std::sqrt(cx * cx + cy * cy + cz * cz) / len <= kWeld)
                        on.push_back({t, p});
                }
                std::sort(on.begin(), on.end());
                for (const auto& [t, p] : on)
                    g.push_back(p);
                split = split || !on.empty();
            }
            f = std::move(g);
        }
        if (!split)
            break;
    }
    // Closed: each edge once each way, no face through a point twice.
    const std::map<Edge, int> n = edgeCounts();
    for (const auto& [e, c] : n) {
        const auto twin = n.find({e.second, e.first});
        if (c != 1 || twin == n.end() || twin->second != 1)
            return false;
    }
    // One fan round each point: from a face, across its edge leaving the
    // point, to the face arriving there by that edge, all the way round.
    std::map<Edge, std::int32_t> around;  // (point, the corner before it) -> the corner after it
    std::map<std::int32_t, std::size_t> fans;
    for (const auto& f : kept) {
        std::vector<std::int32_t> sorted = f;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
            return false;
        for (std::size_t k = 0; k < f.size(); ++k) {
            around[{f[k], f[(k + f.size() - 1) % f.size()]}] = f[(k + 1) % f.size()];
            ++fans[f[k]];
        }
    }
    for (const auto& [p, count] : fans) {
        const auto first = around.lower_bound({p, INT32_MIN});
        std::size_t steps = 0;
        std::int32_t at = first->first.second;
        do {
            const auto next = around.find({p, at});
            if (next == around.end())
                return false;
            at = next->second;
            ++steps;
        } while (at != first->first.second && steps <= count);
        if (steps != count)
            return false;
    }
    // Only the points the faces still use.
    std::vector<std::int32_t> renumber(pts.size(), -1);
    out = BandBody{};
    for (auto& f : kept) {
        for (std::int32_t& i : f) {
            auto& r = renumber[static_cast<std::size_t>(i)];
            if (r < 0) {
                r = static_cast<std::int32_t>(out.vertices.size());
                out.vertices.push_back(pts[static_cast<std::size_t>(i)]);
            }
            i = r;
        }
        out.faces.push_back(std::move(f));
    }
    const double got = LocalVolume(out.vertices, out.faces);
    return !out.faces.empty() && std::fabs(got - expected) <= 1e-6 * std::max(1.0, std::fabs(expected));
}

}  // namespace

std::vector<BandBody> ClipToOutline(const BandBody& body, const std::vector<API_Coord>& outline)
{
    std::vector<std::pair<API_Coord, API_Coord>> shared;
    bool sound = true;
    return PieceBodies(body, outline, shared, sound);
}

BandBody CutToOutline(const BandBody& body, const std::vector<API_Coord>& outline)
{
    std::vector<std::pair<API_Coord, API_Coord>> shared;
    bool sound = true;
    std::vector<BandBody> parts = PieceBodies(body, outline, shared, sound);
    if (parts.size() == 1 && sound)
        return std::move(parts.front());
    BandBody one;
    if (parts.empty() || (sound && Unite(parts, shared, one)))
        return one;
    // Pieces that will not make one closed body: the cut by the outline's
    // convex hull keeps the notch's earth but draws a sound body.
    one = body;
    const std::vector<API_Coord> hull = ConvexHull(Simplified(outline));
    if (!hull.empty())
        ClipToHull(one, hull);
    return one;
}

void DrawOnTerrain(const HostStandIn::Context& ctx, const BandBody& body, HostStandIn::Sink3D& sink)
{
    const std::vector<API_Coord> outline = TerrainOutline(ctx);
    const BandBody cut = outline.empty() ? body : CutToOutline(body, outline);
    if (!cut.faces.empty())
        sink.Body(cut.vertices, cut.faces);
}
