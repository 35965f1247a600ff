#include "standins/ContourTrace.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace ContourTrace {

namespace {

constexpr int kLevelBits = 14;
constexpr int kVertexBits = 25;
static_assert(kMaxLevels < (std::int64_t{1} << kLevelBits), "a level index fits its bits");

constexpr std::uint64_t kVertexMask = (std::uint64_t{1} << kVertexBits) - 1;
constexpr std::uint64_t kLevelMask = (std::uint64_t{1} << kLevelBits) - 1;

// An edge: its vertices, lower index first.
std::uint64_t Edge(std::uint32_t u, std::uint32_t v)
{
    if (u > v)
        std::swap(u, v);
    return (static_cast<std::uint64_t>(u) << kVertexBits) | v;
}

// Where a level crosses an edge, computed from the lower vertex index so
// that both triangles of the edge get the same point to the last bit.
API_Coord Cross(const API_Coord3D* vs, std::uint64_t edge, double level)
{
    const API_Coord3D& p = vs[edge >> kVertexBits];
    const API_Coord3D& q = vs[edge & kVertexMask];
    const double t = (level - p.z) / (q.z - p.z);
    return {p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
}

// Quotients beyond this are clamped: far past any level index, and small
// enough that hostile heights cannot overflow the level arithmetic.
constexpr double kFar = 4.0e15;

// floor(q) for |q| < kFar.
std::int64_t Floor(double q)
{
    const auto t = static_cast<std::int64_t>(q);  // toward zero
    return static_cast<double>(t) > q ? t - 1 : t;
}

// floor(z / step) as a whole number, clamped to ±kFar.
std::int64_t LevelFloor(double z, double step)
{
    const double q = z / step;
    if (!(q > -kFar))
        return static_cast<std::int64_t>(-kFar);
    if (!(q < kFar))
        return static_cast<std::int64_t>(kFar);
    return Floor(q);
}

// One segment of a level across a triangle. `from` is the crossing it starts
// at (edge and level index); `link` is, until the segment that starts where
// this one ends is found, the edge it ends on, and then that segment's index.
// The segments stay in the order they were made: the order of the triangles,
// then of the levels, which fixes the order and the start of the lines.
struct Segment {
    std::uint64_t from;
    std::uint64_t link;
};
constexpr std::uint64_t kLinked = std::uint64_t{1} << 63;
constexpr std::uint64_t kHasPrev = std::uint64_t{1} << 62;
constexpr std::uint64_t kUsed = std::uint64_t{1} << 61;
constexpr std::uint64_t kPayload = (std::uint64_t{1} << 50) - 1;
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// Indices keep a bit free in the open crossings' table.
constexpr std::uint32_t kMaxSegments = 0x7FFFFFFFu;
// How many steps ahead a walk along a line fetches the vertices it needs.
constexpr int kLookAhead = 16;

// The segments in blocks, so that growing never holds two copies at once.
class Segments {
public:
    std::uint32_t size() const { return size_; }
    Segment& operator[](std::uint32_t i) { return blocks_[i >> kBlockBits][i & kBlockMask]; }
    void push_back(const Segment& s)
    {
        if ((size_ & kBlockMask) == 0)
            blocks_.push_back(std::make_unique<Segment[]>(std::size_t{1} << kBlockBits));
        (*this)[size_++] = s;
    }

private:
    static constexpr int kBlockBits = 12;
    static constexpr std::uint32_t kBlockMask = (1u << kBlockBits) - 1;
    std::vector<std::unique_ptr<Segment[]>> blocks_;
    std::uint32_t size_ = 0;
};

// The crossings met once so far, each with the segment that starts or ends
// there. On a surface whose edges join two triangles a crossing is met twice:
// once as a segment's end and once as the next one's start, and is then
// dropped, so the table holds the front of the triangles walked so far rather
// than every crossing. Where more segments meet at one crossing (a fold, a
// repeated triangle) each still joins at most one other, in the order they
// were made, so no two lines run into one segment. Open addressing with
// linear probing; deletion shifts the following entries back instead of
// leaving tombstones.
class OpenCrossings {
public:
    OpenCrossings() { Resize(1024); }
    static constexpr std::uint32_t kStart = 0, kEnd = 1;
    // The slot of `key`, or of the empty slot where it would go.
    std::size_t Find(std::uint64_t key) const
    {
        std::size_t h = Hash(key);
        while (slots_[h].key != kEmptyKey && slots_[h].key != key)
            h = (h + 1) & mask_;
        return h;
    }
    bool Holds(std::size_t slot) const { return slots_[slot].key != kEmptyKey; }
    std::uint32_t SegmentAt(std::size_t slot) const { return slots_[slot].value >> 1; }
    std::uint32_t Kind(std::size_t slot) const { return slots_[slot].value & 1; }
    void Insert(std::size_t slot, std::uint64_t key, std::uint32_t segment, std::uint32_t kind)
    {
        slots_[slot] = {key, (segment << 1) | kind};
        if (++count_ * 2 > slots_.size())
            Resize(slots_.size() * 2);
    }
    void Erase(std::size_t slot)
    {
        std::size_t hole = slot;
        for (std::size_t j = (hole + 1) & mask_; slots_[j].key != kEmptyKey; j = (j + 1) & mask_) {
            // An entry may fill the hole when its home is not between the hole and itself.
            const std::size_t home = Hash(slots_[j].key);
            if (((j - home) & mask_) >= ((j - hole) & mask_)) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole].key = kEmptyKey;
        --count_;
    }

private:
    // No edge joins a vertex to itself, so no crossing has this key.
    static constexpr std::uint64_t kEmptyKey = ~std::uint64_t{0};
    struct Slot {
        std::uint64_t key;
        std::uint32_t value;
    };
    std::size_t Hash(std::uint64_t k) const
    {
        k ^= k >> 31;
        k *= 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(k >> 20) & mask_;
    }
    void Resize(std::size_t size)
    {
        std::vector<Slot> old(size, Slot{kEmptyKey, 0});
        old.swap(slots_);
        mask_ = size - 1;
        for (const Slot& s : old)
            if (s.key != kEmptyKey) {
                std::size_t h = Hash(s.key);
                while (slots_[h].key != kEmptyKey)
                    h = (h + 1) & mask_;
                slots_[h] = s;
            }
    }
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t count_ = 0;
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
    const double inverseStep = 1.0 / step;
    const std::int64_t lastIndex = levels.count - 1;

    // The segments, each joined to the next one as soon as both are made.
    Segments segs;
    OpenCrossings open;
    auto join = [&](std::uint32_t s, std::uint32_t next) {
        segs[s].link = (segs[s].link & kHasPrev) | kLinked | next;
        segs[next].link |= kHasPrev;
    };
    for (std::size_t t = 0; t < nt && segs.size() < kMaxSegments; ++t) {
        std::uint32_t ia = tri[3 * t], ib = tri[3 * t + 1], ic = tri[3 * t + 2];
        if (ia >= nv || ib >= nv || ic >= nv)
            continue;
        const API_Coord3D *a = &vs[ia], *b = &vs[ib], *c = &vs[ic];
        const double zmin = std::min(std::min(a->z, b->z), c->z), zmax = std::max(std::max(a->z, b->z), c->z);
        // Most triangles lie between two levels. A product by the inverse
        // step is within a few units in the last place of the quotient, so
        // when the floors of both quotients widened by far more than that
        // agree, no level crosses and the two divisions below are not needed.
        const double qmin = zmin * inverseStep, qmax = zmax * inverseStep;
        if (qmin > -kFar && qmax < kFar) {
            const double slack = 1e-12 * (std::fabs(qmin) + std::fabs(qmax)) + 1e-290;
            if (Floor(qmin - slack) == Floor(qmax + slack))
                continue;
        }
        if (!(std::isfinite(a->z) && std::isfinite(b->z) && std::isfinite(c->z)))
            continue;  // no level can be said to cross an unknown height
        // Levels with zmin < level <= zmax cross the triangle.
        std::int64_t k0 = LevelFloor(zmin, step) + 1 - levels.first;
        std::int64_t k1 = LevelFloor(zmax, step) - levels.first;
        if (k1 < 0 || k0 > lastIndex)
            continue;
        const double area = (b->x - a->x) * (c->y - a->y) - (c->x - a->x) * (b->y - a->y);
        if (!(area != 0.0) || std::isnan(area))
            continue;  // vertical, or no known plan extent: nothing to draw
        if (area < 0) {
            std::swap(ib, ic);
            std::swap(b, c);
        }
        k0 = std::max<std::int64_t>(k0, 0);
        k1 = std::min(k1, lastIndex);
        const std::uint32_t id[3] = {ia, ib, ic};
        const double z[3] = {a->z, b->z, c->z};
        for (std::int64_t k = k0; k <= k1 && segs.size() < kMaxSegments; ++k) {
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
            const std::uint64_t fromEdge = Edge(id[out], id[(out + 1) % 3]);
            const std::uint64_t toEdge = Edge(id[in], id[(in + 1) % 3]);
            const std::uint64_t from = (fromEdge << kLevelBits) | static_cast<std::uint64_t>(k);
            const std::uint64_t to = (toEdge << kLevelBits) | static_cast<std::uint64_t>(k);
            const std::uint32_t s = segs.size();
            segs.push_back({from, toEdge});
            // A segment ending where this one starts; a second start at the
            // same crossing (a fold) keeps the first.
            std::size_t slot = open.Find(from);
            if (!open.Holds(slot))
                open.Insert(slot, from, s, OpenCrossings::kStart);
            else if (open.Kind(slot) == OpenCrossings::kEnd) {
                join(open.SegmentAt(slot), s);
                open.Erase(slot);
            }
            // A segment starting where this one ends.
            slot = open.Find(to);
            if (!open.Holds(slot))
                open.Insert(slot, to, s, OpenCrossings::kEnd);
            else if (open.Kind(slot) == OpenCrossings::kStart) {
                join(s, open.SegmentAt(slot));
                open.Erase(slot);
            }
        }
    }
    if (segs.size() == 0)
        return lines;
    open = OpenCrossings();

    // The joins again as bare indices: following a line from segment to
    // segment then reads a small array, and the segments' crossings and the
    // vertices are read off that path. Every segment has at most one segment
    // before and one after it, so the lines are paths and loops that share
    // no segment: a path ends where nothing follows, a loop where it began.
    const std::uint32_t n = segs.size();
    std::vector<std::uint32_t> next(n);
    for (std::uint32_t i = 0; i < n; ++i)
        next[i] = (segs[i].link & kLinked) ? static_cast<std::uint32_t>(segs[i].link) : kNone;

    // The lines, gathered in one buffer and then copied at their exact size.
    std::vector<API_Coord> points;
    auto walk = [&](std::uint32_t s, bool closed) {
        points.clear();
        const std::uint64_t start = segs[s].from;
        const std::int64_t k = static_cast<std::int64_t>(start & kLevelMask);
        const double level = levels.Level(k);
        Append(points, Cross(vs, start >> kLevelBits, level));
        // The steps ahead are fetched early, segments far ahead and their
        // vertices nearer: a line wanders across the surface, and waiting on
        // each step's memory in turn is most of the walk's time.
        std::uint32_t far = s, near = s;
        auto ahead = [&](std::uint32_t& at) {
            if (at != kNone)
                at = next[at] == s ? kNone : next[at];  // a loop is fetched once round
            return at != kNone;
        };
        auto fetchSegment = [&] {
            if (ahead(far))
                __builtin_prefetch(&segs[far]);
        };
        auto fetchVertices = [&] {
            if (ahead(near)) {
                const std::uint64_t e = segs[near].from >> kLevelBits;
                __builtin_prefetch(&vs[e >> kVertexBits]);
                __builtin_prefetch(&vs[e & kVertexMask]);
            }
        };
        for (int j = 0; j < 2 * kLookAhead; ++j)
            fetchSegment();
        for (int j = 0; j < kLookAhead; ++j)
            fetchVertices();
        for (std::uint32_t i = s;;) {
            fetchSegment();
            fetchVertices();
            segs[i].link |= kUsed;
            const std::uint32_t after = next[i];
            if (after == kNone) {
                Append(points, Cross(vs, segs[i].link & kPayload, level));
                break;
            }
            Append(points, Cross(vs, segs[after].from >> kLevelBits, level));
            if (after == s)
                break;
            i = after;
        }
        if (closed && points.size() > 1 && points.back().x == points.front().x &&
            points.back().y == points.front().y)
            points.pop_back();
        if (points.size() >= 2) {
            Line& line = lines.emplace_back();
            line.levelIndex = k;
            line.closed = closed;
            line.points.assign(points.begin(), points.end());
        }
    };
    for (std::uint32_t i = 0; i < n; ++i)
        if (!(segs[i].link & (kHasPrev | kUsed)))
            walk(i, false);
    for (std::uint32_t i = 0; i < n; ++i)
        if (!(segs[i].link & kUsed))
            walk(i, true);
    return lines;
}

void Weld(Surface& surface)
{
    // Coordinates compare by their bits, -0 and +0 as one.
    auto bits = [](double v) {
        if (v == 0.0)
            v = 0.0;
        std::uint64_t u;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    auto hash = [](std::uint64_t x, std::uint64_t y, std::uint64_t z) {
        std::uint64_t h = (x ^ (y >> 7) ^ (z << 9)) * 0x9E3779B97F4A7C15ull;
        h = (h ^ (h >> 29) ^ y) * 0xC2B2AE3D27D4EB4Full;
        h = (h ^ (h >> 32) ^ z) * 0x165667B19E3779F9ull;
        return h ^ (h >> 31);
    };
    std::vector<API_Coord3D>& vs = surface.vertices;
    const std::size_t n = vs.size();
    // One open-addressed table of indices into the kept vertices, at most
    // half full: each vertex is one probe sequence, so the whole is linear in
    // the vertices, with no node made per vertex. The kept vertices move to
    // the front in place, each to an index no greater than its own.
    std::size_t size = 16;
    while (size < 2 * n)
        size *= 2;
    const std::size_t mask = size - 1;
    constexpr std::uint32_t kFree = 0xFFFFFFFFu;
    std::vector<std::uint32_t> slots(size, kFree);
    std::vector<std::uint32_t> remap(n);
    std::uint32_t kept = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const API_Coord3D p = vs[i];
        const std::uint64_t x = bits(p.x), y = bits(p.y), z = bits(p.z);
        std::size_t h = static_cast<std::size_t>(hash(x, y, z)) & mask;
        for (;;) {
            const std::uint32_t k = slots[h];
            if (k == kFree) {
                slots[h] = kept;
                remap[i] = kept;
                vs[kept++] = p;
                break;
            }
            const API_Coord3D& q = vs[k];
            if (bits(q.x) == x && bits(q.y) == y && bits(q.z) == z) {
                remap[i] = k;
                break;
            }
            h = (h + 1) & mask;
        }
    }
    for (std::uint32_t& t : surface.triangles)
        if (t < remap.size())
            t = remap[t];
    vs.resize(kept);
}

}  // namespace ContourTrace
