#include "standins/ContourTrace.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace ContourTrace {

namespace {

constexpr int kLevelBits = 14;
constexpr int kVertexBits = 25;
static_assert(kMaxLevels < (std::int64_t{1} << kLevelBits), "a level index fits its bits");

// One crossing: the edge (its vertices, lower index first) and the level.
std::uint64_t Key(std::uint32_t u, std::uint32_t v, std::int64_t level)
{
    if (u > v)
        std::swap(u, v);
    return (static_cast<std::uint64_t>(u) << (kVertexBits + kLevelBits)) |
           (static_cast<std::uint64_t>(v) << kLevelBits) | static_cast<std::uint64_t>(level);
}

// Where a level crosses an edge, computed from the lower vertex index so
// that both triangles of the edge get the same point to the last bit.
API_Coord Cross(const API_Coord3D* vs, std::uint32_t u, std::uint32_t v, double level)
{
    if (u > v)
        std::swap(u, v);
    const API_Coord3D& p = vs[u];
    const API_Coord3D& q = vs[v];
    const double t = (level - p.z) / (q.z - p.z);
    return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
}

struct Segment {
    std::uint64_t from, to;
    API_Coord a, b;
};

// Open addressing from a segment's start crossing to the segment: every
// crossing starts at most one segment on a surface whose triangles agree in
// orientation.
class StartIndex {
public:
    explicit StartIndex(const std::vector<Segment>& segs) : segs_(segs)
    {
        std::size_t size = 16;
        while (size < segs.size() * 2)
            size *= 2;
        mask_ = size - 1;
        slots_.assign(size, kEmpty);
        for (std::uint32_t i = 0; i < segs.size(); ++i) {
            std::size_t h = Hash(segs[i].from);
            while (slots_[h] != kEmpty)
                h = (h + 1) & mask_;
            slots_[h] = i;
        }
    }
    // The segment that starts where another ends; kEmpty when none.
    std::uint32_t Find(std::uint64_t key) const
    {
        std::size_t h = Hash(key);
        while (slots_[h] != kEmpty) {
            if (segs_[slots_[h]].from == key)
                return slots_[h];
            h = (h + 1) & mask_;
        }
        return kEmpty;
    }
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

private:
    std::size_t Hash(std::uint64_t k) const
    {
        k ^= k >> 31;
        k *= 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(k >> 20) & mask_;
    }
    const std::vector<Segment>& segs_;
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
};

void Append(std::vector<API_Coord>& pts, const API_Coord& p)
{
    if (pts.empty() || pts.back().x != p.x || pts.back().y != p.y)
        pts.push_back(p);
}

}  // namespace

LevelsResult MakeLevels(double lowest, double highest, double step, Levels& out)
{
    if (!std::isfinite(step) || step <= 0)
        return LevelsResult::BadStep;
    if (!std::isfinite(lowest) || !std::isfinite(highest) || lowest > highest)
        return LevelsResult::BadRange;
    const double lo = std::ceil(lowest / step), hi = std::floor(highest / step);
    // A step so small against the levels that the multiples are no longer
    // whole numbers apart is as unusable as a range of too many levels.
    if (!std::isfinite(lo) || !std::isfinite(hi) || std::fabs(lo) > 1e15 || std::fabs(hi) > 1e15)
        return LevelsResult::TooMany;
    if (hi - lo + 1 > static_cast<double>(kMaxLevels))
        return LevelsResult::TooMany;
    Levels l;
    l.step = step;
    l.first = static_cast<std::int64_t>(lo);
    l.count = hi < lo ? 0 : static_cast<std::int64_t>(hi - lo) + 1;
    out = l;
    return LevelsResult::Ok;
}

std::vector<Line> Trace(const Surface& surface, const Levels& levels)
{
    std::vector<Line> lines;
    const std::size_t nv = surface.vertices.size();
    if (levels.count <= 0 || levels.count > kMaxLevels || levels.step <= 0 || nv >= (std::size_t{1} << kVertexBits))
        return lines;
    const API_Coord3D* vs = surface.vertices.data();
    const std::uint32_t* tri = surface.triangles.data();
    const std::size_t nt = surface.triangles.size() / 3;
    const double step = levels.step;
    const std::int64_t lastIndex = levels.count - 1;

    std::vector<Segment> segs;
    for (std::size_t t = 0; t < nt; ++t) {
        std::uint32_t ia = tri[3 * t], ib = tri[3 * t + 1], ic = tri[3 * t + 2];
        if (ia >= nv || ib >= nv || ic >= nv)
            continue;
        const API_Coord3D *a = &vs[ia], *b = &vs[ib], *c = &vs[ic];
        const double zmin = std::min({a->z, b->z, c->z}), zmax = std::max({a->z, b->z, c->z});
        // Levels with zmin < level <= zmax cross the triangle.
        std::int64_t k0 = static_cast<std::int64_t>(std::floor(zmin / step)) + 1 - levels.first;
        std::int64_t k1 = static_cast<std::int64_t>(std::floor(zmax / step)) - levels.first;
        if (k1 < 0 || k0 > lastIndex)
            continue;
        const double area = (b->x - a->x) * (c->y - a->y) - (c->x - a->x) * (b->y - a->y);
        if (!(area != 0.0))
            continue;  // vertical: no plan extent, nothing to draw
        if (area < 0) {
            std::swap(ib, ic);
            std::swap(b, c);
        }
        k0 = std::max<std::int64_t>(k0, 0);
        k1 = std::min(k1, lastIndex);
        const std::uint32_t id[3] = {ia, ib, ic};
        const double z[3] = {a->z, b->z, c->z};
        for (std::int64_t k = k0; k <= k1; ++k) {
            const double level = levels.Level(k);
            const bool up[3] = {z[0] >= level, z[1] >= level, z[2] >= level};
            int out = -1, in = -1;
            for (int e = 0; e < 3; ++e) {
                const int f = (e + 1) % 3;
                if (up[e] && !up[f])
                    out = e;
                else if (!up[e] && up[f])
                    in = e;
            }
            if (out < 0 || in < 0)
                continue;
            Segment s;
            s.from = Key(id[out], id[(out + 1) % 3], k);
            s.to = Key(id[in], id[(in + 1) % 3], k);
            s.a = Cross(vs, id[out], id[(out + 1) % 3], level);
            s.b = Cross(vs, id[in], id[(in + 1) % 3], level);
            segs.push_back(s);
        }
    }
    if (segs.empty())
        return lines;

    const StartIndex starts(segs);
    constexpr std::uint32_t kNone = StartIndex::kEmpty;
    std::vector<std::uint32_t> next(segs.size(), kNone);
    std::vector<unsigned char> hasPrev(segs.size(), 0), used(segs.size(), 0);
    for (std::uint32_t i = 0; i < segs.size(); ++i) {
        const std::uint32_t n = starts.Find(segs[i].to);
        if (n != kNone && n != i) {
            next[i] = n;
            hasPrev[n] = 1;
        }
    }
    auto walk = [&](std::uint32_t s, bool closed) {
        Line line;
        line.levelIndex = static_cast<std::int64_t>(segs[s].from & ((1u << kLevelBits) - 1));
        line.closed = closed;
        Append(line.points, segs[s].a);
        for (std::uint32_t i = s; i != kNone && !used[i]; i = next[i]) {
            used[i] = 1;
            Append(line.points, segs[i].b);
        }
        if (closed && line.points.size() > 1 && line.points.back().x == line.points.front().x &&
            line.points.back().y == line.points.front().y)
            line.points.pop_back();
        if (line.points.size() >= 2)
            lines.push_back(std::move(line));
    };
    for (std::uint32_t i = 0; i < segs.size(); ++i)
        if (!hasPrev[i] && !used[i])
            walk(i, false);
    for (std::uint32_t i = 0; i < segs.size(); ++i)
        if (!used[i])
            walk(i, true);
    return lines;
}

void Weld(Surface& surface)
{
    struct Bits {
        std::uint64_t x, y, z;
        bool operator==(const Bits& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct Hash {
        std::size_t operator()(const Bits& b) const
        {
            return static_cast<std::size_t>((b.x * 0x9E3779B97F4A7C15ull) ^ (b.y * 0xC2B2AE3D27D4EB4Full) ^ b.z);
        }
    };
    auto bits = [](double v) {
        if (v == 0.0)
            v = 0.0;  // -0 and +0 are one place
        std::uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    std::unordered_map<Bits, std::uint32_t, Hash> seen;
    seen.reserve(surface.vertices.size());
    std::vector<API_Coord3D> kept;
    std::vector<std::uint32_t> remap(surface.vertices.size());
    for (std::size_t i = 0; i < surface.vertices.size(); ++i) {
        const API_Coord3D& p = surface.vertices[i];
        const auto [it, added] =
            seen.emplace(Bits{bits(p.x), bits(p.y), bits(p.z)}, static_cast<std::uint32_t>(kept.size()));
        if (added)
            kept.push_back(p);
        remap[i] = it->second;
    }
    for (std::uint32_t& t : surface.triangles)
        if (t < remap.size())
            t = remap[t];
    surface.vertices.swap(kept);
}

}  // namespace ContourTrace
