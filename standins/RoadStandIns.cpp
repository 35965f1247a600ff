// The road part's stand-in. A road part draws the carriageway between its
// left and right edges and, in plan, each edge's slope down or up to the
// terrain: the slope's foot lies where a line at the slope's angle from the
// edge meets the terrain profile under that edge. Its body follows its role:
// the cut part is the excavation above the road surface and its cut slopes,
// the fill part the embankment under it and its fill slopes, the result part
// the road's slab. A cross-section instance ("sezione" not 0) is a drawing,
// the profile along each edge, and no body.
#include "standins/RoadStandIns.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "addon/2_sites/base/BandBody.hpp"
#include "host/library/StandIn.hpp"
#include "standins/BodyClip.hpp"
#include "standins/PlanMarks.hpp"
#include "standins/StoredWhole.hpp"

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

// One column of every row of a table parameter (a node list's statuses).
std::vector<double> Column(const HostStandIn::Context& ctx, const char* name, int width, int at)
{
    std::vector<double> out;
    if (ctx.Dim2(name) != width)
        return out;
    const std::vector<double> v = ctx.Numbers(name);
    for (std::size_t i = 0; i + width - 1 < v.size(); i += static_cast<std::size_t>(width))
        out.push_back(v[i + static_cast<std::size_t>(at)]);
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

// Distance along a plan polyline to the point of it nearest to `p`.
double StationOf(const std::vector<API_Coord3D>& edge, const std::vector<double>& along, const API_Coord3D& p)
{
    double best = 1e300, station = 0.0;
    for (std::size_t i = 0; i + 1 < edge.size(); ++i) {
        const double dx = edge[i + 1].x - edge[i].x, dy = edge[i + 1].y - edge[i].y;
        const double len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((p.x - edge[i].x) * dx + (p.y - edge[i].y) * dy) / len2, 0.0, 1.0) : 0.0;
        const double d = std::hypot(edge[i].x + t * dx - p.x, edge[i].y + t * dy - p.y);
        if (d < best) {
            best = d;
            station = along[i] + t * (along[i + 1] - along[i]);
        }
    }
    return station;
}

// The height of a profile (station, height; stations rising) at a station.
double HeightAt(const std::vector<API_Coord>& line, double s)
{
    if (line.empty())
        return 0.0;
    if (s <= line.front().x)
        return line.front().y;
    for (std::size_t i = 0; i + 1 < line.size(); ++i)
        if (s <= line[i + 1].x) {
            const double span = line[i + 1].x - line[i].x;
            return span > 0 ? line[i].y + (line[i + 1].y - line[i].y) * (s - line[i].x) / span : line[i].y;
        }
    return line.back().y;
}

std::string Fixed(double v, int decimals)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// "0+012.50": kilometres, then metres.
std::string StationText(double s)
{
    const double m = std::max(0.0, std::round(s * 100.0) / 100.0);
    const auto km = static_cast<long long>(m / 1000.0);
    char text[48];
    std::snprintf(text, sizeof text, "%lld+%06.2f", km, m - 1000.0 * static_cast<double>(km));
    return text;
}

// A section is the profile along each edge of the road as a designer draws
// it: the ground line under the edge and the road's line on it, height
// against station at the plan's own scale, above a datum just below the
// lowest point (or the bottom level, when that lies higher); a leading line
// from the datum up at each node of the edge; under the datum a table of the
// ground's and the road's levels and the stations. The views hang one below
// the other from the section's origin, so a section placed below the site
// stays off it.
void Section2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink, const std::vector<API_Coord3D>& left,
               const std::vector<API_Coord3D>& right)
{
    const double bottom = ctx.Number("livello_minimo", 0.0);
    const auto terrainPen = StoredWhole::Param(ctx, "penna_terreno", 1);
    const auto straightPen = StoredWhole::Param(ctx, "penna_rette", 1);
    const auto curvePen = StoredWhole::Param(ctx, "penna_curve", straightPen);
    const auto leadPen = StoredWhole::Param(ctx, "penna_divisori", 1);
    const auto gridPen = StoredWhole::Param(ctx, "penna_linee", 1);
    const auto textPen = StoredWhole::Param(ctx, "font_pen", 1);
    const double sizeMm = std::clamp(ctx.Number("size", 2.0), 0.5, 20.0);
    const double h = sizeMm * ctx.DrawingScale() / 1000.0;  // a text's height in the plan
    const std::vector<double> statuses[2] = {Column(ctx, "perimetro_base_SX", 4, 2),
                                             Column(ctx, "perimetro_base_DX", 4, 2)};
    struct View {
        const char* show;
        const char* flip;
        const char* profile;
        const std::vector<API_Coord3D>* edge;
        const char* name;
    } views[] = {{"left_section", "flip_left", "road_SX", &left, "Left edge"},
                 {"right_section", "flip_right", "road_DX", &right, "Right edge"}};
    double top = 0.0;  // where the next view starts, going down
    for (std::size_t v = 0; v < 2; ++v) {
        const View& view = views[v];
        if (ctx.Number(view.show, 1) == 0)
            continue;
        const std::vector<API_Coord3D>& edge = *view.edge;
        const std::vector<API_Coord3D> profile = Rows(ctx, view.profile, 3, 2);
        if (edge.size() < 2)
            continue;
        std::vector<double> along(edge.size(), 0.0);
        for (std::size_t i = 1; i < edge.size(); ++i)
            along[i] = along[i - 1] + std::hypot(edge[i].x - edge[i - 1].x, edge[i].y - edge[i - 1].y);
        const double length = along.back();
        if (!(length > 0) || !std::isfinite(length))
            continue;
        // The ground by station: the profile may run either way along the edge.
        std::vector<API_Coord> ground;
        for (const API_Coord3D& p : profile)
            if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
                ground.push_back({StationOf(edge, along, p), p.z});
        std::stable_sort(ground.begin(), ground.end(), [](const API_Coord& a, const API_Coord& b) { return a.x < b.x; });
        double low = 1e300, high = -1e300;
        for (const API_Coord3D& p : edge) {
            low = std::min(low, p.z);
            high = std::max(high, p.z);
        }
        for (const API_Coord& g : ground) {
            low = std::min(low, g.y);
            high = std::max(high, g.y);
        }
        if (!std::isfinite(low) || !std::isfinite(high) || high - low > 1e4)
            continue;
        // A datum far below the profile would leave a sheet of empty height.
        const double datum = std::isfinite(bottom) ? std::max(bottom, std::floor(low) - 1.0) : std::floor(low) - 1.0;
        const bool flip = ctx.Number(view.flip, 0) != 0;
        const double titleRow = 2.0 * h;
        const double y0 = top - titleRow - std::max(0.0, high - datum) - h;  // the datum line
        auto at = [&](double s, double z) { return API_Coord{flip ? length - s : s, y0 + z - datum}; };
        sink.Text({0.0, top - 1.5 * h}, GS::UniString((std::string(view.name) + "   datum " + Fixed(datum, 2)).c_str()),
                  sizeMm, 0.0, textPen);
        // The ground, then the road over it, straight and curved parts in their pens.
        for (std::size_t i = 0; i + 1 < ground.size(); ++i)
            sink.Line(at(ground[i].x, ground[i].y), at(ground[i + 1].x, ground[i + 1].y), terrainPen);
        const std::vector<double>& status = statuses[v];
        auto arcMiddle = [&](std::size_t i) { return i < status.size() && status[i] == 2.0; };
        for (std::size_t i = 0; i + 1 < edge.size(); ++i)
            sink.Line(at(along[i], edge[i].z), at(along[i + 1], edge[i + 1].z),
                      arcMiddle(i) || arcMiddle(i + 1) ? curvePen : straightPen);
        // The table under the datum: rows of ground level, road level and
        // station, each as tall as its upright texts are long.
        const double rowTop[] = {0.0, 4.2 * h, 8.4 * h, 13.8 * h};
        const char* rows[] = {"Ground", "Road", "Station"};
        sink.Line(at(0, datum), at(length, datum), gridPen);
        for (int r = 1; r <= 3; ++r)
            sink.Line({0.0, y0 - rowTop[r]}, {length, y0 - rowTop[r]}, gridPen);
        for (int r = 0; r < 3; ++r)
            sink.Text({-1.5 * h - 0.6 * h * 7, y0 - (rowTop[r] + rowTop[r + 1]) / 2 - 0.5 * h}, GS::UniString(rows[r]),
                      sizeMm, 0.0, textPen);
        // A column at each node of the edge, with its leading line, and at
        // each ground point that leaves room for its texts beside the others.
        const double room = 1.6 * h;
        std::vector<std::pair<double, bool>> columns;
        for (const double s : along)
            columns.push_back({s, true});
        for (const API_Coord& g : ground) {
            const bool free = std::none_of(columns.begin(), columns.end(),
                                           [&](const std::pair<double, bool>& c) { return std::fabs(c.first - g.x) < room; });
            if (free)
                columns.push_back({g.x, false});
        }
        std::vector<API_Coord> road;
        for (std::size_t i = 0; i < edge.size(); ++i)
            road.push_back({along[i], edge[i].z});
        double last = -1e300;
        std::sort(columns.begin(), columns.end());
        for (const auto& [s, node] : columns) {
            if (s - last < room && !node)
                continue;
            last = s;
            const double zg = HeightAt(ground, s), zr = HeightAt(road, s);
            if (node)
                sink.Line(at(s, datum), at(s, std::max(zr, ground.empty() ? zr : zg)), leadPen);
            const double x = at(s, datum).x + 0.5 * h;
            const std::string texts[] = {ground.empty() ? std::string() : Fixed(zg, 2), Fixed(zr, 2), StationText(s)};
            for (int r = 0; r < 3; ++r)
                if (!texts[r].empty())
                    sink.Text({x, y0 - rowTop[r + 1] + 0.4 * h}, GS::UniString(texts[r].c_str()), sizeMm, M_PI / 2,
                              textPen);
        }
        top = y0 - rowTop[3] - 2.0 * h;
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
    const auto pen = StoredWhole::Param(ctx, "penna_2D", 1);
    // The edges' nodes are where the user picks the road.
    for (const auto* side : {&left, &right})
        for (const API_Coord3D& p : *side)
            sink.Hotspot({p.x, p.y});
    for (const auto* side : {&left, &right})
        for (std::size_t i = 0; i + 1 < side->size(); ++i)
            sink.Line({(*side)[i].x, (*side)[i].y}, {(*side)[i + 1].x, (*side)[i + 1].y}, pen);
    sink.Line({left.front().x, left.front().y}, {right.front().x, right.front().y}, pen);
    sink.Line({left.back().x, left.back().y}, {right.back().x, right.back().y}, pen);
    // The centre line in dashes, as a road's is marked: so that a road is
    // not read as a bridge's deck or a band of paving.
    if (left.size() == right.size()) {
        std::vector<API_Coord> centre;
        for (std::size_t i = 0; i < left.size(); ++i)
            centre.push_back({(left[i].x + right[i].x) / 2, (left[i].y + right[i].y) / 2});
        const double mm = ctx.DrawingScale() / 1000.0;
        PlanMarks::Dashed(sink, centre, 6.0 * mm, 3.0 * mm, pen);
    }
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
    // A turn whose slopes fold gives a body for each stretch, which the host
    // unites.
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

}  // namespace

void RegisterRoadStandIns() { HostStandIn::Register(GS::UniString("ZR_ROAD"), Road2D, Road3D); }
