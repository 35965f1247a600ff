// The road part's stand-in. A road part draws the carriageway between its
// left and right edges and, in plan, each edge's slope down or up to the
// terrain: the slope's foot lies where a line at the slope's angle from the
// edge meets the terrain profile under that edge. Its body follows its role:
// the cut part is the excavation above the road surface and its cut slopes,
// the fill part the embankment under it and its fill slopes, the result part
// the road's slab. A cross-section instance ("sezione" not 0) is a drawing:
// the terrain and the road along each edge, height against distance, above
// its bottom level, and no body.
#include "standins/RoadStandIns.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "addon/2_sites/base/BandBody.hpp"
#include "host/library/StandIn.hpp"
#include "standins/BodyClip.hpp"

namespace {

constexpr double kQuarterPi = 0.7853981633974483;
constexpr double kMargin = 1.0;
constexpr double kSlab = 0.2;

std::vector<API_Coord3D> Rows(const HostStandIn::Context& ctx, const char* name, int width, int zAt)
{
    std::vector<API_Coord3D> out;
    if (ctx.Dim2(name) != width)
        return out;
    const std::vector<double> v = ctx.Numbers(name);
    for (std::size_t i = 0; i + width - 1 < v.size(); i += static_cast<std::size_t>(width))
        out.push_back({v[i], v[i + 1], v[i + static_cast<std::size_t>(zAt)]});
    return out;
}

bool Edges(const HostStandIn::Context& ctx, std::vector<API_Coord3D>& left, std::vector<API_Coord3D>& right)
{
    left = Rows(ctx, "perimetro_base_SX", 4, 3);
    right = Rows(ctx, "perimetro_base_DX", 4, 3);
    return left.size() >= 2 && right.size() >= 2;
}

std::string Role(const HostStandIn::Context& ctx) { return ctx.Text("operatore").ToCStr(GS::CC_UTF8); }

// The terrain height under a plan point: the nearest point of the profile.
double TerrainAt(const std::vector<API_Coord3D>& profile, const API_Coord3D& p, double fallback)
{
    double best = 1e300, z = fallback;
    for (const API_Coord3D& q : profile) {
        const double d = std::hypot(q.x - p.x, q.y - p.y);
        if (d < best) {
            best = d;
            z = q.z;
        }
    }
    return z;
}

// The outward unit normal of an edge at node i (left edges to the left of
// their direction, right edges to the right).
API_Coord Outward(const std::vector<API_Coord3D>& edge, std::size_t i, bool leftSide)
{
    const std::size_t a = i == 0 ? 0 : i - 1, b = std::min(i + 1, edge.size() - 1);
    double dx = edge[b].x - edge[a].x, dy = edge[b].y - edge[a].y;
    const double len = std::hypot(dx, dy);
    if (len <= 0.0)
        return {0.0, 0.0};
    dx /= len;
    dy /= len;
    return leftSide ? API_Coord{-dy, dx} : API_Coord{dy, -dx};
}

void Slopes2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink, const std::vector<API_Coord3D>& edge,
              const std::vector<API_Coord3D>& profile, bool leftSide, std::int32_t pen)
{
    if (profile.empty())
        return;
    const double cut = ctx.Number(leftSide ? "slope_SX_cut" : "slope_DX_cut", kQuarterPi);
    const double fill = ctx.Number(leftSide ? "slope_SX_fill" : "slope_DX_fill", kQuarterPi);
    std::vector<API_Coord> feet;
    for (std::size_t i = 0; i < edge.size(); ++i) {
        const double dz = TerrainAt(profile, edge[i], edge[i].z) - edge[i].z;
        const double angle = dz > 0 ? cut : fill;
        const double t = std::tan(std::clamp(angle, 0.05, 1.52));
        const double reach = std::fabs(dz) / t;
        const API_Coord n = Outward(edge, i, leftSide);
        feet.push_back({edge[i].x + n.x * reach, edge[i].y + n.y * reach});
        if (reach > 1e-6)
            sink.Line({edge[i].x, edge[i].y}, feet.back(), pen);
    }
    for (std::size_t i = 0; i + 1 < feet.size(); ++i)
        sink.Line(feet[i], feet[i + 1], pen);
}

void Section2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink, const std::vector<API_Coord3D>& left,
               const std::vector<API_Coord3D>& right)
{
    const double bottom = ctx.Number("livello_minimo", 0.0);
    const auto terrainPen = static_cast<std::int32_t>(ctx.Number("penna_terreno", 1));
    const auto roadPen = static_cast<std::int32_t>(ctx.Number("penna_rette", 1));
    const auto gridPen = static_cast<std::int32_t>(ctx.Number("penna_linee", 1));
    const auto textPen = static_cast<std::int32_t>(ctx.Number("font_pen", 1));
    const double size = ctx.Number("size", 2.0);
    struct View {
        const char* show;
        const char* flip;
        const char* profile;
        const std::vector<API_Coord3D>* edge;
        const char* name;
    } views[] = {{"left_section", "flip_left", "road_SX", &left, "L"}, {"right_section", "flip_right", "road_DX", &right, "R"}};
    double y0 = 0.0;
    for (const View& v : views) {
        if (ctx.Number(v.show, 1) == 0)
            continue;
        const bool flip = ctx.Number(v.flip, 0) != 0;
        const std::vector<API_Coord3D> profile = Rows(ctx, v.profile, 3, 2);
        if (profile.size() < 2)
            continue;
        // Height against distance along the profile, each view below the last.
        auto draw = [&](const std::vector<API_Coord3D>& pts, std::int32_t pen) {
            double s = 0.0;
            std::vector<API_Coord> out;
            for (std::size_t i = 0; i < pts.size(); ++i) {
                if (i > 0)
                    s += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
                out.push_back({flip ? -s : s, y0 + pts[i].z - bottom});
            }
            for (std::size_t i = 0; i + 1 < out.size(); ++i)
                sink.Line(out[i], out[i + 1], pen);
            return s;
        };
        const double length = draw(profile, terrainPen);
        draw(*v.edge, roadPen);
        sink.Line({0.0, y0}, {flip ? -length : length, y0}, gridPen);
        sink.Text({0.0, y0 - 1.0}, GS::UniString(v.name), size, 0.0, textPen);
        double top = 0.0;
        for (const API_Coord3D& p : profile)
            top = std::max(top, p.z - bottom);
        y0 -= top + 5.0;
    }
}

void Road2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    std::vector<API_Coord3D> left, right;
    if (!Edges(ctx, left, right))
        return;
    if (ctx.Number("sezione", 0) != 0) {
        sink.Hotspot({0.0, 0.0});
        Section2D(ctx, sink, left, right);
        if (ctx.Number("mostra_strada", 0) == 0)
            return;
    }
    if (ctx.Number("show_2d", 1) == 0)
        return;
    const auto pen = static_cast<std::int32_t>(ctx.Number("penna_2D", 1));
    // The edges' nodes are where the user picks the road.
    for (const auto* side : {&left, &right})
        for (const API_Coord3D& p : *side)
            sink.Hotspot({p.x, p.y});
    for (const auto* side : {&left, &right})
        for (std::size_t i = 0; i + 1 < side->size(); ++i)
            sink.Line({(*side)[i].x, (*side)[i].y}, {(*side)[i + 1].x, (*side)[i + 1].y}, pen);
    sink.Line({left.front().x, left.front().y}, {right.front().x, right.front().y}, pen);
    sink.Line({left.back().x, left.back().y}, {right.back().x, right.back().y}, pen);
    Slopes2D(ctx, sink, left, Rows(ctx, "road_SX", 3, 2), true, pen);
    Slopes2D(ctx, sink, right, Rows(ctx, "road_DX", 3, 2), false, pen);
}

void Road3D(const HostStandIn::Context& ctx, HostStandIn::Sink3D& sink)
{
    std::vector<API_Coord3D> left, right;
    if (ctx.Number("sezione", 0) != 0 || !Edges(ctx, left, right))
        return;
    double lowest = 1e300, highest = -1e300;
    for (const auto* side : {&left, &right})
        for (const API_Coord3D& p : *side) {
            lowest = std::min(lowest, p.z);
            highest = std::max(highest, p.z);
        }
    BandShape shape;
    const std::string role = Role(ctx);
    if (role == "cut") {
        shape.role = BandRole::Cut;
        shape.leftAngle = ctx.Number("slope_SX_cut", kQuarterPi);
        shape.rightAngle = ctx.Number("slope_DX_cut", kQuarterPi);
        shape.outerLevel = std::max(ctx.Number("mesh_max_level", highest), highest) + kMargin;
    } else if (role == "fill") {
        shape.role = BandRole::Fill;
        shape.leftAngle = ctx.Number("slope_SX_fill", kQuarterPi);
        shape.rightAngle = ctx.Number("slope_DX_fill", kQuarterPi);
        // Down to the terrain's bottom, no further: whatever the fill body
        // holds below it would be added to the terrain as volume that no
        // embankment has.
        const double floor = ctx.Number("mesh_min_level", lowest - kMargin);
        shape.outerLevel = floor < lowest ? floor : lowest - kMargin;
    } else {
        shape.role = BandRole::Result;
        shape.thickness = kSlab;
    }
    BandBody body;
    if (!MakeBandBody(left, right, shape, body))
        return;
    // The slopes widen away from the surface and, for a band near the
    // terrain's edge, reach past its outline: linked, the fill would add an
    // embankment standing on no ground there.
    if (shape.role != BandRole::Result)
        DrawOnTerrain(ctx, body, sink);
    else
        sink.Body(body.vertices, body.faces);
}

}  // namespace

void RegisterRoadStandIns() { HostStandIn::Register(GS::UniString("ZR_ROAD"), Road2D, Road3D); }
