// The stand-ins of the add-on's band parts (roads, railways, sidewalks): their
// plan symbol and their body, drawn from the parameters the site tools write.
// A part's role decides its body: a cut part is the excavation above the road
// surface and its cut slopes, a fill part the embankment below it and its fill
// slopes, a result part the road's slab.
#include "standins/BandStandIns.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "addon/2_sites/base/BandBody.hpp"
#include "standins/BodyClip.hpp"
#include "standins/StoredWhole.hpp"

namespace {

constexpr double kQuarterPi = 0.7853981633974483;
// How far the level face of a cut or fill reaches beyond the terrain and the road.
constexpr double kMargin = 1.0;
// The slab of a result part that names no thickness of its own.
constexpr double kSlab = 0.2;

// An edge as rows of x, y, status, z; rows of another width give no edge.
std::vector<API_Coord3D> Edge(const HostStandIn::Context& ctx, const char* name)
{
    std::vector<API_Coord3D> out;
    if (ctx.Dim2(name) != 4)
        return out;
    const std::vector<double> v = ctx.Numbers(name);
    for (std::size_t i = 0; i + 3 < v.size(); i += 4)
        out.push_back({v[i], v[i + 1], v[i + 3]});
    return out;
}

// Both edges running from the band's start: a right edge listed from the
// other end is turned round.
bool Edges(const HostStandIn::Context& ctx, std::vector<API_Coord3D>& left, std::vector<API_Coord3D>& right)
{
    left = Edge(ctx, "perimetro_base_SX");
    right = Edge(ctx, "perimetro_base_DX");
    if (left.size() < 2 || right.size() < 2)
        return false;
    auto d = [](const API_Coord3D& a, const API_Coord3D& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    if (d(left.front(), right.back()) + d(left.back(), right.front()) <
        d(left.front(), right.front()) + d(left.back(), right.back()))
        right = std::vector<API_Coord3D>(right.rbegin(), right.rend());
    return true;
}

std::string Role(const HostStandIn::Context& ctx)
{
    return ctx.Text("operatore").ToCStr(GS::CC_UTF8);
}

void Band3D(const HostStandIn::Context& ctx, HostStandIn::Sink3D& sink)
{
    std::vector<API_Coord3D> left, right;
    if (!Edges(ctx, left, right))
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
        shape.thickness = ctx.Has("thck") ? ctx.Number("thck", kSlab) : kSlab;
    }
    // A sharp turn may give a body for each stretch, which the host unites.
    std::vector<BandBody> bodies;
    if (!MakeBandBodies(left, right, shape, bodies))
        return;
    // The slopes widen away from the surface and, for a band near the
    // terrain's edge, reach past its outline: linked, the fill would add an
    // embankment standing on no ground there.
    for (const BandBody& body : bodies)
        if (shape.role != BandRole::Result)
            DrawOnTerrain(ctx, body, sink);
        else
            sink.Body(body.vertices, body.faces);
}

void Band2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    std::vector<API_Coord3D> left, right;
    if (!Edges(ctx, left, right))
        return;
    const auto pen = StoredWhole::Param(ctx, "penna_2D", 1);
    for (const auto* side : {&left, &right})
        for (std::size_t i = 0; i + 1 < side->size(); ++i)
            sink.Line({(*side)[i].x, (*side)[i].y}, {(*side)[i + 1].x, (*side)[i + 1].y}, pen);
    sink.Line({left.front().x, left.front().y}, {right.front().x, right.front().y}, pen);
    sink.Line({left.back().x, left.back().y}, {right.back().x, right.back().y}, pen);
}

}  // namespace

void RegisterBandStandIns()
{
    for (const char* part : {"ZR_ROAD", "ZR_RAILWAY", "ZR_SIDEWALK"})
        HostStandIn::Register(GS::UniString(part), Band2D, Band3D);
}
