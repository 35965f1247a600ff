// Mesh bodies and face triangulation on a 2D constrained Delaunay triangulation
// with exact predicates. This is one of the two translation units that see CGAL.
#include "host/model3d/MeshBody.hpp"

#include <atomic>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_2_algorithms.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <type_traits>
#include <list>
#include <unordered_map>
#include <unordered_set>

#include "host/gsroot/Memory.hpp"
#include "host/model3d/PlanTriangulation.hpp"

namespace Model3D {
namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using P2 = K::Point_2;

struct VInfo {
    std::int32_t id = -1;           // -1: made by the triangulation where two constraints cross
    std::uint32_t top = 0xFFFFFFFFu;  // the body's vertex, once it has one
};
// Which side of the outline and holes a face lies on: -1 not yet known, else
// the parity of the constraints crossed on the way in from the outside.
struct FMark {
    std::int8_t nesting = -1;
    bool InDomain() const { return nesting == 1; }
};
// The plain constrained face with its mark in the bytes the face leaves over:
// a terrain has millions of faces, and a wider face costs memory and time in
// every pass over them.
template <class Gt, class Fb0 = CGAL::Constrained_triangulation_face_base_2<Gt>>
class MarkedFace : public Fb0 {
public:
    template <class Tds2>
    struct Rebind_TDS {
        using Other = MarkedFace<Gt, typename Fb0::template Rebind_TDS<Tds2>::Other>;
    };
    using Fb0::Fb0;
    FMark& info() { return mark_; }
    const FMark& info() const { return mark_; }

private:
    FMark mark_;
};
using Vb = CGAL::Triangulation_vertex_base_with_info_2<VInfo, K>;
using Fb = MarkedFace<K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
// The vertex and face types the triangulation stores, named without
// instantiating it: their allocator is this file's own (below).
using StoredVertex = Vb::Rebind_TDS<Tds>::Other;
using StoredFace = Fb::Rebind_TDS<Tds>::Other;

// The triangulation's blocks of vertices and faces, while a mesh body is
// built, come from a few large chunks sized for the whole triangulation and
// mapped in one request each: the container otherwise asks for hundreds of
// blocks of fresh memory, each page of which faults on its first write (on a
// virtual machine a page fault costs more than the triangulation's own work
// on the page). A chunk goes back once every block in it has; blocks from
// elsewhere (while no builder is open) take the usual allocator.
class ChunkArena {
public:
    static ChunkArena*& Current()
    {
        thread_local ChunkArena* current = nullptr;
        return current;
    }
    ChunkArena() : previous_(Current()) { Current() = this; }
    ~ChunkArena()
    {
        Current() = previous_;
        for (Chunk& c : chunks_)
            ::operator delete(c.base);
    }
    ChunkArena(const ChunkArena&) = delete;
    ChunkArena& operator=(const ChunkArena&) = delete;

    // While open, blocks come from the chunks; the first chunk holds `bytes`.
    void Open(std::size_t bytes)
    {
        open_ = true;
        next_ = bytes;
    }
    void Close() { open_ = false; }

    void* Allocate(std::size_t bytes)
    {
        if (!open_)
            return nullptr;
        bytes = (bytes + 15) & ~std::size_t{15};
        if (chunks_.empty() || chunks_.back().size - chunks_.back().used < bytes) {
            const std::size_t size = std::max(bytes, next_);
            void* base = ::operator new(size, std::nothrow);
            if (base == nullptr)
                return nullptr;
            HostMemory::PrepareForWrite(base, size);
            chunks_.push_back({static_cast<char*>(base), size, 0, 0});
            // Later chunks hold what the constraints add, about one block
            // each: the room a chunk has left when a block does not fit is
            // never used, and counts while the triangulation is at its largest.
            next_ = std::max<std::size_t>(size / 1024, std::size_t{1} << 16);
        }
        Chunk& c = chunks_.back();
        void* p = c.base + c.used;
        c.used += bytes;
        ++c.blocks;
        return p;
    }

    // False when p is not from a chunk.
    bool Free(void* p)
    {
        for (std::size_t k = 0; k < chunks_.size(); ++k) {
            Chunk& c = chunks_[k];
            if (static_cast<char*>(p) < c.base || static_cast<char*>(p) >= c.base + c.size)
                continue;
            if (--c.blocks == 0) {
                ::operator delete(c.base);
                chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(k));
            }
            return true;
        }
        return false;
    }

private:
    struct Chunk {
        char* base;
        std::size_t size, used, blocks;
    };
    ChunkArena* previous_;
    std::vector<Chunk> chunks_;
    std::size_t next_ = 0;
    bool open_ = false;
};

template <class T>
struct ArenaAllocator {
    using value_type = T;
    ArenaAllocator() = default;
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>&)
    {
    }
    T* allocate(std::size_t n)
    {
        if (ChunkArena* a = ChunkArena::Current())
            if (void* p = a->Allocate(n * sizeof(T)))
                return static_cast<T*>(p);
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n)
    {
        if (ChunkArena* a = ChunkArena::Current(); a != nullptr && a->Free(p))
            return;
        (void)n;
        ::operator delete(p);
    }
    template <class U>
    bool operator==(const ArenaAllocator<U>&) const
    {
        return true;
    }
};

}  // namespace
}  // namespace Model3D

template <>
class std::allocator<Model3D::StoredVertex> : public Model3D::ArenaAllocator<Model3D::StoredVertex> {
public:
    using ArenaAllocator::ArenaAllocator;
};
template <>
class std::allocator<Model3D::StoredFace> : public Model3D::ArenaAllocator<Model3D::StoredFace> {
public:
    using ArenaAllocator::ArenaAllocator;
};

namespace Model3D {
namespace {

// The triangulation's small scratch containers (the lists and stacks each
// constraint insertion builds and drops: a few nodes each, millions in a
// terrain) take their blocks from a free list per size class, kept per
// thread, rather than from the heap each time. A pooled block is an
// ordinary heap block of its class's size, so one can go back to the heap
// or to any thread's list, whoever allocated it.
class NodePool {
public:
    static constexpr std::size_t kClasses = 6;  // 16, 32, ... 512 bytes
    static constexpr std::size_t kKept = 256;   // blocks kept per class

    static void* Allocate(std::size_t bytes)
    {
        const int c = Class(bytes);
        if (c < 0)
            return ::operator new(bytes);
        NodePool& pool = Local();
        if (Free* f = pool.head_[c]) {
            pool.head_[c] = f->next;
            --pool.count_[c];
            return f;
        }
        return ::operator new(std::size_t{16} << c);
    }
    static void Deallocate(void* p, std::size_t bytes)
    {
        const int c = Class(bytes);
        if (c < 0) {
            ::operator delete(p);
            return;
        }
        NodePool& pool = Local();
        if (pool.count_[c] == kKept) {
            ::operator delete(p);
            return;
        }
        Free* f = static_cast<Free*>(p);
        f->next = pool.head_[c];
        pool.head_[c] = f;
        ++pool.count_[c];
    }

    ~NodePool()
    {
        for (Free* f : head_)
            while (f != nullptr) {
                Free* next = f->next;
                ::operator delete(f);
                f = next;
            }
    }

private:
    struct Free {
        Free* next;
    };
    static int Class(std::size_t bytes)
    {
        if (bytes == 0 || bytes > (std::size_t{16} << (kClasses - 1)))
            return -1;
        int c = 0;
        while ((std::size_t{16} << c) < bytes)
            ++c;
        return c;
    }
    static NodePool& Local()
    {
        thread_local NodePool pool;
        return pool;
    }
    Free* head_[kClasses] = {};
    std::size_t count_[kClasses] = {};
};

template <class T>
struct PooledAllocator {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = PooledAllocator<U>;
    };
    PooledAllocator() = default;
    template <class U>
    PooledAllocator(const PooledAllocator<U>&)
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(NodePool::Allocate(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { NodePool::Deallocate(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const PooledAllocator<U>&) const
    {
        return true;
    }
};

using VertexHandle = Tds::Vertex_handle;
using FaceHandle = Tds::Face_handle;

}  // namespace
}  // namespace Model3D

// What the triangulation's scratch lists and stacks allocate: the lists'
// nodes of faces, edges and vertices, the stacks' blocks of edges and of
// vertex pairs and their maps. The standard library's allocator is rebound to
// these types directly, so each is pooled by name.
#define MODEL3D_POOLED(...)                                                                     \
    template <>                                                                                 \
    class std::allocator<__VA_ARGS__> : public Model3D::PooledAllocator<__VA_ARGS__> {          \
    public:                                                                                     \
        using PooledAllocator::PooledAllocator;                                                 \
    };
MODEL3D_POOLED(std::pair<Model3D::FaceHandle, int>)
MODEL3D_POOLED(std::pair<Model3D::FaceHandle, int>*)
MODEL3D_POOLED(std::pair<Model3D::VertexHandle, Model3D::VertexHandle>)
MODEL3D_POOLED(std::pair<Model3D::VertexHandle, Model3D::VertexHandle>*)
#if defined(__GLIBCXX__)
MODEL3D_POOLED(std::_List_node<Model3D::FaceHandle>)
MODEL3D_POOLED(std::_List_node<Model3D::VertexHandle>)
MODEL3D_POOLED(std::_List_node<std::pair<Model3D::FaceHandle, int>>)
#endif
#undef MODEL3D_POOLED

namespace Model3D {
namespace {

using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;
static_assert(std::is_same_v<CDT::Face, StoredFace> && std::is_same_v<CDT::Vertex, StoredVertex>);
static_assert(sizeof(CDT::Face) ==
                  sizeof(CGAL::Triangulation_data_structure_2<Vb, CGAL::Constrained_triangulation_face_base_2<K>>::Face),
              "the mark should fit in the face's padding");

constexpr double kMergeTolerance = 1e-7;

std::atomic<bool> gCompact{true};

// Nesting levels from the infinite face inwards across constrained edges:
// odd levels lie inside the outline and outside every hole. Regions are taken
// in the order they are reached (breadth first), so a level is the number of
// constraints crossed on the way in; only its parity is kept.
// A caller that knows how many constrained edges there are (`constraints`, on
// a triangulation whose faces are all unmarked) spares the passes over every
// face that tell whether each constraint borders the outside, and receives the
// faces outside in `outside`; true when that list is complete.
bool MarkNesting(CDT& cdt, std::size_t constraints = 0, std::vector<CDT::Face_handle>* outside = nullptr)
{
    if (cdt.dimension() < 2)
        return false;  // no face encloses anything
    if (constraints == 0)
        for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
            f->info().nesting = -1;
    std::vector<CDT::Edge> border;
    std::size_t nextBorder = 0;
    std::vector<CDT::Face_handle> stack;
    auto flood = [&](CDT::Face_handle start, std::int8_t level) {
        if (start->info().nesting != -1)
            return;
        start->info().nesting = level;
        stack.push_back(start);
        while (!stack.empty()) {
            CDT::Face_handle fh = stack.back();
            stack.pop_back();
            if (outside != nullptr && level == 0)
                outside->push_back(fh);
            for (int i = 0; i < 3; ++i) {
                CDT::Face_handle n = fh->neighbor(i);
                if (n->info().nesting != -1)
                    continue;
                if (fh->is_constrained(i)) {
                    border.emplace_back(fh, i);
                } else {
                    n->info().nesting = level;
                    stack.push_back(n);
                }
            }
        }
    };
    flood(cdt.infinite_face(), 0);
    // Where every constraint has the outside on one side (an outline without
    // holes, the common case), every region not reached yet lies one crossing
    // in: marking them in storage order spares a flood through the whole
    // inside in scattered order.
    // The flood met each constraint with the outside on one side once; when
    // it met as many as there are, every constraint has the outside on one side.
    bool oneIn = true;
    if (constraints > 0)
        oneIn = border.size() == constraints;
    else
        for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end() && oneIn; ++f)
            if (f->info().nesting == -1)
                for (int i = 0; i < 3; ++i)
                    oneIn &= !f->is_constrained(i) || f->neighbor(i)->info().nesting == 0;
    if (oneIn) {
        for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f)
            if (f->info().nesting == -1)
                f->info().nesting = 1;
        return outside != nullptr;
    }
    while (nextBorder < border.size()) {
        const CDT::Edge e = border[nextBorder++];
        CDT::Face_handle n = e.first->neighbor(e.second);
        if (n->info().nesting == -1)
            flood(n, static_cast<std::int8_t>(e.first->info().nesting ^ 1));
    }
    return false;
}

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// A node waiting to be inserted: its x and y, and its id in z.
P2 PlanOf(const Point3& item) { return {item.x, item.y}; }
std::uint32_t IdOf(const Point3& item) { return static_cast<std::uint32_t>(item.z); }
// Reads a waiting node's plan position for the spatial sort.
struct ItemPlan {
    using key_type = Point3;
    using value_type = P2;
    using reference = P2;
    using category = boost::readable_property_map_tag;
    friend P2 get(ItemPlan, const Point3& item) { return PlanOf(item); }
};

enum NodeKind : std::uint8_t { kOutlineVertex, kLevelPoint, kLevelLineVertex, kLeftOut };

const char* KindText(std::uint8_t kind)
{
    switch (kind) {
    case kOutlineVertex: return "outline vertex";
    case kLevelPoint: return "level point";
    default: return "level-line vertex";
    }
}

// Segments in a grid of cells about as many as the segments: each segment
// is listed in every cell its box touches. Near() gives, in index order,
// every segment within `margin` of the nearest to a point (and possibly a
// few more), walking rings of cells outwards until no nearer one can lie
// beyond them.
class SegmentGrid {
public:
    template <class Box>
    SegmentGrid(std::size_t count, Box&& box)
    {
        count_ = count;
        if (count == 0)
            return;
        x0_ = y0_ = INFINITY;
        double x1 = -INFINITY, y1 = -INFINITY;
        // The boxes are asked for again in each pass rather than kept: the
        // grid is built while the triangulation is at its largest.
        for (std::size_t k = 0; k < count; ++k) {
            double b[4];
            box(k, b[0], b[1], b[2], b[3]);
            x0_ = std::min(x0_, b[0]), y0_ = std::min(y0_, b[1]);
            x1 = std::max(x1, b[2]), y1 = std::max(y1, b[3]);
        }
        const double w = std::max(x1 - x0_, 0.0), h = std::max(y1 - y0_, 0.0);
        const double side = std::max(std::sqrt(std::max(w * h, 0.0) / static_cast<double>(count)),
                                     std::max(w, h) / 4096.0);
        cell_ = std::isfinite(side) && side > 0 ? side : 1.0;
        nx_ = std::clamp<long>(static_cast<long>(w / cell_) + 1, 1, 4096);
        ny_ = std::clamp<long>(static_cast<long>(h / cell_) + 1, 1, 4096);
        start_.assign(static_cast<std::size_t>(nx_ * ny_) + 1, 0);
        const auto cells = [&](std::size_t k, auto&& visit) {
            double b[4];
            box(k, b[0], b[1], b[2], b[3]);
            const long cx0 = Cx(b[0]), cx1 = Cx(b[2]), cy0 = Cy(b[1]), cy1 = Cy(b[3]);
            for (long cy = cy0; cy <= cy1; ++cy)
                for (long cx = cx0; cx <= cx1; ++cx)
                    visit(static_cast<std::size_t>(cy * nx_ + cx));
        };
        for (std::size_t k = 0; k < count; ++k)
            cells(k, [&](std::size_t c) { ++start_[c + 1]; });
        for (std::size_t c = 1; c < start_.size(); ++c)
            start_[c] += start_[c - 1];
        items_.resize(start_.back());
        std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
        for (std::size_t k = 0; k < count; ++k)
            cells(k, [&](std::size_t c) { items_[fill[c]++] = static_cast<std::uint32_t>(k); });
    }

    template <class Distance>
    void Near(double px, double py, double margin, Distance&& distance, std::vector<std::uint32_t>& out) const
    {
        out.clear();
        if (count_ == 0)
            return;
        std::vector<std::pair<std::uint32_t, double>>& seen = seen_;
        seen.clear();
        const long cx = Cx(px), cy = Cy(py);
        double nearest = INFINITY;
        for (long ring = 0;; ++ring) {
            const long ax = cx - ring, bx = cx + ring, ay = cy - ring, by = cy + ring;
            for (long y = std::max(ay, 0L); y <= std::min(by, ny_ - 1); ++y)
                for (long x = std::max(ax, 0L); x <= std::min(bx, nx_ - 1); ++x) {
                    if (y != ay && y != by && x != ax && x != bx)
                        continue;  // inside: an earlier ring's
                    const std::size_t c = static_cast<std::size_t>(y * nx_ + x);
                    for (std::uint32_t i = start_[c]; i < start_[c + 1]; ++i) {
                        const double d = distance(items_[i]);
                        seen.emplace_back(items_[i], d);
                        if (d < nearest)
                            nearest = d;
                    }
                }
            // How far from p the rings walked reach on every side (a side at
            // the grid's edge reaches every segment).
            const double left = ax <= 0 ? INFINITY : px - (x0_ + static_cast<double>(ax) * cell_);
            const double right = bx >= nx_ - 1 ? INFINITY : x0_ + static_cast<double>(bx + 1) * cell_ - px;
            const double below = ay <= 0 ? INFINITY : py - (y0_ + static_cast<double>(ay) * cell_);
            const double above = by >= ny_ - 1 ? INFINITY : y0_ + static_cast<double>(by + 1) * cell_ - py;
            const double reach = std::min(std::min(left, right), std::min(below, above));
            if (reach == INFINITY || nearest + margin < reach)
                break;
        }
        for (const auto& [k, d] : seen)
            if (d <= nearest + margin)
                out.push_back(k);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    static long Index(double at, long n)
    {
        const double f = std::floor(at);
        return f >= 0 ? (f < static_cast<double>(n) ? static_cast<long>(f) : n - 1) : 0;  // NaN: 0
    }
    long Cx(double x) const { return Index((x - x0_) / cell_, nx_); }
    long Cy(double y) const { return Index((y - y0_) / cell_, ny_); }

    std::size_t count_ = 0;
    double x0_ = 0, y0_ = 0, cell_ = 1;
    long nx_ = 1, ny_ = 1;
    std::vector<std::uint32_t> start_, items_;
    mutable std::vector<std::pair<std::uint32_t, double>> seen_;
};

// Segments farther from a crossing than the nearest by more than this never
// give its height (the rule's tolerance is 1e-9).
constexpr double kCrossingMargin = 1e-6;
// A crossing lies on the segments that made it, to within rounding: those
// within this reach of it are gathered first, and the margin's segments are
// all among them whenever the nearest lies within the reach less the margin.
constexpr double kCrossingReach = 4 * kCrossingMargin;

// Builds the body on one triangulation of every node:
//  1. the nodes in flat arrays, in input order (outline and holes, then level
//     lines), inserted in spatial order; a node within 1e-7 of a vertex in plan
//     (a Delaunay neighbour of it, or the same point) merges with it, the node
//     first in input order giving the height;
//  2. the outline and holes as constraints by vertex handles; the faces inside
//     found by a flood across them; points outside are left out;
//  3. the level lines between kept nodes as constraints, their new faces
//     labelled from their neighbours;
//  4. the closed body: top triangles, skirt quads, bottom faces.
// Where constraints cross or a node lies on the outline, the faces inside are
// found by locating them in a triangulation of the outline alone, and the
// points are triangulated again without those outside.
class MeshBuilder {
public:
    explicit MeshBuilder(const MeshInput& in) : in_(in)
    {
        if (in.levelLines.empty()) {
            levelNodes_ = in.levelNodes;
            levelEnds_ = in.levelEnds;
            return;
        }
        // Lines given as one vector each join those read in place in one
        // array of their own, so that the build reads one form only.
        std::size_t n = 0;
        for (const auto& line : in.levelLines)
            n += line.size();
        const std::size_t lines = in.levelEnds.empty() ? 0 : in.levelEnds.size() - 1;
        for (std::size_t k = 0; k < lines; ++k) {
            const auto [b, e] = LineRange(in.levelNodes, in.levelEnds, k);
            n += e - b;
        }
        ownNodes_.reserve(n);
        ownEnds_.reserve(in.levelLines.size() + lines + 1);
        ownEnds_.push_back(0);
        for (const auto& line : in.levelLines) {
            ownNodes_.insert(ownNodes_.end(), line.begin(), line.end());
            ownEnds_.push_back(static_cast<std::int32_t>(ownNodes_.size()));
        }
        for (std::size_t k = 0; k < lines; ++k) {
            const auto [b, e] = LineRange(in.levelNodes, in.levelEnds, k);
            for (std::size_t i = b; i < e; ++i)
                ownNodes_.push_back(in.levelNodes[i]);
            ownEnds_.push_back(static_cast<std::int32_t>(ownNodes_.size()));
        }
        levelNodes_ = {ownNodes_.data(), sizeof(MeshNode), ownNodes_.size()};
        levelEnds_ = ownEnds_;
    }

    MeshBuildResult Run()
    {
        if (in_.contours.empty() || in_.contours[0].size() < 3) {
            result_.error = "the mesh outline has fewer than three vertices";
            return Finish();
        }
        if (!CollectNodes())
            return Finish();
        if (gCompact.load(std::memory_order_relaxed) && !LevelLinesCross()) {
            CompactOrder();
            if (RunCompact()) {
                BuildCompactBody();
                result_.compact = true;
                return Done();
            }
            InputOrder();
        }
        SortItems();
        handle_.resize(NodeCount());
        // A triangulation of n points has 2n - 2 faces, the infinite ones
        // counted; the blocks' ends and the last block's spare room on top.
        arena_.Open((items_.size() + 1) * sizeof(StoredVertex) + 2 * items_.size() * sizeof(StoredFace) +
                    (std::size_t{1} << 20));
        InsertNodes();
        NoteMerges();
        if (!ContoursOfRepresentatives())
            return Finish();
        ConstrainOutline();
        if (!simple_)
            arena_.Close();  // the outline's triangulation and the second one take the usual allocator
        if (simple_) {
            // Every contour edge is one constrained edge of its own here.
            std::size_t constraints = 0;
            for (const auto& ids : contourIds_)
                constraints += ids.size();
            std::vector<CDT::Face_handle> outside;
            KeepByDomain(MarkNesting(cdt_, constraints, &outside) ? &outside : nullptr);
        } else {
            BuildOutlineTriangulation();
            if (outline_.dimension() < 2) {
                result_.error = "the mesh outline encloses no area";
                return Finish();
            }
            KeepByLocation();
            Retriangulate();
        }
        items_.clear();  // its room becomes the body's vertices
        ConstrainLevelLines();
        arena_.Close();
        // Where the crossings made more vertices than the nodes' room holds,
        // the body takes fresh room anyway: the nodes' goes back now, before
        // the crossings' heights and the labelling need theirs.
        if (items_.capacity() < cdt_.number_of_vertices() + ContourNodes())
            std::vector<Point3>().swap(items_);
        // Crossings of level lines inside the outline leave every contour
        // edge whole, and the faces they make take their side from their
        // neighbours as any other new face does; a crossing on a contour edge
        // splits it, and the faces are then located in the outline.
        const bool crossings = HeightsOfCrossings();
        if (!simple_ || (crossings && !ContoursWhole()))
            MarkDomainByOutline();
        else
            PrepareLabels();
        BuildBody();
        return Done();
    }

private:
    MeshBuildResult Done()
    {
        result_.ok = result_.topTriangles > 0;
        if (!result_.ok) {
            result_.error = "the mesh outline encloses no area";
            result_.body = Body{};
        }
        return Finish();
    }

    const MeshInput& in_;
    // The level lines as one array of nodes and the running ends of the lines.
    MeshNodeArray levelNodes_;
    std::span<const std::int32_t> levelEnds_;
    std::vector<MeshNode> ownNodes_;  // when some lines came one vector each
    std::vector<std::int32_t> ownEnds_;
    MeshBuildResult result_;
    // The node table, by node id. Positions stay in the input (Pos): only
    // the few nodes merged, left out or on a contour need them by id.
    std::vector<double> h_;
    std::vector<std::uint8_t> kind_;
    std::vector<std::uint32_t> rep_;  // the node it merged with (itself when none), before Find
    std::vector<CDT::Vertex_handle> handle_;  // of contour and level-line nodes, and of representatives
    // The nodes to insert (see ItemPlan). Held in the body's own vertex type
    // so that their room, once they are inserted, takes the body's vertices:
    // no fresh memory for them while the triangulation is at its largest.
    std::vector<Point3> items_;
    std::vector<char> keep_;
    std::vector<std::uint32_t> lineEnds_;  // level line k: ids [lineEnds_[k-1], lineEnds_[k])
    std::uint32_t firstLineNode_ = 0;
    // Each line starts where the one before it ended, the first at the
    // first node: level-line node id k is node k - firstLineNode_.
    bool linesInOrder_ = false;
    // The vertices made where constraints cross, by id from the node count
    // up: their place in plan and, in z, their height.
    std::vector<Point3> crossings_;
    // Nodes that took over a vertex standing where a later node was inserted:
    // the vertex's place, which is not the node's own.
    std::vector<std::pair<std::uint32_t, P2>> placed_;
    std::vector<std::vector<std::uint32_t>> contourIds_;  // outline and holes as representatives
    std::vector<std::pair<std::uint64_t, std::string>> notes_;  // ordered by key
    bool simple_ = true;  // no constraint crossed, split or lay outside
    bool lineConstraints_ = false;
    // Faces the level lines made are labelled as the body's pass meets them.
    bool labelPending_ = false;
    bool linesInside_ = false;  // and they made their faces inside (LinesInside)
    std::unordered_set<std::uint64_t> outlineEdges_;
    std::vector<CDT::Face_handle> regionFaces_;
    // Before the triangulations: they give their blocks back to it.
    ChunkArena arena_;
    CDT outline_;
    bool outlineBuilt_ = false;
    CDT cdt_;
    // The common case's triangulation: its vertex k is items_[k].
    PlanTriangulation plan_;
    std::vector<std::uint32_t> vertexOf_;  // by node id; later the body's vertex of each
    std::vector<std::pair<std::uint32_t, std::uint32_t>> renamed_;  // vertex, the node it stood for before a merge

    MeshBuildResult Finish()
    {
        std::stable_sort(notes_.begin(), notes_.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& n : notes_)
            result_.notes.push_back(std::move(n.second));
        return std::move(result_);
    }

    __attribute__((format(printf, 3, 4))) void Note(std::uint64_t key, const char* fmt, ...)
    {
        char buf[256];
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(buf, sizeof buf, fmt, args);
        va_end(args);
        notes_.emplace_back(key, buf);
    }
    // Notes of the merging and reading phase come first, in node order; those
    // of points left outside after them.
    static std::uint64_t ReadKey(std::uint64_t id) { return id; }
    static std::uint64_t OutsideKey(std::uint64_t id) { return (1ull << 40) + id; }

    std::uint32_t Find(std::uint32_t id)
    {
        std::uint32_t r = id;
        while (rep_[r] != r)
            r = rep_[r];
        while (rep_[id] != r) {
            const std::uint32_t next = rep_[id];
            rep_[id] = r;
            id = next;
        }
        return r;
    }

    std::uint32_t NodeCount() const { return static_cast<std::uint32_t>(kind_.size()); }

    // Line k of `nodes` as a range of indices into it: ends out of order or
    // beyond the nodes give a shorter line or an empty one, never a read
    // outside the nodes.
    static std::pair<std::size_t, std::size_t> LineRange(const MeshNodeArray& nodes,
                                                         std::span<const std::int32_t> ends, std::size_t k)
    {
        const auto clamp = [&](std::int32_t e) {
            return std::min(static_cast<std::size_t>(std::max<std::int32_t>(e, 0)), nodes.size);
        };
        const std::size_t b = clamp(ends[k]), e = clamp(ends[k + 1]);
        return {b, std::max(b, e)};
    }
    std::size_t LineCount() const { return levelEnds_.empty() ? 0 : levelEnds_.size() - 1; }

    // The input node of id `id`.
    MeshNode Node(std::uint32_t id) const
    {
        if (id >= firstLineNode_ && linesInOrder_)
            return levelNodes_[id - firstLineNode_];
        if (id >= firstLineNode_) {
            const auto k = static_cast<std::size_t>(std::upper_bound(lineEnds_.begin(), lineEnds_.end(), id) -
                                                    lineEnds_.begin());
            const std::size_t first = LineRange(levelNodes_, levelEnds_, k).first;
            return levelNodes_[first + (id - (k == 0 ? firstLineNode_ : lineEnds_[k - 1]))];
        }
        for (const auto& c : in_.contours) {
            if (id < c.size())
                return c[id];
            id -= static_cast<std::uint32_t>(c.size());
        }
        return in_.contours.back().back();  // not reached: ids below firstLineNode_ are contour nodes
    }
    P2 Pos(std::uint32_t id) const
    {
        const MeshNode m = Node(id);
        return {m.x, m.y};
    }

    bool CollectNodes()
    {
        std::size_t n = 0;
        for (const auto& c : in_.contours) {
            for (const MeshNode& m : c)
                if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.height)) {
                    result_.error = "a mesh vertex is not a finite number";
                    return false;
                }
            n += c.size();
        }
        const std::size_t lines = LineCount();
        for (std::size_t k = 0; k < lines; ++k) {
            const auto [b, e] = LineRange(levelNodes_, levelEnds_, k);
            n += e - b;
        }
        h_.reserve(n);
        kind_.reserve(n);
        // Room for the body's vertices too: the nodes, the contours' nodes
        // again at the bottom, and a few more.
        std::size_t contourNodes = 16;
        for (const auto& c : in_.contours)
            contourNodes += c.size();
        items_.reserve(n + contourNodes);
        HostMemory::PrepareForWrite(items_.data(), n * sizeof(Point3));
        HostMemory::PrepareForWrite(h_.data(), n * sizeof(double));
        // Written in place, the room cut to the nodes kept at the end: a
        // push per node costs more than clearing the room once.
        items_.resize(n);
        std::size_t kept = 0;
        auto add = [&](const MeshNode& m, std::uint8_t kind) {
            if (kind != kLeftOut)
                items_[kept++] = {m.x, m.y, static_cast<double>(NodeCount())};
            h_.push_back(m.height);
            kind_.push_back(kind);
        };
        for (const auto& c : in_.contours)
            for (const MeshNode& m : c)
                add(m, kOutlineVertex);
        firstLineNode_ = NodeCount();
        lineEnds_.reserve(lines);
        linesInOrder_ = true;
        for (std::size_t k = 0; k < lines; ++k) {
            const auto [b, e] = LineRange(levelNodes_, levelEnds_, k);
            linesInOrder_ = linesInOrder_ && b == NodeCount() - firstLineNode_;
            for (std::size_t i = b; i < e; ++i) {
                const MeshNode m = levelNodes_[i];
                if (!std::isfinite(m.x) || !std::isfinite(m.y) || !std::isfinite(m.height)) {
                    Note(ReadKey(NodeCount()), "a level-line point that is not a finite number was left out");
                    add({0, 0, 0}, kLeftOut);
                    continue;
                }
                add(m, e - b == 1 ? kLevelPoint : kLevelLineVertex);
            }
            lineEnds_.push_back(NodeCount());
        }
        items_.resize(kept);
        rep_.resize(NodeCount());
        for (std::uint32_t i = 0; i < rep_.size(); ++i)
            rep_[i] = i;
        return true;
    }

    // Two level-line segments crossing inside both, their ends strictly
    // inside the outline and outside every hole: the compact triangulation
    // would refuse them only once it is built, so the general way is taken at
    // once. (Segments outside are dropped and do not stop the compact way;
    // only a crossing it would refuse counts.) The segments are binned on a
    // grid of about one segment per cell and each cell's pairs tested,
    // stopping at the first such crossing. Too many segments in one place,
    // or long ones: false, and the compact way is tried.
    bool LevelLinesCross() const
    {
        std::vector<std::vector<P2>> rings;
        auto inside = [&](const P2& p) {
            if (rings.empty())
                for (const auto& c : in_.contours) {
                    rings.emplace_back();
                    for (const MeshNode& m : c)
                        rings.back().emplace_back(m.x, m.y);
                }
            for (std::size_t k = 0; k < rings.size(); ++k) {
                const CGAL::Bounded_side side = CGAL::bounded_side_2(rings[k].begin(), rings[k].end(), p, K());
                if (side != (k == 0 ? CGAL::ON_BOUNDED_SIDE : CGAL::ON_UNBOUNDED_SIDE))
                    return false;
            }
            return true;
        };
        // A segment is named by the item of its first end, the next item
        // being its other end: the nodes to insert are still in input order,
        // the left-out ones missing, so a line's kept nodes are consecutive
        // items. Nothing is copied for the segments but that name: at a
        // million nodes, fresh memory costs more here than the test itself.
        const auto plan = [&](std::uint32_t item) { return PlanOf(items_[item]); };
        const auto lineSegments = [&](auto&& visit) {
            std::uint32_t id = firstLineNode_, item = firstLineNode_;  // contour nodes are never left out
            for (const std::uint32_t end : lineEnds_) {
                bool have = false;
                for (; id < end; ++id) {
                    if (kind_[id] == kLeftOut)
                        continue;
                    if (have && plan(item) != plan(item - 1))
                        visit(item - 1);
                    have = true;
                    ++item;
                }
            }
        };
        std::size_t count = 0;
        lineSegments([&](std::uint32_t) { ++count; });
        if (count < 2)
            return false;
        std::vector<std::uint32_t> segs;
        segs.reserve(count);
        lineSegments([&](std::uint32_t first) { segs.push_back(first); });
        // Lines that cross mostly cross their neighbours in the list too: the
        // first few thousand segments alone are tested first, and a crossing
        // among them answers at once, without binning every segment. Found
        // there, it would be found among all of them as well.
        constexpr std::size_t kFirstSegments = 4096;
        if (segs.size() > 4 * kFirstSegments && CrossingAmong({segs.data(), kFirstSegments}, plan, inside))
            return true;
        return CrossingAmong(segs, plan, inside);
    }

    // The test of LevelLinesCross over the segments `segs` (each named by the
    // item of its first end).
    template <class Plan, class Inside>
    bool CrossingAmong(std::span<const std::uint32_t> segs, Plan&& plan, Inside&& inside) const
    {
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const std::uint32_t s : segs) {
            const Point3 &a = items_[s], &b = items_[s + 1];
            x0 = std::min({x0, a.x, b.x}), x1 = std::max({x1, a.x, b.x});
            y0 = std::min({y0, a.y, b.y}), y1 = std::max({y1, a.y, b.y});
        }
        const double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
        const double cell = std::max(std::sqrt(w * h / static_cast<double>(segs.size())), 1e-9);
        const auto nx = std::clamp<std::size_t>(static_cast<std::size_t>(w / cell) + 1, 1, 4096);
        const auto ny = std::clamp<std::size_t>(static_cast<std::size_t>(h / cell) + 1, 1, 4096);
        auto cellOf = [](double v, double v0, double size, std::size_t n) {
            const double c = std::floor((v - v0) / size);
            return c <= 0 ? std::size_t{0} : std::min(static_cast<std::size_t>(c), n - 1);
        };
        const double cw = w / static_cast<double>(nx) * (1 + 1e-12), ch = h / static_cast<double>(ny) * (1 + 1e-12);
        auto range = [&](std::uint32_t s, std::size_t r[4]) {
            const Point3 &a = items_[s], &b = items_[s + 1];
            r[0] = cellOf(std::min(a.x, b.x), x0, cw, nx), r[1] = cellOf(std::max(a.x, b.x), x0, cw, nx);
            r[2] = cellOf(std::min(a.y, b.y), y0, ch, ny), r[3] = cellOf(std::max(a.y, b.y), y0, ch, ny);
            return (r[1] - r[0] + 1) * (r[3] - r[2] + 1);
        };
        // The cells' lists in one array: counted, summed to each list's end,
        // then filled from the ends down, which leaves each entry of
        // `starts` at its list's start.
        std::vector<std::uint32_t> starts(nx * ny + 1, 0);
        std::size_t entries = 0;
        for (const std::uint32_t s : segs) {
            std::size_t r[4];
            entries += range(s, r);
            if (entries > 8 * segs.size())
                return false;
            for (std::size_t j = r[2]; j <= r[3]; ++j)
                for (std::size_t i = r[0]; i <= r[1]; ++i)
                    ++starts[j * nx + i];
        }
        for (std::size_t c = 1; c < starts.size(); ++c)
            starts[c] += starts[c - 1];
        std::vector<std::uint32_t> items(entries);
        for (std::uint32_t k = 0; k < segs.size(); ++k) {
            std::size_t r[4];
            range(segs[k], r);
            for (std::size_t j = r[2]; j <= r[3]; ++j)
                for (std::size_t i = r[0]; i <= r[1]; ++i)
                    items[--starts[j * nx + i]] = segs[k];
        }
        for (std::size_t c = 0; c + 1 < starts.size(); ++c) {
            if (starts[c + 1] - starts[c] > 64)
                continue;
            for (std::uint32_t u = starts[c]; u < starts[c + 1]; ++u)
                for (std::uint32_t v = u + 1; v < starts[c + 1]; ++v) {
                    const P2 pa = plan(items[u]), pb = plan(items[u] + 1), qa = plan(items[v]), qb = plan(items[v] + 1);
                    if (CGAL::orientation(pa, pb, qa) * CGAL::orientation(pa, pb, qb) < 0 &&
                        CGAL::orientation(qa, qb, pa) * CGAL::orientation(qa, qb, pb) < 0 && inside(pa) &&
                        inside(pb) && inside(qa) && inside(qb))
                        return true;
                }
        }
        return false;
    }

    static bool Near(const P2& a, const P2& b)
    {
        return std::fabs(a.x() - b.x()) <= kMergeTolerance && std::fabs(a.y() - b.y()) <= kMergeTolerance;
    }

    // A vertex within the merge tolerance of the new vertex `v`: in a Delaunay
    // triangulation the nearest other vertex is a neighbour.
    CDT::Vertex_handle NearVertex(CDT::Vertex_handle v)
    {
        const P2& p = v->point();
        if (cdt_.dimension() == 2) {
            // The neighbours counterclockwise from the vertex's own face, as
            // the triangulation's circulator gives them: the first near one
            // is the one a merge takes.
            const CDT::Vertex_handle inf = cdt_.infinite_vertex();
            CDT::Face_handle f = v->face();
            const CDT::Face_handle start = f;
            do {
                const int i = CDT::ccw(f->index(v));
                const CDT::Vertex_handle w = f->vertex(i);
                if (w != inf && Near(w->point(), p))
                    return w;
                f = f->neighbor(i);
            } while (f != start);
            return {};
        }
        for (auto w = cdt_.finite_vertices_begin(); w != cdt_.finite_vertices_end(); ++w)
            if (CDT::Vertex_handle(w) != v && Near(w->point(), p))
                return w;
        return {};
    }

    // `id` joins the vertex `v`; the node first in input order represents both.
    void Merge(std::uint32_t id, CDT::Vertex_handle v)
    {
        const auto r = static_cast<std::uint32_t>(v->info().id);
        if (id < r) {
            rep_[r] = id;
            v->info().id = static_cast<std::int32_t>(id);
            placed_.emplace_back(id, v->point());
            handle_[id] = v;
        } else {
            rep_[id] = r;
            handle_[r] = v;
        }
    }

    void SortItems()
    {
        // The points are sorted with their ids beside them rather than as ids
        // into the node table: the sort compares and moves its elements in
        // place instead of fetching a point from anywhere in the table at every
        // comparison, and the insertion reads them in order. The sort makes
        // the same moves for the same comparisons, so the order is the one a
        // sort of ids would give.
        CGAL::spatial_sort(items_.begin(), items_.end(), CGAL::Spatial_sort_traits_adapter_2<K, ItemPlan>());
    }

    // The compact triangulation's triangles do not depend on the order of
    // insertion: a Hilbert order of the nodes serves it at a fraction of the
    // general sort's cost. Its vertex k is items_[k], in that order.
    void CompactOrder()
    {
        if (items_.empty())
            return;
        std::vector<std::uint32_t> order;
        PlanTriangulation::SpatialOrder(&items_[0].x, sizeof(Point3) / sizeof(double), items_.size(), order);
        std::vector<Point3> sorted;
        sorted.reserve(items_.capacity());  // the room the body's vertices take later
        HostMemory::PrepareForWrite(sorted.data(), items_.size() * sizeof(Point3));
        for (std::uint32_t k : order)
            sorted.push_back(items_[k]);
        items_.swap(sorted);
    }

    // Back to the order the nodes were collected in (by id) for the general
    // way, whose insertion order decides how nodes within the tolerance merge.
    void InputOrder()
    {
        std::sort(items_.begin(), items_.end(), [](const Point3& a, const Point3& b) { return a.z < b.z; });
    }

    // The nodes go in before any constraint: no edge is constrained yet, so
    // a node inside a face needs none of the constraint bookkeeping the
    // triangulation's own insertion does around it (it would only copy
    // flags that are all clear). The faces are split and flipped exactly as
    // that insertion would, in the same order, so the triangulation and the
    // order of its storage are the same.
    CDT::Vertex_handle InsertNode(const P2& p, CDT::Face_handle hint)
    {
        CDT::Locate_type lt;
        int li;
        const CDT::Face_handle loc = cdt_.locate(p, lt, li, hint);
        if (lt != CDT::FACE || cdt_.dimension() != 2)
            return cdt_.insert(p, lt, loc, li);
        const CDT::Vertex_handle v = cdt_.tds().insert_in_face(loc);
        v->set_point(p);
        // The faces round the new vertex, turning counterclockwise from its
        // own, each made Delaunay by flips spreading out from it.
        CDT::Face_handle f = v->face();
        const CDT::Face_handle start = f;
        CDT::Face_handle next;
        do {
            const int i = f->index(v);
            next = f->neighbor(CDT::ccw(i));
            PropagatingFlip(f, i, 0);
            f = next;
        } while (next != start);
        return v;
    }

    // Flips edge i of f while its far corner lies inside the circle of the
    // face across it, then the two edges the flip exposed, depth first; past
    // the triangulation's own recursion depth it carries on without recursion.
    void PropagatingFlip(CDT::Face_handle f, int i, int depth)
    {
        constexpr int kMaxDepth = 100;
        if (depth == kMaxDepth) {
            cdt_.propagating_flip(f, i, depth);
            return;
        }
        const CDT::Face_handle n = f->neighbor(i);
        if (!Flipable(f, n, i))
            return;
        cdt_.tds().flip(f, i);
        PropagatingFlip(f, i, depth + 1);
        PropagatingFlip(n, n->index(f->vertex(i)), depth + 1);
    }

    // The triangulation's test for an unconstrained edge: both faces finite
    // and the far corner strictly inside the circle of the face across, ties
    // settled by its symbolic perturbation.
    bool Flipable(CDT::Face_handle f, CDT::Face_handle n, int i) const
    {
        const CDT::Vertex_handle inf = cdt_.infinite_vertex();
        if (f->has_vertex(inf) || n->has_vertex(inf))
            return false;
        const P2& p = f->vertex(i)->point();
        const CGAL::Oriented_side side = K().side_of_oriented_circle_2_object()(
            n->vertex(0)->point(), n->vertex(1)->point(), n->vertex(2)->point(), p);
        if (side != CGAL::ON_ORIENTED_BOUNDARY)
            return side == CGAL::ON_POSITIVE_SIDE;
        return cdt_.side_of_oriented_circle(n, p, true) == CGAL::ON_POSITIVE_SIDE;
    }

    void InsertNodes()
    {
        CDT::Face_handle hint;
        for (const Point3& item : items_) {
            const P2 p = PlanOf(item);
            const std::uint32_t id = IdOf(item);
            const std::size_t before = cdt_.number_of_vertices();
            CDT::Vertex_handle v = InsertNode(p, hint);
            if (cdt_.number_of_vertices() == before) {
                Merge(id, v);
            } else if (CDT::Vertex_handle w = NearVertex(v); w != CDT::Vertex_handle()) {
                cdt_.remove(v);
                Merge(id, w);
                v = w;
            } else {
                v->info().id = static_cast<std::int32_t>(id);
                // Constraints end at contour and level-line nodes only; a
                // level point needs its handle once another node joins it.
                if (kind_[id] != kLevelPoint)
                    handle_[id] = v;
            }
            hint = v->face();
        }
    }

    void NoteMerges()
    {
        for (std::uint32_t id = 0; id < NodeCount(); ++id) {
            if (kind_[id] == kLeftOut)
                continue;
            const std::uint32_t r = Find(id);
            if (r != id && std::fabs(h_[r] - h_[id]) > kMergeTolerance)
                Note(ReadKey(id), "%s at (%.9g, %.9g) merged with a point of another height (%.9g kept, %.9g dropped)",
                     KindText(kind_[id]), Node(id).x, Node(id).y, h_[r], h_[id]);
        }
    }

    bool ContoursOfRepresentatives()
    {
        std::uint32_t id = 0;
        for (const auto& c : in_.contours) {
            std::vector<std::uint32_t> ids;
            for (std::size_t k = 0; k < c.size(); ++k, ++id) {
                const std::uint32_t r = Find(id);
                if (ids.empty() || ids.back() != r)
                    ids.push_back(r);
            }
            while (ids.size() > 1 && ids.front() == ids.back())
                ids.pop_back();
            if (ids.size() < 3) {
                if (contourIds_.empty()) {
                    result_.error = "the mesh outline has fewer than three distinct vertices";
                    return false;
                }
                Note(ReadKey(id), "a hole with fewer than three distinct vertices was left out");
                continue;
            }
            contourIds_.push_back(std::move(ids));
        }
        return true;
    }

    // The outline and holes as constraints. Any of them crossing another or
    // passing through a vertex makes the build take the general way.
    void ConstrainOutline()
    {
        const std::size_t before = cdt_.number_of_vertices();
        for (const auto& ids : contourIds_)
            for (std::size_t i = 0; i < ids.size(); ++i)
                cdt_.insert_constraint(handle_[ids[i]], handle_[ids[(i + 1) % ids.size()]]);
        if (cdt_.number_of_vertices() != before || cdt_.dimension() < 2) {
            simple_ = false;
            return;
        }
        for (const auto& ids : contourIds_)
            for (std::size_t i = 0; i < ids.size() && simple_; ++i)
                simple_ = cdt_.is_edge(handle_[ids[i]], handle_[ids[(i + 1) % ids.size()]]);
    }

    // A node is kept when a face inside has it as a corner. Only corners of
    // faces outside can fail that, and there are few of those: only they are
    // read, from the list the marking made when it has one.
    void KeepByDomain(const std::vector<CDT::Face_handle>* outside)
    {
        keep_.assign(NodeCount(), 1);
        auto visit = [&](CDT::Face_handle f) {
            for (int i = 0; i < 3; ++i) {
                const CDT::Vertex_handle v = f->vertex(i);
                char& keep = keep_[static_cast<std::size_t>(v->info().id)];
                if (!keep)
                    continue;
                auto c = cdt_.incident_faces(v), done = c;
                bool inside = false;
                do
                    inside = c->info().InDomain();
                while (!inside && ++c != done);
                keep = inside;
            }
        };
        if (outside != nullptr) {
            for (CDT::Face_handle f : *outside)
                if (!cdt_.is_infinite(f))
                    visit(f);
        } else {
            for (auto f = cdt_.finite_faces_begin(); f != cdt_.finite_faces_end(); ++f)
                if (!f->info().InDomain())
                    visit(f);
        }
        KeepContoursAndNoteOutside();
    }

    // Contour nodes are kept whatever the faces say; the rest not kept are noted.
    void KeepContoursAndNoteOutside()
    {
        for (const auto& ids : contourIds_)
            for (std::uint32_t id : ids)
                keep_[id] = 1;
        NoteOutside();
    }

    void NoteOutside()
    {
        for (std::uint32_t id = 0; id < NodeCount(); ++id)
            if (!keep_[id] && kind_[id] != kLeftOut && rep_[id] == id)
                Note(OutsideKey(id), "a point outside the mesh outline at (%.9g, %.9g) was left out", Node(id).x,
                     Node(id).y);
    }

    void BuildOutlineTriangulation()
    {
        if (outlineBuilt_)
            return;
        outlineBuilt_ = true;
        for (const auto& ids : contourIds_)
            for (std::size_t i = 0; i < ids.size(); ++i)
                outline_.insert_constraint(Pos(ids[i]), Pos(ids[(i + 1) % ids.size()]));
        MarkNesting(outline_);
    }

    bool InsideOutline(const P2& p, CDT::Face_handle& hint) const
    {
        CDT::Locate_type lt;
        int li;
        CDT::Face_handle f = outline_.locate(p, lt, li, hint);
        hint = f;
        switch (lt) {
        case CDT::VERTEX:
            return true;
        case CDT::EDGE:
            return f->info().InDomain() || f->neighbor(li)->info().InDomain();
        case CDT::FACE:
            return f->info().InDomain();
        default:
            return false;
        }
    }

    void KeepByLocation()
    {
        keep_.assign(NodeCount(), 0);
        for (const auto& ids : contourIds_)
            for (std::uint32_t id : ids)
                keep_[id] = 1;
        CDT::Face_handle hint;
        for (const Point3& item : items_)
            if (const std::uint32_t id = IdOf(item); !keep_[id] && rep_[id] == id && InsideOutline(PlanOf(item), hint))
                keep_[id] = 1;
        NoteOutside();
    }

    // The kept representatives alone, with the outline and holes.
    void Retriangulate()
    {
        cdt_.clear();
        placed_.clear();  // every vertex stands at its own node from here
        std::vector<std::pair<P2, VInfo>> pts;
        for (std::uint32_t id = 0; id < NodeCount(); ++id)
            if (keep_[id] && rep_[id] == id)
                pts.emplace_back(Pos(id), VInfo{static_cast<std::int32_t>(id)});
        cdt_.insert(pts.begin(), pts.end());
        for (auto v = cdt_.finite_vertices_begin(); v != cdt_.finite_vertices_end(); ++v)
            handle_[static_cast<std::size_t>(v->info().id)] = v;
        for (const auto& ids : contourIds_)
            for (std::size_t i = 0; i < ids.size(); ++i)
                cdt_.insert_constraint(handle_[ids[i]], handle_[ids[(i + 1) % ids.size()]]);
    }

    // Segments of the level lines between kept nodes, in input order.
    template <typename Visit>
    void ForEachLineSegment(Visit visit)
    {
        std::uint32_t begin = firstLineNode_;
        for (std::uint32_t end : lineEnds_) {
            std::uint32_t last = kNone;
            for (std::uint32_t id = begin; id < end; ++id) {
                if (kind_[id] == kLeftOut)
                    continue;
                const std::uint32_t r = Find(id);
                if (last != kNone && last != r && keep_[last] && keep_[r])
                    visit(last, r);
                last = r;
            }
            begin = end;
        }
    }

    void ConstrainLevelLines()
    {
        ForEachLineSegment([&](std::uint32_t a, std::uint32_t b) {
            cdt_.insert_constraint(handle_[a], handle_[b]);
            lineConstraints_ = true;
        });
    }

    // A vertex made where two constraints cross takes its height along the
    // earlier constraint (outline edges first, then level lines in order).
    // True when there was any.
    bool HeightsOfCrossings()
    {
        std::vector<CDT::Vertex_handle> made;
        for (auto v = cdt_.finite_vertices_begin(); v != cdt_.finite_vertices_end(); ++v)
            if (v->info().id < 0)
                made.push_back(v);
        if (made.empty())
            return false;
        crossings_.reserve(made.size());
        std::size_t count = 0;
        for (const auto& ids : contourIds_)
            count += ids.size();
        ForEachLineSegment([&](std::uint32_t, std::uint32_t) { ++count; });
        std::vector<std::pair<std::uint32_t, std::uint32_t>> segments;
        segments.reserve(count);
        for (const auto& ids : contourIds_)
            for (std::size_t i = 0; i < ids.size(); ++i)
                segments.emplace_back(ids[i], ids[(i + 1) % ids.size()]);
        ForEachLineSegment([&](std::uint32_t a, std::uint32_t b) { segments.emplace_back(a, b); });
        // The distance and the height along segment k, as the rule below
        // reads them.
        const auto along = [&](std::size_t k, double px, double py, double& t) {
            const MeshNode &na = Node(segments[k].first), &nb = Node(segments[k].second);
            const double ax = na.x, ay = na.y;
            const double dx = nb.x - ax, dy = nb.y - ay, len2 = dx * dx + dy * dy;
            t = std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0, 1.0);
            const double ex = ax + t * dx - px, ey = ay + t * dy - py;
            return std::hypot(ex, ey);
        };
        const auto box = [&](std::size_t k, double& x0, double& y0, double& x1, double& y1) {
            const MeshNode &na = Node(segments[k].first), &nb = Node(segments[k].second);
            x0 = std::min(na.x, nb.x), x1 = std::max(na.x, nb.x);
            y0 = std::min(na.y, nb.y), y1 = std::max(na.y, nb.y);
        };
        // The segments within kCrossingReach of each crossing, in segment
        // order: crossings are far fewer than segments, so the crossings are
        // binned and each segment looks for those near it, rather than every
        // segment binned for a search from each crossing.
        std::vector<std::uint32_t> first, close;
        std::vector<double> distance;
        CloseSegments(made, segments.size(), box, along, first, close, distance);
        // The search from the crossing, for one whose nearest segment lies
        // too far for the margin to be known from those close to it.
        std::optional<SegmentGrid> grid;
        std::vector<std::uint32_t> near;
        for (std::size_t m = 0; m < made.size(); ++m) {
            const CDT::Vertex_handle v = made[m];
            const double px = v->point().x(), py = v->point().y();
            // The rule: the segments in order, a later one taken only when
            // nearer by more than 1e-9. Segments farther than the nearest by
            // more than a few times that never decide it, so only those
            // within a margin of the nearest are walked.
            double nearest = INFINITY;
            for (std::uint32_t i = first[m]; i < first[m + 1]; ++i)
                nearest = std::min(nearest, distance[i]);
            if (nearest + kCrossingMargin <= kCrossingReach) {
                near.clear();
                for (std::uint32_t i = first[m]; i < first[m + 1]; ++i)
                    if (distance[i] <= nearest + kCrossingMargin)
                        near.push_back(close[i]);
            } else {
                if (!grid)
                    grid.emplace(segments.size(), box);
                grid->Near(px, py, kCrossingMargin, [&](std::size_t k) {
                    double t;
                    return along(k, px, py, t);
                }, near);
            }
            double h = 0.0, best = INFINITY;
            for (const std::uint32_t k : near) {
                double t;
                const double d = along(k, px, py, t);
                if (d < best - 1e-9) {
                    best = d;
                    const auto [a, b] = segments[k];
                    h = h_[a] + t * (h_[b] - h_[a]);
                }
            }
            v->info().id = static_cast<std::int32_t>(NodeCount() + crossings_.size());
            crossings_.push_back({px, py, h});
        }
        return true;
    }

    // For each crossing m of `made`, the segments within kCrossingReach of
    // it, in segment order, with their distances (as `along` reads them):
    // entries first[m] up to first[m + 1] of `close` and `distance`.
    template <class Box, class Along>
    static void CloseSegments(const std::vector<CDT::Vertex_handle>& made, std::size_t segments, Box&& box,
                              Along&& along, std::vector<std::uint32_t>& first, std::vector<std::uint32_t>& close,
                              std::vector<double>& distance)
    {
        const std::size_t n = made.size();
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const CDT::Vertex_handle& v : made) {
            x0 = std::min(x0, v->point().x()), x1 = std::max(x1, v->point().x());
            y0 = std::min(y0, v->point().y()), y1 = std::max(y1, v->point().y());
        }
        const double w = x1 - x0, h = y1 - y0;
        double side = std::max(std::sqrt(w * h / static_cast<double>(n)), std::max(w, h) / 4096.0);
        if (!std::isfinite(side) || side <= 0)
            side = 1.0;
        const auto nx = std::clamp<long>(static_cast<long>(w / side) + 1, 1, 4096);
        const auto ny = std::clamp<long>(static_cast<long>(h / side) + 1, 1, 4096);
        const auto index = [](double at, long cells) {
            const double f = std::floor(at);
            return f >= 0 ? (f < static_cast<double>(cells) ? static_cast<long>(f) : cells - 1) : 0L;  // NaN: 0
        };
        const auto cx = [&](double x) { return index((x - x0) / side, nx); };
        const auto cy = [&](double y) { return index((y - y0) / side, ny); };
        // The crossings by cell, counted into place, each with its position
        // beside it: the pass over the segments reads no vertex.
        std::vector<std::uint32_t> start(static_cast<std::size_t>(nx * ny) + 1, 0), inCell(n);
        std::vector<P2> cellPoint(n);
        for (const CDT::Vertex_handle& v : made)
            ++start[static_cast<std::size_t>(cy(v->point().y()) * nx + cx(v->point().x())) + 1];
        for (std::size_t c = 1; c < start.size(); ++c)
            start[c] += start[c - 1];
        {
            std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
            for (std::uint32_t m = 0; m < n; ++m) {
                const P2& p = made[m]->point();
                const std::uint32_t at = fill[static_cast<std::size_t>(cy(p.y()) * nx + cx(p.x()))]++;
                inCell[at] = m;
                cellPoint[at] = p;
            }
        }
        // Each segment's box, widened past the reach (the distance as read
        // may fall a rounding short of the true one), meets the crossings
        // that may lie within the reach of it.
        // Long segments across many cells (a few lines across the whole
        // site) would make this slower than the search from each crossing:
        // past a budget of cells, every crossing is left to that search.
        constexpr double kWiden = 2 * kCrossingReach;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;  // crossing, segment
        std::vector<double> pairDistance;
        const std::size_t budget = 16 * (segments + n);
        std::size_t visits = 0;
        first.assign(n + 1, 0);
        for (std::size_t k = 0; k < segments; ++k) {
            double b[4];
            box(k, b[0], b[1], b[2], b[3]);
            b[0] -= kWiden, b[1] -= kWiden, b[2] += kWiden, b[3] += kWiden;
            if (b[2] < x0 || b[0] > x1 || b[3] < y0 || b[1] > y1)
                continue;
            const long cx0 = cx(b[0]), cx1 = cx(b[2]), cy0 = cy(b[1]), cy1 = cy(b[3]);
            visits += static_cast<std::size_t>((cx1 - cx0 + 1) * (cy1 - cy0 + 1));
            if (visits > budget)
                return;  // none close: each crossing searched for on its own
            for (long j = cy0; j <= cy1; ++j)
                for (long i = cx0; i <= cx1; ++i) {
                    const std::size_t c = static_cast<std::size_t>(j * nx + i);
                    for (std::uint32_t e = start[c]; e < start[c + 1]; ++e) {
                        const P2& p = cellPoint[e];
                        if (p.x() < b[0] || p.x() > b[2] || p.y() < b[1] || p.y() > b[3])
                            continue;
                        double t;
                        const double d = along(k, p.x(), p.y(), t);
                        if (d <= kCrossingReach) {
                            pairs.emplace_back(inCell[e], static_cast<std::uint32_t>(k));
                            pairDistance.push_back(d);
                        }
                    }
                }
        }
        // By crossing, each one's segments still in segment order.
        for (const auto& pr : pairs)
            ++first[pr.first + 1];
        for (std::size_t m = 1; m <= n; ++m)
            first[m] += first[m - 1];
        close.resize(pairs.size());
        distance.resize(pairs.size());
        std::vector<std::uint32_t> fill(first.begin(), first.end() - 1);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const std::uint32_t at = fill[pairs[i].first]++;
            close[at] = pairs[i].second;
            distance[at] = pairDistance[i];
        }
    }

    // Every contour edge still one edge of the triangulation: no crossing lies on it.
    bool ContoursWhole() const
    {
        for (const auto& ids : contourIds_)
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (!cdt_.is_edge(handle_[ids[i]], handle_[ids[(i + 1) % ids.size()]]))
                    return false;
        return true;
    }

    void MarkDomainByOutline()
    {
        BuildOutlineTriangulation();
        CDT::Face_handle hint;
        for (auto f = cdt_.all_faces_begin(); f != cdt_.all_faces_end(); ++f)
            f->info().nesting = 0;
        for (auto f = cdt_.finite_faces_begin(); f != cdt_.finite_faces_end(); ++f) {
            const P2 c = CGAL::centroid(f->vertex(0)->point(), f->vertex(1)->point(), f->vertex(2)->point());
            f->info().nesting = InsideOutline(c, hint) ? 1 : 0;
        }
    }

    // Faces the level lines made (nesting -1) take the side of a labelled
    // neighbour: the same across any edge but an outline edge, the other
    // across it. They are labelled as the body's pass meets them or reads
    // them as neighbours, a whole region of new faces at a time, rather than
    // in a pass of their own over every face: the sides are the true ones
    // whichever labelled neighbour a region starts from.
    void PrepareLabels()
    {
        if (!lineConstraints_)
            return;  // the flood over the outline labelled every face
        labelPending_ = true;
        if (LinesInside())
            return;
        auto key = [](std::uint32_t a, std::uint32_t b) {
            return a < b ? static_cast<std::uint64_t>(a) << 32 | b : static_cast<std::uint64_t>(b) << 32 | a;
        };
        for (const auto& ids : contourIds_)
            for (std::size_t i = 0; i < ids.size(); ++i)
                outlineEdges_.insert(key(ids[i], ids[(i + 1) % ids.size()]));
    }

    // Level lines that touch no contour lie wholly inside, and so does every
    // face they made: a line's ends are kept nodes (inside, or on a contour
    // only as a contour vertex), and to leave the inside it would have to
    // cross a contour edge (a crossing on it splits it) or pass through a
    // contour vertex (a constrained edge there besides the contour's own).
    // When neither happened, the faces the lines made are labelled inside as
    // met, without a flood from a neighbour.
    bool LinesInside()
    {
        if (!ContoursWhole())
            return false;
        std::unordered_map<std::uint32_t, std::uint32_t> ends;  // contour edges at each contour vertex
        for (const auto& ids : contourIds_)
            for (std::uint32_t id : ids)
                ends[id] += 2;
        for (const auto& [id, count] : ends) {
            const CDT::Vertex_handle v = handle_[id];
            std::uint32_t constrained = 0;
            auto f = cdt_.incident_faces(v), done = f;
            do
                constrained += f->is_constrained(CDT::cw(f->index(v))) ? 1 : 0;
            while (++f != done);
            if (constrained != count)
                return false;
        }
        linesInside_ = true;
        return true;
    }

    bool OutlineEdge(CDT::Face_handle f, int i) const
    {
        if (!f->is_constrained(i))
            return false;
        const CDT::Vertex_handle a = f->vertex(CDT::ccw(i)), b = f->vertex(CDT::cw(i));
        if (cdt_.is_infinite(a) || cdt_.is_infinite(b))
            return false;
        // Contours are represented by their own nodes, which come before
        // every level-line node.
        const auto ia = static_cast<std::uint32_t>(a->info().id), ib = static_cast<std::uint32_t>(b->info().id);
        if (ia >= firstLineNode_ || ib >= firstLineNode_)
            return false;
        const std::uint64_t k = ia < ib ? static_cast<std::uint64_t>(ia) << 32 | ib : static_cast<std::uint64_t>(ib) << 32 | ia;
        return outlineEdges_.count(k) > 0;
    }

    // The face's side, its region of new faces labelled first when it is one.
    const FMark& Labelled(CDT::Face_handle f)
    {
        if (labelPending_ && f->info().nesting == -1) {
            if (linesInside_)
                f->info().nesting = 1;
            else
                LabelRegion(f);
        }
        return f->info();
    }

    // The new faces reachable from `f` through new faces take their sides
    // from the first labelled neighbour found; with none (not met in
    // practice), they stay unlabelled, outside. Only the flood's front is
    // held, as the triangulation is at its largest.
    void LabelRegion(CDT::Face_handle f)
    {
        constexpr std::int8_t kQueued = -2, kNoSide = -3;
        std::vector<CDT::Face_handle>& stack = regionFaces_;
        CDT::Face_handle seed;
        std::int8_t side = 0;
        f->info().nesting = kQueued;
        stack.assign(1, f);
        while (!stack.empty()) {
            const CDT::Face_handle g = stack.back();
            stack.pop_back();
            for (int i = 0; i < 3; ++i) {
                const CDT::Face_handle n = g->neighbor(i);
                const std::int8_t m = n->info().nesting;
                if (m == -1) {
                    n->info().nesting = kQueued;
                    stack.push_back(n);
                } else if (m >= 0 && seed == CDT::Face_handle()) {
                    seed = g;
                    side = static_cast<std::int8_t>(m ^ (OutlineEdge(g, i) ? 1 : 0));
                }
            }
        }
        if (seed == CDT::Face_handle()) {
            seed = f;
            side = kNoSide;
        }
        seed->info().nesting = side;
        stack.assign(1, seed);
        while (!stack.empty()) {
            const CDT::Face_handle g = stack.back();
            stack.pop_back();
            for (int i = 0; i < 3; ++i) {
                const CDT::Face_handle n = g->neighbor(i);
                if (n->info().nesting != kQueued)
                    continue;
                n->info().nesting =
                    side == kNoSide ? kNoSide : static_cast<std::int8_t>(g->info().nesting ^ (OutlineEdge(g, i) ? 1 : 0));
                stack.push_back(n);
            }
        }
    }

    static double SignedArea(const std::vector<Point3>& v, const std::vector<std::uint32_t>& loop)
    {
        double a = 0.0;
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const Point3 &p = v[loop[i]], &q = v[loop[(i + 1) % loop.size()]];
            a += p.x * q.y - q.x * p.y;
        }
        return a / 2.0;
    }

    static bool InLoop(const std::vector<Point3>& v, const std::vector<std::uint32_t>& loop, Point3 p)
    {
        bool in = false;
        for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
            const Point3 &a = v[loop[i]], &b = v[loop[j]];
            if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
                in = !in;
        }
        return in;
    }

    // Fetches the corners of a face some faces ahead of the one being read.
    static void PrefetchCorners(CDT::Face_handle f)
    {
        for (int i = 0; i < 3; ++i)
            __builtin_prefetch(&*f->vertex(i));
    }


    // The common case: distinct nodes, none two within twice the merge
    // tolerance, contours and level lines meeting only at their ends. The
    // compact triangulation gives the same triangles as the general one for
    // a fraction of its time and memory. False, with the builder as it was
    // before, for anything else: the general way then starts from the beginning.
    bool RunCompact()
    {
        const std::size_t notesBefore = notes_.size();
        if (CompactTriangulation())
            return true;
        notes_.resize(notesBefore);
        for (auto it = renamed_.rbegin(); it != renamed_.rend(); ++it)
            items_[it->first].z = it->second;
        for (std::uint32_t i = 0; i < rep_.size(); ++i)
            rep_[i] = i;
        contourIds_.clear();
        keep_.clear();
        lineConstraints_ = false;
        simple_ = true;
        result_ = MeshBuildResult{};
        plan_.Clear();
        std::vector<std::uint32_t>().swap(vertexOf_);
        return false;
    }

    bool CompactTriangulation()
    {
        // Nodes at one position merge as they would in the general
        // triangulation: in the same order, the same representatives.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> same;
        if (items_.empty() || !plan_.Build(&items_[0].x, sizeof(Point3) / sizeof(double), items_.size(), &same))
            return false;
        // The nearest node to each lies across a Delaunay edge: a node within
        // the tolerance of another, in x and in y, is within twice it across one.
        const std::size_t triangles = plan_.TriangleCount();
        for (std::size_t t = 0; t < triangles; ++t) {
            if (plan_.IsGhost(t))
                continue;
            for (int i = 0; i < 3; ++i) {
                const Point3 &p = items_[plan_.Vertex(t, i)], &q = items_[plan_.Vertex(t, (i + 1) % 3)];
                if (std::fabs(p.x - q.x) <= 2 * kMergeTolerance && std::fabs(p.y - q.y) <= 2 * kMergeTolerance)
                    return false;
            }
        }
        vertexOf_.assign(NodeCount(), kNone);
        for (std::uint32_t k = 0; k < items_.size(); ++k)
            vertexOf_[IdOf(items_[k])] = k;
        for (const auto& [i, v] : same) {
            const std::uint32_t id = IdOf(items_[i]), r = IdOf(items_[v]);
            vertexOf_[id] = v;
            if (id < r) {
                rep_[r] = id;
                renamed_.emplace_back(v, r);
                items_[v].z = id;
            } else {
                rep_[id] = r;
            }
        }
        NoteMerges();
        if (!ContoursOfRepresentatives())
            return false;
        // Each contour edge a constraint of its own, none shared; one through
        // level nodes is split at them, as the general way splits it.
        std::unordered_set<std::uint64_t> edges;
        std::size_t constraints = 0;
        for (const auto& ids : contourIds_)
            for (std::size_t i = 0; i < ids.size(); ++i)
                if (!ConstrainContourEdge(vertexOf_[ids[i]], vertexOf_[ids[(i + 1) % ids.size()]], edges, constraints))
                    return false;
        std::vector<std::uint32_t> outside;
        const bool complete = MarkCompactNesting(constraints, outside);
        KeepByCompactDomain(complete ? &outside : nullptr);
        // Level lines keep the sides: the triangles a segment crosses lie on
        // one side of the outline and those replacing them take that side.
        bool clean = true;
        ForEachLineSegment([&](std::uint32_t a, std::uint32_t b) {
            clean = clean && plan_.Constrain(vertexOf_[a], vertexOf_[b]);
            lineConstraints_ = true;
        });
        return clean;
    }

    // The contour edge between vertices a and b as constraints, in pieces
    // between the level nodes lying on it. A piece shared with another
    // contour edge, a crossing, or a contour node on the edge: false.
    bool ConstrainContourEdge(std::uint32_t a, std::uint32_t b, std::unordered_set<std::uint64_t>& edges,
                              std::size_t& constraints)
    {
        const auto once = [&](std::uint32_t u, std::uint32_t v) {
            return edges.insert(u < v ? std::uint64_t{u} << 32 | v : std::uint64_t{v} << 32 | u).second;
        };
        for (;;) {
            std::uint32_t through = PlanTriangulation::kNoVertex;
            if (plan_.Constrain(a, b, &through)) {
                ++constraints;
                return once(a, b);
            }
            if (through == PlanTriangulation::kNoVertex || IdOf(items_[through]) < firstLineNode_ ||
                !plan_.Constrain(a, through) || !once(a, through))
                return false;
            ++constraints;
            // The general way then takes the outline as split: its body is
            // not trusted, and this one must not be either.
            simple_ = false;
            a = through;
        }
    }

    static constexpr std::uint8_t kUnmarked = 0xFF;

    // As MarkNesting: the parity of the constraints crossed from the outside,
    // in each triangle's mark; the triangles outside in `outside`, true when
    // that list is complete.
    bool MarkCompactNesting(std::size_t constraints, std::vector<std::uint32_t>& outside)
    {
        const std::size_t triangles = plan_.TriangleCount();
        for (std::size_t t = 0; t < triangles; ++t)
            plan_.Mark(t) = kUnmarked;
        std::vector<std::uint32_t> border, stack;  // border: half-edges 3 * triangle + edge
        auto flood = [&](std::uint32_t start, std::uint8_t level) {
            plan_.Mark(start) = level;
            stack.push_back(start);
            while (!stack.empty()) {
                const std::uint32_t t = stack.back();
                stack.pop_back();
                if (level == 0)
                    outside.push_back(t);
                for (int i = 0; i < 3; ++i) {
                    const auto n = static_cast<std::uint32_t>(plan_.Neighbor(t, i));
                    if (plan_.Mark(n) != kUnmarked)
                        continue;
                    if (plan_.Constrained(t, i)) {
                        border.push_back(3 * t + static_cast<std::uint32_t>(i));
                    } else {
                        plan_.Mark(n) = level;
                        stack.push_back(n);
                    }
                }
            }
        };
        flood(static_cast<std::uint32_t>(plan_.TriangleAt(plan_.Ghost())), 0);
        // Every constraint with the outside on one side, once: every region
        // not reached yet lies one crossing in.
        std::size_t oneSided = 0;
        for (std::uint32_t h : border)
            oneSided += plan_.Mark(plan_.Neighbor(h / 3, static_cast<int>(h % 3))) == kUnmarked;
        if (oneSided == constraints) {
            for (std::size_t t = 0; t < triangles; ++t)
                if (plan_.Mark(t) == kUnmarked)
                    plan_.Mark(t) = 1;
            return true;
        }
        for (std::size_t k = 0; k < border.size(); ++k) {
            const std::uint32_t h = border[k];
            const auto n = static_cast<std::uint32_t>(plan_.Neighbor(h / 3, static_cast<int>(h % 3)));
            if (plan_.Mark(n) == kUnmarked)
                flood(n, static_cast<std::uint8_t>(plan_.Mark(h / 3) ^ 1));
        }
        return false;
    }

    // As KeepByDomain: a node is kept when a triangle inside has it as a corner.
    void KeepByCompactDomain(const std::vector<std::uint32_t>* outside)
    {
        keep_.assign(NodeCount(), 1);
        auto visit = [&](std::uint32_t t) {
            for (int i = 0; i < 3; ++i) {
                const std::uint32_t v = plan_.Vertex(t, i);
                char& keep = keep_[IdOf(items_[v])];
                if (!keep)
                    continue;
                std::uint32_t f = t;
                bool inside = false;
                do {
                    const int j = plan_.Vertex(f, 0) == v ? 0 : plan_.Vertex(f, 1) == v ? 1 : 2;
                    inside = plan_.Mark(f) == 1;
                    f = static_cast<std::uint32_t>(plan_.Neighbor(f, (j + 1) % 3));
                } while (!inside && f != t);
                keep = inside;
            }
        };
        if (outside != nullptr) {
            for (std::uint32_t t : *outside)
                if (!plan_.IsGhost(t))
                    visit(t);
        } else {
            for (std::uint32_t t = 0; t < plan_.TriangleCount(); ++t)
                if (plan_.Mark(t) != 1 && !plan_.IsGhost(t))
                    visit(t);
        }
        KeepContoursAndNoteOutside();
    }

    // The body from the compact triangulation: the top's vertices numbered in
    // the (spatial) order of the nodes, written over the nodes in place.
    void BuildCompactBody()
    {
        Body& body = result_.body;
        body.heightField = true;
        ReleaseNodeTable();
        const std::size_t triangles = plan_.TriangleCount(), nodes = items_.size();
        std::vector<std::uint32_t>& top = vertexOf_;
        top.assign(nodes, kNone);
        std::size_t faces = 0;
        for (std::size_t t = 0; t < triangles; ++t)
            if (plan_.Mark(t) == 1) {
                ++faces;
                for (int i = 0; i < 3; ++i)
                    top[plan_.Vertex(t, i)] = 0;
            }
        std::uint32_t used = 0;
        for (std::size_t k = 0; k < nodes; ++k)
            if (top[k] == 0) {
                top[k] = used;
                items_[used++] = items_[k];  // its node id stays in z
            }
        items_.resize(used);
        body.vertices.swap(items_);
        const std::size_t contourNodes = ContourNodes();
        body.vertices.reserve(used + contourNodes);
        body.faces.reserve(faces + contourNodes, 3 * faces + 5 * contourNodes);
        std::unordered_map<std::uint32_t, std::uint32_t> next;  // boundary edge a -> b, inside on the left
        bool pinched = false;
        constexpr std::size_t kBatch = 3 * 4096;
        std::vector<std::uint32_t> corners(kBatch);
        std::size_t batch = 0;
        for (std::size_t t = 0; t < triangles; ++t) {
            if (plan_.Mark(t) != 1)
                continue;
            for (int i = 0; i < 3; ++i)
                corners[batch + static_cast<std::size_t>(i)] = top[plan_.Vertex(t, i)];
            batch += 3;
            if (batch == kBatch) {
                body.faces.AddTriangles(corners);
                batch = 0;
            }
            // Only the outline's constraints divide the inside from the outside.
            for (int i = 0; i < 3; ++i)
                if (plan_.Constrained(t, i) && plan_.Mark(plan_.Neighbor(t, i)) != 1)
                    pinched |= !next.emplace(top[plan_.Vertex(t, (i + 1) % 3)], top[plan_.Vertex(t, (i + 2) % 3)])
                                    .second;
        }
        body.faces.AddTriangles(std::span(corners).first(batch));
        plan_.Clear();
        std::vector<std::uint32_t>().swap(vertexOf_);
        HeightsOfTop();
        SkirtAndBottom(next, pinched);
    }

    // Only the triangulation and the heights are needed to write the body.
    void ReleaseNodeTable()
    {
        std::vector<CDT::Vertex_handle>().swap(handle_);
        std::vector<std::uint32_t>().swap(rep_);
        std::vector<char>().swap(keep_);
        std::vector<std::uint8_t>().swap(kind_);
    }

    // Room for the skirt and the bottom beside the top: without crossings the
    // boundary runs along the contours.
    std::size_t ContourNodes() const
    {
        std::size_t contourNodes = 16;
        for (const auto& ids : contourIds_)
            contourNodes += ids.size();
        return contourNodes;
    }

    void BuildBody()
    {
        Body& body = result_.body;
        body.heightField = true;
        ReleaseNodeTable();
        // A corner is numbered when first met and only its node id is kept
        // meanwhile: its place and height are written once the triangulation
        // has gone, so that the body's vertices need no room of their own
        // while it is at its largest.
        std::vector<std::uint32_t> topIds;
        topIds.reserve(cdt_.number_of_vertices());
        auto topIndex = [&](CDT::Vertex_handle v) {
            if (v->info().top == kNone) {
                v->info().top = static_cast<std::uint32_t>(topIds.size());
                topIds.push_back(static_cast<std::uint32_t>(v->info().id));
            }
            return v->info().top;
        };
        // Sized once for the top, the skirt and the bottom: growing arrays of
        // millions of entries would copy them and touch fresh memory again.
        const std::size_t contourNodes = ContourNodes();
        const std::size_t faces = cdt_.number_of_faces();
        const std::size_t vertexRoom = cdt_.number_of_vertices() + contourNodes;
        body.vertices.swap(items_);
        // The nodes' room is empty by now; where the crossings need more,
        // it went back before their heights were found, and the larger room
        // is taken once the triangulation has gone.
        if (body.vertices.capacity() < vertexRoom)
            std::vector<Point3>().swap(body.vertices);
        body.faces.reserve(faces + contourNodes, 3 * faces + 5 * contourNodes);
        std::unordered_map<std::uint32_t, std::uint32_t> next;  // boundary edge a -> b, inside on the left
        bool pinched = false;
        // Triangles pass to the body in batches that stay in cache.
        constexpr std::size_t kBatch = 3 * 4096;
        std::vector<std::uint32_t> corners(kBatch);
        std::size_t batch = 0;
        // The faces lie in storage order, their corners scattered: fetch the
        // corners some faces ahead so that the misses overlap.
        constexpr int kAhead = 16;
        const auto end = cdt_.all_faces_end();
        auto ahead = cdt_.all_faces_begin();
        for (int k = 0; k < kAhead && ahead != end; ++k, ++ahead)
            PrefetchCorners(ahead);
        for (auto f = cdt_.all_faces_begin(); f != end; ++f) {
            if (ahead != end)
                PrefetchCorners(ahead++);
            if (!Labelled(f).InDomain() || cdt_.is_infinite(f))
                continue;
            corners[batch] = topIndex(f->vertex(0));
            corners[batch + 1] = topIndex(f->vertex(1));
            corners[batch + 2] = topIndex(f->vertex(2));
            batch += 3;
            if (batch == kBatch) {
                body.faces.AddTriangles(corners);
                batch = 0;
            }
            for (int i = 0; i < 3; ++i) {
                // Without crossings only the outline's constrained edges divide
                // the inside from the outside: other neighbours need no look.
                if (simple_ && !f->is_constrained(i))
                    continue;
                // With the level lines wholly inside, a constrained edge with
                // an end that is no contour node (a level-line node or a
                // crossing) has the inside on both sides: the neighbour, far
                // off in storage, need not be read.
                if (linesInside_ && (static_cast<std::uint32_t>(f->vertex(CDT::ccw(i))->info().id) >= firstLineNode_ ||
                                     static_cast<std::uint32_t>(f->vertex(CDT::cw(i))->info().id) >= firstLineNode_))
                    continue;
                CDT::Face_handle n = f->neighbor(i);
                if (Labelled(n).InDomain() && !cdt_.is_infinite(n))
                    continue;
                pinched |= !next.emplace(topIndex(f->vertex(CDT::ccw(i))), topIndex(f->vertex(CDT::cw(i)))).second;
            }
        }
        body.faces.AddTriangles(std::span(corners).first(batch));
        // The triangulation is no longer needed: give its memory back before
        // the top's vertices, the skirt and the bottom are added.
        cdt_.clear();
        if (body.vertices.capacity() < vertexRoom) {
            // Fresh room (the crossings outgrew the nodes'): mapped in one go.
            body.vertices.reserve(vertexRoom);
            HostMemory::PrepareForWrite(body.vertices.data(), vertexRoom * sizeof(Point3));
        }
        TopVertices(topIds);
        SkirtAndBottom(next, pinched);
    }

    // The top's vertices from their node ids in order of number: a node's
    // place is its input's, a crossing's its own.
    void TopVertices(std::vector<std::uint32_t>& topIds)
    {
        Body& body = result_.body;
        const std::size_t nodes = h_.size();
        std::sort(placed_.begin(), placed_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The ids come in the order the faces met them, scattered over the
        // input and the heights: fetch both some vertices ahead.
        constexpr std::size_t kAhead = 16;
        const auto* first = static_cast<const unsigned char*>(levelNodes_.first);
        for (std::size_t t = 0; t < topIds.size(); ++t) {
            if (t + kAhead < topIds.size())
                if (const std::uint32_t ahead = topIds[t + kAhead]; ahead < nodes) {
                    __builtin_prefetch(h_.data() + ahead);
                    if (linesInOrder_ && ahead >= firstLineNode_)
                        __builtin_prefetch(first + (ahead - firstLineNode_) * levelNodes_.stride);
                }
            const std::uint32_t id = topIds[t];
            if (id < nodes) {
                double x, y;
                const auto at = std::lower_bound(placed_.begin(), placed_.end(), id,
                                                 [](const auto& e, std::uint32_t k) { return e.first < k; });
                if (at != placed_.end() && at->first == id) {
                    x = at->second.x(), y = at->second.y();
                } else {
                    const MeshNode m = Node(id);
                    x = m.x, y = m.y;
                }
                body.vertices.push_back({x, y, in_.baseZ + h_[id]});
            } else {
                const Point3& c = crossings_[id - nodes];
                body.vertices.push_back({c.x, c.y, in_.baseZ + c.z});
            }
        }
        std::vector<std::uint32_t>().swap(topIds);
        std::vector<double>().swap(h_);
        std::vector<Point3>().swap(crossings_);
        std::vector<std::pair<std::uint32_t, P2>>().swap(placed_);
    }

    // The top's vertices hold their node ids in z until here.
    void HeightsOfTop()
    {
        Body& body = result_.body;
        constexpr std::size_t kHeightsAhead = 16;
        const std::size_t topVertices = body.vertices.size();
        const std::size_t nodes = h_.size();
        for (std::size_t t = 0; t < topVertices; ++t) {
            if (t + kHeightsAhead < topVertices)
                if (const auto ahead = static_cast<std::size_t>(body.vertices[t + kHeightsAhead].z); ahead < nodes)
                    __builtin_prefetch(h_.data() + ahead);
            Point3& p = body.vertices[t];
            const auto id = static_cast<std::size_t>(p.z);
            p.z = in_.baseZ + (id < nodes ? h_[id] : crossings_[id - nodes].z);
        }
        std::vector<double>().swap(h_);
        std::vector<Point3>().swap(crossings_);
    }

    // The body below the top: `next` holds the boundary edges a -> b with the
    // inside on their left; `pinched` tells a vertex where two boundary edges start.
    void SkirtAndBottom(const std::unordered_map<std::uint32_t, std::uint32_t>& next, bool pinched)
    {
        Body& body = result_.body;
        result_.topTriangles = body.faces.size();
        if (body.faces.empty())
            return;
        // Skirt: one vertical quad per boundary edge down to the bottom level.
        const double zBottom = in_.baseZ - in_.skirt;
        double lowestTop = INFINITY;
        for (const Point3& p : body.vertices)
            lowestTop = std::min(lowestTop, p.z);
        std::unordered_map<std::uint32_t, std::uint32_t> bottom;
        auto bottomIndex = [&](std::uint32_t t) {
            auto it = bottom.find(t);
            if (it != bottom.end())
                return it->second;
            const Point3 p = body.vertices[t];
            body.vertices.push_back({p.x, p.y, zBottom});
            return bottom[t] = static_cast<std::uint32_t>(body.vertices.size() - 1);
        };
        std::vector<std::vector<std::uint32_t>> loops;
        std::vector<std::uint32_t> starts;
        for (const auto& [a, b] : next)
            starts.push_back(a);
        std::sort(starts.begin(), starts.end());
        std::unordered_map<std::uint32_t, bool> used;
        bool cycles = true;
        for (std::uint32_t s : starts) {
            if (used[s])
                continue;
            std::vector<std::uint32_t> loop;
            std::uint32_t a = s;
            while (!used[a]) {
                used[a] = true;
                loop.push_back(a);
                auto it = next.find(a);
                if (it == next.end())
                    break;
                a = it->second;
            }
            cycles &= a == s;
            loops.push_back(std::move(loop));
        }
        for (const auto& loop : loops)
            for (std::size_t i = 0; i < loop.size(); ++i) {
                const std::uint32_t a = loop[i], b = loop[(i + 1) % loop.size()];
                Face side;
                side.contours.push_back({bottomIndex(a), bottomIndex(b), b, a});
                body.faces.push_back(side);
            }
        // Bottom: each outer loop (counter-clockwise from above) with the holes
        // it encloses, reversed so that it faces downwards.
        std::vector<std::size_t> outers, holes;
        for (std::size_t i = 0; i < loops.size(); ++i)
            (SignedArea(body.vertices, loops[i]) > 0 ? outers : holes).push_back(i);
        std::vector<Face> bottoms(outers.size());
        for (std::size_t k = 0; k < outers.size(); ++k) {
            std::vector<std::uint32_t> c;
            for (auto it = loops[outers[k]].rbegin(); it != loops[outers[k]].rend(); ++it)
                c.push_back(bottomIndex(*it));
            bottoms[k].contours.push_back(std::move(c));
        }
        for (std::size_t h : holes) {
            std::size_t owner = 0;
            for (std::size_t k = 0; k < outers.size(); ++k)
                if (InLoop(body.vertices, loops[outers[k]], body.vertices[loops[h][0]])) {
                    owner = k;
                    break;
                }
            if (bottoms.empty())
                break;
            std::vector<std::uint32_t> c;
            for (auto it = loops[h].rbegin(); it != loops[h].rend(); ++it)
                c.push_back(bottomIndex(*it));
            bottoms[owner].contours.push_back(std::move(c));
        }
        for (const Face& f : bottoms)
            body.faces.push_back(f);
        // The vertices took the room of every node: where many were merged
        // or left outside, the body would keep that room as long as it lives.
        if (body.vertices.capacity() - body.vertices.size() > body.vertices.size() / 8)
            body.vertices.shrink_to_fit();
        // Simple boundary loops, the top everywhere above the bottom, and no
        // constraint crossed or split: closed and free of self-intersection.
        body.trusted = simple_ && !pinched && cycles && lowestTop > zBottom && outers.size() == 1;
    }
};

}  // namespace

void UseCompactTriangulation(bool on)
{
    gCompact.store(on, std::memory_order_relaxed);
}

MeshBuildResult BuildMeshBody(const MeshInput& input)
{
    return MeshBuilder(input).Run();
}

bool TriangulateFace(const std::vector<Point3>& vertices, FaceView face,
                     std::vector<std::array<std::uint32_t, 3>>& triangles)
{
    if (face.contours.empty())
        return false;
    Point3 n{};
    for (ContourView c : face.contours) {
        const Point3 cn = NewellNormal(vertices, c);
        n.x += cn.x, n.y += cn.y, n.z += cn.z;
    }
    // Project along the dominant axis of the normal.
    const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax == 0 && ay == 0 && az == 0)
        return false;
    const int drop = az >= ax && az >= ay ? 2 : (ay >= ax ? 1 : 0);
    const bool flipped = (drop == 2 ? n.z : drop == 1 ? n.y : n.x) < 0;
    auto project = [&](const Point3& p) {
        // Keep (u, v) right-handed about the dropped axis.
        switch (drop) {
        case 0: return P2(p.y, p.z);
        case 1: return P2(p.z, p.x);
        default: return P2(p.x, p.y);
        }
    };
    if (face.contours.size() == 1 && face.contours[0].size() == 3) {
        const ContourView c = face.contours[0];
        triangles.push_back({c[0], c[1], c[2]});
        return true;
    }
    CDT cdt;
    for (ContourView c : face.contours) {
        std::vector<CDT::Vertex_handle> hs;
        for (std::uint32_t id : c) {
            CDT::Vertex_handle h = cdt.insert(project(vertices[id]));
            h->info().id = static_cast<std::int32_t>(id);
            hs.push_back(h);
        }
        for (std::size_t i = 0; i < hs.size(); ++i)
            if (hs[i] != hs[(i + 1) % hs.size()])
                cdt.insert_constraint(hs[i], hs[(i + 1) % hs.size()]);
    }
    if (cdt.dimension() < 2)
        return false;
    MarkNesting(cdt);
    bool any = false;
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
        if (v->info().id < 0)
            return false;  // the face crosses itself
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        if (!f->info().InDomain())
            continue;
        std::array<std::uint32_t, 3> t{static_cast<std::uint32_t>(f->vertex(0)->info().id),
                                       static_cast<std::uint32_t>(f->vertex(1)->info().id),
                                       static_cast<std::uint32_t>(f->vertex(2)->info().id)};
        if (flipped)
            std::swap(t[1], t[2]);
        triangles.push_back(t);
        any = true;
    }
    return any;
}

}  // namespace Model3D
