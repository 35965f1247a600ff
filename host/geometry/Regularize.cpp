// Polygon regularisation: the contours' edges (arcs as fine chords) are cut at
// every crossing and touching point, edges lying on one another cancel in pairs (even-odd), and
// the faces of the resulting plane graph that lie inside by the even-odd rule
// become polygons, each an outline with its holes.
#include "host/geometry/Polygon2DData.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <utility>
#include <vector>

namespace Geometry {

namespace {

constexpr double kEps = 1e-7;
constexpr double kMinArea = 1e-10;

using Ring = std::vector<API_Coord>;  // not closed

double SignedArea(const Ring& r)
{
    double s = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i) {
        const API_Coord& a = r[i];
        const API_Coord& b = r[(i + 1) % r.size()];
        s += (a.x - r[0].x) * (b.y - r[0].y) - (b.x - r[0].x) * (a.y - r[0].y);
    }
    return 0.5 * s;
}

std::vector<Ring> Contours(const Polygon2DData& p)
{
    std::vector<Ring> out;
    const API_Coord* v = *p.vertices;
    const Int32* ends = *p.contourEnds;
    for (Int32 c = 1; c <= p.nContours; ++c) {
        Ring r;
        for (Int32 i = ends[c - 1] + 1; i < ends[c]; ++i) {  // the closing vertex left out
            if (r.empty() || std::fabs(r.back().x - v[i].x) >= kEps || std::fabs(r.back().y - v[i].y) >= kEps)
                r.push_back(v[i]);
        }
        while (r.size() > 1 && std::fabs(r.back().x - r.front().x) < kEps && std::fabs(r.back().y - r.front().y) < kEps)
            r.pop_back();
        out.push_back(std::move(r));
    }
    return out;
}

// Arcs are cut as fine chords; each chord remembers its arc so that the
// stretches of an arc that survive become arcs again, running around the same
// centre. The chords stay within this distance of their arc.
constexpr double kChordTolerance = 1e-4;
constexpr int kMaxChords = 512;

// A contour whose edge i (from vertex i to the next) came from arc tag[i], or
// from a straight edge (-1).
struct TaggedRing {
    Ring pts;
    std::vector<int> tag;
};

std::vector<TaggedRing> TaggedContours(const Polygon2DData& p, std::vector<API_Coord>& centres)
{
    std::vector<TaggedRing> out;
    const API_Coord* v = *p.vertices;
    const Int32* ends = *p.contourEnds;
    const PolyArcRec* arcs = p.arcs != nullptr && p.nArcs > 0 ? *p.arcs : nullptr;
    auto same = [](const API_Coord& a, const API_Coord& b) {
        return std::fabs(a.x - b.x) < kEps && std::fabs(a.y - b.y) < kEps;
    };
    for (Int32 c = 1; c <= p.nContours; ++c) {
        TaggedRing raw;
        for (Int32 i = ends[c - 1] + 1; i < ends[c]; ++i) {
            const PolyArcRec* arc = arcs != nullptr ? FindArc(arcs, p.nArcs, i) : nullptr;
            const double sweep = arc != nullptr ? arc->arcAngle : 0.0;
            API_Coord centre{};
            double r = 0;
            if (std::fabs(sweep) > 1e-5 && std::fabs(sweep) < 2 * std::numbers::pi && !same(v[i], v[i + 1]))
                ArcCentre(v[i], v[i + 1], sweep, centre, r);
            if (!(std::isfinite(r) && r > 0 && std::isfinite(centre.x) && std::isfinite(centre.y))) {
                raw.pts.push_back(v[i]);
                raw.tag.push_back(-1);
                continue;
            }
            const int id = int(centres.size());
            centres.push_back(centre);
            const double step = std::min(std::numbers::pi / 18, 2 * std::acos(std::max(-1.0, 1 - kChordTolerance / r)));
            const int k = std::clamp(int(std::ceil(std::fabs(sweep) / step)), 2, kMaxChords);
            const double a0 = std::atan2(v[i].y - centre.y, v[i].x - centre.x);
            for (int j = 0; j < k; ++j) {
                const double a = a0 + sweep * j / k;
                raw.pts.push_back(j == 0 ? v[i] : API_Coord{centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
                raw.tag.push_back(id);
            }
        }
        // Vertices repeated in a row go; the edge after a dropped vertex is
        // the one that remains.
        TaggedRing ring;
        for (std::size_t i = 0; i < raw.pts.size(); ++i) {
            if (!ring.pts.empty() && same(ring.pts.back(), raw.pts[i])) {
                ring.tag.back() = raw.tag[i];
                continue;
            }
            ring.pts.push_back(raw.pts[i]);
            ring.tag.push_back(raw.tag[i]);
        }
        while (ring.pts.size() > 1 && same(ring.pts.back(), ring.pts.front())) {
            ring.pts.pop_back();
            ring.tag.pop_back();
        }
        out.push_back(std::move(ring));
    }
    return out;
}

// The signed angle the stretch pts[from] .. pts[to] (indices taken round the
// ring) turns about a centre: the sum over its chords, each well below pi.
double SweepAlong(const Ring& pts, std::size_t from, std::size_t to, const API_Coord& c)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) {
        const API_Coord& a = pts[i % pts.size()];
        const API_Coord& b = pts[(i + 1) % pts.size()];
        const double ax = a.x - c.x, ay = a.y - c.y, bx = b.x - c.x, by = b.y - c.y;
        sum += std::atan2(ax * by - ay * bx, ax * bx + ay * by);
    }
    return sum;
}

// A contour with arcs: vertex i and the sweep of the edge that leaves it (0: straight).
struct ArcRing {
    Ring pts;
    std::vector<double> sweep;
};

// Each stretch of chords of one arc becomes one arc. A contour that is one
// arc's chords all round (a circle) becomes three arcs.
ArcRing Rejoin(const TaggedRing& r, const std::vector<API_Coord>& centres)
{
    const std::size_t n = r.pts.size();
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < n; ++i)
        if (r.tag[i] < 0 || r.tag[i] != r.tag[(i + n - 1) % n])
            starts.push_back(i);
    if (starts.empty())
        starts = {0, n / 3, 2 * n / 3};
    ArcRing out;
    for (std::size_t k = 0; k < starts.size(); ++k) {
        const std::size_t s = starts[k];
        const std::size_t e = k + 1 < starts.size() ? starts[k + 1] : starts[0] + n;
        double sweep = r.tag[s] < 0 ? 0.0 : SweepAlong(r.pts, s, e, centres[std::size_t(r.tag[s])]);
        if (std::fabs(sweep) <= 1e-5)
            sweep = 0;
        out.pts.push_back(r.pts[s]);
        out.sweep.push_back(sweep);
    }
    return out;
}

double Cross(const API_Coord& o, const API_Coord& a, const API_Coord& b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

struct Seg {
    API_Coord a, b;
    std::vector<double> cuts;  // parameters along a->b where it meets another edge
    int tag = -1;              // the arc it is a chord of, or -1
};

// Parameters at which segment s meets segment t (crossing, touching, overlap
// ends), added to both.
void Meet(Seg& s, Seg& t)
{
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double ex = t.b.x - t.a.x, ey = t.b.y - t.a.y;
    const double len2s = dx * dx + dy * dy, len2t = ex * ex + ey * ey;
    auto paramOn = [](const API_Coord& a, double ux, double uy, double len2, const API_Coord& p, double& u) {
        u = ((p.x - a.x) * ux + (p.y - a.y) * uy) / len2;
        const double px = a.x + u * ux - p.x, py = a.y + u * uy - p.y;
        return u > -kEps / std::sqrt(len2) && u < 1 + kEps / std::sqrt(len2) && px * px + py * py < kEps * kEps;
    };
    // The end points of each lying on the other (touching and overlaps).
    double u;
    for (const API_Coord& p : {t.a, t.b})
        if (paramOn(s.a, dx, dy, len2s, p, u))
            s.cuts.push_back(std::clamp(u, 0.0, 1.0));
    for (const API_Coord& p : {s.a, s.b})
        if (paramOn(t.a, ex, ey, len2t, p, u))
            t.cuts.push_back(std::clamp(u, 0.0, 1.0));
    // A proper crossing.
    const double d1 = Cross(s.a, s.b, t.a), d2 = Cross(s.a, s.b, t.b);
    const double d3 = Cross(t.a, t.b, s.a), d4 = Cross(t.a, t.b, s.b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) {
        s.cuts.push_back(d3 / (d3 - d4));
        t.cuts.push_back(d1 / (d1 - d2));
    }
}

struct Graph {
    std::vector<API_Coord> nodes;
    std::map<std::pair<long long, long long>, int> index;
    std::map<std::pair<int, int>, int> edges;  // (lo, hi) -> multiplicity
    std::map<std::pair<int, int>, int> tags;   // (lo, hi) -> the arc it came from

    int Node(const API_Coord& p)
    {
        // Nodes closer than a micrometre are one: cut points of one crossing
        // computed from either edge land in the same cell.
        const auto key = std::make_pair(std::llround(p.x * 1e6), std::llround(p.y * 1e6));
        auto it = index.find(key);
        if (it != index.end())
            return it->second;
        const int n = int(nodes.size());
        nodes.push_back(p);
        index.emplace(key, n);
        return n;
    }
};

bool PointInRing(const Ring& r, const API_Coord& p)
{
    bool in = false;
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
        if ((r[i].y > p.y) != (r[j].y > p.y) &&
            p.x < (r[j].x - r[i].x) * (p.y - r[i].y) / (r[j].y - r[i].y) + r[i].x)
            in = !in;
    }
    return in;
}

// Splits a closed walk at the nodes it passes twice into simple loops.
std::vector<std::vector<int>> SimpleLoops(const std::vector<int>& walk)
{
    std::vector<std::vector<int>> loops;
    std::vector<int> stack;
    std::map<int, std::size_t> at;
    for (int n : walk) {
        auto it = at.find(n);
        if (it != at.end()) {
            std::vector<int> loop(stack.begin() + long(it->second), stack.end());
            for (std::size_t k = it->second + 1; k < stack.size(); ++k)
                at.erase(stack[k]);
            stack.resize(it->second + 1);
            if (loop.size() >= 3)
                loops.push_back(std::move(loop));
            continue;
        }
        at[n] = stack.size();
        stack.push_back(n);
    }
    if (stack.size() >= 3)
        loops.push_back(stack);
    return loops;
}

bool MakePolygon(const std::vector<ArcRing>& contours, Polygon2DData& out)
{
    InitPolygon2DData(&out, 0, 0, 0);
    Int32 n = 0, nArcs = 0;
    for (const ArcRing& r : contours) {
        n += Int32(r.pts.size()) + 1;
        nArcs += Int32(std::count_if(r.sweep.begin(), r.sweep.end(), [](double s) { return s != 0; }));
    }
    out.vertices = reinterpret_cast<API_Coord**>(BMAllocateHandle(GSSize((n + 1) * sizeof(API_Coord)), ALLCLEAR, 0));
    out.contourEnds =
        reinterpret_cast<Int32**>(BMAllocateHandle(GSSize((contours.size() + 1) * sizeof(Int32)), ALLCLEAR, 0));
    if (nArcs > 0)
        out.arcs = reinterpret_cast<PolyArcRec**>(BMAllocateHandle(GSSize((nArcs + 1) * sizeof(PolyArcRec)), ALLCLEAR, 0));
    if (out.vertices == nullptr || out.contourEnds == nullptr || (nArcs > 0 && out.arcs == nullptr)) {
        FreePolygon2DData(&out);
        return false;
    }
    Int32 k = 0, a = 0;
    for (std::size_t c = 0; c < contours.size(); ++c) {
        const ArcRing& r = contours[c];
        for (std::size_t i = 0; i < r.pts.size(); ++i) {
            (*out.vertices)[++k] = r.pts[i];
            if (r.sweep[i] != 0)
                (*out.arcs)[++a] = {k, k + 1, r.sweep[i]};
        }
        (*out.vertices)[++k] = r.pts.front();
        (*out.contourEnds)[c + 1] = k;
    }
    out.nVertices = n;
    out.nArcs = nArcs;
    out.nContours = Int32(contours.size());
    return OrientPolygon2DData(&out) == NoError;
}

bool Intersects(std::vector<Seg>& segs)
{
    // Every pair whose boxes overlap, swept by x.
    std::vector<std::size_t> order(segs.size());
    std::iota(order.begin(), order.end(), 0);
    auto xmin = [&](std::size_t i) { return std::min(segs[i].a.x, segs[i].b.x); };
    auto xmax = [&](std::size_t i) { return std::max(segs[i].a.x, segs[i].b.x); };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return xmin(a) < xmin(b); });
    for (std::size_t i = 0; i < order.size(); ++i) {
        Seg& s = segs[order[i]];
        const double sy0 = std::min(s.a.y, s.b.y), sy1 = std::max(s.a.y, s.b.y);
        for (std::size_t j = i + 1; j < order.size() && xmin(order[j]) <= xmax(order[i]) + kEps; ++j) {
            Seg& t = segs[order[j]];
            if (std::max(t.a.y, t.b.y) < sy0 - kEps || std::min(t.a.y, t.b.y) > sy1 + kEps)
                continue;
            Meet(s, t);
        }
    }
    // Cuts strictly inside a segment change the graph; the shared ends of
    // neighbouring edges do not.
    for (const Seg& s : segs)
        for (double u : s.cuts)
            if (u > 1e-9 && u < 1 - 1e-9)
                return true;
    return false;
}

}  // namespace

bool SameContours(const Polygon2DData& a, const Polygon2DData& b)
{
    if (a.nContours != b.nContours)
        return false;
    const std::vector<Ring> ca = Contours(a), cb = Contours(b);
    auto same = [](const API_Coord& p, const API_Coord& q) {
        return std::fabs(p.x - q.x) < kEps && std::fabs(p.y - q.y) < kEps;
    };
    for (std::size_t c = 0; c < ca.size(); ++c) {
        const Ring& r = ca[c];
        const Ring& s = cb[c];
        if (r.size() != s.size() || r.empty())
            return false;
        const std::size_t n = r.size();
        bool found = false;
        for (std::size_t start = 0; start < n && !found; ++start) {
            if (!same(r[0], s[start]))
                continue;
            bool fwd = true, back = true;
            for (std::size_t i = 0; i < n && (fwd || back); ++i) {
                fwd = fwd && same(r[i], s[(start + i) % n]);
                back = back && same(r[i], s[(start + n - i) % n]);
            }
            found = fwd || back;
        }
        if (!found)
            return false;
    }
    return true;
}

GSErrCode RegularizePolygon2DData(const Polygon2DData& poly, const bool* abort, Int32 /*flags*/, Int32 /*holeHandling*/,
                                  GS::Array<Polygon2DData>* results)
{
    if (results == nullptr || poly.vertices == nullptr || poly.contourEnds == nullptr || poly.nContours < 1)
        return APIERR_BADPARS;
    if (poly.nArcs > 0 && poly.arcs == nullptr)
        return APIERR_BADPARS;
    std::vector<API_Coord> centres;
    const std::vector<TaggedRing> contours = TaggedContours(poly, centres);
    std::vector<Seg> segs;
    for (const TaggedRing& r : contours)
        for (std::size_t i = 0; r.pts.size() >= 2 && i < r.pts.size(); ++i)
            segs.push_back({r.pts[i], r.pts[(i + 1) % r.pts.size()], {}, r.tag[i]});
    bool repeated = false;
    {
        std::map<std::pair<long long, long long>, int> seen;
        for (const TaggedRing& r : contours)
            for (const API_Coord& p : r.pts)
                repeated = repeated || ++seen[{std::llround(p.x * 1e6), std::llround(p.y * 1e6)}] > 1;
    }
    if (abort != nullptr && *abort)
        return APIERR_CANCEL;
    const bool cut = Intersects(segs);
    bool allRegular = !cut && !repeated;
    for (const TaggedRing& r : contours)
        allRegular = allRegular && r.pts.size() >= 3 && std::fabs(SignedArea(r.pts)) >= kMinArea;
    if (allRegular && contours.size() == 1) {
        Polygon2DData out;
        if (!MakePolygon({Rejoin(contours[0], centres)}, out))
            return APIERR_MEMFULL;
        results->Push(out);
        return NoError;
    }

    // The plane graph of the cut edges; an edge met an even number of times
    // separates nothing.
    Graph g;
    for (Seg& s : segs) {
        s.cuts.push_back(0.0);
        s.cuts.push_back(1.0);
        std::sort(s.cuts.begin(), s.cuts.end());
        int prev = -1;
        for (double u : s.cuts) {
            const int n = g.Node({s.a.x + u * (s.b.x - s.a.x), s.a.y + u * (s.b.y - s.a.y)});
            if (prev >= 0 && prev != n) {
                ++g.edges[{std::min(prev, n), std::max(prev, n)}];
                g.tags[{std::min(prev, n), std::max(prev, n)}] = s.tag;
            }
            prev = n;
        }
    }
    std::vector<std::vector<int>> out(g.nodes.size());  // outgoing neighbours, sorted by angle
    std::vector<std::pair<int, int>> kept;
    for (const auto& [e, count] : g.edges)
        if (count % 2 == 1) {
            out[std::size_t(e.first)].push_back(e.second);
            out[std::size_t(e.second)].push_back(e.first);
            kept.push_back(e);
        }
    auto angle = [&](int from, int to) {
        return std::atan2(g.nodes[std::size_t(to)].y - g.nodes[std::size_t(from)].y,
                          g.nodes[std::size_t(to)].x - g.nodes[std::size_t(from)].x);
    };
    for (std::size_t n = 0; n < out.size(); ++n)
        std::sort(out[n].begin(), out[n].end(), [&](int a, int b) { return angle(int(n), a) < angle(int(n), b); });

    // Faces: from a half-edge u->v the walk turns at v to the neighbour just
    // clockwise of u, so each bounded face is walked counter-clockwise.
    std::map<std::pair<int, int>, bool> used;
    struct Face {
        TaggedRing ring;
        double area;
        std::vector<TaggedRing> holes;
    };
    std::vector<Face> faces;
    std::vector<TaggedRing> outers;  // clockwise walks around a connected part
    for (const auto& e : kept)
        for (const auto& start : {e, std::make_pair(e.second, e.first)}) {
            if (used[start])
                continue;
            std::vector<int> walk;
            std::pair<int, int> h = start;
            std::size_t guard = 0;
            while (!used[h] && guard++ <= 4 * kept.size() + 4) {
                used[h] = true;
                walk.push_back(h.first);
                const auto& nb = out[std::size_t(h.second)];
                const auto it = std::find(nb.begin(), nb.end(), h.first);
                const std::size_t k = std::size_t(it - nb.begin());
                h = {h.second, nb[(k + nb.size() - 1) % nb.size()]};
            }
            for (const auto& loop : SimpleLoops(walk)) {
                TaggedRing r;
                for (std::size_t i = 0; i < loop.size(); ++i) {
                    const int n = loop[i], m = loop[(i + 1) % loop.size()];
                    r.pts.push_back(g.nodes[std::size_t(n)]);
                    r.tag.push_back(g.tags[{std::min(n, m), std::max(n, m)}]);
                }
                const double a = SignedArea(r.pts);
                if (std::fabs(a) < kMinArea)
                    continue;
                if (a > 0)
                    faces.push_back({r, a, {}});
                else
                    outers.push_back(r);
            }
        }

    // Inside by the even-odd rule: a point just left of a face's first edge
    // crosses the kept edges an odd number of times on its way out.
    auto parity = [&](const API_Coord& p) {
        bool in = false;
        for (const auto& e : kept) {
            const API_Coord& a = g.nodes[std::size_t(e.first)];
            const API_Coord& b = g.nodes[std::size_t(e.second)];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
        return in;
    };
    std::vector<bool> inside(faces.size());
    for (std::size_t f = 0; f < faces.size(); ++f) {
        const Ring& r = faces[f].ring.pts;
        std::size_t best = 0;
        double bestLen = -1;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const API_Coord& a = r[i];
            const API_Coord& b = r[(i + 1) % r.size()];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            if (len > bestLen) {
                bestLen = len;
                best = i;
            }
        }
        const API_Coord& a = r[best];
        const API_Coord& b = r[(best + 1) % r.size()];
        const double d = std::min(1e-6, 1e-4 * bestLen) / bestLen;
        const API_Coord p{(a.x + b.x) / 2 - (b.y - a.y) * d, (a.y + b.y) / 2 + (b.x - a.x) * d};
        inside[f] = parity(p);
    }
    // A part walked around from outside is a hole of the smallest face
    // holding it, when that face is inside.
    for (const TaggedRing& o : outers) {
        long holder = -1;
        for (std::size_t f = 0; f < faces.size(); ++f)
            if (PointInRing(faces[f].ring.pts, o.pts[0]) &&
                std::fabs(faces[f].area) > std::fabs(SignedArea(o.pts)) + kMinArea &&
                (holder < 0 || faces[f].area < faces[std::size_t(holder)].area))
                holder = long(f);
        if (holder >= 0 && inside[std::size_t(holder)])
            faces[std::size_t(holder)].holes.push_back(o);
    }
    for (std::size_t f = 0; f < faces.size(); ++f) {
        if (!inside[f])
            continue;
        std::vector<ArcRing> c{Rejoin(faces[f].ring, centres)};
        for (const TaggedRing& h : faces[f].holes)
            c.push_back(Rejoin(h, centres));
        Polygon2DData p;
        if (!MakePolygon(c, p)) {
            for (auto& q : *results)
                FreePolygon2DData(&q);
            results->Clear();
            return APIERR_MEMFULL;
        }
        results->Push(p);
    }
    return results->IsEmpty() ? APIERR_IRREGULARPOLY : NoError;
}

}  // namespace Geometry
