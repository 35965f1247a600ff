// The stand-ins of plateaus, retaining walls and walls, drawn from the
// parameters the tools write.
//
// A plateau's platform is its outline at its level (a sloped plateau rises
// by tan(slope) per metre along its slope direction from its origin). Its cut
// part is the excavation above the platform: the outline widening upwards at
// the cut angle up to a level above the terrain; the terrain loses what of it
// lies inside. Its fill part is the embankment below the platform: the
// outline widening downwards at the fill angle down to just above the
// terrain's bottom, so that only what lies above the terrain's surface is
// gained; cut back to the terrain's outline, which a flat slope reaching far
// down would otherwise overstep, adding ground beside the terrain. The
// result part is the platform's slab.
//
// A retaining wall stands between its two faces from below the terrain to
// its height above each node; a wall likewise along its base line, on the
// side its position names. Both are attached to the terrain, which trims
// what lies below its surface.
#include "standins/AreaStandIns.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "addon/2_sites/base/BandBody.hpp"
#include "standins/BodyClip.hpp"
#include "standins/PlanMarks.hpp"
#include "standins/TerrainAreaStandIns.hpp"
#include "standins/StoredWhole.hpp"

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kMargin = 1.0;  // how far the cut's top lies above the terrain
constexpr double kBottom = 0.01; // how far the fill's bottom lies above the terrain's bottom
constexpr double kSlab = 0.2;
constexpr double kBelow = 1.0;   // how far a wall reaches below its base
constexpr double kWallFaceMm = 0.5;  // a wall's face on paper: heavier than the ground's lines

std::vector<API_Coord3D> Rows4(const HostStandIn::Context& ctx, const char* name)
{
    std::vector<API_Coord3D> out;
    if (ctx.Dim2(name) != 4)
        return out;
    const std::vector<double> v = ctx.Numbers(name);
    for (std::size_t i = 0; i + 3 < v.size(); i += 4)
        if (std::isfinite(v[i]) && std::isfinite(v[i + 1]) && std::isfinite(v[i + 3]))
            out.push_back({v[i], v[i + 1], v[i + 3]});
    return out;
}

std::string Role(const HostStandIn::Context& ctx) { return ctx.Text("operatore").ToCStr(GS::CC_UTF8); }

double Area(const std::vector<API_Coord3D>& ring)
{
    double a = 0.0;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const API_Coord3D& p = ring[i];
        const API_Coord3D& q = ring[(i + 1) % ring.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2.0;
}

// The platform: the outline as a counter-clockwise ring without repeats,
// each node at the platform's height there.
std::vector<API_Coord3D> Platform(const HostStandIn::Context& ctx)
{
    std::vector<API_Coord3D> ring;
    for (const API_Coord3D& p : Rows4(ctx, "perimetro_base"))
        if (ring.empty() || std::hypot(p.x - ring.back().x, p.y - ring.back().y) > 1e-9)
            ring.push_back(p);
    while (ring.size() > 1 && std::hypot(ring.front().x - ring.back().x, ring.front().y - ring.back().y) <= 1e-9)
        ring.pop_back();
    if (ring.size() < 3)
        return {};
    if (Area(ring) < 0.0)
        std::reverse(ring.begin(), ring.end());
    const double level = ctx.Number("livello", 0.0);
    const bool sloped = ctx.Has("slope_direction");
    const double rise = sloped ? std::tan(ctx.Number("slope", 0.0)) : 0.0;
    const double dir = ctx.Number("slope_direction", 0.0);
    const double ox = ctx.Number("X_origo", 0.0), oy = ctx.Number("Y_origo", 0.0);
    for (API_Coord3D& p : ring)
        p.z = level + rise * ((p.x - ox) * std::cos(dir) + (p.y - oy) * std::sin(dir));
    return ring;
}

void Face(BandBody& b, std::vector<std::int32_t> f) { b.faces.push_back(std::move(f)); }

// The platform ring joined to a ring at `outer`, each node moved outwards
// along its corner's mitre as far as the slope reaches at that height.
bool Frustum(const std::vector<API_Coord3D>& ring, double outer, double angle, BandBody& body)
{
    const std::size_t n = ring.size();
    if (n < 3 || !std::isfinite(outer))
        return false;
    const double a = std::clamp(std::isfinite(angle) ? angle : kHalfPi / 2, 0.05, kHalfPi);
    const double cot = a >= kHalfPi - 1e-12 ? 0.0 : 1.0 / std::tan(a);
    body = BandBody{};
    for (const API_Coord3D& p : ring)
        body.vertices.push_back(p);
    for (std::size_t i = 0; i < n; ++i) {
        const API_Coord3D& prev = ring[(i + n - 1) % n];
        const API_Coord3D& p = ring[i];
        const API_Coord3D& next = ring[(i + 1) % n];
        auto normal = [](const API_Coord3D& s, const API_Coord3D& e) {
            const double dx = e.x - s.x, dy = e.y - s.y, l = std::hypot(dx, dy);
            return API_Coord{dy / l, -dx / l};  // outwards of a counter-clockwise ring
        };
        const API_Coord n1 = normal(prev, p), n2 = normal(p, next);
        const double dot = n1.x * n2.x + n1.y * n2.y;
        if (dot <= -0.95)
            return false;
        const API_Coord m{(n1.x + n2.x) / (1.0 + dot), (n1.y + n2.y) / (1.0 + dot)};
        const double reach = std::fabs(outer - p.z) * cot;
        body.vertices.push_back({p.x + m.x * reach, p.y + m.y * reach, outer});
    }
    std::vector<std::int32_t> inner, top;
    for (std::size_t i = 0; i < n; ++i) {
        inner.push_back(static_cast<std::int32_t>(i));
        top.push_back(static_cast<std::int32_t>(n + i));
    }
    Face(body, inner);
    std::reverse(top.begin(), top.end());
    Face(body, top);
    for (std::size_t i = 0; i < n; ++i) {
        const auto j = (i + 1) % n;
        const auto p = static_cast<std::int32_t>(i), q = static_cast<std::int32_t>(j);
        const auto po = static_cast<std::int32_t>(n + i), qo = static_cast<std::int32_t>(n + j);
        Face(body, {q, p, po});
        Face(body, {q, po, qo});
    }
    if (BandBodyVolume(body) < 0.0)
        for (auto& f : body.faces)
            std::reverse(f.begin(), f.end());
    return true;
}

void Plateau3D(const HostStandIn::Context& ctx, HostStandIn::Sink3D& sink)
{
    const std::vector<API_Coord3D> ring = Platform(ctx);
    if (ring.empty())
        return;
    double lowest = 1e300, highest = -1e300;
    for (const API_Coord3D& p : ring) {
        lowest = std::min(lowest, p.z);
        highest = std::max(highest, p.z);
    }
    const std::string role = Role(ctx);
    BandBody body;
    bool ok = false;
    if (role == "cut") {
        const double top = std::max(ctx.Number("mesh_max_level", highest), highest) + kMargin;
        ok = Frustum(ring, top, ctx.Number("slope_angle_cut", kHalfPi / 2), body);
    } else if (role == "fill") {
        const double bottom = std::min(ctx.Number("mesh_min_level", lowest - kMargin) + kBottom, lowest - kBottom);
        if (Frustum(ring, bottom, ctx.Number("slope_angle_fill", kHalfPi / 2), body))
            DrawOnTerrain(ctx, body, sink);
        return;
    } else {
        std::vector<API_Coord3D> under = ring;
        for (API_Coord3D& p : under)
            p.z -= kSlab;
        ok = Frustum(ring, lowest - kSlab, kHalfPi, body);
        if (ok)
            for (std::size_t i = 0; i < ring.size(); ++i)
                body.vertices[ring.size() + i].z = under[i].z;
    }
    if (ok)
        sink.Body(body.vertices, body.faces);
}

// The platform's slopes in plan: where its cut and fill slopes meet the
// terrain (the line a designer stakes out) and ticks from the platform's edge
// down to it. Each edge is followed every few metres, each point going out
// square to its edge; a plateau that names no terrain draws none.
void Slopes2D(const HostStandIn::Context& ctx, const std::vector<API_Coord3D>& ring, std::int32_t pen,
              HostStandIn::Sink2D& sink)
{
    std::vector<std::vector<API_Coord3D>> faces;
    const GS::UniString terrain = ctx.Text("macro_name");
    if (ring.size() < 3 || terrain.IsEmpty() || !HostStandIn::PartFaces(terrain, ctx, faces))
        return;
    constexpr double kStep = 2.0;
    std::vector<API_Coord3D> edge;
    std::vector<API_Coord> outward;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const API_Coord3D& a = ring[i];
        const API_Coord3D& b = ring[(i + 1) % ring.size()];
        const double l = std::hypot(b.x - a.x, b.y - a.y);
        if (!(l > 0))
            continue;
        const int n = static_cast<int>(std::clamp(std::ceil(l / kStep), 1.0, 500.0));
        for (int k = 0; k <= n; ++k) {
            const double t = static_cast<double>(k) / n;
            edge.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t});
            outward.push_back({(b.y - a.y) / l, -(b.x - a.x) / l});
        }
    }
    const auto ground = [&faces](double x, double y, double& z) { return SurfaceHeight(faces, x, y, z); };
    const std::vector<API_Coord> toe = PlanMarks::Toe(edge, outward, ctx.Number("slope_angle_fill", kHalfPi / 2),
                                                      ctx.Number("slope_angle_cut", kHalfPi / 2), 60.0, ground);
    std::vector<API_Coord> top;
    for (const API_Coord3D& p : edge)
        top.push_back({p.x, p.y});
    PlanMarks::Polyline(sink, toe, pen, true);
    PlanMarks::SlopeTicks(sink, top, toe, 1.5 * ctx.DrawingScale() / 1000.0, pen);
}

void Plateau2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    if (Role(ctx) != "result")
        return;
    const std::vector<API_Coord3D> ring = Platform(ctx);
    const auto pen = StoredWhole::Param(ctx, "penna_2D", 1);
    if (ctx.Number("show_2d", 1) != 0) {
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const API_Coord3D& p = ring[i];
            const API_Coord3D& q = ring[(i + 1) % ring.size()];
            sink.Line({p.x, p.y}, {q.x, q.y}, pen);
        }
        Slopes2D(ctx, ring, pen, sink);
        // The platform's level, written at its centre.
        std::vector<API_Coord> plan;
        for (const API_Coord3D& p : ring)
            plan.push_back({p.x, p.y});
        PlanMarks::LevelAtCentre(sink, plan, ctx.Number("livello", 0.0), 2.5, pen);
    }
    // The retaining walls registered on the plateau, node by node: their
    // nodes are the points a user picks to remove one.
    const std::vector<double> counts = ctx.Numbers("nodi_ostacoli");
    const std::vector<double> rows = ctx.Numbers("ostacolo");
    const std::size_t lines = counts.size();
    if (lines == 0 || (lines == 1 && counts[0] == 0) || rows.size() % (3 * lines) != 0)
        return;
    const std::size_t height = rows.size() / (3 * lines);
    const auto obsPen = StoredWhole::Param(ctx, "penna_obs", pen);
    const bool picking = ctx.Number("cancella_obs", 0) == 1;
    for (std::size_t k = 0; k < lines; ++k) {
        // A count that is not a number draws none of its line's nodes.
        const double count = std::isfinite(counts[k]) ? counts[k] : 0.0;
        const auto n = static_cast<std::size_t>(std::clamp(count, 0.0, static_cast<double>(height)));
        for (std::size_t i = 0; i < n; ++i) {
            const API_Coord p{rows[i * 3 * lines + 3 * k], rows[i * 3 * lines + 3 * k + 1]};
            if (picking)
                sink.Hotspot(p);
            if (i + 1 < n && ctx.Number("show_2D_obs", 0) != 0)
                sink.Line(p, {rows[(i + 1) * 3 * lines + 3 * k], rows[(i + 1) * 3 * lines + 3 * k + 1]}, obsPen);
        }
    }
}

// A wall's body between two edges running the same way: from `below` under
// each node up to `height` above it.
void WallBody(std::vector<API_Coord3D> left, std::vector<API_Coord3D> right, double height,
              HostStandIn::Sink3D& sink)
{
    if (left.size() < 2 || right.size() < 2 || !(height > 0.0))
        return;
    for (auto* side : {&left, &right})
        for (API_Coord3D& p : *side)
            p.z += height;
    BandShape shape;
    shape.role = BandRole::Result;
    shape.thickness = height + kBelow;
    BandBody body;
    if (MakeBandBody(left, right, shape, body))
        sink.Body(body.vertices, body.faces);
}

HostStandIn::FillAttributes Fill(const HostStandIn::Context& ctx)
{
    HostStandIn::FillAttributes f;
    f.fillIndex = StoredWhole::Param(ctx, "retino", 0);
    f.fillPen = StoredWhole::Param(ctx, "penna_fill", 1);
    f.backgroundPen = StoredWhole::Param(ctx, "penna_bkg_fill", 0);
    f.contourPen = StoredWhole::Param(ctx, "penna_2D", 1);
    return f;
}

void Outline2D(const std::vector<API_Coord3D>& left, const std::vector<API_Coord3D>& right,
               const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    if (left.size() < 2 || right.size() < 2)
        return;
    std::vector<API_Coord> ring;
    for (const API_Coord3D& p : left)
        ring.push_back({p.x, p.y});
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        ring.push_back({it->x, it->y});
    sink.Polygon({ring}, Fill(ctx));
}

// The nodes carry project heights; the part stands at its terrain's level on
// its terrain's story, which `original_mesh_level` gives.
std::vector<API_Coord3D> Local(std::vector<API_Coord3D> nodes, const HostStandIn::Context& ctx)
{
    const double base = ctx.Number("original_mesh_level", 0.0);
    if (std::isfinite(base) && std::fabs(base) < 1e300)
        for (API_Coord3D& p : nodes)
            p.z -= base;
    return nodes;
}

void Retaining3D(const HostStandIn::Context& ctx, HostStandIn::Sink3D& sink)
{
    WallBody(Local(Rows4(ctx, "perimetro_base_SX"), ctx), Local(Rows4(ctx, "perimetro_base_DX"), ctx),
             ctx.Number("ZZYZX", 0.5), sink);
}

// A retaining wall: its two faces, the left one (the visible face) heavy,
// and ticks from it across the wall and beyond, towards the earth it holds,
// two millimetres apart and a millimetre and a half long on paper: at a
// site's scale the wall is thinner than its lines, and the ticks tell it
// from a free wall.
void Retaining2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    const std::vector<API_Coord3D> left = Rows4(ctx, "perimetro_base_SX"), right = Rows4(ctx, "perimetro_base_DX");
    Outline2D(left, right, ctx, sink);
    if (left.size() < 2 || right.empty())
        return;
    std::vector<API_Coord> l;
    for (const API_Coord3D& p : left)
        l.push_back({p.x, p.y});
    const auto pen = StoredWhole::Param(ctx, "penna_2D", 1);
    for (std::size_t i = 0; i + 1 < l.size(); ++i)
        sink.WeightedLine(l[i], l[i + 1], pen, kWallFaceMm);
    const double mm = ctx.DrawingScale() / 1000.0;
    PlanMarks::CrossTicks(sink, l, {right.front().x, right.front().y}, 2.0 * mm, 1.5 * mm, pen);
}

// The base line moved sideways by `d` (positive: to the left), each inner
// node along its corner's mitre.
std::vector<API_Coord3D> Shift(const std::vector<API_Coord3D>& line, double d)
{
    std::vector<API_Coord3D> out;
    const std::size_t n = line.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto normal = [&](std::size_t a, std::size_t b) {
            const double dx = line[b].x - line[a].x, dy = line[b].y - line[a].y, l = std::hypot(dx, dy);
            return l > 0.0 ? API_Coord{-dy / l, dx / l} : API_Coord{0.0, 0.0};
        };
        const API_Coord n1 = normal(i == 0 ? 0 : i - 1, i == 0 ? 1 : i);
        const API_Coord n2 = normal(i + 1 == n ? n - 2 : i, i + 1 == n ? n - 1 : i + 1);
        const double dot = n1.x * n2.x + n1.y * n2.y;
        const API_Coord m = dot > -0.95 ? API_Coord{(n1.x + n2.x) / (1.0 + dot), (n1.y + n2.y) / (1.0 + dot)} : n1;
        out.push_back({line[i].x + m.x * d, line[i].y + m.y * d, line[i].z});
    }
    return out;
}

void WallFaces(const HostStandIn::Context& ctx, std::vector<API_Coord3D>& left, std::vector<API_Coord3D>& right)
{
    std::vector<API_Coord3D> line;
    for (const API_Coord3D& p : Rows4(ctx, "perimetro_base"))
        if (line.empty() || std::hypot(p.x - line.back().x, p.y - line.back().y) > 1e-9)
            line.push_back(p);
    if (line.size() < 2)
        return;
    const double t = ctx.Number("spessore", 0.3);
    const std::string pos = ctx.Text("posizione").ToCStr(GS::CC_UTF8);
    const double l = pos == "left" ? t : pos == "right" ? 0.0 : t / 2;
    left = Shift(line, l);
    right = Shift(line, l - t);
}

void Wall3D(const HostStandIn::Context& ctx, HostStandIn::Sink3D& sink)
{
    std::vector<API_Coord3D> left, right;
    WallFaces(ctx, left, right);
    WallBody(Local(left, ctx), Local(right, ctx), ctx.Number("ZZYZX", 3.0), sink);
}

// A free wall: both faces and its ends, all heavy, with no ticks: a solid
// band at any scale.
void Wall2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    std::vector<API_Coord3D> left, right;
    WallFaces(ctx, left, right);
    Outline2D(left, right, ctx, sink);
    if (left.size() < 2 || right.size() < 2)
        return;
    const auto pen = StoredWhole::Param(ctx, "penna_2D", 1);
    std::vector<API_Coord> ring;
    for (const API_Coord3D& p : left)
        ring.push_back({p.x, p.y});
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        ring.push_back({it->x, it->y});
    for (std::size_t i = 0; i < ring.size(); ++i)
        sink.WeightedLine(ring[i], ring[(i + 1) % ring.size()], pen, kWallFaceMm);
}

}  // namespace

void RegisterAreaStandIns()
{
    for (const char* part : {"ZR_PLATEAU", "ZR_SLOPED_PLATEAU"})
        HostStandIn::Register(GS::UniString(part), Plateau2D, Plateau3D);
    HostStandIn::Register(GS::UniString("ZR_RETAINING_WALL"), Retaining2D, Retaining3D);
    HostStandIn::Register(GS::UniString("ZR_WALL"), Wall2D, Wall3D);
}
