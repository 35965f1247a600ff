#include "addon/2_sites/base/BandBody.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <utility>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
// Slopes flatter than this would reach absurdly far.
constexpr double kFlattest = 0.05;

bool Finite(const API_Coord3D& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

API_Coord Plan(const API_Coord3D& p) { return {p.x, p.y}; }

// Twice the signed plan area of the triangle a, b, c.
double Turn(const API_Coord& a, const API_Coord& b, const API_Coord& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

double Dist(const API_Coord& a, const API_Coord& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The nodes without a node in the same plan place as the one before: two
// nodes one above the other would make faces of no area.
std::vector<API_Coord3D> Distinct(const std::vector<API_Coord3D>& nodes, double same)
{
    std::vector<API_Coord3D> out;
    for (const API_Coord3D& p : nodes)
        if (out.empty() || std::hypot(p.x - out.back().x, p.y - out.back().y) > same)
            out.push_back(p);
    return out;
}

// Whether segments a-b and c-d meet anywhere, ends included.
bool Meet(const API_Coord& a, const API_Coord& b, const API_Coord& c, const API_Coord& d)
{
    const double d1 = Turn(a, b, c), d2 = Turn(a, b, d), d3 = Turn(c, d, a), d4 = Turn(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    auto on = [](const API_Coord& p, const API_Coord& q, const API_Coord& r) {  // r on p-q, given collinear
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    return (d1 == 0 && on(a, b, c)) || (d2 == 0 && on(a, b, d)) || (d3 == 0 && on(c, d, a)) ||
           (d4 == 0 && on(c, d, b));
}

// The closed plan outline a, then b backwards, is a simple polygon. The edges
// are sorted into a grid of cells about twice as large as an edge is long,
// and only edges sharing a cell are tested against each other: for a band,
// whose edges lie side by side along its axis, that is near linear. An edge
// goes into the cells its box covers, a long one piece by piece, each piece
// no longer than a cell (so in four cells at most) and its box widened by
// the coordinates' rounding: two edges that meet share a point, so their
// boxes share a cell.
bool Simple(const std::vector<API_Coord>& a, const std::vector<API_Coord>& b)
{
    std::vector<API_Coord> ring(a);
    ring.insert(ring.end(), b.rbegin(), b.rend());
    const std::size_t n = ring.size();
    if (n < 3)
        return false;
    double length = 0.0, x0 = ring[0].x, y0 = ring[0].y, extent = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        length += Dist(ring[i], ring[(i + 1) % n]);
        x0 = std::min(x0, ring[i].x), y0 = std::min(y0, ring[i].y);
        extent = std::max({extent, std::fabs(ring[i].x), std::fabs(ring[i].y)});
    }
    const double cell = std::max(2.0 * length / static_cast<double>(n), 1e-9 * (1.0 + extent));
    const double slack = 1e-12 * (1.0 + extent);
    auto index = [&](double v, double origin) { return static_cast<std::int64_t>(std::floor((v - origin) / cell)) + 1; };
    // (cell, edge) for every cell an edge may touch, sorted by cell.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> grid;
    grid.reserve(2 * n + 64);
    for (std::size_t i = 0; i < n; ++i) {
        const API_Coord &p = ring[i], &q = ring[(i + 1) % n];
        const auto pieces = static_cast<std::size_t>(Dist(p, q) / cell) + 1;
        for (std::size_t k = 0; k < pieces; ++k) {
            const double t0 = static_cast<double>(k) / static_cast<double>(pieces);
            const double t1 = static_cast<double>(k + 1) / static_cast<double>(pieces);
            const double ax = p.x + t0 * (q.x - p.x), ay = p.y + t0 * (q.y - p.y);
            const double bx = k + 1 == pieces ? q.x : p.x + t1 * (q.x - p.x);
            const double by = k + 1 == pieces ? q.y : p.y + t1 * (q.y - p.y);
            const std::int64_t c0 = index(std::min(ax, bx) - slack, x0), c1 = index(std::max(ax, bx) + slack, x0);
            const std::int64_t r0 = index(std::min(ay, by) - slack, y0), r1 = index(std::max(ay, by) + slack, y0);
            for (std::int64_t c = c0; c <= c1; ++c)
                for (std::int64_t r = r0; r <= r1; ++r)
                    grid.emplace_back((static_cast<std::uint64_t>(c) << 32) ^ static_cast<std::uint64_t>(r),
                                      static_cast<std::uint32_t>(i));
        }
    }
    std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    for (std::size_t from = 0, to = 0; from < grid.size(); from = to) {
        while (to < grid.size() && grid[to].first == grid[from].first)
            ++to;
        for (std::size_t u = from; u < to; ++u)
            for (std::size_t v = u + 1; v < to; ++v) {
                std::size_t i = grid[u].second, j = grid[v].second;
                if (i > j)
                    std::swap(i, j);
                const API_Coord &p = ring[i], &q = ring[(i + 1) % n], &r = ring[j], &s = ring[(j + 1) % n];
                if (j == i + 1 || (i == 0 && j == n - 1)) {
                    // Neighbours share a node; they may not run back over each other.
                    const API_Coord &x = j == i + 1 ? p : r, &m = j == i + 1 ? q : p, &y = j == i + 1 ? s : q;
                    if (Turn(x, m, y) == 0.0 && (m.x - x.x) * (y.x - m.x) + (m.y - x.y) * (y.y - m.y) < 0.0)
                        return false;
                    continue;
                }
                if (Meet(p, q, r, s))
                    return false;
            }
    }
    return true;
}

// The triangles between two node lists by one walk along both: each step
// advances along one list, the one whose triangle keeps the surface's turn
// (`sign`) and, when both do, closes the shorter diagonal. True: every
// triangle turns the right way, so the triangles cover the outline between
// the lists once each. A step along `a` is the triangle a[i], a[i + 1], b[j],
// one along `b` the triangle a[i], b[j + 1], b[j].
bool Stitch(const std::vector<API_Coord>& a, const std::vector<API_Coord>& b, double sign, double least,
            std::vector<bool>& alongA)
{
    alongA.clear();
    const std::size_t n = a.size(), m = b.size();
    // Whether the step from (i, j) along `a` (or `b`) makes a triangle that turns right.
    auto fits = [&](std::size_t i, std::size_t j, bool stepA) {
        if (stepA)
            return i + 1 < n && sign * Turn(a[i], a[i + 1], b[j]) > least;
        return j + 1 < m && sign * Turn(a[i], b[j + 1], b[j]) > least;
    };
    // ... and leaves a step that does, unless it is the last.
    auto leads = [&](std::size_t i, std::size_t j, bool stepA) {
        if (!fits(i, j, stepA))
            return false;
        stepA ? ++i : ++j;
        return (i + 1 == n && j + 1 == m) || fits(i, j, true) || fits(i, j, false);
    };
    std::size_t i = 0, j = 0;
    bool ok = true;
    while (i + 1 < n || j + 1 < m) {
        // The shorter diagonal first.
        const bool shorterA = j + 1 == m || (i + 1 < n && Dist(a[i + 1], b[j]) <= Dist(a[i], b[j + 1]));
        bool stepA = shorterA;
        if (!leads(i, j, shorterA) && leads(i, j, !shorterA))
            stepA = !shorterA;
        else if (!fits(i, j, shorterA) && fits(i, j, !shorterA))
            stepA = !shorterA;
        if (stepA ? i + 1 == n : j + 1 == m)
            stepA = !stepA;
        ok = ok && fits(i, j, stepA);
        alongA.push_back(stepA);
        stepA ? ++i : ++j;
    }
    return ok;
}

// The triangles of a simple polygon (`ring`, turning as `sign` says) by
// cutting off ears: for a level face whose two sides the walk cannot pair,
// which only a tight turn gives, so its few nodes make the square cost
// nothing. False for a polygon too large for it or none left to cut.
bool Ears(const std::vector<API_Coord>& ring, double sign, double least, std::vector<std::array<std::size_t, 3>>& out)
{
    out.clear();
    constexpr std::size_t kLargest = 4000;
    if (ring.size() < 3 || ring.size() > kLargest)
        return false;
    std::vector<std::size_t> left(ring.size());
    for (std::size_t k = 0; k < ring.size(); ++k)
        left[k] = k;
    auto inside = [&](const API_Coord& p, const API_Coord& a, const API_Coord& b, const API_Coord& c) {
        return sign * Turn(a, b, p) >= 0.0 && sign * Turn(b, c, p) >= 0.0 && sign * Turn(c, a, p) >= 0.0;
    };
    while (left.size() > 3) {
        bool cut = false;
        for (std::size_t k = 0; k < left.size() && !cut; ++k) {
            const std::size_t a = left[(k + left.size() - 1) % left.size()], b = left[k], c = left[(k + 1) % left.size()];
            if (!(sign * Turn(ring[a], ring[b], ring[c]) > least))
                continue;
            bool empty = true;
            for (std::size_t v : left)
                if (v != a && v != b && v != c && inside(ring[v], ring[a], ring[b], ring[c])) {
                    empty = false;
                    break;
                }
            if (!empty)
                continue;
            out.push_back({a, b, c});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
            cut = true;
        }
        if (!cut)
            return false;
    }
    if (!(sign * Turn(ring[left[0]], ring[left[1]], ring[left[2]]) > least))
        return false;
    out.push_back({left[0], left[1], left[2]});
    return true;
}

// Where a slope meets the outer level: one point for a run of edge nodes
// [first, last]. On the inner side of a bend the feet of neighbouring nodes
// fold back or their line crosses itself; those feet become one.
struct Foot {
    API_Coord at;
    std::size_t first = 0, last = 0;
    // The slope between this foot, the next and their edge nodes is split
    // along the diagonal from this foot to the next run's first node (else
    // from this run's last node to the next foot).
    bool across = false;
};

// The feet of one edge's slope, `foot` the point of each node. `edge` and the
// feet seen with `sign` turn the way a left edge's do: a step along the feet
// is the triangles e[last], f, f' and e[last], f', e[first'] (or, where that
// diagonal runs outside the four, e[last], f, e[first'] and f, f', e[first']),
// a step along the edge the triangle e[k], f, e[k + 1]. The ends keep their
// own points (on the end line, for a plane end face): at a cut end that line
// slants, and only the other diagonal may fit. False: the slope folds
// whatever is merged.
bool Feet(const std::vector<API_Coord>& edge, const std::vector<API_Coord>& foot, double sign, double least,
          double window, std::vector<Foot>& out)
{
    out.clear();
    const std::size_t n = edge.size();
    std::vector<double> along(n, 0.0);
    for (std::size_t i = 1; i < n; ++i)
        along[i] = along[i - 1] + Dist(edge[i - 1], edge[i]);
    auto pinned = [&](Foot& f) {
        if (f.first == 0)
            f.at = foot.front();
        else if (f.last + 1 == n)
            f.at = foot.back();
    };
    auto straight = [&](const Foot& f, const Foot& g) {
        return sign * Turn(edge[f.last], f.at, g.at) > least && sign * Turn(edge[f.last], g.at, edge[g.first]) > least;
    };
    auto across = [&](const Foot& f, const Foot& g) {
        return sign * Turn(edge[f.last], f.at, edge[g.first]) > least && sign * Turn(f.at, g.at, edge[g.first]) > least;
    };
    auto joins = [&](const Foot& f, const Foot& g) { return straight(f, g) || across(f, g); };
    // Feet from `k` on become one at `at`.
    auto merge = [&](std::size_t k, API_Coord at) {
        out[k].last = out.back().last;
        out[k].at = at;
        out.resize(k + 1);
        pinned(out[k]);
    };
    for (std::size_t i = 0; i < n; ++i) {
        out.push_back({foot[i], i, i});
        pinned(out.back());
        for (bool changed = true; changed && out.size() >= 2;) {
            changed = false;
            const std::size_t top = out.size() - 1;
            if (!joins(out[top - 1], out[top])) {
                merge(top - 1, out[top].at);
                changed = true;
                continue;
            }
            // The newest stretch of the feet's line crossing an earlier one
            // near it: the loop between them goes, their crossing stays.
            const API_Coord &c = out[top - 1].at, &d = out[top].at;
            for (std::size_t k = top - 2; top >= 2 && k-- > 0 && along[i] - along[out[k + 1].last] <= window;) {
                const API_Coord &a = out[k].at, &b = out[k + 1].at;
                if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::min(a.x, b.x) > std::max(c.x, d.x) ||
                    std::max(a.y, b.y) < std::min(c.y, d.y) || std::min(a.y, b.y) > std::max(c.y, d.y) ||
                    !Meet(a, b, c, d))
                    continue;
                const double den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
                const double t = den != 0.0 ? ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / den : 1.0;
                merge(k + 1, {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
                changed = true;
                break;
            }
        }
    }
    if (out.size() < 2)
        return false;
    for (std::size_t k = 0; k < out.size(); ++k) {
        if (k + 1 < out.size() && !joins(out[k], out[k + 1]))
            return false;
        out[k].across = k + 1 < out.size() && !straight(out[k], out[k + 1]);
        for (std::size_t e = out[k].first; e < out[k].last; ++e)
            if (!(sign * Turn(edge[e], out[k].at, edge[e + 1]) > least))
                return false;
    }
    return true;
}

// The horizontal direction away from the band at each node of an edge: across
// the edge (`side` +1 to the left of its run, -1 to the right), at the ends
// along the end line away from the other edge.
std::vector<API_Coord> Outwards(const std::vector<API_Coord3D>& edge, double side, const API_Coord3D& otherFirst,
                                const API_Coord3D& otherLast)
{
    auto unit = [](double dx, double dy) {
        const double l = std::hypot(dx, dy);
        return l > 0.0 ? API_Coord{dx / l, dy / l} : API_Coord{0.0, 0.0};
    };
    const std::size_t n = edge.size();
    std::vector<API_Coord> out(n);
    // Between the normals of the pieces before and after the node: the
    // direction of their chord would turn outside in at a sharp turn.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const API_Coord a = unit(edge[i].x - edge[i - 1].x, edge[i].y - edge[i - 1].y);
        const API_Coord b = unit(edge[i + 1].x - edge[i].x, edge[i + 1].y - edge[i].y);
        const API_Coord m = unit(a.x + b.x, a.y + b.y);
        const API_Coord d = m.x == 0.0 && m.y == 0.0 ? a : m;
        out[i] = {-side * d.y, side * d.x};
    }
    out[0] = unit(edge[0].x - otherFirst.x, edge[0].y - otherFirst.y);
    out[n - 1] = unit(edge[n - 1].x - otherLast.x, edge[n - 1].y - otherLast.y);
    return out;
}

void Triangle(BandBody& b, std::int32_t p, std::int32_t q, std::int32_t r) { b.faces.push_back({p, q, r}); }

}  // namespace

bool PolygonTriangles(const std::vector<API_Coord>& ring, std::vector<std::array<std::size_t, 3>>& out)
{
    out.clear();
    double twice = 0.0;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const API_Coord &a = ring[k], &b = ring[(k + 1) % ring.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return std::fabs(twice) > 0.0 && Ears(ring, twice > 0.0 ? 1.0 : -1.0, 0.0, out);
}

double BandBodyVolume(const BandBody& body)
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

bool MakeBandBody(const std::vector<API_Coord3D>& leftIn, const std::vector<API_Coord3D>& rightIn,
                  const BandShape& shape, BandBody& out)
{
    out = BandBody{};
    double extent = 0.0;
    for (const auto* side : {&leftIn, &rightIn})
        for (const API_Coord3D& p : *side) {
            if (!Finite(p))
                return false;
            extent = std::max({extent, std::fabs(p.x), std::fabs(p.y)});
            if (shape.role == BandRole::Cut && !(shape.outerLevel > p.z))
                return false;
            if (shape.role == BandRole::Fill && !(shape.outerLevel < p.z))
                return false;
        }
    if (!std::isfinite(shape.outerLevel) || !(shape.thickness > 0.0) || !std::isfinite(shape.thickness))
        return false;
    // Lengths and areas below these are noise of the coordinates' magnitude.
    const double same = 1e-9 * (1.0 + extent), least = 1e-12 * (1.0 + extent * extent);
    const std::vector<API_Coord3D> left = Distinct(leftIn, same), right = Distinct(rightIn, same);
    if (left.size() < 2 || right.size() < 2)
        return false;
    std::vector<API_Coord> pl(left.size()), pr(right.size());
    std::transform(left.begin(), left.end(), pl.begin(), Plan);
    std::transform(right.begin(), right.end(), pr.begin(), Plan);

    // The outline's turn: negative when the left edge lies on the left.
    double twice = 0.0;
    {
        std::vector<API_Coord> ring(pl);
        ring.insert(ring.end(), pr.rbegin(), pr.rend());
        for (std::size_t k = 0; k < ring.size(); ++k) {
            const API_Coord& a = ring[k];
            const API_Coord& b = ring[(k + 1) % ring.size()];
            twice += a.x * b.y - b.x * a.y;
        }
    }
    if (!(std::fabs(twice) > least) || !Simple(pl, pr))
        return false;
    // The surface's triangles and the left slope's turn as the outline does.
    const double sign = twice < 0.0 ? -1.0 : 1.0;

    auto reach = [&shape](double z, double angle) {
        if (shape.role == BandRole::Result)
            return 0.0;
        const double a = std::clamp(std::isfinite(angle) ? angle : kHalfPi / 2.0, kFlattest, kHalfPi);
        return a >= kHalfPi - 1e-12 ? 0.0 : std::fabs(shape.outerLevel - z) / std::tan(a);
    };
    auto outer = [&shape](double z) { return shape.role == BandRole::Result ? z - shape.thickness : shape.outerLevel; };

    // Each edge's slope: its feet, merged where they cross; a vertical side
    // (the slab's, or a slope at a right angle) has a foot under each node.
    out.vertices.reserve(2 * (left.size() + right.size()));
    out.faces.reserve(4 * (left.size() + right.size()) + 8);
    struct Side {
        std::vector<std::int32_t> nodes;   // vertex of each edge node
        std::vector<Foot> feet;
        std::vector<std::int32_t> footAt;  // vertex of each foot
        std::vector<API_Coord> footPlan;
    } L, R;
    auto add = [&out](API_Coord3D v) {
        out.vertices.push_back(v);
        return static_cast<std::int32_t>(out.vertices.size() - 1);
    };
    auto build = [&](const std::vector<API_Coord3D>& edge, const std::vector<API_Coord>& plan, double angle,
                     double turn, double side, const std::vector<API_Coord3D>& other, Side& s) {
        const bool vertical = reach(edge[0].z, angle) == 0.0;
        // How far back along the edge a loop of the feet may reach.
        double window = 0.0;
        for (const API_Coord3D& p : edge)
            window = std::max(window, 16.0 * reach(p.z, angle));
        const std::vector<API_Coord> dir = Outwards(edge, side, other.front(), other.back());
        std::vector<API_Coord> foot(edge.size());
        for (std::size_t i = 0; i < edge.size(); ++i) {
            const double d = reach(edge[i].z, angle);
            foot[i] = {edge[i].x + d * dir[i].x, edge[i].y + d * dir[i].y};
            s.nodes.push_back(add(edge[i]));
        }
        if (vertical) {
            for (std::size_t i = 0; i < edge.size(); ++i)
                s.feet.push_back({foot[i], i, i});
        } else if (!Feet(plan, foot, turn, least, window, s.feet)) {
            return false;
        }
        for (const Foot& f : s.feet) {
            s.footPlan.push_back(f.at);
            s.footAt.push_back(add({f.at.x, f.at.y, outer(edge[f.first].z)}));
        }
        return true;
    };
    // The left edge lies to the left of its run when the outline turns negative.
    const double leftSide = -sign;
    if (!build(left, pl, shape.leftAngle, sign, leftSide, right, L) ||
        !build(right, pr, shape.rightAngle, -sign, -leftSide, left, R))
        return false;
    if (shape.role != BandRole::Result && !Simple(L.footPlan, R.footPlan))
        return false;

    // Written for a body whose outer face lies above the surface with the left
    // edge on the left; any other case is the mirror image and is turned
    // round whole below.
    std::vector<bool> steps;
    if (!Stitch(pl, pr, sign, least, steps))
        return false;
    std::size_t i = 0, j = 0;
    for (const bool a : steps) {
        if (a)
            Triangle(out, L.nodes[i], L.nodes[i + 1], R.nodes[j]), ++i;
        else
            Triangle(out, L.nodes[i], R.nodes[j + 1], R.nodes[j]), ++j;
    }
    if (Stitch(L.footPlan, R.footPlan, sign, least, steps)) {
        i = 0, j = 0;
        for (const bool a : steps) {
            if (a)
                Triangle(out, L.footAt[i], R.footAt[j], L.footAt[i + 1]), ++i;
            else
                Triangle(out, L.footAt[i], R.footAt[j], R.footAt[j + 1]), ++j;
        }
    } else {
        std::vector<API_Coord> ring(L.footPlan);
        ring.insert(ring.end(), R.footPlan.rbegin(), R.footPlan.rend());
        std::vector<std::int32_t> at(L.footAt);
        at.insert(at.end(), R.footAt.rbegin(), R.footAt.rend());
        std::vector<std::array<std::size_t, 3>> ears;
        if (!Ears(ring, sign, least, ears))
            return false;
        for (const auto& e : ears)
            Triangle(out, at[e[0]], at[e[2]], at[e[1]]);
    }
    // The slopes: a fan from each foot over its run of edge nodes, and a
    // triangle to the next foot.
    for (std::size_t k = 0; k < L.feet.size(); ++k) {
        const Foot& f = L.feet[k];
        for (std::size_t e = f.first; e < f.last; ++e)
            Triangle(out, L.nodes[e], L.footAt[k], L.nodes[e + 1]);
        if (k + 1 < L.feet.size() && !f.across) {
            Triangle(out, L.nodes[f.last], L.footAt[k], L.footAt[k + 1]);
            Triangle(out, L.nodes[f.last], L.footAt[k + 1], L.nodes[L.feet[k + 1].first]);
        } else if (k + 1 < L.feet.size()) {
            Triangle(out, L.nodes[f.last], L.footAt[k], L.nodes[L.feet[k + 1].first]);
            Triangle(out, L.footAt[k], L.footAt[k + 1], L.nodes[L.feet[k + 1].first]);
        }
    }
    for (std::size_t k = 0; k < R.feet.size(); ++k) {
        const Foot& f = R.feet[k];
        for (std::size_t e = f.first; e < f.last; ++e)
            Triangle(out, R.nodes[e + 1], R.footAt[k], R.nodes[e]);
        if (k + 1 < R.feet.size() && !f.across) {
            Triangle(out, R.footAt[k + 1], R.footAt[k], R.nodes[f.last]);
            Triangle(out, R.nodes[R.feet[k + 1].first], R.footAt[k + 1], R.nodes[f.last]);
        } else if (k + 1 < R.feet.size()) {
            Triangle(out, R.nodes[R.feet[k + 1].first], R.footAt[k], R.nodes[f.last]);
            Triangle(out, R.nodes[R.feet[k + 1].first], R.footAt[k + 1], R.footAt[k]);
        }
    }
    // The end faces stand on the end lines; each is split along the diagonal
    // that keeps both its triangles turning one way.
    auto end = [&](std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
        const API_Coord3D &pa = out.vertices[a], &pc = out.vertices[c];
        auto local = [&](std::int32_t v) {
            const API_Coord3D& p = out.vertices[v];
            return API_Coord{(p.x - pa.x) * (pc.x - pa.x) + (p.y - pa.y) * (pc.y - pa.y), p.z};
        };
        const API_Coord A = local(a), B = local(b), C = local(c), D = local(d);
        const double whole = Turn(A, B, C) + Turn(A, C, D);
        if (Turn(A, B, C) * whole > 0.0 && Turn(A, C, D) * whole > 0.0) {
            Triangle(out, a, b, c);
            Triangle(out, a, c, d);
        } else {
            Triangle(out, a, b, d);
            Triangle(out, b, c, d);
        }
    };
    end(L.nodes.front(), R.nodes.front(), R.footAt.front(), L.footAt.front());
    end(R.nodes.back(), L.nodes.back(), L.footAt.back(), R.footAt.back());
    if (BandBodyVolume(out) < 0.0)
        for (auto& f : out.faces)
            std::reverse(f.begin(), f.end());
    return true;
}

namespace {

// The interior node of an edge where it turns most, and the cosine of that
// turn (1 straight on, -1 straight back); none (the size) for a straight edge.
std::size_t SharpestTurn(const std::vector<API_Coord3D>& edge, double& cosine)
{
    std::size_t at = edge.size();
    cosine = 1.0;
    for (std::size_t i = 1; i + 1 < edge.size(); ++i) {
        const double ax = edge[i].x - edge[i - 1].x, ay = edge[i].y - edge[i - 1].y;
        const double bx = edge[i + 1].x - edge[i].x, by = edge[i + 1].y - edge[i].y;
        const double l = std::hypot(ax, ay) * std::hypot(bx, by);
        if (!(l > 0.0))
            continue;
        const double c = (ax * bx + ay * by) / l;
        if (c < cosine)
            cosine = c, at = i;
    }
    return at;
}

bool Bodies(const std::vector<API_Coord3D>& left, const std::vector<API_Coord3D>& right, const BandShape& shape,
            int depth, std::vector<BandBody>& out)
{
    BandBody body;
    if (MakeBandBody(left, right, shape, body)) {
        out.push_back(std::move(body));
        return true;
    }
    if (depth == 0 || shape.role == BandRole::Result)
        return false;
    double cl = 1.0, cr = 1.0;
    const std::size_t i = SharpestTurn(left, cl), j = SharpestTurn(right, cr);
    // Both edges turn there: the corner's nodes of either edge, across the
    // band from each other, end one piece and start the next.
    if (i == left.size() || j == right.size() || cl > 0.5 || cr > 0.5)
        return false;
    const std::vector<API_Coord3D> l1(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(i) + 1),
        r1(right.begin(), right.begin() + static_cast<std::ptrdiff_t>(j) + 1),
        l2(left.begin() + static_cast<std::ptrdiff_t>(i), left.end()),
        r2(right.begin() + static_cast<std::ptrdiff_t>(j), right.end());
    return Bodies(l1, r1, shape, depth - 1, out) && Bodies(l2, r2, shape, depth - 1, out);
}

}  // namespace

bool MakeBandBodies(const std::vector<API_Coord3D>& left, const std::vector<API_Coord3D>& right,
                    const BandShape& shape, std::vector<BandBody>& out)
{
    out.clear();
    // A few turns deep: each split halves no more than one turn.
    constexpr int kDepth = 6;
    if (Bodies(left, right, shape, kDepth, out))
        return true;
    out.clear();
    return false;
}
