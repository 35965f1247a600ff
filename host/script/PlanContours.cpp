#include "host/script/PlanContours.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace HostPlan {

namespace {

constexpr int kIndexEvery = 5;
// More levels than this over one terrain would be a hatching, not a drawing.
constexpr double kMaxLevels = 1000;

struct Upward {
    std::size_t face;
    Model3D::Point3 normal;
    double z0, z1;
};

// The faces a level can cross: facing up and not flat; false for a body
// whose faces name a vertex it does not have.
bool UpwardFaces(const Model3D::Body& body, std::vector<Upward>& out)
{
    const std::vector<Model3D::Point3>& v = body.vertices;
    for (std::size_t f = 0; f < body.faces.size(); ++f) {
        Upward u{f, {}, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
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
            out.push_back(u);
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

ContourLines Contours(const Model3D::Body& body, double perRange)
{
    ContourLines out;
    std::vector<Upward> faces;
    if (!UpwardFaces(body, faces) || faces.empty())
        return out;
    double zMin = faces[0].z0, zMax = faces[0].z1;
    for (const Upward& u : faces) {
        zMin = std::min(zMin, u.z0);
        zMax = std::max(zMax, u.z1);
    }
    const double interval = RoundLength((zMax - zMin) / perRange);
    const double kFirst = std::ceil(zMin / interval), kLast = std::floor(zMax / interval);
    if (!(kLast >= kFirst) || kLast - kFirst > kMaxLevels)
        return out;
    out.interval = interval;
    std::vector<ContourLevel> levels(static_cast<std::size_t>(kLast - kFirst) + 1);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const double k = kFirst + static_cast<double>(i);
        levels[i].z = k * interval;
        levels[i].index = std::fmod(k, kIndexEvery) == 0;
    }
    const std::vector<Model3D::Point3>& v = body.vertices;
    std::vector<std::pair<double, API_Coord>> hits;
    for (const Upward& u : faces) {
        // Along the level line in plan: across the face's slope.
        const double dx = -u.normal.y, dy = u.normal.x;
        for (double k = std::max(kFirst, std::ceil(u.z0 / interval)); k <= kLast && k * interval <= u.z1; k += 1) {
            const double c = k * interval;
            hits.clear();
            for (Model3D::ContourView con : body.faces[u.face].contours)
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
            ContourLevel& level = levels[static_cast<std::size_t>(k - kFirst)];
            for (std::size_t i = 0; i + 1 < hits.size(); i += 2) {
                level.pieces.push_back({hits[i].second, hits[i + 1].second});
                const auto length = [](const std::pair<API_Coord, API_Coord>& s) {
                    return std::hypot(s.second.x - s.first.x, s.second.y - s.first.y);
                };
                if (length(level.pieces.back()) > length(level.pieces[level.longest]))
                    level.longest = level.pieces.size() - 1;
            }
        }
    }
    for (ContourLevel& level : levels)
        if (!level.pieces.empty())
            out.levels.push_back(std::move(level));
    return out;
}

}  // namespace HostPlan
