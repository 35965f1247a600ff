#include "host/script/PlanContours.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace HostPlan {

namespace {

constexpr int kIndexEvery = 5;
// More levels than this over one terrain would be a hatching, not a drawing.
constexpr double kMaxLevels = 1000;

// A face a level can cross: facing up and not flat.
struct Upward {
    Model3D::Point3 normal;
    double z0, z1;
};

// Visits the faces a level can cross in the body's order, as they are met:
// a large terrain's faces are not copied into a table of their own. False
// for a body whose faces name a vertex it does not have.
template <typename Visit>
bool ForEachUpward(const Model3D::Body& body, Visit&& visit)
{
    const std::vector<Model3D::Point3>& v = body.vertices;
    for (std::size_t f = 0; f < body.faces.size(); ++f) {
        Upward u{{}, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        for (Model3D::ContourView c : body.faces[f].contours) {
            for (const std::uint32_t i : c) {
                if (i >= v.size())
                    return false;
                u.z0 = std::min(u.z0, v[i].z);
                u.z1 = std::max(u.z1, v[i].z);
            }
            const Model3D::Point3 n = Model3D::NewellNormal(v, c);
            u.normal.x += n.x, u.normal.y += n.y, u.normal.z += n.z;
        }
        const double len = std::sqrt(u.normal.x * u.normal.x + u.normal.y * u.normal.y + u.normal.z * u.normal.z);
        if (u.normal.z > 1e-9 * len && u.z1 > u.z0)
            visit(f, u);
    }
    return true;
}

}  // namespace

double RoundLength(double limit)
{
    if (!(limit > 0) || !std::isfinite(limit))
        return 1;
    const double p = std::pow(10.0, std::floor(std::log10(limit)));
    for (const double m : {5.0, 2.0, 1.0})
        if (m * p <= limit)
            return m * p;
    return p;
}

void TraceContours(const Model3D::Body& body, double perRange, std::vector<TracedLevel>& levels, double& interval,
                   const PieceSink& piece)
{
    levels.clear();
    interval = 0;
    // A first pass finds the height range (and a body that names a missing
    // vertex, which draws nothing); the second traces the levels.
    bool any = false;
    double zMin = 0, zMax = 0;
    const bool whole = ForEachUpward(body, [&](std::size_t, const Upward& u) {
        zMin = any ? std::min(zMin, u.z0) : u.z0;
        zMax = any ? std::max(zMax, u.z1) : u.z1;
        any = true;
    });
    if (!whole || !any)
        return;
    const double step = RoundLength((zMax - zMin) / perRange);
    const double kFirst = std::ceil(zMin / step), kLast = std::floor(zMax / step);
    if (!(kLast >= kFirst) || kLast - kFirst > kMaxLevels)
        return;
    interval = step;
    levels.resize(static_cast<std::size_t>(kLast - kFirst) + 1);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double k = kFirst + static_cast<double>(i);
        levels[i].z = k * step;
        levels[i].index = std::fmod(k, kIndexEvery) == 0;
    }
    const auto length = [](const API_Coord& a, const API_Coord& b) { return std::hypot(b.x - a.x, b.y - a.y); };
    const std::vector<Model3D::Point3>& v = body.vertices;
    std::vector<std::pair<double, API_Coord>> hits;
    ForEachUpward(body, [&](std::size_t face, const Upward& u) {
        // Along the level line in plan: across the face's slope.
        const double dx = -u.normal.y, dy = u.normal.x;
        for (double k = std::max(kFirst, std::ceil(u.z0 / step)); k <= kLast && k * step <= u.z1; k += 1) {
            const double c = k * step;
            hits.clear();
            for (Model3D::ContourView con : body.faces[face].contours)
                for (std::size_t i = 0; i < con.size(); ++i) {
                    const Model3D::Point3& a = v[con[i]];
                    const Model3D::Point3& b = v[con[(i + 1) % con.size()]];
                    if ((a.z <= c) == (b.z <= c))
                        continue;  // half-open, so a vertex on the level counts once
                    const double t = (c - a.z) / (b.z - a.z);
                    const API_Coord p{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
                    hits.push_back({p.x * dx + p.y * dy, p});
                }
            std::sort(hits.begin(), hits.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
            const std::size_t at = static_cast<std::size_t>(k - kFirst);
            TracedLevel& level = levels[at];
            for (std::size_t i = 0; i + 1 < hits.size(); i += 2) {
                const API_Coord& a = hits[i].second;
                const API_Coord& b = hits[i + 1].second;
                if (level.pieces++ == 0 || length(a, b) > length(level.longest.first, level.longest.second))
                    level.longest = {a, b};
                piece(at, a, b);
            }
        }
    });
}

ContourLines Contours(const Model3D::Body& body, double perRange)
{
    ContourLines out;
    std::vector<TracedLevel> traced;
    std::vector<ContourLevel> levels;
    TraceContours(body, perRange, traced, out.interval, [&](std::size_t at, const API_Coord& a, const API_Coord& b) {
        levels.resize(traced.size());
        ContourLevel& level = levels[at];
        level.pieces.push_back({a, b});
        const auto& [la, lb] = level.pieces[level.longest];
        if (std::hypot(b.x - a.x, b.y - a.y) > std::hypot(lb.x - la.x, lb.y - la.y))
            level.longest = level.pieces.size() - 1;
    });
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (!levels[i].pieces.empty()) {
            levels[i].z = traced[i].z;
            levels[i].index = traced[i].index;
            out.levels.push_back(std::move(levels[i]));
        }
    return out;
}

}  // namespace HostPlan
