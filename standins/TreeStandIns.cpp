// The tree part drawn from the branch hierarchy the tree tool writes into it:
// in plan the symbol its type names (the crown's circle, the branches seen
// from above, the shadow ...), in 3D the trunk and every branch as a thin
// square beam along its frame, and a leaf cluster at the tip of every branch
// of the last level. The hierarchy is measured in trunk lengths; the tree is
// scaled so that its highest point stands at the part's height.
#include "standins/TreeStandIns.hpp"

#include "addon/2_sites/placed/TreeFrames.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr long kMostRows = 4096;
constexpr long kMostLevels = 32;
// Each level's beams are this much thinner than their parent's.
constexpr double kThinning = 0.6;

struct Beam {
    API_Coord3D from, to;
    long level;
};

// The branches as beams in trunk lengths; only the trunk when the arrays do
// not describe a hierarchy (wrong shapes, levels out of range).
std::vector<Beam> Beams(const HostStandIn::Context& ctx, long& levels)
{
    std::vector<Beam> out{{{0, 0, 0}, {0, 0, 1}, 0}};
    levels = 0;
    const long rows = ctx.Dim1("spostamento"), cols = ctx.Dim2("spostamento");
    if (rows < 1 || rows > kMostRows || cols < 1 || cols > kMostLevels + 1 || ctx.Dim1("alfa") != rows ||
        ctx.Dim2("alfa") != cols || ctx.Dim1("beta") != rows || ctx.Dim2("beta") != cols)
        return out;
    const std::vector<double> pos = ctx.Numbers("spostamento"), az = ctx.Numbers("alfa"), el = ctx.Numbers("beta");
    const std::vector<double> len = ctx.Numbers("lunghezza"), lvl = ctx.Numbers("ciclo");
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    if (pos.size() < cells || az.size() < cells || el.size() < cells || len.size() < static_cast<std::size_t>(rows) ||
        lvl.size() < static_cast<std::size_t>(rows))
        return out;
    for (long b = 1; b < rows; ++b) {
        const double vd = lvl[static_cast<std::size_t>(b)];
        if (!(vd >= 1 && vd <= static_cast<double>(cols - 1)))
            continue;
        const long v = static_cast<long>(vd);
        TreeFrames::Frame frame;
        TreeFrames::Identity(frame);
        for (long l = 1; l <= v; ++l) {
            const std::size_t k = static_cast<std::size_t>(b * cols + l);
            TreeFrames::Frame m, next;
            TreeFrames::BranchTransform(pos[k], az[k], el[k], m);
            TreeFrames::Multiply(frame, m, next);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    frame[i][j] = next[i][j];
        }
        const double l = len[static_cast<std::size_t>(b)];
        if (!std::isfinite(l))
            continue;
        const API_Coord3D from{frame[0][3], frame[1][3], frame[2][3]};
        const API_Coord3D to{frame[0][2] * l + frame[0][3], frame[1][2] * l + frame[1][3], frame[2][2] * l + frame[2][3]};
        if (!std::isfinite(from.x + from.y + from.z + to.x + to.y + to.z))
            continue;
        out.push_back({from, to, v});
        levels = std::max(levels, v);
    }
    return out;
}

// Metres per trunk length: the highest point of the tree at the part's height.
double Scale(const HostStandIn::Context& ctx, const std::vector<Beam>& beams)
{
    double top = 1.0;
    for (const Beam& b : beams)
        top = std::max({top, b.from.z, b.to.z});
    const double h = ctx.ZZYZX();
    return h > 0 && std::isfinite(h) ? h / top : 1.0;
}

std::int32_t Pen(const HostStandIn::Context& ctx, const char* name)
{
    const double p = ctx.Number(name, 0);
    return p >= 1 && p <= 255 ? static_cast<std::int32_t>(p) : 0;
}

void Circle(HostStandIn::Sink2D& s, API_Coord c, double r, std::int32_t pen) { s.Arc(c, r, 0, 2 * kPi, pen); }

void Draw2D(const HostStandIn::Context& ctx, HostStandIn::Sink2D& s)
{
    long levels = 0;
    const std::vector<Beam> beams = Beams(ctx, levels);
    const double k = Scale(ctx, beams);
    double reach = 0;
    for (const Beam& b : beams)
        reach = std::max({reach, std::hypot(b.to.x, b.to.y) * k, std::hypot(b.from.x, b.from.y) * k});
    const double crown = std::max(reach, 0.5);
    const double trunk = std::clamp(ctx.Number("tronco", 0.3), 0.01, crown);
    double type = ctx.Number("tipo_simbolo", 1);
    const long symbol = type >= 1 && type <= 7 ? static_cast<long>(type) : 1;
    const std::int32_t crownPen = Pen(ctx, "penna_chioma"), border = Pen(ctx, "penna_bordo");
    const std::int32_t shadowPen = Pen(ctx, "penna_ombra");
    const API_Coord o{0, 0};
    switch (symbol) {
    case 2:  // the branches seen from above
        Circle(s, o, crown, border);
        for (const Beam& b : beams)
            if (b.level > 0)
                s.Line({b.from.x * k, b.from.y * k}, {b.to.x * k, b.to.y * k}, crownPen);
        break;
    case 3:  // a cross through the crown
        Circle(s, o, crown, border);
        s.Line({-crown, 0}, {crown, 0}, crownPen);
        s.Line({0, -crown}, {0, crown}, crownPen);
        break;
    case 4:  // a spoke to every branch of the first level
        Circle(s, o, crown, border);
        for (const Beam& b : beams)
            if (b.level == 1)
                s.Line(o, {b.to.x * k, b.to.y * k}, crownPen);
        break;
    case 5:  // a double ring
        Circle(s, o, crown, border);
        Circle(s, o, 0.8 * crown, crownPen);
        break;
    case 6: {  // a filled crown
        HostStandIn::Contours c(1);
        for (int i = 0; i < 36; ++i)
            c[0].push_back({crown * std::cos(i * kPi / 18), crown * std::sin(i * kPi / 18)});
        HostStandIn::FillAttributes fill;
        fill.fillIndex = 1;
        fill.fillPen = crownPen;
        fill.contourPen = border;
        s.Polygon(c, fill);
        break;
    }
    case 7: {  // the crown and its shadow
        const double dir = ctx.Number("verso_ombra", 0);
        const API_Coord shadow{0.5 * crown * std::cos(dir), 0.5 * crown * std::sin(dir)};
        Circle(s, shadow, crown, shadowPen);
        Circle(s, o, crown, border);
        break;
    }
    default: Circle(s, o, crown, border); break;
    }
    Circle(s, o, trunk / 2, border);
    s.Hotspot(o);
}

// A closed square beam from a to b, `w` wide.
void AddBeam(const API_Coord3D& a, const API_Coord3D& b, double w, HostStandIn::Sink3D& s)
{
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(len > 1e-9))
        return;
    const double d[3] = {dx / len, dy / len, dz / len};
    // Any unit vector across the beam, then the third side by the cross product.
    double u[3] = {-d[1], d[0], 0};
    double n = std::hypot(u[0], u[1]);
    if (n < 1e-9) {
        u[0] = 1;
        u[1] = 0;
        n = 1;
    }
    u[0] /= n;
    u[1] /= n;
    const double v[3] = {d[1] * u[2] - d[2] * u[1], d[2] * u[0] - d[0] * u[2], d[0] * u[1] - d[1] * u[0]};
    const double h = w / 2;
    std::vector<API_Coord3D> p;
    for (const API_Coord3D& end : {a, b})
        for (const auto& [su, sv] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{1, 1}, std::pair{-1, 1}})
            p.push_back({end.x + h * (su * u[0] + sv * v[0]), end.y + h * (su * u[1] + sv * v[1]),
                         end.z + h * (su * u[2] + sv * v[2])});
    // (u, v, d) is right-handed: the bottom ring runs clockwise seen from
    // outside (below), the top ring counter-clockwise.
    const std::vector<std::vector<std::int32_t>> faces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                         {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    s.Body(p, faces);
}

// A leaf cluster: an octahedron of radius r about c.
void AddLeaves(const API_Coord3D& c, double r, HostStandIn::Sink3D& s)
{
    const std::vector<API_Coord3D> p = {{c.x + r, c.y, c.z}, {c.x, c.y + r, c.z}, {c.x - r, c.y, c.z},
                                        {c.x, c.y - r, c.z}, {c.x, c.y, c.z + r}, {c.x, c.y, c.z - r}};
    const std::vector<std::vector<std::int32_t>> faces = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4},
                                                         {1, 0, 5}, {2, 1, 5}, {3, 2, 5}, {0, 3, 5}};
    s.Body(p, faces);
}

void Draw3D(const HostStandIn::Context& ctx, HostStandIn::Sink3D& s)
{
    long levels = 0;
    const std::vector<Beam> beams = Beams(ctx, levels);
    const double k = Scale(ctx, beams);
    const double trunk = std::clamp(ctx.Number("tronco", 0.3), 0.01, 5.0);
    const bool leaves = ctx.Number("tipo_foglia", 0) != 0;
    for (const Beam& b : beams) {
        const API_Coord3D from{b.from.x * k, b.from.y * k, b.from.z * k};
        const API_Coord3D to{b.to.x * k, b.to.y * k, b.to.z * k};
        AddBeam(from, to, trunk * std::pow(kThinning, static_cast<double>(b.level)), s);
        if (leaves && levels > 0 && b.level == levels) {
            const double l = std::sqrt((to.x - from.x) * (to.x - from.x) + (to.y - from.y) * (to.y - from.y) +
                                       (to.z - from.z) * (to.z - from.z));
            AddLeaves(to, std::max(0.05, 0.3 * l), s);
        }
    }
}

}  // namespace

void RegisterTreeStandIns() { HostStandIn::Register(GS::UniString("KW_TREE"), Draw2D, Draw3D); }
