// Cutting a closed body back to a convex outline, one wall at a time: each
// face is cut where it crosses the wall, the points where an edge crosses are
// shared by both faces on that edge, and the edges left open on the wall
// are chained into the faces that close the body there.
#include "standins/BodyClip.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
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

// What of a closed body lies on the left of the vertical plane through a
// and b (seen from above, looking from a to b): each face cut at the plane,
// the openings closed by faces on the plane. Faces must be convex.
void KeepLeftOf(BandBody& body, const API_Coord& a, const API_Coord& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (!(len > 0.0))
        return;
    constexpr double kOn = 1e-9;
    std::vector<double> d(body.vertices.size());
    std::vector<int> side(body.vertices.size());
    for (std::size_t i = 0; i < d.size(); ++i) {
        const API_Coord3D& p = body.vertices[i];
        d[i] = (dx * (p.y - a.y) - dy * (p.x - a.x)) / len;
        side[i] = d[i] > kOn ? 1 : d[i] < -kOn ? -1 : 0;
    }
    if (std::all_of(side.begin(), side.end(), [](int s) { return s >= 0; }))
        return;
    std::vector<std::pair<std::uint64_t, std::int32_t>> crossings;
    auto crossing = [&](std::int32_t p, std::int32_t q) {
        const std::uint64_t key = (static_cast<std::uint64_t>(std::min(p, q)) << 32) | static_cast<std::uint32_t>(std::max(p, q));
        for (const auto& c : crossings)
            if (c.first == key)
                return c.second;
        const double t = d[p] / (d[p] - d[q]);
        const API_Coord3D& P = body.vertices[p];
        const API_Coord3D& Q = body.vertices[q];
        body.vertices.push_back({P.x + t * (Q.x - P.x), P.y + t * (Q.y - P.y), P.z + t * (Q.z - P.z)});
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
        if (at == loop.front() && loop.size() >= 3)
            kept.push_back(std::move(loop));
    }
    body.faces = std::move(kept);
}

}  // namespace

void ClipToHull(BandBody& body, const std::vector<API_Coord>& hull)
{
    bool inside = true;
    for (const API_Coord3D& p : body.vertices)
        for (std::size_t i = 0; i < hull.size() && inside; ++i) {
            const API_Coord& a = hull[i];
            const API_Coord& b = hull[(i + 1) % hull.size()];
            inside = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) >= 0.0;
        }
    if (inside)
        return;
    BandBody split;
    split.vertices = body.vertices;
    for (const std::vector<std::int32_t>& f : body.faces)
        if (!Triangulate(body.vertices, f, split.faces))
            return;  // a body the cut cannot follow stays as it is
    for (std::size_t i = 0; i < hull.size(); ++i)
        KeepLeftOf(split, hull[i], hull[(i + 1) % hull.size()]);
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

// The two cut polygons surround the terrain inside a box well beyond it, so
// their nodes off that box are the outline's.
std::vector<API_Coord> TerrainHull(const HostStandIn::Context& ctx)
{
    const std::vector<double> counts = ctx.Numbers("cuts_enne");
    const std::vector<double> rows = ctx.Numbers("cuts_node");
    if (counts.size() != 2 || ctx.Dim2("cuts_node") != 6 || rows.size() % 6 != 0)
        return {};
    const std::size_t height = rows.size() / 6;
    std::vector<API_Coord> pts;
    for (std::size_t k = 0; k < 2; ++k) {
        if (!std::isfinite(counts[k]) || counts[k] < 0)
            return {};
        const auto n = static_cast<std::size_t>(std::min(counts[k], static_cast<double>(height)));
        for (std::size_t i = 0; i < n; ++i) {
            const double x = rows[i * 6 + 3 * k], y = rows[i * 6 + 3 * k + 1];
            if (std::isfinite(x) && std::isfinite(y))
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
    std::vector<API_Coord> inner;
    for (const API_Coord& p : pts)
        if (p.x > x0 + kOnBox && p.x < x1 - kOnBox && p.y > y0 + kOnBox && p.y < y1 - kOnBox)
            inner.push_back(p);
    std::sort(inner.begin(), inner.end(), [](const API_Coord& a, const API_Coord& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    if (inner.size() < 3)
        return {};
    auto cross = [](const API_Coord& o, const API_Coord& a, const API_Coord& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<API_Coord> hull(2 * inner.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], inner[i]) <= 0)
            --k;
        hull[k++] = inner[i];
    }
    for (std::size_t i = inner.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], inner[i - 1]) <= 0)
            --k;
        hull[k++] = inner[i - 1];
    }
    hull.resize(k - 1);
    return hull.size() >= 3 ? hull : std::vector<API_Coord>{};
}

void ClipToTerrain(const HostStandIn::Context& ctx, BandBody& body)
{
    const std::vector<API_Coord> hull = TerrainHull(ctx);
    if (!hull.empty())
        ClipToHull(body, hull);
}
