// Boolean operations on polygons with holes by scanbeam clipping: the plan is
// cut into horizontal beams at every vertex height, each beam's top being the
// lowest top of an active edge or the next local minimum; inside a beam the active
// edges stay sorted by x, their crossings are found, and output contours grow
// at both ends from local minima to local maxima, where partial contours
// merge. Both polygons are taken by even-odd parity, holes being further
// contours. Coincident edges travel as bundles so that each pair is handled once.
//
// Each beam, from its bottom y to its top (Clipper::Run):
//  1. InsertLocalMinima: bounds starting at the bottom join the active edges;
//  2. BundleEdges: edges with the same x and slope above the bottom become one
//     bundle, its head carrying the parities of all;
//  3. ClassifyEdges: walking left to right with the parity of each polygon,
//     each contributing edge's vertex on the bottom is classed by the quadrants
//     the result covers around it and added to the output (EmitAtBottom);
//  4. in the same walk (LeaveOrReachTop), edges ending at the bottom leave;
//     the others get their x at the top, and whether those keep the edges'
//     order is noted;
//  5. ProcessCrossings: unless the order holds, crossings inside the beam, in
//     order of height, emit their vertex (EmitAtCrossing) and swap the two
//     edges (SwapAtCrossing);
//  6. AdvanceSweep: edges ending at the top hand over to the next edge of
//     their bound, and the lowest top of the edges that go on is noted.
// Two x positions count as the same within a few units in the last place of
// the largest input coordinate, so the test holds at survey coordinates.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "framework/geometry/VF_HPoly.hpp"

namespace {

enum { kLeft = 0, kRight = 1 };
enum { kAbove = 0, kBelow = 1 };
enum { kClip = 0, kSubj = 1 };
enum { kUnbundled = 0, kBundleHead = 1, kBundleTail = 2 };
enum { kNoHoriz = 0, kBottomHoriz = 1, kTopHoriz = 2 };

// Vertex classes from the quadrants the result covers around a point:
// tr + 2·tl + 4·br + 8·bl.
enum {
    kEMX = 1,   // external maximum
    kELI = 2,   // external left intermediate
    kERI = 4,   // external right intermediate
    kRED = 5,   // right edge
    kIMM = 6,   // internal maximum and minimum
    kIMN = 7,   // internal minimum
    kEMN = 8,   // external minimum
    kEMM = 9,   // external maximum and minimum
    kLED = 10,  // left edge
    kILI = 11,  // internal left intermediate
    kIRI = 13,  // internal right intermediate
    kIMX = 14,  // internal maximum
};

// Next horizontal-edge state, by state and 2·(exists − 1) + parity.
constexpr int kNextHorizState[3][6] = {
    {kBottomHoriz, kTopHoriz, kTopHoriz, kBottomHoriz, kNoHoriz, kNoHoriz},
    {kNoHoriz, kNoHoriz, kNoHoriz, kNoHoriz, kTopHoriz, kTopHoriz},
    {kNoHoriz, kNoHoriz, kNoHoriz, kNoHoriz, kBottomHoriz, kBottomHoriz},
};

// The vertex class (see the enumeration) from the coverage of the clip
// polygon (c) and the subject (s) in the four quadrants around a point.
constexpr int VertexClass(int op, int cTr, int sTr, int cTl, int sTl, int cBr, int sBr, int cBl, int sBl)
{
    auto covered = [op](int c, int s) {
        switch (op) {
        case VF_Poly_Clipping_Difference:
        case VF_Poly_Clipping_Intersection: return (c && s) ? 1 : 0;
        case VF_Poly_Clipping_ExclusiveOr: return (c ^ s) ? 1 : 0;
        case VF_Poly_Clipping_Union: return (c || s) ? 1 : 0;
        }
        return 0;
    };
    return covered(cTr, sTr) + (covered(cTl, sTl) << 1) + (covered(cBr, sBr) << 2) + (covered(cBl, sBl) << 3);
}

// Whether an edge that exists below (2) and/or above (1) the bottom for each
// polygon adds a vertex to the output, given the horizontal edges (hc, hs)
// and the parities (pc, ps) to its left.
constexpr bool Contributing(int op, const int exists[2], int hc, int hs, int pc, int ps)
{
    switch (op) {
    case VF_Poly_Clipping_Difference:
    case VF_Poly_Clipping_Intersection:
        return (exists[kClip] && (ps || hs)) || (exists[kSubj] && (pc || hc)) ||
               (exists[kClip] && exists[kSubj] && pc == ps);
    case VF_Poly_Clipping_ExclusiveOr: return exists[kClip] || exists[kSubj];
    default:
        return (exists[kClip] && (!ps || hs)) || (exists[kSubj] && (!pc || hc)) ||
               (exists[kClip] && exists[kSubj] && pc == ps);
    }
}

// Both for every combination of their inputs, by operation (the last for a
// value outside the enumeration): the beam loop looks them up.
struct OpTables {
    std::uint8_t classOf[256];
    bool contributes[256];
    // For an edge of the subject (1) or the clip polygon (0) that passes
    // through the bottom with no horizontal edge open, by the parities to its
    // left: whether it is a left or right edge of the output, which then goes
    // on along it.
    bool passes[2][2][2];
};

constexpr OpTables MakeOpTables(int op)
{
    OpTables t{};
    for (int i = 0; i < 256; ++i) {
        t.classOf[i] = static_cast<std::uint8_t>(VertexClass(op, i & 1, i >> 1 & 1, i >> 2 & 1, i >> 3 & 1, i >> 4 & 1,
                                                             i >> 5 & 1, i >> 6 & 1, i >> 7 & 1));
        const int exists[2] = {i & 3, i >> 2 & 3};
        t.contributes[i] = Contributing(op, exists, i >> 4 & 1, i >> 5 & 1, i >> 6 & 1, i >> 7 & 1);
    }
    for (int subj = 0; subj < 2; ++subj)
        for (int pc = 0; pc < 2; ++pc)
            for (int ps = 0; ps < 2; ++ps) {
                const int bc = !subj, bs = subj;
                const int exists[2] = {bc ? 3 : 0, bs ? 3 : 0};
                const int vclass = VertexClass(op, pc, ps, pc ^ bc, ps ^ bs, pc, ps, pc ^ bc, ps ^ bs);
                t.passes[subj][pc][ps] = Contributing(op, exists, 0, 0, pc, ps) && (vclass == kLED || vclass == kRED);
            }
    return t;
}

constexpr OpTables kOpTables[5] = {MakeOpTables(0), MakeOpTables(1), MakeOpTables(2), MakeOpTables(3),
                                   MakeOpTables(4)};

struct Point {
    double x, y;
};

// A contour vertex, with the slope dx/dy of the edge to the next vertex of the
// contour taken upwards (from its lower end to its higher one), which is how
// the bound that climbs the edge takes it.
struct RingVertex {
    double x, y, dx;
};

struct OutVertex {
    double x, y;
    OutVertex* next;
};

struct PolyNode {
    long active;  // a root of its set: it holds the contour
    bool hole;
    OutVertex* v[2];
    PolyNode* next;
    PolyNode* proxy;
};

// One record per bound: it climbs the bound's vertices, each edge in turn
// taking the place of the one below it in the active list, so that the sweep
// touches a few records however long the outlines are. What every pass of a
// beam reads comes first.
struct EdgeNode {
    EdgeNode* prev;
    EdgeNode* next;
    Point bot;
    Point top;
    double xb;
    double dx;
    double xt;
    std::uint8_t type;
    std::uint8_t bundle[2][2];
    std::uint8_t bside[2];
    std::uint8_t bstate[2];
    PolyNode* outp[2];
    // The bound: its contour's vertices, the index of `top` among them and
    // the direction it climbs in.
    const RingVertex* ring;
    std::uint32_t ringSize;
    std::uint32_t at;
    bool forward;
    EdgeNode* nextBound;

    std::uint32_t Step(std::uint32_t i) const
    {
        return forward ? (i + 1 == ringSize ? 0 : i + 1) : (i == 0 ? ringSize - 1 : i - 1);
    }
    // The bound goes on while its vertices rise.
    bool HasNext() const { return ring[Step(at)].y > top.y; }
    // Moves on to the bound's next edge.
    void Climb()
    {
        const std::uint32_t from = at;
        at = Step(at);
        bot = top;
        top = {ring[at].x, ring[at].y};
        dx = ring[forward ? from : at].dx;
        // The vertex after the new top is read when this edge ends; fetched
        // now, the next beam's height does not wait for memory.
        __builtin_prefetch(&ring[Step(at)]);
    }
};

struct LmtNode {
    double y;
    EdgeNode* firstBound;
    LmtNode* next;
};

struct Crossing {
    EdgeNode* ie[2];
    Point point;  // y from the beam's bottom
    Crossing* next;
};

struct SortedEdge {
    EdgeNode* edge;
    double xb, xt, dx;
    SortedEdge* prev;
};

// Blocks of records freed together when the operation ends; Clear keeps the
// blocks for reuse (the crossing lists are rebuilt for every beam). A new
// record is not cleared: its maker writes every field.
template <typename T>
class Arena {
public:
    T* New()
    {
        if (used_ == kChunk) {
            ++chunk_;
            used_ = 0;
        }
        if (chunk_ == chunks_.size())
            chunks_.push_back(std::unique_ptr<T[]>(new T[kChunk]));
        return &chunks_[chunk_][used_++];
    }
    void Clear()
    {
        chunk_ = 0;
        used_ = 0;
    }
    // Gives the blocks back when they hold more than `records`.
    void Trim(std::size_t records)
    {
        if (chunks_.size() * kChunk > records)
            chunks_.clear();
        Clear();
    }

private:
    static constexpr std::size_t kChunk = 512;
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t chunk_ = 0;
    std::size_t used_ = 0;
};

// The working storage of a clipping, kept from one operation to the next on
// the same thread: fresh blocks of a large operation are page-faulted in anew
// each time, which costs more than the clipping of a smooth outline itself.
struct Scratch {
    std::vector<EdgeNode> bounds;
    // The contours' vertices, each written before it is read: new storage
    // is not cleared first.
    std::unique_ptr<RingVertex[]> vertices;
    std::size_t vertexCapacity = 0;
    std::vector<API_Coord> points;
    std::vector<LmtNode*> lmt;
    Arena<LmtNode> lmtArena;
    Arena<PolyNode> polyArena;
    Arena<OutVertex> vertexArena;
    Arena<Crossing> crossingArena;
    Arena<SortedEdge> sortedArena;

    // Empties every list, keeping the storage of up to 2^18 records of each
    // kind (some tens of MB) for the next operation.
    void Reset()
    {
        constexpr std::size_t kKeep = std::size_t{1} << 18;
        if (vertexCapacity > kKeep) {
            std::vector<EdgeNode>().swap(bounds);
            vertices.reset();
            vertexCapacity = 0;
            std::vector<API_Coord>().swap(points);
        }
        bounds.clear();
        lmt.clear();
        lmtArena.Trim(kKeep);
        polyArena.Trim(kKeep);
        vertexArena.Trim(kKeep);
        crossingArena.Trim(kKeep);
        sortedArena.Trim(kKeep);
    }
};

class Clipper {
public:
    // `magnitude`: the largest absolute coordinate of the input, which sets how
    // far apart two x positions may be and still count as the same.
    // `vertices`: at least the number of vertices of both polygons.
    Clipper(VF_Poly_Clipping op, Point origin, double magnitude, Scratch& scratch, std::size_t vertices)
        : op_(op),
          origin_(origin),
          xTolerance_(kToleranceUlps * DBL_EPSILON * std::fmax(1.0, magnitude)),
          s_(scratch),
          lmt_(scratch.lmt),
          lmtArena_(scratch.lmtArena),
          polyArena_(scratch.polyArena),
          vertexArena_(scratch.vertexArena),
          crossingArena_(scratch.crossingArena),
          sortedArena_(scratch.sortedArena)
    {
        s_.Reset();
        // The local minima point into the bound list, and bounds into the
        // vertex list: neither may move.
        s_.bounds.reserve(vertices);
        if (vertices > s_.vertexCapacity) {
            s_.vertices.reset(new RingVertex[vertices]);
            s_.vertexCapacity = vertices;
        }
    }

    // Builds one polygon's bounds into the local minima table.
    void AddPolygon(const VF_HPoly& poly, int type, const std::vector<bool>& excluded);
    bool HasBounds() const { return !lmt_.empty(); }
    void Run();
    // Closed output contours in list order (newest first), with their hole
    // flags, plan areas and boxes; they stay in the clipper's storage.
    struct OutContour {
        const OutVertex* first = nullptr;
        long count = 0;
        bool hole = false;
        double area = 0;
        VF_Box box{};
    };
    void TakeContours(std::vector<OutContour>& contours) const;
    void MakePoly(const OutContour& contour, VF_Poly& poly) const;

private:
    // Coordinates carry about one unit in the last place of the largest of
    // them; an interpolated x a few more.
    static constexpr double kToleranceUlps = 4.0;

    // Where the walk along a beam's bottom stands: the output polygon open to
    // the right of the last edge, and the x of the vertex last added.
    struct BottomState {
        PolyNode* cf = nullptr;
        double px = -DBL_MAX;
    };

    bool SameX(double a, double b) const { return std::fabs(a - b) <= xTolerance_; }
    // Two edges from the same x stay together up the beam when their x at its
    // top differ by no more than the tolerance either.
    bool SameSlope(double a, double b) const { return std::fabs(a - b) * dy_ <= xTolerance_; }

    void InsertBound(LmtNode* node, EdgeNode* e);
    LmtNode* BoundList(double y);
    static void AddEdgeToAet(EdgeNode*& aet, EdgeNode* edge);
    void AddLocalMin(EdgeNode* edge, double x, double y);
    void AddLeft(PolyNode* p, double x, double y);
    void AddRight(PolyNode* p, double x, double y);
    // The partial contour `p` now continues in: partial contours joined at a
    // maximum form sets, each with its root holding the vertex chain.
    static PolyNode* Find(PolyNode* p);
    void MergeLeft(PolyNode* p, PolyNode* q);
    void MergeRight(PolyNode* p, PolyNode* q);
    void BuildIntersections(EdgeNode* aet, double dy);
    void AddCrossing(EdgeNode* e0, EdgeNode* e1, double x, double y);
    // The vertex class (VertexClass) from the operation's table; each input 0 or 1.
    int ClassOf(int cTr, int sTr, int cTl, int sTl, int cBr, int sBr, int cBl, int sBl) const
    {
        return tables_.classOf[cTr | sTr << 1 | cTl << 2 | sTl << 3 | cBr << 4 | sBr << 5 | cBl << 6 | sBl << 7];
    }

    // The steps of one beam, in order.
    void InsertLocalMinima(double yb);
    void BundleEdges(double yb);
    void ClassifyEdges(double yb);
    void ClassifyEdge(EdgeNode* edge, const int exists[2], int horiz[2], double yb, BottomState& at);
    void EmitAtBottom(EdgeNode* edge, int vclass, double yb, BottomState& at);
    void LeaveOrReachTop(EdgeNode* edge, double yb, double& lastXt);
    void ProcessCrossings(double yb);
    void EmitAtCrossing(EdgeNode* a, EdgeNode* b, double ix, double iy);
    void SwapAtCrossing(EdgeNode* a, EdgeNode* b);
    void AdvanceSweep();

    VF_Poly_Clipping op_;
    const OpTables& tables_ = kOpTables[std::min(static_cast<unsigned>(op_), 4u)];
    Point origin_;
    double xTolerance_;
    Scratch& s_;
    std::map<double, LmtNode*> lmtByY_;
    std::vector<LmtNode*>& lmt_;
    std::size_t vertexCount_ = 0;  // in use in the scratch vertex storage
    Arena<LmtNode>& lmtArena_;
    Arena<PolyNode>& polyArena_;
    Arena<OutVertex>& vertexArena_;
    Arena<Crossing>& crossingArena_;
    Arena<SortedEdge>& sortedArena_;
    PolyNode* outPoly_ = nullptr;
    Crossing* crossings_ = nullptr;
    // The sweep: active edges sorted by x, the next local minimum, the
    // parities left of the current edge, the beam's top and height.
    EdgeNode* aet_ = nullptr;
    std::size_t lmtAt_ = 0;
    int parity_[2] = {kLeft, kLeft};
    double yt_ = 0.0;
    double dy_ = 0.0;
    double minTop_ = HUGE_VAL;  // the lowest top of the edges that go on up
    bool crossingFree_ = false;  // the x at the top keep the edges' order
};

LmtNode* Clipper::BoundList(double y)
{
    auto it = lmtByY_.find(y);
    if (it != lmtByY_.end())
        return it->second;
    LmtNode* node = lmtArena_.New();
    node->y = y;
    node->firstBound = nullptr;
    node->next = nullptr;
    lmtByY_.emplace(y, node);
    return node;
}

void Clipper::InsertBound(LmtNode* node, EdgeNode* e)
{
    EdgeNode** b = &node->firstBound;
    while (*b != nullptr) {
        if (e->bot.x < (*b)->bot.x || (e->bot.x == (*b)->bot.x && e->dx < (*b)->dx))
            break;
        b = &(*b)->nextBound;
    }
    e->nextBound = *b;
    *b = e;
}

void Clipper::AddPolygon(const VF_HPoly& poly, int type, const std::vector<bool>& excluded)
{
    for (long c = 0; c < poly.GetCount(); ++c) {
        if (excluded[static_cast<std::size_t>(c)])
            continue;
        const VF_Poly& contour = poly[c];
        // The contour's vertex ring (arc edges as chords), repeated points
        // dropped, and then only the vertices outside horizontal runs: they
        // stay in the vertex list (reserved, never moved) for the bounds to climb.
        RingVertex* v = s_.vertices.get() + vertexCount_;
        const long count = contour.vertices.GetCount();
        const API_Coord* src = count > 0 ? &contour.vertices[0] : nullptr;
        std::size_t n = 0;
        for (long i = 0; i < count; ++i) {
            const double x = src[i].x - origin_.x, y = src[i].y - origin_.y;
            if (n == 0 || v[n - 1].x != x || v[n - 1].y != y)
                v[n++] = {x, y, 0.0};
        }
        while (n > 1 && v[0].x == v[n - 1].x && v[0].y == v[n - 1].y)
            --n;
        std::size_t m = 0;
        if (n >= 2) {
            // In place: a vertex is kept after those before it, so the ones
            // still to test are untouched.
            double py = v[n - 1].y;
            const double y0 = v[0].y;
            for (std::size_t i = 0; i < n; ++i) {
                const double y = v[i].y, ny = i + 1 == n ? y0 : v[i + 1].y;
                if (py != y || ny != y)
                    v[m++] = v[i];
                py = y;
            }
        }
        if (m < 2)
            continue;
        vertexCount_ += m;
        for (std::size_t i = 0; i < m; ++i) {
            const RingVertex& a = v[i];
            const RingVertex& b = v[i + 1 == m ? 0 : i + 1];
            v[i].dx = b.y > a.y ? (b.x - a.x) / (b.y - a.y) : (a.x - b.x) / (a.y - b.y);
        }
        auto prevI = [m](std::size_t i) { return i == 0 ? m - 1 : i - 1; };
        auto nextI = [m](std::size_t i) { return i + 1 == m ? 0 : i + 1; };
        auto makeBound = [&](std::size_t start, bool forward) {
            EdgeNode& edge = s_.bounds.emplace_back();
            edge.prev = nullptr;
            edge.next = nullptr;
            edge.ring = v;
            edge.ringSize = static_cast<std::uint32_t>(m);
            edge.at = static_cast<std::uint32_t>(start);
            edge.forward = forward;
            edge.top = {v[start].x, v[start].y};
            edge.Climb();
            edge.xb = edge.bot.x;
            edge.xt = 0.0;
            edge.type = static_cast<std::uint8_t>(type);
            std::memset(edge.bundle, 0, sizeof edge.bundle);
            std::memset(edge.bstate, 0, sizeof edge.bstate);
            edge.outp[kAbove] = nullptr;
            edge.outp[kBelow] = nullptr;
            edge.nextBound = nullptr;
            edge.bside[kClip] = (op_ == VF_Poly_Clipping_Difference) ? kRight : kLeft;
            edge.bside[kSubj] = kLeft;
            InsertBound(BoundList(v[start].y), &edge);
        };
        for (std::size_t i = 0; i < m; ++i)
            if (v[prevI(i)].y >= v[i].y && v[nextI(i)].y > v[i].y)
                makeBound(i, true);
        for (std::size_t i = 0; i < m; ++i)
            if (v[prevI(i)].y > v[i].y && v[nextI(i)].y >= v[i].y)
                makeBound(i, false);
    }
    lmt_.clear();
    for (auto& entry : lmtByY_) {
        if (!lmt_.empty())
            lmt_.back()->next = entry.second;
        entry.second->next = nullptr;
        lmt_.push_back(entry.second);
    }
}

void Clipper::AddEdgeToAet(EdgeNode*& aet, EdgeNode* edge)
{
    EdgeNode* prev = nullptr;
    EdgeNode** at = &aet;
    while (*at != nullptr && !(edge->xb < (*at)->xb || (edge->xb == (*at)->xb && edge->dx < (*at)->dx))) {
        prev = *at;
        at = &(*at)->next;
    }
    edge->prev = prev;
    edge->next = *at;
    if (*at != nullptr)
        (*at)->prev = edge;
    *at = edge;
}

void Clipper::AddLocalMin(EdgeNode* edge, double x, double y)
{
    PolyNode* p = polyArena_.New();
    OutVertex* nv = vertexArena_.New();
    nv->x = x;
    nv->y = y;
    nv->next = nullptr;
    p->active = 1;
    p->hole = false;
    p->v[kLeft] = nv;
    p->v[kRight] = nv;
    p->next = outPoly_;
    p->proxy = p;
    outPoly_ = p;
    edge->outp[kAbove] = p;
}

PolyNode* Clipper::Find(PolyNode* p)
{
    PolyNode* root = p;
    while (root->proxy != root)
        root = root->proxy;
    while (p->proxy != root) {
        PolyNode* next = p->proxy;
        p->proxy = root;
        p = next;
    }
    return root;
}

void Clipper::AddLeft(PolyNode* p, double x, double y)
{
    if (p == nullptr)
        return;
    OutVertex* nv = vertexArena_.New();
    nv->x = x;
    nv->y = y;
    PolyNode* r = Find(p);
    nv->next = r->v[kLeft];
    r->v[kLeft] = nv;
}

void Clipper::AddRight(PolyNode* p, double x, double y)
{
    if (p == nullptr)
        return;
    OutVertex* nv = vertexArena_.New();
    nv->x = x;
    nv->y = y;
    nv->next = nullptr;
    PolyNode* r = Find(p);
    r->v[kRight]->next = nv;
    r->v[kRight] = nv;
}

void Clipper::MergeLeft(PolyNode* p, PolyNode* q)
{
    if (p == nullptr || q == nullptr)
        return;
    PolyNode* rp = Find(p);
    PolyNode* rq = Find(q);
    rq->hole = true;
    if (rp == rq)
        return;
    rp->v[kRight]->next = rq->v[kLeft];
    rq->v[kLeft] = rp->v[kLeft];
    rp->active = 0;
    rp->proxy = rq;
}

void Clipper::MergeRight(PolyNode* p, PolyNode* q)
{
    if (p == nullptr || q == nullptr)
        return;
    PolyNode* rp = Find(p);
    PolyNode* rq = Find(q);
    rq->hole = false;
    if (rp == rq)
        return;
    rq->v[kRight]->next = rp->v[kLeft];
    rq->v[kRight] = rp->v[kRight];
    rp->active = 0;
    rp->proxy = rq;
}

void Clipper::AddCrossing(EdgeNode* e0, EdgeNode* e1, double x, double y)
{
    Crossing** at = &crossings_;
    while (*at != nullptr && !((*at)->point.y > y))
        at = &(*at)->next;
    Crossing* c = crossingArena_.New();
    c->ie[0] = e0;
    c->ie[1] = e1;
    c->point = {x, y};
    c->next = *at;
    *at = c;
}

void Clipper::BuildIntersections(EdgeNode* aet, double dy)
{
    crossings_ = nullptr;
    SortedEdge* st = nullptr;
    for (EdgeNode* edge = aet; edge != nullptr; edge = edge->next) {
        if (!(edge->bstate[kAbove] == kBundleHead || edge->bundle[kAbove][kClip] || edge->bundle[kAbove][kSubj]))
            continue;
        SortedEdge** at = &st;
        for (;;) {
            SortedEdge* s = *at;
            if (s == nullptr) {
                SortedEdge* n = sortedArena_.New();
                *n = {edge, edge->xb, edge->xt, edge->dx, nullptr};
                *at = n;
                break;
            }
            const double den = (s->xt - s->xb) - (edge->xt - edge->xb);
            if (edge->xt >= s->xt || edge->dx == s->dx || std::fabs(den) <= xTolerance_) {
                SortedEdge* n = sortedArena_.New();
                *n = {edge, edge->xb, edge->xt, edge->dx, s};
                *at = n;
                break;
            }
            const double r = (edge->xb - s->xb) / den;
            const double x = s->xb + r * (s->xt - s->xb);
            AddCrossing(s->edge, edge, x, r * dy);
            at = &s->prev;
        }
    }
    sortedArena_.Clear();
}

void Clipper::Run()
{
    parity_[kClip] = (op_ == VF_Poly_Clipping_Difference) ? kRight : kLeft;
    parity_[kSubj] = kLeft;
    if (lmt_.empty())
        return;
    double yb = lmt_.front()->y;
    for (;;) {
        InsertLocalMinima(yb);
        // The next vertex height above the bottom: an active edge's top or the
        // next local minimum. Heights only rise, so a coordinate that is not a
        // number ends the sweep instead of looping.
        double yt = minTop_;
        if (lmtAt_ < lmt_.size() && lmt_[lmtAt_]->y < yt)
            yt = lmt_[lmtAt_]->y;
        const bool last = !(yt > yb && yt < HUGE_VAL);
        if (!last) {
            yt_ = yt;
            dy_ = yt - yb;
        }
        if (aet_ != nullptr) {
            BundleEdges(yb);
            ClassifyEdges(yb);
        }
        if (last)
            break;
        minTop_ = HUGE_VAL;
        if (aet_ != nullptr) {
            ProcessCrossings(yb);
            AdvanceSweep();
        }
        yb = yt;
    }
}

void Clipper::InsertLocalMinima(double yb)
{
    if (lmtAt_ < lmt_.size() && lmt_[lmtAt_]->y == yb) {
        for (EdgeNode* edge = lmt_[lmtAt_]->firstBound; edge != nullptr; edge = edge->nextBound) {
            AddEdgeToAet(aet_, edge);
            minTop_ = edge->top.y < minTop_ ? edge->top.y : minTop_;
        }
        ++lmtAt_;
    }
}

void Clipper::BundleEdges(double yb)
{
    EdgeNode* e0 = aet_;
    aet_->bundle[kAbove][aet_->type] = (aet_->top.y != yb);
    aet_->bundle[kAbove][!aet_->type] = 0;
    aet_->bstate[kAbove] = kUnbundled;
    for (EdgeNode* next = aet_->next; next != nullptr; next = next->next) {
        next->bundle[kAbove][next->type] = (next->top.y != yb);
        next->bundle[kAbove][!next->type] = 0;
        next->bstate[kAbove] = kUnbundled;
        if (next->bundle[kAbove][next->type]) {
            if (SameX(e0->xb, next->xb) && SameSlope(e0->dx, next->dx) && e0->top.y != yb) {
                next->bundle[kAbove][next->type] ^= e0->bundle[kAbove][next->type];
                next->bundle[kAbove][!next->type] = e0->bundle[kAbove][!next->type];
                next->bstate[kAbove] = kBundleHead;
                e0->bundle[kAbove][kClip] = 0;
                e0->bundle[kAbove][kSubj] = 0;
                e0->bstate[kAbove] = kBundleTail;
            }
            e0 = next;
        }
    }
}

void Clipper::ClassifyEdges(double yb)
{
    BottomState at;
    int horiz[2] = {kNoHoriz, kNoHoriz};
    crossingFree_ = true;
    double lastXt = -DBL_MAX;
    for (EdgeNode* edge = aet_; edge != nullptr; edge = edge->next) {
        const int ac = edge->bundle[kAbove][kClip], as = edge->bundle[kAbove][kSubj];
        const int bc = edge->bundle[kBelow][kClip], bs = edge->bundle[kBelow][kSubj];
        if ((ac ^ as) && ac == bc && as == bs && horiz[kClip] == kNoHoriz && horiz[kSubj] == kNoHoriz &&
            edge->bot.y != yb) {
            // Most edges of a beam only pass through its bottom: one
            // polygon's edge, no vertex there, no horizontal edge open. Its
            // class follows from the parities alone, and no horizontal edge
            // opens.
            const int pc = parity_[kClip], ps = parity_[kSubj];
            edge->bside[kClip] = static_cast<std::uint8_t>(pc);
            edge->bside[kSubj] = static_cast<std::uint8_t>(ps);
            if (tables_.passes[as][pc][ps]) {
                edge->outp[kAbove] = edge->outp[kBelow];
                at.px = edge->xb;
            }
            parity_[kClip] = pc ^ ac;
            parity_[kSubj] = ps ^ as;
        } else if (ac || as || bc || bs) {
            const int exists[2] = {ac + (bc << 1), as + (bs << 1)};
            ClassifyEdge(edge, exists, horiz, yb, at);
        }
        // Nothing after this edge reads what leaving changes: the walk goes on.
        LeaveOrReachTop(edge, yb, lastXt);
    }
}

void Clipper::ClassifyEdge(EdgeNode* edge, const int exists[2], int horiz[2], double yb, BottomState& at)
{
    edge->bside[kClip] = parity_[kClip];
    edge->bside[kSubj] = parity_[kSubj];
    const int hc = horiz[kClip] != kNoHoriz, hs = horiz[kSubj] != kNoHoriz;
    const int pc = parity_[kClip], ps = parity_[kSubj];
    const bool contributing = tables_.contributes[exists[kClip] | exists[kSubj] << 2 | hc << 4 | hs << 5 | pc << 6 | ps << 7];
    const int vclass = ClassOf(pc ^ hc, ps ^ hs, pc ^ hc ^ edge->bundle[kBelow][kClip],
                                   ps ^ hs ^ edge->bundle[kBelow][kSubj], pc, ps,
                                   pc ^ edge->bundle[kAbove][kClip], ps ^ edge->bundle[kAbove][kSubj]);
    parity_[kClip] ^= edge->bundle[kAbove][kClip];
    parity_[kSubj] ^= edge->bundle[kAbove][kSubj];
    if (exists[kClip])
        horiz[kClip] = kNextHorizState[horiz[kClip]][((exists[kClip] - 1) << 1) + parity_[kClip]];
    if (exists[kSubj])
        horiz[kSubj] = kNextHorizState[horiz[kSubj]][((exists[kSubj] - 1) << 1) + parity_[kSubj]];
    if (contributing)
        EmitAtBottom(edge, vclass, yb, at);
}

void Clipper::EmitAtBottom(EdgeNode* edge, int vclass, double yb, BottomState& at)
{
    const double xb = edge->xb;
    // A vertex shared with the edge before it (same x) is added once.
    auto addOnce = [&](void (Clipper::*add)(PolyNode*, double, double)) {
        if (xb != at.px) {
            (this->*add)(at.cf, xb, yb);
            at.px = xb;
        }
    };
    switch (vclass) {
    case kEMN:
    case kIMN:
        AddLocalMin(edge, xb, yb);
        at.px = xb;
        at.cf = edge->outp[kAbove];
        break;
    case kERI:
        addOnce(&Clipper::AddRight);
        edge->outp[kAbove] = at.cf;
        at.cf = nullptr;
        break;
    case kELI:
        AddLeft(edge->outp[kBelow], xb, yb);
        at.px = xb;
        at.cf = edge->outp[kBelow];
        break;
    case kEMX:
        addOnce(&Clipper::AddLeft);
        MergeRight(at.cf, edge->outp[kBelow]);
        at.cf = nullptr;
        break;
    case kILI:
        addOnce(&Clipper::AddLeft);
        edge->outp[kAbove] = at.cf;
        at.cf = nullptr;
        break;
    case kIRI:
        AddRight(edge->outp[kBelow], xb, yb);
        at.px = xb;
        at.cf = edge->outp[kBelow];
        edge->outp[kBelow] = nullptr;
        break;
    case kIMX:
        addOnce(&Clipper::AddRight);
        MergeLeft(at.cf, edge->outp[kBelow]);
        at.cf = nullptr;
        edge->outp[kBelow] = nullptr;
        break;
    case kIMM:
        addOnce(&Clipper::AddRight);
        MergeLeft(at.cf, edge->outp[kBelow]);
        edge->outp[kBelow] = nullptr;
        AddLocalMin(edge, xb, yb);
        at.cf = edge->outp[kAbove];
        break;
    case kEMM:
        addOnce(&Clipper::AddLeft);
        MergeRight(at.cf, edge->outp[kBelow]);
        edge->outp[kBelow] = nullptr;
        AddLocalMin(edge, xb, yb);
        at.cf = edge->outp[kAbove];
        break;
    case kLED:
        if (edge->bot.y == yb)
            AddLeft(edge->outp[kBelow], xb, yb);
        edge->outp[kAbove] = edge->outp[kBelow];
        at.px = xb;
        break;
    case kRED:
        if (edge->bot.y == yb)
            AddRight(edge->outp[kBelow], xb, yb);
        edge->outp[kAbove] = edge->outp[kBelow];
        at.px = xb;
        break;
    default:
        break;
    }
}

void Clipper::LeaveOrReachTop(EdgeNode* edge, double yb, double& lastXt)
{
    if (edge->top.y == yb) {
        EdgeNode* prev = edge->prev;
        EdgeNode* next = edge->next;
        if (prev != nullptr)
            prev->next = next;
        else
            aet_ = next;
        if (next != nullptr)
            next->prev = prev;
        // A bundle head that leaves hands its output to the tail before it.
        if (edge->bstate[kBelow] == kBundleHead && prev != nullptr && prev->bstate[kBelow] == kBundleTail) {
            prev->outp[kBelow] = edge->outp[kBelow];
            prev->bstate[kBelow] = kUnbundled;
            if (prev->prev != nullptr && prev->prev->bstate[kBelow] == kBundleTail)
                prev->bstate[kBelow] = kBundleHead;
        }
    } else {
        edge->xt = edge->top.y == yt_ ? edge->top.x : edge->bot.x + edge->dx * (yt_ - edge->bot.y);
        crossingFree_ &= edge->xt >= lastXt;
        lastXt = edge->xt;
    }
}

void Clipper::ProcessCrossings(double yb)
{
    if (crossingFree_)
        return;  // the edges keep their order up to the top: nothing crosses
    BuildIntersections(aet_, dy_);
    for (Crossing* c = crossings_; c != nullptr; c = c->next) {
        EdgeNode* a = c->ie[0];
        EdgeNode* b = c->ie[1];
        if ((a->bundle[kAbove][kClip] || a->bundle[kAbove][kSubj]) &&
            (b->bundle[kAbove][kClip] || b->bundle[kAbove][kSubj]))
            EmitAtCrossing(a, b, c->point.x, c->point.y + yb);
        SwapAtCrossing(a, b);
    }
    crossingArena_.Clear();
    crossings_ = nullptr;
}

void Clipper::EmitAtCrossing(EdgeNode* a, EdgeNode* b, double ix, double iy)
{
    PolyNode* p = a->outp[kAbove];
    PolyNode* q = b->outp[kAbove];
    int in[2];
    for (int t = 0; t < 2; ++t)
        in[t] = (a->bundle[kAbove][t] && !a->bside[t]) || (b->bundle[kAbove][t] && b->bside[t]) ||
                (!a->bundle[kAbove][t] && !b->bundle[kAbove][t] && a->bside[t] && b->bside[t]);
    const int a0 = a->bundle[kAbove][kClip], a1 = a->bundle[kAbove][kSubj];
    const int b0 = b->bundle[kAbove][kClip], b1 = b->bundle[kAbove][kSubj];
    const int vclass = ClassOf(in[kClip], in[kSubj], in[kClip] ^ b0, in[kSubj] ^ b1, in[kClip] ^ a0,
                                   in[kSubj] ^ a1, in[kClip] ^ b0 ^ a0, in[kSubj] ^ b1 ^ a1);
    auto add = [&](bool right, PolyNode* poly) { right ? AddRight(poly, ix, iy) : AddLeft(poly, ix, iy); };
    switch (vclass) {
    case kEMN:
    case kIMN:
        AddLocalMin(a, ix, iy);
        b->outp[kAbove] = a->outp[kAbove];
        break;
    case kERI:
    case kILI:  // a's contour goes on along b
        if (p != nullptr) {
            add(vclass == kERI, p);
            b->outp[kAbove] = p;
            a->outp[kAbove] = nullptr;
        }
        break;
    case kELI:
    case kIRI:  // b's contour goes on along a
        if (q != nullptr) {
            add(vclass == kIRI, q);
            a->outp[kAbove] = q;
            b->outp[kAbove] = nullptr;
        }
        break;
    case kEMX:
    case kIMX:
    case kEMM:
    case kIMM:  // the two contours join; at a maximum and minimum a new one starts
        if (p != nullptr && q != nullptr) {
            const bool internal = vclass == kIMX || vclass == kIMM;
            add(internal, p);
            if (internal)
                MergeLeft(p, q);
            else
                MergeRight(p, q);
            if (vclass == kEMM || vclass == kIMM) {
                AddLocalMin(a, ix, iy);
                b->outp[kAbove] = a->outp[kAbove];
            } else {
                a->outp[kAbove] = nullptr;
                b->outp[kAbove] = nullptr;
            }
        }
        break;
    default:
        break;
    }
}

void Clipper::SwapAtCrossing(EdgeNode* a, EdgeNode* b)
{
    // Each edge passes to the other side of the other polygon's edge.
    if (a->bundle[kAbove][kClip])
        b->bside[kClip] = !b->bside[kClip];
    if (b->bundle[kAbove][kClip])
        a->bside[kClip] = !a->bside[kClip];
    if (a->bundle[kAbove][kSubj])
        b->bside[kSubj] = !b->bside[kSubj];
    if (b->bundle[kAbove][kSubj])
        a->bside[kSubj] = !a->bside[kSubj];
    // The two edges (with the tails of a bundle at a's head) swap places.
    EdgeNode* prev = a->prev;
    EdgeNode* next = b->next;
    if (next != nullptr)
        next->prev = a;
    if (a->bstate[kAbove] == kBundleHead) {
        for (;;) {
            prev = prev->prev;
            if (prev == nullptr || prev->bstate[kAbove] != kBundleTail)
                break;
        }
    }
    if (prev == nullptr) {
        aet_->prev = b;
        b->next = aet_;
        aet_ = a->next;
    } else {
        prev->next->prev = b;
        b->next = prev->next;
        prev->next = a->next;
    }
    a->next->prev = prev;
    b->next->prev = b;
    a->next = next;
}

void Clipper::AdvanceSweep()
{
    for (EdgeNode* edge = aet_; edge != nullptr; edge = edge->next) {
        if (edge->top.y == yt_ && edge->HasNext()) {
            // The edge ends at the next beam: the bound's next edge takes its
            // place, starting on the sides a new edge starts on.
            edge->Climb();
            edge->bside[kClip] = (op_ == VF_Poly_Clipping_Difference) ? kRight : kLeft;
            edge->bside[kSubj] = kLeft;
        }
        // At the top x of an edge that ends there is its end's x, where the
        // next edge starts.
        edge->xb = edge->xt;
        if (edge->top.y != yt_)
            minTop_ = edge->top.y < minTop_ ? edge->top.y : minTop_;
        edge->outp[kBelow] = edge->outp[kAbove];
        edge->bstate[kBelow] = edge->bstate[kAbove];
        edge->bundle[kBelow][kClip] = edge->bundle[kAbove][kClip];
        edge->bundle[kBelow][kSubj] = edge->bundle[kAbove][kSubj];
        edge->outp[kAbove] = nullptr;
    }
}

void Clipper::TakeContours(std::vector<OutContour>& contours) const
{
    for (PolyNode* node = outPoly_; node != nullptr; node = node->next) {
        if (!node->active)
            continue;
        OutContour c;
        c.first = node->v[kLeft];
        c.hole = node->hole;
        // The box in local coordinates, moved to the origin once at the end.
        double xMin = DBL_MAX, yMin = DBL_MAX, xMax = -DBL_MAX, yMax = -DBL_MAX;
        double twiceArea = 0;
        for (const OutVertex* v = c.first; v != nullptr; v = v->next) {
            ++c.count;
            const OutVertex* w = v->next != nullptr ? v->next : c.first;
            twiceArea += v->x * w->y - w->x * v->y;
            xMin = v->x < xMin ? v->x : xMin;
            yMin = v->y < yMin ? v->y : yMin;
            xMax = v->x > xMax ? v->x : xMax;
            yMax = v->y > yMax ? v->y : yMax;
        }
        c.box = {xMin + origin_.x, yMin + origin_.y, xMax + origin_.x, yMax + origin_.y};
        if (c.count < 3)
            continue;
        c.area = std::fabs(twiceArea) / 2;
        contours.push_back(c);
    }
}

void Clipper::MakePoly(const OutContour& c, VF_Poly& poly) const
{
    std::vector<API_Coord>& points = s_.points;
    points.clear();
    for (const OutVertex* v = c.first; v != nullptr; v = v->next)
        points.push_back({v->x + origin_.x, v->y + origin_.y});
    poly.Set(points.data(), static_cast<long>(points.size()), true);
}

// The contour's plan box as VF_Poly::Get2DBox gives it, in one plain pass
// over the vertices when no edge is an arc (the usual case, and the one where
// the box costs as much as a tenth of a smooth clipping).
VF_Box ContourBox(const VF_Poly& contour)
{
    const long n = contour.vertices.GetCount();
    if (n == 0 || contour.arcs.GetCount() > 0)
        return contour.Get2DBox();
    const API_Coord* v = &contour.vertices[0];
    double xMin = v[0].x, yMin = v[0].y, xMax = v[0].x, yMax = v[0].y;
    for (long i = 1; i < n; ++i) {
        xMin = v[i].x < xMin ? v[i].x : xMin;
        yMin = v[i].y < yMin ? v[i].y : yMin;
        xMax = v[i].x > xMax ? v[i].x : xMax;
        yMax = v[i].y > yMax ? v[i].y : yMax;
    }
    return {xMin, yMin, xMax, yMax};
}

bool BoxesOverlap(const VF_Box& a, const VF_Box& b)
{
    return !(a.xMin > b.xMax || b.xMin > a.xMax || a.yMin > b.yMax || b.yMin > a.yMax);
}

// A point inside a hole that is not on its boundary, located against an
// outline: 1 inside, -1 outside, 0 when every vertex lies on the outline.
long HoleInside(const VF_Poly& outline, const VF_Poly& hole)
{
    long edge = 0;
    for (long i = 0; i < hole.vertices.GetCount(); ++i) {
        const long r = outline.CoordInside(hole.vertices[i], edge, 1e-9);
        if (r != 0)
            return r;
    }
    // Every vertex on the outline: try the middles of the hole's edges.
    const long n = hole.vertices.GetCount();
    for (long i = 0; i < n; ++i) {
        const API_Coord a = hole.vertices[i], b = hole.vertices[(i + 1) % n];
        const long r = outline.CoordInside({(a.x + b.x) / 2.0, (a.y + b.y) / 2.0}, edge, 1e-9);
        if (r != 0)
            return r;
    }
    return 0;
}

}  // namespace

void VF_HPoly::Clipping(VF_Poly_Clipping operation, VF_HPoly const& other, VF_List<VF_HPoly>& result) const
{
    result.Reset();
    const long subjCount = GetCount(), clipCount = other.GetCount();
    if ((subjCount == 0 && clipCount == 0) ||
        (subjCount == 0 && (operation == VF_Poly_Clipping_Difference || operation == VF_Poly_Clipping_Intersection)) ||
        (clipCount == 0 && operation == VF_Poly_Clipping_Intersection))
        return;
    // The boxes of every contour, once: they give the contours that take
    // part, the local origin and the size of the coordinates.
    std::vector<VF_Box> sb, cb;
    std::size_t vertices = 0;
    for (auto [poly, boxes] : {std::pair{this, &sb}, std::pair{&other, &cb}})
        for (long c = 0; c < poly->GetCount(); ++c) {
            boxes->push_back(ContourBox((*poly)[c]));
            vertices += static_cast<std::size_t>((*poly)[c].vertices.GetCount());
        }
    std::vector<bool> subjExcluded(static_cast<std::size_t>(subjCount), false);
    std::vector<bool> clipExcluded(static_cast<std::size_t>(clipCount), false);
    if ((operation == VF_Poly_Clipping_Difference || operation == VF_Poly_Clipping_Intersection) && subjCount > 0 &&
        clipCount > 0) {
        // Contours whose boxes meet nothing of the other polygon take no part.
        std::vector<bool> subjHit(sb.size(), false), clipHit(cb.size(), false);
        for (std::size_t i = 0; i < sb.size(); ++i)
            for (std::size_t j = 0; j < cb.size(); ++j)
                if (BoxesOverlap(sb[i], cb[j])) {
                    subjHit[i] = true;
                    clipHit[j] = true;
                }
        for (std::size_t j = 0; j < cb.size(); ++j)
            clipExcluded[j] = !clipHit[j];
        if (operation == VF_Poly_Clipping_Intersection)
            for (std::size_t i = 0; i < sb.size(); ++i)
                subjExcluded[i] = !subjHit[i];
    }
    // Work relative to a local origin so that survey coordinates keep their
    // digits. Rounding grows with the size of the coordinates, not with their
    // spread: at survey coordinates (millions of metres) one unit in the last
    // place is about 1e-9 m.
    double ox = 0.0, oy = 0.0, magnitude = 0.0;
    bool haveOrigin = false;
    for (auto [poly, boxes] : {std::pair{this, &sb}, std::pair{&other, &cb}})
        for (long c = 0; c < poly->GetCount(); ++c) {
            if ((*poly)[c].vertices.GetCount() == 0)
                continue;
            const VF_Box& box = (*boxes)[static_cast<std::size_t>(c)];
            if (!haveOrigin) {
                ox = std::floor((box.xMin + box.xMax) / 2.0);
                oy = std::floor((box.yMin + box.yMax) / 2.0);
                haveOrigin = true;
            }
            magnitude = std::fmax(magnitude, std::fmax(std::fmax(std::fabs(box.xMin), std::fabs(box.xMax)),
                                                       std::fmax(std::fabs(box.yMin), std::fabs(box.yMax))));
        }
    thread_local Scratch scratch;
    Clipper clipper(operation, {ox, oy}, magnitude, scratch, vertices);
    clipper.AddPolygon(*this, kSubj, subjExcluded);
    clipper.AddPolygon(other, kClip, clipExcluded);
    if (!clipper.HasBounds())
        return;
    clipper.Run();
    std::vector<Clipper::OutContour> contours;
    clipper.TakeContours(contours);
    if (contours.empty())
        return;

    // Each hole joins the smallest outline that contains it, whatever the
    // order the contours came out in.
    std::vector<std::size_t> outlines;
    for (std::size_t i = 0; i < contours.size(); ++i)
        if (!contours[i].hole)
            outlines.push_back(i);
    // Polygons of the contours, made only when a hole has several candidates.
    std::vector<std::unique_ptr<VF_Poly>> polys(contours.size());
    auto polyOf = [&](std::size_t i) -> const VF_Poly& {
        if (!polys[i]) {
            polys[i] = std::make_unique<VF_Poly>();
            clipper.MakePoly(contours[i], *polys[i]);
        }
        return *polys[i];
    };
    std::vector<std::vector<std::size_t>> holesOf(contours.size());
    for (std::size_t h = 0; h < contours.size(); ++h) {
        if (!contours[h].hole)
            continue;
        std::vector<std::size_t> candidates;
        for (std::size_t o : outlines) {
            const VF_Box& ob = contours[o].box;
            const VF_Box& hb = contours[h].box;
            if (!(hb.xMin < ob.xMin - 1e-9 || hb.xMax > ob.xMax + 1e-9 || hb.yMin < ob.yMin - 1e-9 ||
                  hb.yMax > ob.yMax + 1e-9))
                candidates.push_back(o);
        }
        // Every hole of the result lies in some outline: a single candidate is it.
        std::size_t best = candidates.size() == 1 ? candidates[0] : contours.size();
        for (std::size_t k = 0; candidates.size() > 1 && k < candidates.size(); ++k) {
            const std::size_t o = candidates[k];
            if (HoleInside(polyOf(o), polyOf(h)) >= 0 &&
                (best == contours.size() || contours[o].area < contours[best].area))
                best = o;
        }
        if (best < contours.size())
            holesOf[best].push_back(h);
    }
    // Lists sized once: appending one by one would move them each time.
    result.SetSize(static_cast<long>(outlines.size()), false);
    for (long r = 0; r < result.GetCount(); ++r) {
        const std::size_t o = outlines[static_cast<std::size_t>(r)];
        VF_HPoly& poly = result[r];
        poly.SetSize(1 + static_cast<long>(holesOf[o].size()), false);
        if (poly.GetCount() == 0)
            continue;
        clipper.MakePoly(contours[o], poly[0]);
        for (std::size_t k = 0; k < holesOf[o].size() && static_cast<long>(k) + 1 < poly.GetCount(); ++k)
            clipper.MakePoly(contours[holesOf[o][k]], poly[static_cast<long>(k) + 1]);
    }
}
