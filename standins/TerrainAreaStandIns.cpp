// The stand-ins of the add-on's area parts, drawn from the parameters the
// area tools write:
// - the basin builder shows, as fills, the terrain's areas below its level,
//   read from the terrain-body part its `macro_name` names;
// - a basin shows its outline and is the water up to its level (the terrain
//   the basin is attached to takes away what lies below the ground);
// - a building is a block up to its top, with a hipped roof when asked (the
//   terrain takes away what lies below the ground);
// - the painted areas are thin layers laid on the terrain, following its
//   height at every vertex.
#include "standins/TerrainAreaStandIns.hpp"
#include "standins/PlanMarks.hpp"
#include "standins/StoredWhole.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using HostStandIn::Contours;
using Faces = std::vector<std::vector<API_Coord3D>>;

// A face whose plan area is below this does not face upwards.
constexpr double kFlat = 1e-12;
// Regions smaller than this are slivers of rounding, not areas.
constexpr double kSliver = 1e-10;
// Levels written on a basin or a building, millimetres high on paper.
constexpr double kLevelTextMm = 2.5;

double PlanArea2(const std::vector<API_Coord3D>& f)
{
    double a = 0.0;
    for (std::size_t i = 0; i < f.size(); ++i) {
        const API_Coord3D& p = f[i];
        const API_Coord3D& q = f[(i + 1) % f.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a;
}

double Area(const std::vector<API_Coord>& c)
{
    double a = 0.0;
    for (std::size_t i = 0; i < c.size(); ++i) {
        const API_Coord& p = c[i];
        const API_Coord& q = c[(i + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2.0;
}

bool Inside(const std::vector<API_Coord>& c, const API_Coord& p)
{
    bool in = false;
    for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
        if ((c[i].y > p.y) != (c[j].y > p.y) &&
            p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
            in = !in;
    }
    return in;
}

// A node of a clipped face: a surface vertex (b = -1) or the point where the
// level crosses the edge between two vertices (a < b). Neighbouring faces
// name a shared point alike, so their common edges cancel exactly.
struct Node {
    std::int64_t a, b;
    bool operator<(const Node& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool operator==(const Node& o) const { return a == o.a && b == o.b; }
};

struct Surface {
    std::vector<API_Coord3D> vertices;
    std::vector<std::array<std::int64_t, 3>> triangles;  // counter-clockwise in plan
};

// A vertex's coordinates as a key: -0 and +0 are one place.
struct Place {
    double x, y, z;
    bool operator==(const Place& o) const { return x == o.x && y == o.y && z == o.z; }
};

std::size_t Mix(std::size_t h, std::uint64_t v)
{
    return (h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2))) * 0xff51afd7ed558ccdULL;
}

struct PlaceHash {
    std::size_t operator()(const Place& p) const
    {
        return Mix(Mix(Mix(0, std::bit_cast<std::uint64_t>(p.x)), std::bit_cast<std::uint64_t>(p.y)),
                   std::bit_cast<std::uint64_t>(p.z));
    }
};

Surface UpwardTriangles(const Faces& faces)
{
    Surface s;
    // Vertices numbered as first met, shared by the faces that meet there.
    std::unordered_map<Place, std::int64_t, PlaceHash> ids;
    auto id = [&](const API_Coord3D& p) {
        auto [it, added] = ids.try_emplace({p.x + 0.0, p.y + 0.0, p.z + 0.0}, static_cast<std::int64_t>(s.vertices.size()));
        if (added)
            s.vertices.push_back(p);
        return it->second;
    };
    for (const auto& f : faces) {
        if (f.size() < 3 || !(PlanArea2(f) > kFlat))
            continue;
        for (std::size_t i = 1; i + 1 < f.size(); ++i)
            s.triangles.push_back({id(f[0]), id(f[i]), id(f[i + 1])});
    }
    return s;
}

API_Coord Position(const Surface& s, const Node& n, double level)
{
    const API_Coord3D& p = s.vertices[static_cast<std::size_t>(n.a)];
    if (n.b < 0)
        return {p.x, p.y};
    const API_Coord3D& q = s.vertices[static_cast<std::size_t>(n.b)];
    const double t = (level - p.z) / (q.z - p.z);
    return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
}

using Edge = std::pair<Node, Node>;

struct EdgeHash {
    std::size_t operator()(const Edge& e) const
    {
        return Mix(Mix(Mix(Mix(0, static_cast<std::uint64_t>(e.first.a)), static_cast<std::uint64_t>(e.first.b)),
                       static_cast<std::uint64_t>(e.second.a)),
                   static_cast<std::uint64_t>(e.second.b));
    }
};

// The boundary of the union of the clipped triangles: every directed edge of
// every clipped triangle, an edge and its reverse cancelling. The edges that
// stay come in order of their ends, each as many times as it stays.
std::vector<Edge> Boundary(const Surface& s, double level)
{
    std::unordered_map<Edge, int, EdgeHash> edges;
    auto z = [&](std::int64_t v) { return s.vertices[static_cast<std::size_t>(v)].z; };
    auto below = [&](std::int64_t v) { return z(v) < level; };
    std::vector<Node> ring;
    for (const auto& t : s.triangles) {
        ring.clear();
        auto add = [&](const Node& n) {
            if (ring.empty() || !(ring.back() == n))
                ring.push_back(n);
        };
        for (int i = 0; i < 3; ++i) {
            const std::int64_t p = t[i], q = t[(i + 1) % 3];
            if (below(p))
                add({p, -1});
            // A vertex standing exactly at the level is where the level
            // crosses all its edges: it is one node, not one per edge, or
            // the outline would pass the same point several times over.
            if (below(p) != below(q))
                add(z(q) == level ? Node{q, -1} : z(p) == level ? Node{p, -1} : Node{std::min(p, q), std::max(p, q)});
        }
        if (ring.size() > 1 && ring.front() == ring.back())
            ring.pop_back();
        if (ring.size() < 3)
            continue;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Node& u = ring[i];
            const Node& v = ring[(i + 1) % ring.size()];
            auto back = edges.find({v, u});
            if (back != edges.end()) {
                if (--back->second == 0)
                    edges.erase(back);
            } else {
                ++edges[{u, v}];
            }
        }
    }
    std::vector<std::pair<Edge, int>> kept(edges.begin(), edges.end());
    std::sort(kept.begin(), kept.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
    std::vector<Edge> out;
    out.reserve(kept.size());
    for (const auto& [e, count] : kept)
        for (int k = 0; k < count; ++k)
            out.push_back(e);
    return out;
}

// The loops the edges (in order of their ends) make: each starts at the first
// edge left and follows, from each node, the first edge left that leaves it.
std::vector<std::vector<API_Coord>> Loops(const Surface& s, const std::vector<Edge>& edges, double level)
{
    std::vector<char> used(edges.size(), 0);
    auto leaving = [&](const Node& from) {
        auto it = std::lower_bound(edges.begin(), edges.end(), from,
                                   [](const Edge& e, const Node& n) { return e.first < n; });
        for (auto k = static_cast<std::size_t>(it - edges.begin()); k < edges.size() && edges[k].first == from; ++k)
            if (!used[k])
                return k;
        return edges.size();
    };
    std::vector<std::vector<API_Coord>> loops;
    std::size_t first = 0;
    for (;;) {
        while (first < edges.size() && used[first])
            ++first;
        if (first == edges.size())
            break;
        std::size_t it = first;
        const Node start = edges[it].first;
        std::vector<API_Coord> loop;
        Node at = start;
        while (it != edges.size()) {
            loop.push_back(Position(s, at, level));
            used[it] = 1;
            at = edges[it].second;
            if (at == start)
                break;
            it = leaving(at);
        }
        if (loop.size() >= 3 && std::fabs(Area(loop)) > kSliver)
            loops.push_back(std::move(loop));
    }
    return loops;
}

}  // namespace

std::vector<Contours> AreasBelowLevel(const Faces& faces, double level)
{
    const Surface s = UpwardTriangles(faces);
    std::vector<std::vector<API_Coord>> loops = Loops(s, Boundary(s, level), level);
    std::vector<Contours> regions;
    std::vector<double> areas;
    std::vector<std::vector<API_Coord>> holes;
    for (auto& l : loops) {
        if (Area(l) > 0.0) {
            areas.push_back(Area(l));
            regions.push_back({std::move(l)});
        } else {
            holes.push_back(std::move(l));
        }
    }
    // Each region's box, taken once: a point beyond it (by more than the
    // rounding of a crossing) is outside, without going round the region.
    struct Box {
        double xa, xb, ya, yb;
    };
    std::vector<Box> boxes;
    boxes.reserve(regions.size());
    for (const Contours& r : regions) {
        Box b{r[0][0].x, r[0][0].x, r[0][0].y, r[0][0].y};
        for (const API_Coord& c : r[0])
            b = {std::min(b.xa, c.x), std::max(b.xb, c.x), std::min(b.ya, c.y), std::max(b.yb, c.y)};
        const double slack = 1e-9 * (std::fabs(b.xa) + std::fabs(b.xb) + 1.0);
        boxes.push_back({b.xa - slack, b.xb + slack, b.ya, b.yb});
    }
    for (auto& h : holes) {
        long best = -1;
        const API_Coord p = h[0];
        for (std::size_t r = 0; r < regions.size(); ++r) {
            const Box& b = boxes[r];
            if (!(p.y >= b.ya && p.y < b.yb && p.x >= b.xa && p.x <= b.xb))
                continue;
            if (Inside(regions[r][0], p) && (best < 0 || areas[r] < areas[static_cast<std::size_t>(best)]))
                best = static_cast<long>(r);
        }
        if (best >= 0)
            regions[static_cast<std::size_t>(best)].push_back(std::move(h));
    }
    return regions;
}

bool SurfaceHeight(const Faces& faces, double x, double y, double& z)
{
    constexpr double kOn = 1e-9;
    for (const auto& f : faces) {
        if (f.size() < 3 || !(PlanArea2(f) > kFlat))
            continue;
        for (std::size_t i = 1; i + 1 < f.size(); ++i) {
            const API_Coord3D &a = f[0], &b = f[i], &c = f[i + 1];
            const double d = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
            if (std::fabs(d) < kFlat)
                continue;
            const double u = ((b.x - x) * (c.y - y) - (c.x - x) * (b.y - y)) / d;
            const double v = ((c.x - x) * (a.y - y) - (a.x - x) * (c.y - y)) / d;
            const double w = 1.0 - u - v;
            if (u >= -kOn && v >= -kOn && w >= -kOn) {
                z = u * a.z + v * b.z + w * c.z;
                return true;
            }
        }
    }
    return false;
}

namespace {

// Rows of x, y, status (or x, y, status, z) as contours: each contour ends at
// a status of -1, and a contour loses a node that repeats the one before it
// (its first node too, when the last repeats it).
Contours NodeContours(const HostStandIn::Context& ctx, const char* name, std::vector<std::vector<double>>* heights)
{
    Contours out;
    const std::int32_t cols = ctx.Dim2(name);
    if (cols != 3 && cols != 4)
        return out;
    const std::vector<double> v = ctx.Numbers(name);
    std::vector<API_Coord> contour;
    std::vector<double> z;
    auto close = [&] {
        if (contour.size() > 1 && std::hypot(contour.front().x - contour.back().x,
                                             contour.front().y - contour.back().y) < 1e-7) {
            contour.pop_back();
            z.pop_back();
        }
        if (contour.size() >= 3) {
            out.push_back(contour);
            if (heights != nullptr)
                heights->push_back(z);
        }
        contour.clear();
        z.clear();
    };
    for (std::size_t i = 0; i + static_cast<std::size_t>(cols) <= v.size(); i += static_cast<std::size_t>(cols)) {
        // A node repeating the one before adds no edge but a side of no
        // width, which leaves the body without a valid solid.
        if (contour.empty() || std::hypot(v[i] - contour.back().x, v[i + 1] - contour.back().y) >= 1e-7) {
            contour.push_back({v[i], v[i + 1]});
            z.push_back(cols == 4 ? v[i + 3] : 0.0);
        }
        if (v[i + 2] == -1.0)
            close();
    }
    close();
    return out;
}

HostStandIn::FillAttributes Fill(const HostStandIn::Context& ctx, const char* fill, const char* pen, const char* bkg,
                                 const char* contour)
{
    HostStandIn::FillAttributes f;
    f.fillIndex = StoredWhole::Param(ctx, fill, 1);
    f.fillPen = StoredWhole::Param(ctx, pen, 1);
    f.backgroundPen = StoredWhole::Param(ctx, bkg, 0);
    f.contourPen = StoredWhole::Param(ctx, contour, 1);
    return f;
}

void Outline(const Contours& contours, std::int32_t pen, HostStandIn::Sink2D& sink)
{
    for (const auto& c : contours)
        for (std::size_t i = 0; i < c.size(); ++i)
            sink.Line(c[i], c[(i + 1) % c.size()], pen);
}

// The terrain's body, in this part's frame: the part named by `macro_name`.
bool TerrainFaces(const HostStandIn::Context& ctx, Faces& faces)
{
    const GS::UniString name = ctx.Text("macro_name");
    return !name.IsEmpty() && HostStandIn::PartFaces(name, ctx, faces);
}

// The level the ground has at the part's own z = 0 (its story and level).
double Base(const HostStandIn::Context& ctx) { return ctx.Number("original_mesh_level", 0.0); }

double Split(const HostStandIn::Context& ctx)
{
    return ctx.Number("ZZYZX", ctx.ZZYZX()) + ctx.Number("negative_level", 0.0);
}

// ---- basin builder ----

void Builder2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    Faces faces;
    if (!TerrainFaces(ctx, faces))
        return;
    HostStandIn::FillAttributes fill;
    fill.fillIndex = 1;
    fill.fillPen = 1;
    fill.contourPen = 1;
    for (const Contours& region : AreasBelowLevel(faces, ctx.Number("livello", 0.0)))
        sink.Polygon(region, fill);
}

// ---- basin ----

// A level written inside an outline, at its centroid: the water level of a
// basin, the top of a building.
void LevelLabel(const std::vector<API_Coord>& outline, double level, std::int32_t pen, HostStandIn::Sink2D& sink)
{
    PlanMarks::LevelAtCentre(sink, outline, level, kLevelTextMm, pen);
}

void Basin2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    const Contours c = NodeContours(ctx, "perimetro_base", nullptr);
    if (c.empty())
        return;
    if (ctx.Number("show_fill", 1) != 0) {
        // Water reads as a tint under its fill's lines: the fill pen's
        // colour laid under them when the record gives no background.
        HostStandIn::FillAttributes water = Fill(ctx, "retino", "penna_fill", "penna_bkg_fill", "penna_2D");
        if (water.backgroundPen <= 0)
            water.backgroundPen = water.fillPen;
        sink.Polygon(c, water);
        // And the water's level dashes over it, so that it is not read as
        // a painted area.
        const double mm = ctx.DrawingScale() / 1000.0;
        PlanMarks::WaterLines(sink, c, 2.0 * mm, 2.5 * mm, water.fillPen > 0 ? water.fillPen : water.contourPen);
    } else {
        Outline(c, StoredWhole::Param(ctx, "penna_2D", 1), sink);
    }
    sink.Hotspot(c[0][0]);
    LevelLabel(c[0], Split(ctx), StoredWhole::Param(ctx, "penna_2D", 1), sink);
}

void Basin3D(const HostStandIn::Context& ctx, HostStandIn::Sink3D& sink)
{
    const Contours c = NodeContours(ctx, "perimetro_base", nullptr);
    if (c.empty())
        return;
    // From the terrain body's bottom to the water level: the terrain the
    // basin is attached to takes away all below its surface.
    const double top = Split(ctx) - Base(ctx);
    const double bottom = -std::fabs(ctx.Number("mesh_skirt", 0.0)) - 1.0;
    if (top > bottom)
        sink.Prism(c, std::min(bottom, top - 1.0), top);
}

// ---- building ----

void Building2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    const Contours c = NodeContours(ctx, "perimetro_base", nullptr);
    if (c.empty())
        return;
    sink.Polygon(c, Fill(ctx, "retino", "penna_fill", "penna_bkg_fill", "penna_2D"));
    sink.Hotspot(c[0][0]);
    LevelLabel(c[0], Split(ctx), StoredWhole::Param(ctx, "penna_2D", 1), sink);
}

// A hipped roof over an outline that its centroid sees whole: a face from
// every edge up to the apex, the slope's angle given; other outlines get none.
void Roof(const std::vector<API_Coord>& o, double eaves, double angle, HostStandIn::Sink3D& sink)
{
    double cx = 0.0, cy = 0.0, a = 0.0;
    for (std::size_t i = 0; i < o.size(); ++i) {
        const API_Coord &p = o[i], &q = o[(i + 1) % o.size()];
        const double cr = p.x * q.y - q.x * p.y;
        a += cr;
        cx += (p.x + q.x) * cr;
        cy += (p.y + q.y) * cr;
    }
    if (std::fabs(a) < kSliver || !(angle > 0.0) || !(angle < 1.5))
        return;
    cx /= 3.0 * a;
    cy /= 3.0 * a;
    double reach = 1e300;
    for (std::size_t i = 0; i < o.size(); ++i) {
        const API_Coord &p = o[i], &q = o[(i + 1) % o.size()];
        const double len = std::hypot(q.x - p.x, q.y - p.y);
        if (len < 1e-9)
            return;
        const double side = ((q.x - p.x) * (cy - p.y) - (q.y - p.y) * (cx - p.x)) / len;
        if ((a > 0.0 ? side : -side) <= 1e-9)
            return;  // the centroid does not see this edge from inside
        reach = std::min(reach, std::fabs(side));
    }
    std::vector<API_Coord3D> v;
    for (const API_Coord& p : o)
        v.push_back({p.x, p.y, eaves});
    v.push_back({cx, cy, eaves + reach * std::tan(angle)});
    const std::int32_t apex = static_cast<std::int32_t>(o.size());
    std::vector<std::vector<std::int32_t>> faces;
    std::vector<std::int32_t> base;
    for (std::int32_t i = 0; i < apex; ++i) {
        const std::int32_t j = (i + 1) % apex;
        faces.push_back(a > 0.0 ? std::vector<std::int32_t>{i, j, apex} : std::vector<std::int32_t>{j, i, apex});
        base.push_back(i);
    }
    if (a > 0.0)
        std::reverse(base.begin(), base.end());
    faces.push_back(base);
    sink.Body(v, faces);
}

void Building3D(const HostStandIn::Context& ctx, HostStandIn::Sink3D& sink)
{
    const Contours c = NodeContours(ctx, "perimetro_base", nullptr);
    if (c.empty())
        return;
    const double top = Split(ctx) - Base(ctx);
    const double bottom = -std::fabs(ctx.Number("mesh_skirt", 0.0)) - 1.0;
    if (!(top > bottom))
        return;
    sink.Prism(c, std::min(bottom, top - 1.0), top);
    if (ctx.Number("mostra_falda", 0) != 0)
        Roof(c[0], top, ctx.Number("angolo_falda", 0.0), sink);
}

// ---- painted areas ----

// The areas as rows of (x, y, status) per node, `nodes` giving each area's count.
std::vector<std::vector<API_Coord>> PaintAreas(const HostStandIn::Context& ctx)
{
    std::vector<std::vector<API_Coord>> areas;
    const std::vector<double> counts = ctx.Numbers("nodes");
    const std::vector<double> coords = ctx.Numbers("coordinates");
    const std::int32_t cols = ctx.Dim2("coordinates");
    if (cols < 3 || counts.empty())
        return areas;
    const std::size_t row = static_cast<std::size_t>(cols);
    for (std::size_t a = 0; a < counts.size(); ++a) {
        const double n = counts[a];
        std::vector<API_Coord> area;
        if (!(n >= 0.0) || n * 3.0 > static_cast<double>(row))
            continue;
        for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k) {
            const std::size_t at = a * row + 3 * k;
            if (at + 2 >= coords.size())
                break;
            area.push_back({coords[at], coords[at + 1]});
        }
        if (area.size() > 1 && std::hypot(area.front().x - area.back().x, area.front().y - area.back().y) < 1e-7)
            area.pop_back();
        areas.push_back(area);
    }
    return areas;
}

double Entry(const std::vector<double>& v, std::size_t i, double fallback)
{
    return i < v.size() ? v[i] : fallback;
}

void Painter2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    if (ctx.Number("show_2d", 1) == 0)
        return;
    const auto areas = PaintAreas(ctx);
    const std::vector<double> fills = ctx.Numbers("retino"), pens = ctx.Numbers("penna"),
                              fillPens = ctx.Numbers("penna_retino"), bkgs = ctx.Numbers("sfondo_retino");
    for (std::size_t a = 0; a < areas.size(); ++a) {
        if (areas[a].size() < 3)
            continue;
        HostStandIn::FillAttributes f;
        f.fillIndex = StoredWhole::Or(Entry(fills, a, 1), 1);
        f.contourPen = StoredWhole::Or(Entry(pens, a, 1), 1);
        f.fillPen = StoredWhole::Or(Entry(fillPens, a, 1), 1);
        f.backgroundPen = StoredWhole::Or(Entry(bkgs, a, 0), 0);
        // The border in dashes: a painted area lies on the ground, it is no
        // body of its own with an edge (and no water).
        const std::int32_t border = f.contourPen > 0 ? f.contourPen : f.fillPen;
        f.contourPen = 0;
        sink.Polygon({areas[a]}, f);
        const double mm = ctx.DrawingScale() / 1000.0;
        PlanMarks::Dashed(sink, areas[a], 2.0 * mm, 1.0 * mm, border, true);
        sink.Hotspot(areas[a][0]);
    }
}

// One area laid on the terrain: its top `offset` above the terrain at every
// vertex, `thickness` thick, the top fanned from the vertices (ears cut so
// that concave outlines stay inside).
void Drape(const std::vector<API_Coord>& area, const std::vector<double>& ground, double offset, double thickness,
           HostStandIn::Sink3D& sink)
{
    std::vector<API_Coord> o = area;
    std::vector<double> g = ground;
    if (Area(o) < 0.0) {
        std::reverse(o.begin(), o.end());
        std::reverse(g.begin(), g.end());
    }
    const std::int32_t n = static_cast<std::int32_t>(o.size());
    std::vector<API_Coord3D> v;
    for (std::int32_t i = 0; i < n; ++i)
        v.push_back({o[i].x, o[i].y, g[i] + offset + thickness});
    for (std::int32_t i = 0; i < n; ++i)
        v.push_back({o[i].x, o[i].y, g[i] + offset});
    std::vector<std::vector<std::int32_t>> faces;
    // Ear clipping of the plan outline.
    std::vector<std::int32_t> left(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i)
        left[static_cast<std::size_t>(i)] = i;
    auto cross = [&](std::int32_t a, std::int32_t b, std::int32_t c) {
        return (o[b].x - o[a].x) * (o[c].y - o[a].y) - (o[c].x - o[a].x) * (o[b].y - o[a].y);
    };
    std::size_t guard = 0;
    while (left.size() > 3 && guard++ < 4 * static_cast<std::size_t>(n) * static_cast<std::size_t>(n)) {
        bool cut = false;
        for (std::size_t k = 0; k < left.size() && !cut; ++k) {
            const std::int32_t a = left[(k + left.size() - 1) % left.size()], b = left[k],
                               c = left[(k + 1) % left.size()];
            if (cross(a, b, c) <= 1e-12)
                continue;
            bool empty = true;
            for (std::int32_t p : left)
                if (p != a && p != b && p != c && cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0)
                    empty = false;
            if (!empty)
                continue;
            faces.push_back({a, b, c});
            faces.push_back({c + n, b + n, a + n});
            left.erase(left.begin() + static_cast<long>(k));
            cut = true;
        }
        if (!cut)
            return;  // not a simple outline: no body rather than a broken one
    }
    if (left.size() == 3) {
        faces.push_back({left[0], left[1], left[2]});
        faces.push_back({left[2] + n, left[1] + n, left[0] + n});
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t j = (i + 1) % n;
        faces.push_back({i, i + n, j + n});
        faces.push_back({i, j + n, j});
    }
    sink.Body(v, faces);
}

void Painter3D(const HostStandIn::Context& ctx, HostStandIn::Sink3D& sink)
{
    Faces terrain;
    if (!TerrainFaces(ctx, terrain))
        return;
    const auto areas = PaintAreas(ctx);
    const std::vector<double> rise = ctx.Numbers("dislivello");
    const double offset = ctx.Number("offset_Z", 0.01);
    for (std::size_t a = 0; a < areas.size(); ++a) {
        if (areas[a].size() < 3)
            continue;
        std::vector<double> ground;
        bool on = true;
        for (const API_Coord& p : areas[a]) {
            double z = 0.0;
            on = on && SurfaceHeight(terrain, p.x, p.y, z);
            ground.push_back(z);
        }
        if (on)
            Drape(areas[a], ground, offset, std::max(Entry(rise, a, 0.01), 0.001), sink);
    }
}

}  // namespace

void RegisterTerrainAreaStandIns()
{
    HostStandIn::Register(GS::UniString("ZR_BasinBuilder"), Builder2D, nullptr);
    HostStandIn::Register(GS::UniString("ZR_BASIN"), Basin2D, Basin3D);
    HostStandIn::Register(GS::UniString("ZR_BUILDING"), Building2D, Building3D);
    HostStandIn::Register(GS::UniString("ZR_PAINTER"), Painter2D, Painter3D);
}
