#include "framework/geometry/VF_SegmentSweep.hpp"
#include "framework/geometry/VF_Tolerance.hpp"

#include <algorithm>
#include <cmath>
#include <queue>

namespace VF_SegmentSweep {
namespace {

constexpr std::uint32_t kNil = 0xFFFFFFFFu;

// A segment from its left end (the smaller in x, then in y) to its right end.
struct Seg {
    double x1, y1, x2, y2;
};

struct Point {
    double x, y;
};

bool Before(Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); }

// Twice the signed area of the triangle (left end of s, right end of s, p):
// positive when p lies above s (left of it, walked from its left end).
double Orient(const Seg& s, Point p) { return (s.x2 - s.x1) * (p.y - s.y1) - (s.y2 - s.y1) * (p.x - s.x1); }

// At one point: crossings first (so that segments ending there are
// neighbours of all they meet there), then ends, then starts.
enum Kind : int { kCross = 0, kEnd = 1, kStart = 2 };

struct Event {
    Point at;
    int kind;
    std::uint32_t a, b;  // the segment; for a crossing, the lower and the upper
};

struct Later {
    bool operator()(const Event& l, const Event& r) const
    {
        if (l.at.x != r.at.x)
            return l.at.x > r.at.x;
        if (l.at.y != r.at.y)
            return l.at.y > r.at.y;
        if (l.kind != r.kind)
            return l.kind > r.kind;
        if (l.a != r.a)
            return l.a > r.a;
        return l.b > r.b;
    }
};

// The segments crossing the sweep line, bottom to top: a treap for finding
// where a segment goes, with each node linked to its neighbours. A node
// holds a segment; two neighbours that cross exchange their segments, so the
// tree's shape stays and its order follows the sweep. Nodes are taken from
// a list that reuses those given back, so the few segments under the line
// at once share a small, dense stretch of memory however many there are in
// all; a node's priority is that of the segment it was made for.
class Status {
public:
    explicit Status(std::size_t n) : prio_(n), nodeOf_(n, kNil)
    {
        std::uint64_t r = 0x9E3779B97F4A7C15ull;  // a fixed seed: the same input, the same work
        for (auto& p : prio_) {
            r ^= r << 13;
            r ^= r >> 7;
            r ^= r << 17;
            p = static_cast<std::uint32_t>(r >> 32);
        }
    }

    std::uint32_t NodeOf(std::uint32_t s) const { return nodeOf_[s]; }
    std::uint32_t SegOf(std::uint32_t node) const { return nodes_[node].seg; }
    std::uint32_t Prev(std::uint32_t node) const { return nodes_[node].prev; }
    std::uint32_t Next(std::uint32_t node) const { return nodes_[node].next; }

    // Puts segment s where `below(s, t)` says, walking from the root.
    template <class Below>
    std::uint32_t Insert(std::uint32_t s, Below&& below)
    {
        std::uint32_t z;
        if (free_.empty()) {
            z = static_cast<std::uint32_t>(nodes_.size());
            nodes_.emplace_back();
        } else {
            z = free_.back();
            free_.pop_back();
        }
        nodeOf_[s] = z;
        std::uint32_t x = root_, p = kNil;
        bool goLeft = false;
        while (x != kNil) {
            p = x;
            goLeft = below(s, nodes_[x].seg);
            x = goLeft ? nodes_[x].left : nodes_[x].right;
        }
        Node& n = nodes_[z];
        n = {kNil, kNil, p, kNil, kNil, prio_[s], s};
        if (p == kNil) {
            root_ = z;
        } else if (goLeft) {
            Node& up = nodes_[p];
            up.left = z;
            n.next = p;
            n.prev = up.prev;
            if (up.prev != kNil)
                nodes_[up.prev].next = z;
            up.prev = z;
        } else {
            Node& down = nodes_[p];
            down.right = z;
            n.prev = p;
            n.next = down.next;
            if (down.next != kNil)
                nodes_[down.next].prev = z;
            down.next = z;
        }
        while (nodes_[z].parent != kNil && nodes_[z].prio > nodes_[nodes_[z].parent].prio)
            RotateUp(z);
        return z;
    }

    void Erase(std::uint32_t z)
    {
        while (nodes_[z].left != kNil || nodes_[z].right != kNil) {
            const std::uint32_t l = nodes_[z].left, r = nodes_[z].right;
            RotateUp(r == kNil || (l != kNil && nodes_[l].prio > nodes_[r].prio) ? l : r);
        }
        Node& n = nodes_[z];
        const std::uint32_t p = n.parent;
        if (p == kNil)
            root_ = kNil;
        else if (nodes_[p].left == z)
            nodes_[p].left = kNil;
        else
            nodes_[p].right = kNil;
        if (n.prev != kNil)
            nodes_[n.prev].next = n.next;
        if (n.next != kNil)
            nodes_[n.next].prev = n.prev;
        nodeOf_[n.seg] = kNil;
        free_.push_back(z);
    }

    // Neighbours that crossed: each takes the other's place.
    void Exchange(std::uint32_t lower, std::uint32_t upper)
    {
        std::swap(nodes_[lower].seg, nodes_[upper].seg);
        nodeOf_[nodes_[lower].seg] = lower;
        nodeOf_[nodes_[upper].seg] = upper;
    }

private:
    struct Node {
        std::uint32_t left, right, parent, prev, next, prio, seg;
    };

    void RotateUp(std::uint32_t z)
    {
        Node& n = nodes_[z];
        const std::uint32_t p = n.parent;
        Node& up = nodes_[p];
        const std::uint32_t g = up.parent;
        if (up.left == z) {
            up.left = n.right;
            if (n.right != kNil)
                nodes_[n.right].parent = p;
            n.right = p;
        } else {
            up.right = n.left;
            if (n.left != kNil)
                nodes_[n.left].parent = p;
            n.left = p;
        }
        up.parent = z;
        n.parent = g;
        if (g == kNil)
            root_ = z;
        else if (nodes_[g].left == p)
            nodes_[g].left = z;
        else
            nodes_[g].right = z;
    }

    std::vector<std::uint32_t> prio_;    // by segment
    std::vector<std::uint32_t> nodeOf_;  // by segment
    std::vector<Node> nodes_;
    std::vector<std::uint32_t> free_;
    std::uint32_t root_ = kNil;
};

using Filter = std::function<bool(std::uint32_t, std::uint32_t)>;

class Sweep {
public:
    // Without a filter every candidate pair is kept; with one, only those it
    // accepts, as they are found (a bundle of many lines through one point
    // then costs time, not room).
    Sweep(const std::vector<VF_Segment2D>& in, const Filter* filter)
        : in_(in), filter_(filter), flipped_(in.size(), 0), status_(in.size())
    {
        ends_.reserve(2 * in.size());
        for (std::uint32_t i = 0; i < in.size(); ++i) {
            const Point a{in[i].start.x, in[i].start.y}, b{in[i].end.x, in[i].end.y};
            flipped_[i] = Before(b, a);
            const bool finite = std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y);
            if (finite && (Before(a, b) || Before(b, a))) {
                ends_.push_back({flipped_[i] ? b : a, i, kStart});
                ends_.push_back({flipped_[i] ? a : b, i, kEnd});
            }
        }
        // Each end keeps its point, so sorting and sweeping never go back to
        // the segments for it; the order is that of the events they stand
        // for, and total (no two ends share segment and kind).
        std::sort(ends_.begin(), ends_.end(), [](const Endpoint& l, const Endpoint& r) {
            if (l.at.x != r.at.x)
                return l.at.x < r.at.x;
            if (l.at.y != r.at.y)
                return l.at.y < r.at.y;
            if (l.kind != r.kind)
                return l.kind < r.kind;
            return l.seg < r.seg;
        });
    }

    std::vector<Pair> Run()
    {
        std::size_t next = 0;
        while (next < ends_.size() || !crossings_.empty()) {
            Event e;
            if (next < ends_.size() && (crossings_.empty() || Later()(crossings_.top(), Of(ends_[next]))))
                e = Of(ends_[next++]);
            else {
                e = crossings_.top();
                crossings_.pop();
            }
            now_ = e.at;
            if (e.kind == kStart)
                Start(e.a);
            else if (e.kind == kEnd)
                End(e.a);
            else
                Cross(e.a, e.b);
        }
        std::sort(pairs_.begin(), pairs_.end());
        pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());
        return std::move(pairs_);
    }

private:
    // A segment's start or end with its point, sorted once; crossings come
    // from a heap.
    struct Endpoint {
        Point at;
        std::uint32_t seg;
        std::uint32_t kind;
    };

    // Segment i from its left end.
    Seg At(std::uint32_t i) const
    {
        const VF_Segment2D& s = in_[i];
        return flipped_[i] ? Seg{s.end.x, s.end.y, s.start.x, s.start.y} : Seg{s.start.x, s.start.y, s.end.x, s.end.y};
    }
    static Event Of(const Endpoint& e) { return {e.at, int(e.kind), e.seg, e.seg}; }

    // Where a segment starting now goes below t: below t's line, else the
    // flatter (vertical is steepest), else the earlier.
    bool Below(std::uint32_t s, std::uint32_t t) const
    {
        const Seg S = At(s);
        const Seg T = At(t);
        const double o = Orient(T, {S.x1, S.y1});
        if (o != 0)
            return o < 0;
        const double c = (T.x2 - T.x1) * (S.y2 - S.y1) - (T.y2 - T.y1) * (S.x2 - S.x1);
        if (c != 0)
            return c < 0;
        return s < t;
    }

    // Whether t passes through p, within rounding of the coordinates' size.
    bool Through(std::uint32_t t, Point p) const
    {
        const Seg T = At(t);
        const double length = std::hypot(T.x2 - T.x1, T.y2 - T.y1);
        const double size = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(T.x1), std::fabs(T.y1)});
        return std::fabs(Orient(T, p)) <= VF_ScaledTolerance(1e-7, size) * length;
    }

    void Candidate(std::uint32_t a, std::uint32_t b)
    {
        const Pair p = a < b ? Pair{a, b} : Pair{b, a};
        if (filter_ == nullptr || (*filter_)(p.first, p.second))
            pairs_.push_back(p);
    }

    // The segment at `node` and every neighbour, up and down, through p.
    void Bundle(std::uint32_t node, Point p)
    {
        const std::uint32_t s = status_.SegOf(node);
        for (std::uint32_t u = status_.Next(node); u != kNil && Through(status_.SegOf(u), p); u = status_.Next(u))
            Candidate(s, status_.SegOf(u));
        for (std::uint32_t u = status_.Prev(node); u != kNil && Through(status_.SegOf(u), p); u = status_.Prev(u))
            Candidate(s, status_.SegOf(u));
    }

    // Two new neighbours: a candidate pair, and when the lower one is above
    // at the end of the stretch both cover, their exchange where their lines
    // cross (kept between now and that end). Whether the lower one ends
    // above depends on the pair only, so a pair is exchanged once at most and
    // the sweep ends.
    void Check(std::uint32_t lower, std::uint32_t upper)
    {
        if (lower == kNil || upper == kNil)
            return;
        const std::uint32_t a = status_.SegOf(lower), b = status_.SegOf(upper);
        Candidate(a, b);
        const Seg A = At(a);
        const Seg B = At(b);
        const Point aEnd{A.x2, A.y2}, bEnd{B.x2, B.y2};
        bool aboveAtEnd;
        Point end;
        if (Before(aEnd, bEnd)) {
            aboveAtEnd = Orient(B, aEnd) > 0;
            end = aEnd;
        } else if (Before(bEnd, aEnd)) {
            aboveAtEnd = Orient(A, bEnd) < 0;
            end = bEnd;
        } else {
            return;  // one end: they meet there
        }
        if (!aboveAtEnd)
            return;
        const double ax = A.x2 - A.x1, ay = A.y2 - A.y1, bx = B.x2 - B.x1, by = B.y2 - B.y1;
        const double den = ax * by - ay * bx;
        Point at = now_;
        if (den != 0) {
            const double t = ((B.x1 - A.x1) * by - (B.y1 - A.y1) * bx) / den;
            at = {A.x1 + ax * t, A.y1 + ay * t};
        }
        if (!(std::isfinite(at.x) && std::isfinite(at.y)) || Before(at, now_))
            at = now_;
        if (Before(end, at))
            at = end;
        crossings_.push({at, kCross, a, b});
    }

    void Start(std::uint32_t s)
    {
        const std::uint32_t z = status_.Insert(s, [this](std::uint32_t x, std::uint32_t y) { return Below(x, y); });
        Bundle(z, now_);
        Check(status_.Prev(z), z);
        Check(z, status_.Next(z));
    }

    void End(std::uint32_t s)
    {
        const std::uint32_t z = status_.NodeOf(s);
        if (z == kNil)
            return;
        Bundle(z, now_);
        const std::uint32_t lower = status_.Prev(z), upper = status_.Next(z);
        status_.Erase(z);
        Check(lower, upper);
    }

    // A crossing still due: the two are still neighbours, the lower below.
    void Cross(std::uint32_t a, std::uint32_t b)
    {
        const std::uint32_t za = status_.NodeOf(a), zb = status_.NodeOf(b);
        if (za == kNil || zb == kNil || status_.Next(za) != zb)
            return;
        status_.Exchange(za, zb);
        Check(status_.Prev(za), za);
        Check(zb, status_.Next(zb));
    }

    const std::vector<VF_Segment2D>& in_;
    const Filter* filter_;
    std::vector<char> flipped_;  // its end is its left end
    Status status_;
    std::vector<Endpoint> ends_;
    std::priority_queue<Event, std::vector<Event>, Later> crossings_;
    std::vector<Pair> pairs_;
    Point now_{0, 0};
};

}  // namespace

std::vector<Pair> CandidatePairs(const std::vector<VF_Segment2D>& segments)
{
    if (segments.size() < 2 || segments.size() >= kNil)
        return {};
    return Sweep(segments, nullptr).Run();
}

std::vector<char> KeepFirstUncrossed(const std::vector<VF_Segment2D>& segments,
                                     const std::function<bool(std::uint32_t, std::uint32_t)>& crosses)
{
    std::vector<char> keep(segments.size(), 1);
    if (segments.size() < 2 || segments.size() >= kNil)
        return keep;
    // The pairs that cross, sorted by their first: whether the first is kept
    // is settled before its pairs come up.
    for (const auto& [i, j] : Sweep(segments, &crosses).Run())
        if (keep[i])
            keep[j] = 0;
    return keep;
}

}  // namespace VF_SegmentSweep
