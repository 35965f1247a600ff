// The plan symbols and bodies of the curb, ditch, bridge and railway parts,
// drawn from the parameters the site tools write:
// - a curb is its section (a trapezoid of its height, top width and two face
//   angles, or the profile attribute it names) swept along `kv_curb_node`,
//   on the left of the nodes' direction, standing on the node heights;
// - a ditch is a channel whose bottom runs along `kv_curb_node`: its cut
//   part is the void the terrain loses (the trapezoid of its top width,
//   bottom width and depth, or the profile it names, reaching above the
//   ground), its result part the
//   channel's lining of `wallThicness` (nothing in 3D when it exists only in
//   plan);
// - a bridge is its deck along `perimetro_base`, its top at the node heights,
//   with its sidewalks and railings;
// - a railway is a band like a road's, with its rails and ties in plan and
//   its rails on the result part;
// - a sidewalk is a band whose result part is its pavement of `thck`; its
//   result part is picked at its edges' nodes.
#include "standins/LinearStandIns.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "addon/2_sites/base/BandBody.hpp"
#include "host/library/StandIn.hpp"
#include "host/types/ApiProfileImage.hpp"
#include "standins/BodyClip.hpp"
#include "standins/PlanMarks.hpp"
#include "standins/StoredWhole.hpp"

namespace LinearBody {

namespace {

constexpr double kSame = 1e-9;
// A bend sharper than this keeps the section no wider than this factor.
constexpr double kMaxMitre = 4.0;

bool Finite(const API_Coord3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

double Volume(const Body& body)
{
    double six = 0.0;
    for (const auto& f : body.faces)
        for (std::size_t k = 1; k + 1 < f.size(); ++k) {
            const API_Coord3D& a = body.vertices[static_cast<std::size_t>(f[0])];
            const API_Coord3D& b = body.vertices[static_cast<std::size_t>(f[k])];
            const API_Coord3D& c = body.vertices[static_cast<std::size_t>(f[k + 1])];
            six += a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
        }
    return six / 6.0;
}

bool Sweep(const std::vector<API_Coord3D>& pathIn, const std::vector<API_Coord>& section, Body& out)
{
    out = Body{};
    std::vector<API_Coord3D> path;
    for (const API_Coord3D& p : pathIn) {
        if (!Finite(p))
            return false;
        if (path.empty() || std::hypot(p.x - path.back().x, p.y - path.back().y) > kSame)
            path.push_back(p);
    }
    if (path.size() < 2 || section.size() < 3)
        return false;
    for (const API_Coord& s : section)
        if (!std::isfinite(s.x) || !std::isfinite(s.y))
            return false;
    const std::size_t n = path.size(), m = section.size();
    // Left normals of the segments, then the mitred normal at each node.
    std::vector<API_Coord> seg(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const double dx = path[i + 1].x - path[i].x, dy = path[i + 1].y - path[i].y, l = std::hypot(dx, dy);
        seg[i] = {-dy / l, dx / l};
    }
    std::vector<API_Coord> normal(n);
    for (std::size_t i = 0; i < n; ++i) {
        const API_Coord a = seg[i == 0 ? 0 : i - 1], b = seg[i + 1 == n ? n - 2 : i];
        double x = a.x + b.x, y = a.y + b.y;
        const double l = std::hypot(x, y);
        if (l < kSame) {
            normal[i] = a;
            continue;
        }
        x /= l;
        y /= l;
        const double c = std::max(x * a.x + y * a.y, 1.0 / kMaxMitre);
        normal[i] = {x / c, y / c};
    }
    for (std::size_t i = 0; i < n; ++i)
        for (const API_Coord& s : section)
            out.vertices.push_back({path[i].x + s.x * normal[i].x, path[i].y + s.x * normal[i].y, path[i].z + s.y});
    auto at = [m](std::size_t i, std::size_t j) { return static_cast<std::int32_t>(i * m + (j % m)); };
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (std::size_t j = 0; j < m; ++j) {
            out.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            out.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    // The end caps: the section cut into triangles by its ears, so that a
    // section that is not convex (a deck with its kerbs and railings) closes
    // as well as one that is.
    std::vector<std::array<std::size_t, 3>> caps;
    if (!PolygonTriangles(section, caps))
        return false;
    for (const auto& t : caps) {
        out.faces.push_back({at(0, t[0]), at(0, t[1]), at(0, t[2])});
        out.faces.push_back({at(n - 1, t[0]), at(n - 1, t[2]), at(n - 1, t[1])});
    }
    if (Volume(out) < 0.0)
        for (auto& f : out.faces)
            std::reverse(f.begin(), f.end());
    return true;
}

}  // namespace LinearBody

namespace {

using HostStandIn::Context;
using HostStandIn::Sink2D;
using HostStandIn::Sink3D;

constexpr double kQuarterPi = 0.7853981633974483;
// How far a ditch's cut reaches above the ground at its higher bank.
constexpr double kCutReach = 1.0;
// Rails: head width (and half their height); ties reach this far beyond the rails.
constexpr double kRail = 0.07;
constexpr double kTieOver = 0.4;
// Railings of a bridge: width and height.
constexpr double kRailingWidth = 0.05;
constexpr double kRailingHeight = 1.0;
// The cut and fill margin of a band (as the road's).
constexpr double kMargin = 1.0;

// Node rows of x, y, status, z; rows of another width give none.
std::vector<API_Coord3D> Nodes(const Context& ctx, const char* name)
{
    std::vector<API_Coord3D> out;
    if (ctx.Dim2(name) != 4)
        return out;
    const std::vector<double> v = ctx.Numbers(name);
    for (std::size_t i = 0; i + 3 < v.size(); i += 4)
        out.push_back({v[i], v[i + 1], v[i + 3]});
    return out;
}

std::int32_t Pen(const Context& ctx, const char* name) { return StoredWhole::Param(ctx, name, 1); }

void Emit(Sink3D& sink, const LinearBody::Body& body)
{
    if (!body.faces.empty())
        sink.Body(body.vertices, body.faces);
}

void SweepInto(Sink3D& sink, const std::vector<API_Coord3D>& path, const std::vector<API_Coord>& section)
{
    LinearBody::Body body;
    if (LinearBody::Sweep(path, section, body))
        Emit(sink, body);
}

// A polyline offset sideways in plan (left positive), nodes mitred as the sweep does.
std::vector<API_Coord> Offset(const std::vector<API_Coord3D>& path, double d)
{
    LinearBody::Body body;
    std::vector<API_Coord> out;
    if (!LinearBody::Sweep(path, {{d, 0.0}, {d, 1.0}, {d - 1.0, 0.0}}, body))
        return out;
    for (std::size_t i = 0; i < body.vertices.size(); i += 3)
        out.push_back({body.vertices[i].x, body.vertices[i].y});
    return out;
}

// Hotspots at the path's nodes, where the user picks the part.
void Hotspots(Sink2D& sink, const std::vector<API_Coord3D>& path)
{
    for (const API_Coord3D& p : path)
        sink.Hotspot({p.x, p.y});
}

using PlanMarks::Polyline;

// ---- curb ----

// The kerb's section: its right face on the line, the kerb on the left.
std::vector<API_Coord> CurbSection(const Context& ctx)
{
    const double h = std::max(ctx.Number("yGeom", 0.15), 0.01);
    const double top = std::max(ctx.Number("xTopGeom", 0.15), 0.01);
    // A face's angle is measured from the ground (the dialog's default, 90
    // degrees, is a vertical face); 0 or an unset angle is vertical too, and
    // a face lying nearly flat leans at most 20 heights out.
    const auto lean = [h](double a) {
        return std::isfinite(a) && a > 0.0 && a < std::acos(-1.0) ? std::min(h / std::tan(a), 20.0 * h) : 0.0;
    };
    const double r = std::max(lean(ctx.Number("angleRight", 0.0)), 0.0);
    const double l = std::max(lean(ctx.Number("angleLeft", 0.0)), 0.0);
    return {{0.0, 0.0}, {r + top + l, 0.0}, {r + top, h}, {r, h}};
}

// A section from a profile attribute: each hatch's outline (its holes are
// not drawn), turned into the sweep's frame by `place`; none when the part
// draws no profile or the profile has no hatch.
template <typename Place>
std::vector<std::vector<API_Coord>> ProfileSections(const Context& ctx, bool useProfile, API_Box& box, Place place)
{
    std::vector<std::vector<API_Coord>> out;
    std::vector<API_ProfileHatch> hatches;
    if (!useProfile || !ctx.Profile("myProfileIdx", hatches))
        return out;
    for (std::size_t i = 0; i < hatches.size(); ++i) {
        const API_Box& b = hatches[i].box;
        box = i == 0 ? b : API_Box{std::min(box.xMin, b.xMin), std::min(box.yMin, b.yMin), std::max(box.xMax, b.xMax),
                                   std::max(box.yMax, b.yMax)};
    }
    for (const API_ProfileHatch& h : hatches) {
        if (h.contours.empty() || h.contours.front().size() < 3)
            continue;
        std::vector<API_Coord> s;
        for (const API_Coord& c : h.contours.front())
            s.push_back(place(c, box));
        out.push_back(std::move(s));
    }
    return out;
}

// A curb drawn from a profile stands on the ground at the profile's lowest
// point and starts on the line at its leftmost one, the kerb on the left.
std::vector<std::vector<API_Coord>> CurbProfile(const Context& ctx, API_Box& box)
{
    return ProfileSections(ctx, ctx.Number("bUIProfile", 0) != 0, box, [](const API_Coord& c, const API_Box& b) {
        return API_Coord{c.x - b.xMin, c.y - b.yMin};
    });
}

void Curb3D(const Context& ctx, Sink3D& sink)
{
    const std::vector<API_Coord3D> path = Nodes(ctx, "kv_curb_node");
    API_Box box{};
    const std::vector<std::vector<API_Coord>> profile = CurbProfile(ctx, box);
    if (profile.empty())
        SweepInto(sink, path, CurbSection(ctx));
    for (const std::vector<API_Coord>& s : profile)
        SweepInto(sink, path, s);
}

void Curb2D(const Context& ctx, Sink2D& sink)
{
    const std::vector<API_Coord3D> path = Nodes(ctx, "kv_curb_node");
    API_Box box{};
    const double width = CurbProfile(ctx, box).empty() ? CurbSection(ctx)[1].x : box.xMax - box.xMin;
    const std::int32_t pen = Pen(ctx, "pen_curb");
    const std::vector<API_Coord> inner = Offset(path, 0.0), outer = Offset(path, width);
    if (inner.size() < 2 || outer.size() != inner.size())
        return;
    Polyline(sink, inner, pen);
    Polyline(sink, outer, pen);
    sink.Line(inner.front(), outer.front(), pen);
    sink.Line(inner.back(), outer.back(), pen);
    Hotspots(sink, path);
}

// ---- ditch ----

struct Channel {
    double top, bottom, depth, wall;
};

Channel ChannelOf(const Context& ctx)
{
    Channel c;
    c.top = std::max(ctx.Number("xTopGeom", 1.0), 0.02);
    c.bottom = std::clamp(ctx.Number("xBotGeom", 0.5), 0.0, c.top);
    c.depth = std::max(ctx.Number("yGeom", 0.5), 0.01);
    c.wall = std::clamp(ctx.Number("wallThicness", 0.05), 0.005, c.depth);
    return c;
}

// A ditch drawn from a profile hangs from the ground (the channel's bottom
// plus its depth) by the profile's highest point; the profile's negative x
// lies on the left of the axis, where the tool measured the left bank.
std::vector<std::vector<API_Coord>> DitchProfile(const Context& ctx, API_Box& box)
{
    const double depth = ChannelOf(ctx).depth;
    return ProfileSections(ctx, ctx.Number("bUIProfile", 1) == 0, box, [depth](const API_Coord& c, const API_Box& b) {
        return API_Coord{-c.x, depth + c.y - b.yMax};
    });
}

// The lining of a profile channel: a slab of the wall thickness outside
// every edge of each outline below the profile's top.
void ProfileLining(Sink3D& sink, const std::vector<API_Coord3D>& path, const std::vector<API_Coord>& s, double top,
                   double w)
{
    double twice = 0.0;
    for (std::size_t i = 0; i < s.size(); ++i)
        twice += s[i].x * s[(i + 1) % s.size()].y - s[(i + 1) % s.size()].x * s[i].y;
    const double turn = twice > 0 ? 1.0 : -1.0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const API_Coord a = s[i], b = s[(i + 1) % s.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
        constexpr double same = 1e-9;
        if (l < same || (std::fabs(a.y - top) < same && std::fabs(b.y - top) < same))
            continue;
        const API_Coord n{turn * dy / l * w, -turn * dx / l * w};
        SweepInto(sink, path, {a, b, {b.x + n.x, b.y + n.y}, {a.x + n.x, a.y + n.y}});
    }
}

void Ditch3D(const Context& ctx, Sink3D& sink)
{
    const std::vector<API_Coord3D> path = Nodes(ctx, "kv_curb_node");
    const Channel c = ChannelOf(ctx);
    API_Box box{};
    const std::vector<std::vector<API_Coord>> profile = DitchProfile(ctx, box);
    if (!profile.empty()) {
        const bool cut = ctx.Number("onlyCut", 0) != 0;
        if (!cut && ctx.Number("onlyFloorPlan", 0) != 0)
            return;
        for (const std::vector<API_Coord>& s : profile)
            if (cut)
                SweepInto(sink, path, s);
            else
                ProfileLining(sink, path, s, c.depth, c.wall);
        // The cut reaches on above the ground over the profile's width.
        if (cut)
            SweepInto(sink, path,
                      {{-box.xMax, c.depth}, {-box.xMin, c.depth}, {-box.xMin, c.depth + kCutReach},
                       {-box.xMax, c.depth + kCutReach}});
        return;
    }
    const double t = c.top / 2, b = c.bottom / 2;
    if (ctx.Number("onlyCut", 0) != 0) {
        // The void: the trapezoid, walls rising on above the ground.
        const double up = c.depth + kCutReach;
        SweepInto(sink, path, {{-b, 0.0}, {b, 0.0}, {t, c.depth}, {t, up}, {-t, up}, {-t, c.depth}});
        return;
    }
    if (ctx.Number("onlyFloorPlan", 0) != 0)
        return;
    // The lining: the floor and the two banks, each its own slab.
    const double w = c.wall;
    SweepInto(sink, path, {{-b, -w}, {b, -w}, {b, 0.0}, {-b, 0.0}});
    SweepInto(sink, path, {{b, -w}, {t + w, c.depth}, {t, c.depth}, {b, 0.0}});
    SweepInto(sink, path, {{-b, -w}, {-b, 0.0}, {-t, c.depth}, {-t - w, c.depth}});
}

void Ditch2D(const Context& ctx, Sink2D& sink)
{
    if (ctx.Number("onlyCut", 0) != 0)
        return;
    const std::vector<API_Coord3D> path = Nodes(ctx, "kv_curb_node");
    const Channel c = ChannelOf(ctx);
    const std::int32_t pen = Pen(ctx, "pen_curb");
    API_Box box{};
    const bool profile = !DitchProfile(ctx, box).empty();
    const double left = profile ? -box.xMin : c.top / 2, right = profile ? -box.xMax : -c.top / 2;
    for (double d : {left, right})
        Polyline(sink, Offset(path, d), pen);
    if (!profile)
        for (double d : {c.bottom / 2, -c.bottom / 2})
            Polyline(sink, Offset(path, d), pen);
    const std::vector<API_Coord> l = Offset(path, left), r = Offset(path, right);
    if (l.size() >= 2 && r.size() == l.size()) {
        sink.Line(l.front(), r.front(), pen);
        sink.Line(l.back(), r.back(), pen);
        // The banks fall from the top edges to the bottom's: ticks a
        // millimetre and a half apart on paper, so a ditch is not read as
        // a kerb's two lines.
        const double spacing = 1.5 * ctx.DrawingScale() / 1000.0;
        PlanMarks::SlopeTicks(sink, l, Offset(path, c.bottom / 2), spacing, pen);
        PlanMarks::SlopeTicks(sink, r, Offset(path, -c.bottom / 2), spacing, pen);
    }
    Hotspots(sink, path);
}

// ---- bridge ----

struct Deck {
    double road, thick, left, right, leftThick, rightThick;
    bool walkLeft, walkRight, railLeft, railRight;
};

Deck DeckOf(const Context& ctx)
{
    Deck d;
    d.road = std::max(ctx.Number("roadWidth", 6.0), 0.1);
    d.thick = std::max(ctx.Number("bridgeThick", 0.2), 0.01);
    d.walkLeft = ctx.Number("bSidewalkOnLeft", 0) != 0;
    d.walkRight = ctx.Number("bSidewalkOnRight", 0) != 0;
    d.left = d.walkLeft ? std::max(ctx.Number("sidewalkWidthOnLeft", 0.5), 0.0) : 0.0;
    d.right = d.walkRight ? std::max(ctx.Number("sidewalkWidthOnRight", 0.5), 0.0) : 0.0;
    d.leftThick = std::max(ctx.Number("sideWalkThickOnLeft", 0.1), 0.0);
    d.rightThick = std::max(ctx.Number("sideWalkThickOnRight", 0.1), 0.0);
    d.railLeft = ctx.Number("bRailingOnLeft", 0) != 0;
    d.railRight = ctx.Number("bRailingOnRight", 0) != 0;
    return d;
}

// The bridge's section across its path (left positive, up from the node
// heights): the deck, the sidewalks on it and the railings on their outer
// edges, as one outline, the highest part's top over each stretch across.
// One solid, swept once: solids drawn one on another would share faces the
// host must unite, which a sloping deck's rounding defeats.
std::vector<API_Coord> DeckSection(const Deck& d)
{
    const double l = d.road / 2 + d.left, r = -(d.road / 2 + d.right);
    struct Part {
        double from, to, top;
    };
    std::vector<Part> parts = {{r, l, 0.0}};
    const bool walkL = d.walkLeft && d.left > 0.0 && d.leftThick > 0.0;
    const bool walkR = d.walkRight && d.right > 0.0 && d.rightThick > 0.0;
    if (walkL)
        parts.push_back({d.road / 2, l, d.leftThick});
    if (walkR)
        parts.push_back({r, -d.road / 2, d.rightThick});
    // A railing no wider than the deck's half.
    const double rail = std::min(kRailingWidth, (l - r) / 4);
    if (d.railLeft)
        parts.push_back({l - rail, l, (walkL ? d.leftThick : 0.0) + kRailingHeight});
    if (d.railRight)
        parts.push_back({r, r + rail, (walkR ? d.rightThick : 0.0) + kRailingHeight});
    std::vector<double> xs;
    for (const Part& p : parts)
        xs.insert(xs.end(), {p.from, p.to});
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    std::vector<API_Coord> out = {{r, -d.thick}, {l, -d.thick}};
    // The top from the left edge to the right one.
    for (std::size_t k = xs.size() - 1; k-- > 0;) {
        const double mid = (xs[k] + xs[k + 1]) / 2;
        double top = 0.0;
        for (const Part& p : parts)
            if (p.from <= mid && mid <= p.to)
                top = std::max(top, p.top);
        if (out.size() > 2 && out.back().y == top)
            out.back().x = xs[k];
        else
            out.insert(out.end(), {{xs[k + 1], top}, {xs[k], top}});
    }
    return out;
}

void Bridge3D(const Context& ctx, Sink3D& sink)
{
    SweepInto(sink, Nodes(ctx, "perimetro_base"), DeckSection(DeckOf(ctx)));
}

// The abutments at the deck's ends: a wall across each end reaching a
// quarter of the deck's width past its edges, with wings turned back along
// the banks, so that a bridge is not read as a road.
void Abutments(Sink2D& sink, const std::vector<API_Coord>& l, const std::vector<API_Coord>& r, std::int32_t pen)
{
    for (const bool start : {true, false}) {
        const API_Coord a = start ? l.front() : l.back(), b = start ? r.front() : r.back();
        const API_Coord inA = start ? l[1] : l[l.size() - 2];
        const double wx = b.x - a.x, wy = b.y - a.y, w = std::hypot(wx, wy);
        const double ix = inA.x - a.x, iy = inA.y - a.y, il = std::hypot(ix, iy);
        if (!(w > 0) || !(il > 0))
            continue;
        const double ux = wx / w, uy = wy / w, over = w / 4;
        // Away from the deck: the abutment's wings point outwards.
        const double ox = -ix / il * over, oy = -iy / il * over;
        const API_Coord a1{a.x - ux * over, a.y - uy * over}, b1{b.x + ux * over, b.y + uy * over};
        sink.Line(a1, b1, pen);
        sink.Line(a1, {a1.x + ox, a1.y + oy}, pen);
        sink.Line(b1, {b1.x + ox, b1.y + oy}, pen);
    }
}

void Bridge2D(const Context& ctx, Sink2D& sink)
{
    const std::vector<API_Coord3D> path = Nodes(ctx, "perimetro_base");
    const Deck d = DeckOf(ctx);
    const std::int32_t pen = Pen(ctx, "penna_2D");
    const std::vector<API_Coord> l = Offset(path, d.road / 2 + d.left), r = Offset(path, -(d.road / 2 + d.right));
    if (l.size() < 2 || r.size() != l.size())
        return;
    HostStandIn::Contours outline(1);
    outline[0] = l;
    outline[0].insert(outline[0].end(), r.rbegin(), r.rend());
    HostStandIn::FillAttributes fill;
    fill.fillIndex = StoredWhole::Param(ctx, "retino", 0);
    fill.fillPen = Pen(ctx, "penna_fill");
    fill.backgroundPen = StoredWhole::Param(ctx, "penna_bkg_fill", 0);
    fill.contourPen = pen;
    sink.Polygon(outline, fill);
    if (d.walkLeft)
        Polyline(sink, Offset(path, d.road / 2), pen);
    if (d.walkRight)
        Polyline(sink, Offset(path, -d.road / 2), pen);
    Abutments(sink, l, r, pen);
    Hotspots(sink, path);
}

// ---- railway ----

bool BandEdges(const Context& ctx, std::vector<API_Coord3D>& left, std::vector<API_Coord3D>& right)
{
    left = Nodes(ctx, "perimetro_base_SX");
    right = Nodes(ctx, "perimetro_base_DX");
    if (left.size() < 2 || right.size() < 2)
        return false;
    auto d = [](const API_Coord3D& a, const API_Coord3D& b) { return std::hypot(a.x - b.x, a.y - b.y); };
    if (d(left.front(), right.back()) + d(left.back(), right.front()) <
        d(left.front(), right.front()) + d(left.back(), right.back()))
        right = std::vector<API_Coord3D>(right.rbegin(), right.rend());
    return true;
}

// The band's axis: each left node with the right edge's node at the same
// fraction of its length.
std::vector<API_Coord3D> Axis(const std::vector<API_Coord3D>& left, const std::vector<API_Coord3D>& right)
{
    auto fractions = [](const std::vector<API_Coord3D>& p) {
        std::vector<double> f(p.size(), 0.0);
        for (std::size_t i = 1; i < p.size(); ++i)
            f[i] = f[i - 1] + std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
        for (double& v : f)
            v = f.back() > 0.0 ? v / f.back() : 0.0;
        return f;
    };
    const std::vector<double> fl = fractions(left), fr = fractions(right);
    std::vector<API_Coord3D> axis;
    for (std::size_t i = 0; i < left.size(); ++i) {
        std::size_t k = 0;
        while (k + 2 < right.size() && fr[k + 1] < fl[i])
            ++k;
        const double span = fr[k + 1] - fr[k];
        const double t = span > 0.0 ? std::clamp((fl[i] - fr[k]) / span, 0.0, 1.0) : 0.0;
        const API_Coord3D q{right[k].x + t * (right[k + 1].x - right[k].x), right[k].y + t * (right[k + 1].y - right[k].y),
                            right[k].z + t * (right[k + 1].z - right[k].z)};
        axis.push_back({(left[i].x + q.x) / 2, (left[i].y + q.y) / 2, (left[i].z + q.z) / 2});
    }
    return axis;
}

// The rails' offsets from the axis: one track centred, two side by side.
std::vector<double> RailOffsets(const Context& ctx)
{
    const double g = std::clamp(ctx.Number("kv_GaugeTrack", 1.435), 0.1, 5.0);
    if (ctx.Number("kv_num_track", 1) == 2) {
        const double c = g / 2 + kTieOver + 0.5;
        return {c - g / 2, c + g / 2, -c - g / 2, -c + g / 2};
    }
    return {-g / 2, g / 2};
}

// The band's body by the part's role: the cut above the surface and its
// cut slopes, the fill below it and its fill slopes, the result the slab of
// `thck` (or a slab of 0.2) under the surface. True for a result part.
bool BandInto(const Context& ctx, Sink3D& sink, const std::vector<API_Coord3D>& left,
              const std::vector<API_Coord3D>& right)
{
    double lowest = 1e300, highest = -1e300;
    for (const auto* side : {&left, &right})
        for (const API_Coord3D& p : *side) {
            lowest = std::min(lowest, p.z);
            highest = std::max(highest, p.z);
        }
    BandShape shape;
    const std::string role = ctx.Text("operatore").ToCStr(GS::CC_UTF8);
    if (role == "cut") {
        shape.role = BandRole::Cut;
        shape.leftAngle = ctx.Number("slope_SX_cut", kQuarterPi);
        shape.rightAngle = ctx.Number("slope_DX_cut", kQuarterPi);
        shape.outerLevel = std::max(ctx.Number("mesh_max_level", highest), highest) + kMargin;
    } else if (role == "fill") {
        shape.role = BandRole::Fill;
        shape.leftAngle = ctx.Number("slope_SX_fill", kQuarterPi);
        shape.rightAngle = ctx.Number("slope_DX_fill", kQuarterPi);
        // Down to the terrain's bottom, no further: a body reaching below it
        // adds to the terrain earth that no embankment has (a flush sidewalk
        // counted a metre's slab under the whole terrain as fill).
        const double floor = ctx.Number("mesh_min_level", lowest - kMargin);
        shape.outerLevel = floor < lowest ? floor : lowest - kMargin;
    } else {
        shape.role = BandRole::Result;
        shape.thickness = std::max(ctx.Number("thck", 0.2), 0.01);
    }
    // A turn whose slopes fold gives a body for each stretch, which the host
    // unites.
    std::vector<BandBody> bodies;
    if (!MakeBandBodies(left, right, shape, bodies))
        return shape.role == BandRole::Result;
    // The slopes widen away from the surface and, for a band near the
    // terrain's edge, reach past its outline: linked, the fill would add an
    // embankment standing on no ground there.
    for (const BandBody& body : bodies)
        if (shape.role != BandRole::Result)
            DrawOnTerrain(ctx, body, sink);
        else
            sink.Body(body.vertices, body.faces);
    return shape.role == BandRole::Result;
}

void Band2DInto(const Context& ctx, Sink2D& sink, const std::vector<API_Coord3D>& left,
                const std::vector<API_Coord3D>& right)
{
    const std::int32_t pen = Pen(ctx, "penna_2D");
    for (const auto* side : {&left, &right})
        for (std::size_t i = 0; i + 1 < side->size(); ++i)
            sink.Line({(*side)[i].x, (*side)[i].y}, {(*side)[i + 1].x, (*side)[i + 1].y}, pen);
    sink.Line({left.front().x, left.front().y}, {right.front().x, right.front().y}, pen);
    sink.Line({left.back().x, left.back().y}, {right.back().x, right.back().y}, pen);
    if (ctx.Text("operatore").ToCStr(GS::CC_UTF8) != std::string("result"))
        return;
    Hotspots(sink, left);
    Hotspots(sink, right);
}

// ---- sidewalk ----

void SideWalk3D(const Context& ctx, Sink3D& sink)
{
    std::vector<API_Coord3D> left, right;
    if (BandEdges(ctx, left, right))
        BandInto(ctx, sink, left, right);
}

void SideWalk2D(const Context& ctx, Sink2D& sink)
{
    std::vector<API_Coord3D> left, right;
    if (!BandEdges(ctx, left, right) || ctx.Number("show_2d", 1) == 0)
        return;
    Band2DInto(ctx, sink, left, right);
    if (ctx.Text("operatore").ToCStr(GS::CC_UTF8) != std::string("result"))
        return;
    // The paving: the band hatched in the fill pen, its border left to
    // the edges above; the kerb along the left edge, a second line just
    // inside it.
    HostStandIn::Contours area(1);
    for (const API_Coord3D& p : left)
        area[0].push_back({p.x, p.y});
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        area[0].push_back({it->x, it->y});
    HostStandIn::FillAttributes paving;
    const double fill = ctx.Number("retino", 1);
    paving.fillIndex = fill >= 1 && fill <= 32767 ? static_cast<std::int32_t>(fill) : 1;
    paving.fillPen = Pen(ctx, "penna_fill");
    paving.backgroundPen = StoredWhole::Param(ctx, "penna_bkg_fill", 0);
    // Paving is a surface: tinted in its fill pen when the record gives no
    // background, so that it is not read as a ditch's or a track's lines.
    if (paving.backgroundPen <= 0)
        paving.backgroundPen = paving.fillPen;
    sink.Polygon(area, paving);
    const std::vector<API_Coord3D> axis = Axis(left, right);
    double width = 0;
    for (std::size_t i = 0; i < left.size() && i < axis.size(); ++i)
        width = std::max(width, std::hypot(left[i].x - axis[i].x, left[i].y - axis[i].y));
    Polyline(sink, Offset(axis, width * 0.8), Pen(ctx, "penna_2D"));
}

// ---- railway ----

void Railway3D(const Context& ctx, Sink3D& sink)
{
    std::vector<API_Coord3D> left, right;
    if (!BandEdges(ctx, left, right) || !BandInto(ctx, sink, left, right))
        return;
    std::vector<API_Coord3D> axis = Axis(left, right);
    // The rails stand sunk into the slab and end a little short of its end
    // faces: a rail whose foot only lay on its surface, or whose end lay in
    // its end face, would meet it face to face a rounding apart, where the
    // two bodies cannot be made one valid solid. A band too short for that
    // carries no rails.
    auto shorten = [](API_Coord3D& end, const API_Coord3D& towards) {
        const double l = std::hypot(towards.x - end.x, towards.y - end.y);
        if (!(l > 2 * kRail))
            return false;
        const double t = kRail / l;
        end = {end.x + t * (towards.x - end.x), end.y + t * (towards.y - end.y), end.z + t * (towards.z - end.z)};
        return true;
    };
    if (axis.size() < 2 || !shorten(axis.front(), axis[1]) || !shorten(axis.back(), axis[axis.size() - 2]))
        return;
    for (double o : RailOffsets(ctx))
        SweepInto(sink, axis,
                  {{o - kRail / 2, -kRail / 2}, {o + kRail / 2, -kRail / 2}, {o + kRail / 2, kRail * 2}, {o - kRail / 2, kRail * 2}});
}

void Railway2D(const Context& ctx, Sink2D& sink)
{
    std::vector<API_Coord3D> left, right;
    if (!BandEdges(ctx, left, right))
        return;
    Band2DInto(ctx, sink, left, right);
    if (ctx.Text("operatore").ToCStr(GS::CC_UTF8) != std::string("result"))
        return;
    const std::int32_t pen = Pen(ctx, "penna_2D");
    const std::vector<API_Coord3D> axis = Axis(left, right);
    const std::vector<double> rails = RailOffsets(ctx);
    for (double o : rails)
        Polyline(sink, Offset(axis, o), pen);
    // Ties across each track at the tie spacing along the axis.
    const double spacing = std::max(ctx.Number("kv_DistTie", 0.6), 0.1);
    double lo = 1e300, hi = -1e300;
    for (double o : rails) {
        lo = std::min(lo, o);
        hi = std::max(hi, o);
    }
    double along = 0.0, next = spacing / 2;
    for (std::size_t i = 0; i + 1 < axis.size(); ++i) {
        const double dx = axis[i + 1].x - axis[i].x, dy = axis[i + 1].y - axis[i].y, l = std::hypot(dx, dy);
        if (l <= 0.0)
            continue;
        const double ux = dx / l, uy = dy / l;
        while (next <= along + l) {
            const double t = next - along;
            const double px = axis[i].x + ux * t, py = axis[i].y + uy * t;
            const double a = lo - kTieOver, b = hi + kTieOver;
            sink.Line({px - uy * a, py + ux * a}, {px - uy * b, py + ux * b}, pen);
            next += spacing;
        }
        along += l;
    }
}

}  // namespace

void RegisterLinearStandIns()
{
    HostStandIn::Register(GS::UniString("ZR_CURB"), Curb2D, Curb3D);
    HostStandIn::Register(GS::UniString("ZR_DITCH"), Ditch2D, Ditch3D);
    HostStandIn::Register(GS::UniString("ZR_BRIDGE"), Bridge2D, Bridge3D);
    HostStandIn::Register(GS::UniString("ZR_RAILWAY"), Railway2D, Railway3D);
    HostStandIn::Register(GS::UniString("ZR_SIDEWALK"), SideWalk2D, SideWalk3D);
}
