// Terrain heights and terrain model queries over the host's 3D model.
#include "framework/geometry/Mesh.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <limits>
#include <cstring>
#include <new>
#include <span>
#include <unordered_map>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_Progress.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/types/ApiSolidLink.hpp"
#include "host/types/Report.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Clock.hpp"
#include "host/gsroot/UniString.hpp"

namespace {

constexpr double kEps = 1e-7;
constexpr double kFar = 1.79769313486231e308;
bool gDebugReports = false;

// The arrays of a terrain's size (a vertex table, every face's corners, the
// face index): a block of 4 MiB or more starts on a 2 MiB boundary and asks
// for large pages, so that its first writes fault once per 2 MiB rather than
// once per 4 KiB. On a virtual machine those faults took longer than the
// query's own work. Smaller blocks come from the usual allocator.
constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kLargeBlock = std::size_t{4} << 20;

template <class T>
struct BigAllocator {
    using value_type = T;
    BigAllocator() = default;
    template <class U>
    BigAllocator(const BigAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLargeBlock)
            return static_cast<T*>(::operator new(bytes));
        const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
        void* p = ::operator new(rounded, std::align_val_t(kLargePage));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        madvise(p, rounded, MADV_HUGEPAGE);  // a hint: refused, the block works as it is
#endif
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (n * sizeof(T) < kLargeBlock)
            ::operator delete(p);
        else
            ::operator delete(p, std::align_val_t(kLargePage));
    }
    template <class U>
    bool operator==(const BigAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using BigVector = std::vector<T, BigAllocator<T>>;

bool Same3D(const API_Coord3D& a, const API_Coord3D& b)
{
    return std::fabs(a.x - b.x) < kEps && std::fabs(a.y - b.y) < kEps && std::fabs(a.z - b.z) < kEps;
}

using Ring = std::span<const API_Coord3D>;

// The surface's faces in flat arrays: every ring's corners one after the
// other, where each ring ends and where each face's rings end (a face's first
// ring is its outline, the others its holes). A terrain of millions of
// triangles costs no allocation per face.
class FaceStore {
public:
    std::size_t Size() const { return faceEnd_.size(); }
    bool Empty() const { return faceEnd_.empty(); }
    std::size_t RingCount(std::size_t f) const { return faceEnd_[f] - FirstRing(f); }
    Ring RingOf(std::size_t f, std::size_t r) const { return RingAt(FirstRing(f) + r); }
    // Every stored face has an outline.
    Ring Outline(std::size_t f) const { return RingAt(FirstRing(f)); }
    // Where a triangle's three corners start in Corners(); kNoTriangle for a
    // face of more corners or with holes.
    static constexpr std::uint32_t kNoTriangle = ~std::uint32_t{0};
    std::uint32_t TriangleStart(std::size_t f) const
    {
        const std::size_t k = FirstRing(f);
        if (faceEnd_[f] - k != 1)
            return kNoTriangle;
        const std::size_t begin = k == 0 ? 0 : ringEnd_[k - 1];
        return ringEnd_[k] - begin == 3 ? static_cast<std::uint32_t>(begin) : kNoTriangle;
    }
    const API_Coord3D* Corners() const { return corners_.data(); }

    void Clear()
    {
        BigVector<API_Coord3D>().swap(corners_);
        BigVector<std::uint32_t>().swap(ringEnd_);
        BigVector<std::uint32_t>().swap(faceEnd_);
    }
    void Reserve(std::size_t faces, std::size_t corners)
    {
        corners_.reserve(corners);
        ringEnd_.reserve(faces);
        faceEnd_.reserve(faces);
    }
    // A face is read ring by ring: its corners (one within the coordinate
    // tolerance of a corner already in the ring is left out), the end of each
    // ring, then the end of the face or its drop.
    void AddCorner(const API_Coord3D& p)
    {
        for (std::size_t i = OpenRingStart(); i < corners_.size(); ++i)
            if (Same3D(corners_[i], p))
                return;
        corners_.push_back(p);
    }
    std::size_t OpenRingSize() const { return corners_.size() - OpenRingStart(); }
    void EndRing() { ringEnd_.push_back(static_cast<std::uint32_t>(corners_.size())); }
    // The rings ended since the last face, the first of them its outline.
    std::size_t OpenRings() const { return ringEnd_.size() - (faceEnd_.empty() ? 0 : faceEnd_.back()); }
    Ring OpenOutline() const { return RingAt(faceEnd_.empty() ? 0 : faceEnd_.back()); }
    void EndFace() { faceEnd_.push_back(static_cast<std::uint32_t>(ringEnd_.size())); }
    void DropFace()
    {
        const std::size_t rings = faceEnd_.empty() ? 0 : faceEnd_.back();
        ringEnd_.resize(rings);
        corners_.resize(rings == 0 ? 0 : ringEnd_.back());
    }
    // Keeps the faces marked in `keep`, in order.
    void Keep(const std::vector<char>& keep)
    {
        std::size_t faces = 0, rings = 0, corners = 0;
        std::size_t ring = 0, corner = 0;
        for (std::size_t f = 0; f < faceEnd_.size(); ++f) {
            const std::size_t ringTo = faceEnd_[f];
            if (!keep[f]) {
                ring = ringTo;
                corner = ring == 0 ? 0 : ringEnd_[ring - 1];
                continue;
            }
            for (; ring < ringTo; ++ring) {
                const std::size_t cornerTo = ringEnd_[ring];
                if (corners != corner)
                    std::copy(corners_.begin() + static_cast<std::ptrdiff_t>(corner),
                              corners_.begin() + static_cast<std::ptrdiff_t>(cornerTo),
                              corners_.begin() + static_cast<std::ptrdiff_t>(corners));
                corners += cornerTo - corner;
                corner = cornerTo;
                ringEnd_[rings++] = static_cast<std::uint32_t>(corners);
            }
            faceEnd_[faces++] = static_cast<std::uint32_t>(rings);
        }
        faceEnd_.resize(faces);
        ringEnd_.resize(rings);
        corners_.resize(corners);
    }

private:
    std::size_t FirstRing(std::size_t f) const { return f == 0 ? 0 : faceEnd_[f - 1]; }
    std::size_t OpenRingStart() const { return ringEnd_.empty() ? 0 : ringEnd_.back(); }
    Ring RingAt(std::size_t k) const
    {
        const std::size_t begin = k == 0 ? 0 : ringEnd_[k - 1];
        return Ring(corners_.data() + begin, ringEnd_[k] - begin);
    }
    BigVector<API_Coord3D> corners_;
    BigVector<std::uint32_t> ringEnd_;  // corners before ring k ends
    BigVector<std::uint32_t> faceEnd_;  // rings before face f ends
};

// The faces of the surface InitMesh read last.
FaceStore gStore;

// What the index keeps of each face: its outline's plan box (a point well
// outside it is off the face, without reading the face), its highest corner
// (no point of the face lies above it) and, for a triangle, where its
// corners lie in the store.
struct FaceBox {
    double xa, xb, ya, yb;
    double zTop;
    std::uint32_t triangle;  // FaceStore::kNoTriangle when not a triangle
};

// The face list's spatial index: a uniform grid over the faces' plan boxes.
// A point's cell lists, in face order, every face whose box (widened by the
// coordinate tolerance) covers the cell, so testing those in order finds the
// same first face as testing every face.
struct FaceIndex {
    double x0 = 0, y0 = 0, cell = 1;
    long nx = 0, ny = 0;
    // Cell k's faces are face_[start_[k] .. start_[k + 1]): one array for
    // all cells rather than a list per cell, filled in two passes.
    BigVector<std::uint32_t> start_, face_;
    BigVector<FaceBox> box_;
    std::size_t built = 0;  // faces in the index; a mismatch with the store rebuilds it

    void Clear()
    {
        BigVector<std::uint32_t>().swap(start_);
        BigVector<std::uint32_t>().swap(face_);
        BigVector<FaceBox>().swap(box_);
        built = 0;
    }
    void Build() { Build(gStore); }
    static FaceBox BoxOf(const FaceStore& faces, std::size_t f)
    {
        FaceBox b{DBL_MAX, -DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX, faces.TriangleStart(f)};
        for (const API_Coord3D& p : faces.Outline(f)) {
            b.xa = std::min(b.xa, p.x), b.xb = std::max(b.xb, p.x);
            b.ya = std::min(b.ya, p.y), b.yb = std::max(b.yb, p.y);
            b.zTop = std::max(b.zTop, p.z);
        }
        return b;
    }
    // The index of the store's faces, in face order.
    void Build(const FaceStore& faces)
    {
        Clear();
        built = faces.Size();
        if (built == 0)
            return;
        box_.reserve(built);
        double xa = DBL_MAX, ya = DBL_MAX, xb = -DBL_MAX, yb = -DBL_MAX;
        for (std::size_t f = 0; f < built; ++f) {
            const FaceBox b = BoxOf(faces, f);
            box_.push_back(b);
            xa = std::min(xa, b.xa), xb = std::max(xb, b.xb), ya = std::min(ya, b.ya), yb = std::max(yb, b.yb);
        }
        if (xa > xb)
            return;
        // About one face per cell; at most 4M cells whatever the input.
        const double w = std::max(xb - xa, kEps), h = std::max(yb - ya, kEps);
        const double n = std::min<double>(static_cast<double>(built), 4.0e6);
        cell = std::max(std::sqrt(w * h / n), kEps * 16);
        nx = std::min<long>(2048, static_cast<long>(w / cell) + 1);
        ny = std::min<long>(2048, static_cast<long>(h / cell) + 1);
        cell = std::max(w / static_cast<double>(nx), h / static_cast<double>(ny)) * (1 + 1e-12);
        x0 = xa, y0 = ya;
        start_.assign(static_cast<std::size_t>(nx * ny) + 1, 0);
        // The cells each face's box (widened by the tolerance) covers.
        auto cover = [&](std::size_t f, auto&& visit) {
            const double fa = box_[f].xa, fb = box_[f].xb, fya = box_[f].ya, fyb = box_[f].yb;
            if (fa > fb)
                return;
            const long ia = Clamp(static_cast<long>(std::floor((fa - kEps - x0) / cell)), nx);
            const long ib = Clamp(static_cast<long>(std::floor((fb + kEps - x0) / cell)), nx);
            const long ja = Clamp(static_cast<long>(std::floor((fya - kEps - y0) / cell)), ny);
            const long jb = Clamp(static_cast<long>(std::floor((fyb + kEps - y0) / cell)), ny);
            for (long j = ja; j <= jb; ++j)
                for (long i = ia; i <= ib; ++i)
                    visit(static_cast<std::size_t>(j * nx + i));
        };
        for (std::size_t f = 0; f < built; ++f)
            cover(f, [&](std::size_t k) { ++start_[k + 1]; });
        for (std::size_t k = 1; k < start_.size(); ++k)
            start_[k] += start_[k - 1];
        face_.resize(start_.back());
        BigVector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
        for (std::size_t f = 0; f < built; ++f)
            cover(f, [&](std::size_t k) { face_[fill[k]++] = static_cast<std::uint32_t>(f); });
    }
    // Keeps the faces marked in `keep` and numbers them anew, in order, on
    // the same grid; `faces` holds the faces kept. The cells need not be
    // sized for the faces left: a face that holds a point has the point within
    // its widened box, so it is in the point's cell on any grid, and each cell
    // still lists its faces in order.
    void Keep(const std::vector<char>& keep, const FaceStore& faces)
    {
        BigVector<std::uint32_t> number(box_.size());
        std::size_t kept = 0;
        for (std::size_t f = 0; f < box_.size(); ++f) {
            number[f] = static_cast<std::uint32_t>(kept);
            if (keep[f]) {
                box_[kept] = box_[f];
                box_[kept].triangle = faces.TriangleStart(kept);
                ++kept;
            }
        }
        box_.resize(kept);
        built = kept;
        std::size_t out = 0, from = 0;
        for (std::size_t k = 0; k + 1 < start_.size(); ++k) {
            const std::size_t to = start_[k + 1];
            start_[k] = static_cast<std::uint32_t>(out);
            for (; from < to; ++from)
                if (keep[face_[from]])
                    face_[out++] = number[face_[from]];
        }
        if (!start_.empty())
            start_.back() = static_cast<std::uint32_t>(out);
        face_.resize(out);
        if (kept == 0)
            Clear();
    }
    static long Clamp(long v, long n) { return std::max(0L, std::min(n - 1, v)); }
    // The faces whose cell holds p, in face order; empty far outside them all.
    std::span<const std::uint32_t> Candidates(const API_Coord& p) const { return CellFaces(Cell(p)); }
    static constexpr std::size_t kNoCell = ~std::size_t{0};
    // The cell that holds p (those round the grid share its edge's), or
    // kNoCell far outside every face.
    std::size_t Cell(const API_Coord& p) const
    {
        if (start_.empty())
            return kNoCell;
        const double fi = std::floor((p.x - x0) / cell), fj = std::floor((p.y - y0) / cell);
        if (fi < -1 || fj < -1 || fi > static_cast<double>(nx) || fj > static_cast<double>(ny))
            return kNoCell;
        return static_cast<std::size_t>(Clamp(static_cast<long>(fj), ny) * nx + Clamp(static_cast<long>(fi), nx));
    }
    std::size_t CellCount() const { return start_.empty() ? 0 : start_.size() - 1; }
    std::span<const std::uint32_t> CellFaces(std::size_t k) const
    {
        if (k == kNoCell)
            return {};
        return std::span<const std::uint32_t>(face_).subspan(start_[k], start_[k + 1] - start_[k]);
    }
    // A key whose order visits the cells along a Z curve (0 when there are
    // none; the cells round the grid share its edge's).
    std::uint64_t CellKey(const API_Coord& p) const
    {
        if (start_.empty())
            return 0;
        const double fi = std::floor((p.x - x0) / cell), fj = std::floor((p.y - y0) / cell);
        const auto i = static_cast<std::uint64_t>(Clamp(fi != fi ? 0 : static_cast<long>(std::clamp(fi, -1.0, 4096.0)), nx));
        const auto j = static_cast<std::uint64_t>(Clamp(fj != fj ? 0 : static_cast<long>(std::clamp(fj, -1.0, 4096.0)), ny));
        std::uint64_t key = 0;
        for (int b = 0; b < 12; ++b)
            key |= (i >> b & 1) << (2 * b) | (j >> b & 1) << (2 * b + 1);
        return key;
    }
    // False only when p lies well outside face f's box, by twice the
    // tolerance: then no corner is within the tolerance of it and the face
    // does not hold it (what ZOnFace would answer, without its reads).
    bool MayHold(std::uint32_t f, const API_Coord& p) const
    {
        const FaceBox& b = box_[f];
        return !(p.x < b.xa - 2 * kEps || p.x > b.xb + 2 * kEps || p.y < b.ya - 2 * kEps || p.y > b.yb + 2 * kEps);
    }
    // True when face f is a triangle and p lies beyond the line of one of its
    // edges, on the side away from the triangle, by several times the
    // tolerance and more than the rounding of the test: then no corner and no
    // edge comes within the tolerance of p, nor does the triangle hold it, and
    // ZOnFace would answer false. False leaves it undecided.
    bool SurelyOff(std::uint32_t f, const API_Coord& p, const FaceStore& faces) const
    {
        const std::uint32_t at = box_[f].triangle;
        if (at == FaceStore::kNoTriangle)
            return false;
        const API_Coord3D* v = faces.Corners() + at;
        constexpr double kRound = 16 * DBL_EPSILON;
        const double ux = v[1].x - v[0].x, uy = v[1].y - v[0].y, wx = v[2].x - v[0].x, wy = v[2].y - v[0].y;
        const double area = ux * wy - uy * wx;
        // The winding must be beyond doubt.
        if (!(std::fabs(area) > kRound * (std::fabs(ux * wy) + std::fabs(uy * wx))))
            return false;
        const double side = area > 0 ? 1.0 : -1.0;
        const double reach =
            4 * kEps + kRound * (std::fabs(p.x) + std::fabs(p.y) + std::fabs(v[0].x) + std::fabs(v[0].y));
        for (int i = 0; i < 3; ++i) {
            const API_Coord3D &a = v[i], &b = v[i == 2 ? 0 : i + 1];
            const double dx = b.x - a.x, dy = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
            const double out = -side * (dx * py - dy * px);
            const double slack = kRound * (std::fabs(dx * py) + std::fabs(dy * px));
            if (out - slack > 0 && (out - slack) * (out - slack) > reach * reach * (dx * dx + dy * dy))
                return true;
        }
        return false;
    }
    double TopOf(std::uint32_t f) const { return box_[f].zTop; }
};

FaceIndex gIndex;

GSErrCode Component(API_3DTypeID kind, long index, API_Component3D& c)
{
    std::memset(&c, 0, sizeof c);
    c.header.typeID = kind;
    c.header.index = static_cast<std::int32_t>(index);
    return ACAPI_3D_GetComponent(&c);
}

bool ReadVertex(long index, API_Coord3D& p)
{
    API_Component3D c;
    if (Component(API_3DVertex, index, c) != NoError)
        return false;
    p = {c.vert.x, c.vert.y, c.vert.z};
    return true;
}

// The vertex table of the current body, read whole once, and its edge table,
// each edge read from the host at most once: a face shares its edges and
// vertices with its neighbours.
class BodyTables {
public:
    // False when the host refuses a vertex: a corner taken at the origin
    // instead would put made-up heights into every face that uses it.
    bool ReadVertices(long nVert)
    {
        verts_.assign(static_cast<std::size_t>(std::max(0L, nVert)), API_Coord3D{});
        for (long v = 1; v <= nVert; ++v)
            if (!ReadVertex(v, verts_[static_cast<std::size_t>(v - 1)]))
                return false;
        return true;
    }
    void PrepareEdges(long nEdge)
    {
        if (nEdge <= 0) {
            BigVector<Edge>().swap(edges_);
            return;
        }
        edges_.assign(static_cast<std::size_t>(nEdge), Edge{});
    }
    const BigVector<API_Coord3D>& Vertices() const { return verts_; }
    bool Vertex(long index, API_Coord3D& p) const
    {
        if (index >= 1 && static_cast<std::size_t>(index) <= verts_.size()) {
            p = verts_[static_cast<std::size_t>(index - 1)];
            return true;
        }
        return ReadVertex(index, p);
    }
    // The vertex indices of an edge.
    bool EdgeEnds(long index, std::int32_t& vert1, std::int32_t& vert2)
    {
        const bool inTable = index >= 1 && static_cast<std::size_t>(index) <= edges_.size();
        const auto k = static_cast<std::size_t>(index - 1);
        if (inTable && edges_[k].read) {
            vert1 = edges_[k].vert1, vert2 = edges_[k].vert2;
            return true;
        }
        API_Component3D c;
        if (Component(API_3DEdge, index, c) != NoError)
            return false;
        vert1 = c.edge.vert1, vert2 = c.edge.vert2;
        if (inTable)
            edges_[k] = {vert1, vert2, true};
        return true;
    }

private:
    struct Edge {
        std::int32_t vert1 = 0, vert2 = 0;
        bool read = false;
    };
    BigVector<API_Coord3D> verts_;
    BigVector<Edge> edges_;
};

// Reads one polygon into the store's open face; false when a host read fails.
// `skip` is set for faces that cannot carry a height (vertical in plan, fewer
// than three corners); `up` tells whether the host's normal points upwards.
// Neither the normal nor the corners' winding decides whether a face belongs
// to the surface: solid operations leave faces of either orientation on the
// top, so the surface is picked out of all faces afterwards (OnSurface).
bool ReadFace(const API_PgonType& pg, BodyTables& tables, FaceStore& store, bool& skip, bool& up)
{
    skip = false;
    API_Component3D c;
    const long iv = std::labs(pg.iVect);
    if (Component(API_3DVector, iv, c) != NoError)
        return false;
    API_Coord3D n{c.vect.x, c.vect.y, c.vect.z};
    if (pg.iVect < 0)
        n = {-n.x, -n.y, -n.z};
    up = n.z > 0;
    // Each 0 closes a ring (the first the outline, the others holes, empty
    // ones too); the corners after the last 0 make one more ring.
    bool closedOne = false;
    for (long e = pg.firstPedg; e <= pg.lastPedg; ++e) {
        if (Component(API_3DPolyEdge, e, c) != NoError)
            return false;
        const long signedEdge = c.pedg.pedg;
        if (signedEdge == 0) {
            store.EndRing();
            closedOne = true;
            continue;
        }
        std::int32_t va = 0, vb = 0;
        if (!tables.EdgeEnds(std::labs(signedEdge), va, vb))
            return false;
        if (signedEdge < 0)
            std::swap(va, vb);
        API_Coord3D a{}, b{};
        if (!tables.Vertex(va, a) || !tables.Vertex(vb, b))
            return false;
        store.AddCorner(a);
        store.AddCorner(b);
    }
    if (!closedOne || store.OpenRingSize() > 0)
        store.EndRing();
    const Ring outline = store.OpenOutline();
    if (outline.size() <= 2) {
        skip = true;
        return true;
    }
    // Vertical in plan: the host's normal or the corners say so.
    const API_Coord3D nn = calc_normal(outline);
    const double size = std::fabs(nn.x) + std::fabs(nn.y) + std::fabs(nn.z);
    if (std::fabs(n.z) < kEps || !(std::fabs(nn.z) > 1e-12 * size))
        skip = true;
    return true;
}

// What the faces in the store were read from: the element, its stamp, its
// operators with theirs, the shape and the vertex table of each of its bodies.
// While all of it is unchanged the faces and their index serve again (a new
// project may reuse a GUID and a stamp, hardly the same vertices as well).
struct FaceSource {
    API_Guid guid{};
    std::uint64_t stamp = 0;
    std::vector<std::pair<API_Guid, std::uint64_t>> operators;
    std::int32_t firstBody = 0, lastBody = -1;
    std::vector<std::array<std::int32_t, 3>> bodies;  // vertices, edges, polygons
    std::vector<BodyTables> tables;
    std::size_t faces = 0;  // the store's size when read
    bool valid = false;

    bool SameAs(const FaceSource& o) const
    {
        if (!valid || !o.valid || !(guid == o.guid) || stamp != o.stamp || operators != o.operators ||
            firstBody != o.firstBody || lastBody != o.lastBody || bodies != o.bodies || tables.size() != o.tables.size())
            return false;
        for (std::size_t b = 0; b < tables.size(); ++b) {
            const auto &v = tables[b].Vertices(), &w = o.tables[b].Vertices();
            if (v.size() != w.size() || (!v.empty() && std::memcmp(v.data(), w.data(), v.size() * sizeof v[0]) != 0))
                return false;
        }
        return true;
    }
};

FaceSource gFaces;

// The element's stamp and its operators' stamps as the host has them now;
// false when the host refuses the element or one of its operators (the
// query must not go on with a terrain it cannot read). The host answers a
// refused list of operators as it answers an element without any: the faces
// are then read again, which gives the right heights either way.
bool ReadStamps(const API_Guid& guid, FaceSource& src)
{
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.guid = guid;
    if (ACAPI_Element_Get(&e) != NoError)
        return false;
    src.guid = guid;
    src.stamp = e.header.modiStamp;
    // The host answers a general error for an element without operators.
    GS::Array<API_Guid> ops;
    const GSErrCode err = ACAPI_Element_SolidLink_GetOperators(guid, &ops);
    if (err != NoError && !(err == APIERR_GENERAL && ops.IsEmpty()))
        return false;
    for (GS::USize i = 0; i < ops.GetSize(); ++i) {
        API_Element op;
        std::memset(&op, 0, sizeof op);
        op.header.guid = ops[i];
        // An operator deleted since it was linked no longer shapes the
        // terrain: it is kept in the stamps (as 0) so that its deletion is
        // seen, but it does not stop the query as a refusal does.
        const GSErrCode got = ACAPI_Element_Get(&op);
        if (got != NoError && got != APIERR_DELETED)
            return false;
        src.operators.emplace_back(ops[i], got == NoError ? op.header.modiStamp : 0);
    }
    return true;
}

// The plan distance from `p` to the segment a-b, and where along it the
// nearest point lies (0 at a, 1 at b).
double SegmentDistance(const API_Coord3D& a, const API_Coord3D& b, API_Coord p, double& t)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

bool NearRing(Ring ring, API_Coord p)
{
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
        // SegmentDistance's offset, its length taken only when the square
        // leaves it in doubt: farther than twice the tolerance it is off.
        const API_Coord3D &a = ring[i], &b = ring[i + 1 == n ? 0 : i + 1];
        const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
        const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
        if (ex * ex + ey * ey > 4 * kEps * kEps)
            continue;
        if (std::hypot(ex, ey) <= kEps)
            return true;
    }
    return false;
}

// The height of `p` on a face, when the face holds it: inside its outline
// and outside its holes, or on one of its edges within the coordinate
// tolerance (a point on an edge shared by two faces, or on a corner of one
// face that lies along the edge of its neighbour, is in both). The height is
// the face's plane, kept within the face's own levels.
bool ZOnFace(const FaceStore& faces, std::size_t f, API_Coord p, double& z)
{
    const Ring v = faces.Outline(f);
    const std::size_t n = v.size();
    if (n < 3)
        return false;
    double xa = DBL_MAX, xb = -DBL_MAX, ya = DBL_MAX, yb = -DBL_MAX, za = DBL_MAX, zb = -DBL_MAX;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::fabs(v[i].x - p.x) < kEps && std::fabs(v[i].y - p.y) < kEps) {
            z = v[i].z;
            return true;
        }
        xa = std::min(xa, v[i].x), xb = std::max(xb, v[i].x), ya = std::min(ya, v[i].y), yb = std::max(yb, v[i].y);
        za = std::min(za, v[i].z), zb = std::max(zb, v[i].z);
    }
    if (p.x < xa - kEps || p.x > xb + kEps || p.y < ya - kEps || p.y > yb + kEps)
        return false;
    const std::size_t rings = faces.RingCount(f);
    bool inside = isInside(v, p);
    for (std::size_t h = 1; inside && h < rings; ++h)
        inside = !isInside(faces.RingOf(f, h), p);
    if (!inside) {
        bool onEdge = NearRing(v, p);
        for (std::size_t h = 1; !onEdge && h < rings; ++h)
            onEdge = NearRing(faces.RingOf(f, h), p);
        if (!onEdge)
            return false;
    }
    const API_Coord3D nn = calc_normal(v);
    if (nn.z == 0) {
        if (Mesh::DebugReports())
            ACAPI_WriteReport("Failed z calculation with base points: %g %g, %g %g", false, v[0].x, v[0].y, v[1].x,
                              v[1].y);
        return false;
    }
    // Through the corners' mean: the plane of a triangle whatever its winding.
    API_Coord3D c{0, 0, 0};
    for (std::size_t i = 0; i < n; ++i)
        c = {c.x + v[i].x, c.y + v[i].y, c.z + v[i].z};
    const double k = 1.0 / static_cast<double>(n);
    c = {c.x * k, c.y * k, c.z * k};
    z = std::clamp(c.z - (nn.x * (p.x - c.x) + nn.y * (p.y - c.y)) / nn.z, za, zb);
    return true;
}

// The highest face over `p` among the candidates that lie on the surface
// (`onSurface`): the surface seen from above. Whether a face lies on it is
// asked only of a face that would raise the height found.
template <class Pred>
bool TopZ(const FaceStore& faces, const FaceIndex& index, API_Coord p, double& z, Pred&& onSurface)
{
    bool found = false;
    for (std::uint32_t f : index.Candidates(p)) {
        double zf = 0;
        // A face wholly below the height found cannot raise it.
        if (!index.MayHold(f, p) || (found && index.TopOf(f) < z) || index.SurelyOff(f, p, faces))
            continue;
        if (ZOnFace(faces, f, p, zf) && (!found || zf > z) && onSurface(f)) {
            z = zf;
            found = true;
        }
    }
    return found;
}

// A point inside the face (off its edges): a triangle's centroid, or that of
// the first triangle of its fan whose centroid the face holds.
bool InteriorPoint(const FaceStore& faces, std::size_t f, API_Coord& p)
{
    const Ring v = faces.Outline(f);
    const std::size_t rings = faces.RingCount(f);
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
        const API_Coord c{(v[0].x + v[i].x + v[i + 1].x) / 3, (v[0].y + v[i].y + v[i + 1].y) / 3};
        bool inside = isInside(v, c) && !NearRing(v, c);
        for (std::size_t h = 1; inside && h < rings; ++h)
            inside = !isInside(faces.RingOf(f, h), c) && !NearRing(faces.RingOf(f, h), c);
        if (inside) {
            p = c;
            return true;
        }
    }
    return false;
}

// Whether face f belongs to the surface seen from above: a face with another
// face above it (the body's bottom, the underside of an overhang) does not,
// nor of two faces at one level the one facing down. The host's normals
// alone do not tell: a solid operation's result may carry top faces of
// either orientation. `index` lists every face read; `up` tells for each
// whether the host's normal points upwards.
bool OnSurface(const FaceStore& all, const std::vector<char>& up, const FaceIndex& index, std::uint32_t f)
{
    constexpr double kLevelTol = 1e-6;
    API_Coord c{};
    double zf = 0;
    if (!InteriorPoint(all, f, c) || !ZOnFace(all, f, c, zf))
        return false;
    double zg = 0;
    // Only a face reaching up to this one's level can hide it.
    const double reach = zf - 2 * kLevelTol - 4 * DBL_EPSILON * std::fabs(zf);
    // Far outside every face no other face holds the point: the face stays.
    for (const std::uint32_t g : index.Candidates(c)) {
        if (g == f || !index.MayHold(g, c) || index.TopOf(g) < reach || index.SurelyOff(g, c, all) ||
            !ZOnFace(all, g, c, zg))
            continue;
        if (zg > zf + kLevelTol || (std::fabs(zg - zf) <= kLevelTol && !up[f] && up[g]))
            return false;
    }
    return true;
}

// The faces read last and which of them make the surface. Each face's
// verdict depends on it alone, so a face is judged when a height query first
// lands on it: a query of fewer nodes than the terrain has faces judges only
// the faces it meets, and the faces not judged yet cost nothing. The faces
// off the surface leave the store (and the index) only when the surface is
// wanted whole: its faces listed, or its edge searched.
struct SurfaceVerdicts {
    std::vector<char> up;       // per face read: does the host's normal point upwards
    std::vector<char> verdict;  // per face read: 0 not judged yet, 1 on the surface, 2 off it
    bool settled = true;        // the store holds the surface's faces alone

    void Clear()
    {
        std::vector<char>().swap(up);
        std::vector<char>().swap(verdict);
        settled = true;
    }
    bool On(std::uint32_t f)
    {
        if (settled)
            return true;
        char& v = verdict[f];
        if (v == 0)
            v = OnSurface(gStore, up, gIndex, f) ? 1 : 2;
        return v == 1;
    }
    // Whether the surface has a face; the faces are judged in order until one
    // is on it.
    bool Any()
    {
        if (settled)
            return !gStore.Empty();
        for (std::uint32_t f = 0; f < gStore.Size(); ++f)
            if (On(f))
                return true;
        return false;
    }
    // Keeps the surface's faces in the store and the index, in their order.
    void Settle()
    {
        if (settled)
            return;
        const std::size_t n = gStore.Size();
        std::vector<char> keep(n, 0);
        for (std::uint32_t f = 0; f < n; ++f)
            keep[f] = On(f) ? 1 : 0;
        gStore.Keep(keep);
        gIndex.Keep(keep, gStore);
        gFaces.faces = gStore.Size();
        Clear();
    }
};

SurfaceVerdicts gSurface;

GSErrCode CreateElement(API_Element& element, API_ElementMemo& memo)
{
    const GSErrCode err = ACAPI_Element_Create(&element, &memo);
    ACAPI_DisposeElemMemoHdls(&memo);
    return err;
}

bool Linked(GSErrCode err) { return err == NoError || err == APIERR_LINKEXIST; }

void Step(int value) { SetPrgValue(value); }

void OpenPass(int steps)
{
    short phases = 1;
    InitPrg(phases);
    // The list in the interface language: the list number alone names none.
    VF_String name = VF_Resource_GetString(static_cast<short>(32540 + gVF_Language), 4);
    SetPrgPhase(name, steps);
}

// Slab polygon from the query nodes: the nodes whose status is not 2 (arc middles).
long PlanNodes(const VF_List<VF_Coord3DLong>& nodes, std::vector<API_Coord>& out)
{
    for (long i = 0; i < nodes.GetCount(); ++i)
        if (nodes[i].status != 2)
            out.push_back({nodes[i].c.x, nodes[i].c.y});
    return static_cast<long>(out.size());
}

// The temporary slab that cuts the mesh: on the mesh's story, its top 101 above
// the box's top and reaching 1 below its bottom, over the given contours (each
// closed by repeating its first point; outline first, then holes).
bool CreateCuttingSlab(const API_Elem_Head& meshHead, API_Element& slab, double zMin, double zMax,
                       const std::vector<std::vector<API_Coord>>& contours)
{
    // Without the story's level the slab would land at an absurd height: fail.
    double storyLevel = 0;
    if (!VF_Database::StoryLevel(meshHead.floorInd, storyLevel))
        return false;
    std::size_t n = 0;
    for (const auto& c : contours)
        n += c.size();
    slab.header.floorInd = meshHead.floorInd;
    slab.header.layer = 1;
    slab.slab.poly.nCoords = static_cast<std::int32_t>(n);
    slab.slab.poly.nSubPolys = static_cast<std::int32_t>(contours.size());
    slab.slab.poly.nArcs = 0;
    slab.slab.thickness = std::fabs(zMax - zMin) + 102;
    slab.slab.level = zMax + 101 - storyLevel;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.coords = reinterpret_cast<API_Coord**>(BMAllocateHandle(static_cast<GSSize>((n + 1) * sizeof(API_Coord)), ALLCLEAR, 0));
    memo.pends = reinterpret_cast<std::int32_t**>(
        BMAllocateHandle(static_cast<GSSize>((contours.size() + 1) * sizeof(std::int32_t)), ALLCLEAR, 0));
    if (memo.coords == nullptr || memo.pends == nullptr) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    std::size_t k = 1;
    for (std::size_t c = 0; c < contours.size(); ++c) {
        for (const API_Coord& p : contours[c])
            (*memo.coords)[k++] = p;
        (*memo.pends)[c + 1] = static_cast<std::int32_t>(k - 1);
    }
    return CreateElement(slab, memo) == NoError;
}

}  // namespace

// ---------------------------------------------------------------------------

MeshBody::MeshBody()
{
    Reset();
}

MeshBody::~MeshBody()
{
    Reset();
}

void MeshBody::Reset()
{
    std::memset(&body, 0, sizeof body);
    verts.Reset();
    edges.Reset();
}

Mesh::Mesh()
{
    Reset();
}

Mesh::~Mesh()
{
    Reset();
}

void Mesh::Reset()
{
    std::memset(&mesh, 0, sizeof mesh);
    std::memset(&slab, 0, sizeof slab);
    bodies.Reset();
    pgons.Reset();
    vertexes.Reset();
    pgonsCount.Reset();
    pgonsAngle.Reset();
    missedNodes.Reset();
}

void Mesh::SetDebugReports(bool on)
{
    gDebugReports = on;
}

bool Mesh::DebugReports()
{
    return gDebugReports;
}

// ---------------------------------------------------------------------------
// Heights from the faces

namespace {

void ForgetFaces()
{
    gFaces = FaceSource{};
    gStore.Clear();
    gIndex.Clear();
    gSurface.Clear();
}

}  // namespace

void Mesh::ProjectChanged()
{
    ForgetFaces();
}

bool InitMesh(API_Element meshElem)
{
    auto forget = [] { ForgetFaces(); };
    FaceSource src;
    if (!ReadStamps(meshElem.header.guid, src)) {
        forget();
        return false;
    }
    API_ElemInfo3D info;
    std::memset(&info, 0, sizeof info);
    if (ACAPI_Element_Get3DInfo(meshElem.header, &info) != NoError) {
        forget();
        return false;
    }
    src.firstBody = info.firstBody;
    src.lastBody = info.lastBody;
    long current = 0;
    for (long b = info.firstBody; b <= info.lastBody; ++b) {
        API_Component3D c;
        if (Component(API_3DBody, b, c) != NoError) {
            forget();
            return false;
        }
        current = b;
        src.bodies.push_back({c.body.nVert, c.body.nEdge, c.body.nPgon});
        src.tables.emplace_back();
        if (!src.tables.back().ReadVertices(c.body.nVert)) {
            forget();
            return false;
        }
    }
    src.valid = true;
    if (src.SameAs(gFaces) && gStore.Size() == gFaces.faces)
        return true;
    forget();
    std::vector<char> up;  // per face read: does the host's normal point upwards
    // A closed body's faces run along each of its edges twice.
    std::size_t faces = 0, corners = 0;
    for (const auto& counts : src.bodies) {
        faces += static_cast<std::size_t>(std::max(0, counts[2]));
        corners += 2 * static_cast<std::size_t>(std::max(0, counts[1]));
    }
    constexpr std::size_t kMostReserved = std::size_t{1} << 26;
    gStore.Reserve(std::min(faces, kMostReserved), std::min(corners, 3 * kMostReserved));
    up.reserve(std::min(faces, kMostReserved));
    for (long b = info.firstBody; b <= info.lastBody; ++b) {
        API_Component3D c;
        // The components read next are those of the current body.
        if (b != current) {
            if (Component(API_3DBody, b, c) != NoError) {
                forget();
                return false;
            }
            current = b;
        }
        const auto k = static_cast<std::size_t>(b - info.firstBody);
        BodyTables& tables = src.tables[k];
        tables.PrepareEdges(src.bodies[k][1]);
        const long nPgon = src.bodies[k][2];
        for (long j = 1; j <= nPgon; ++j) {
            // A face left out would leave a hole where nodes take the
            // height of its edge.
            if (Component(API_3DPolygon, j, c) != NoError) {
                forget();
                return false;
            }
            const API_PgonType pg = c.pgon;
            bool skip = false, faceUp = false;
            if (!ReadFace(pg, tables, gStore, skip, faceUp)) {
                forget();
                return false;
            }
            if (skip) {
                gStore.DropFace();
            } else {
                gStore.EndFace();
                up.push_back(faceUp ? 1 : 0);
            }
        }
        tables.PrepareEdges(0);
    }
    // One index of every face read: it picks the surface out of them and
    // serves the queries.
    gIndex.Build(gStore);
    gSurface.up = std::move(up);
    gSurface.verdict.assign(gStore.Size(), 0);
    gSurface.settled = gStore.Empty();
    src.faces = gStore.Size();
    gFaces = std::move(src);
    return true;
}

bool ZInMesh(API_Guid, API_Coord point, double& z)
{
    if (gIndex.built != gStore.Size())
        gIndex.Build();
    return TopZ(gStore, gIndex, point, z, [](std::uint32_t f) { return gSurface.On(f); });
}

std::size_t SurfaceFaceCount()
{
    gSurface.Settle();
    return gStore.Size();
}

std::span<const API_Coord3D> SurfaceFaceOutline(std::size_t face)
{
    gSurface.Settle();
    return gStore.Outline(face);
}

bool ZNearMesh(API_Coord point, double& z)
{
    gSurface.Settle();
    if (gIndex.built != gStore.Size())
        gIndex.Build();
    double best = DBL_MAX;
    bool found = false;
    auto ring = [&](Ring r) {
        const std::size_t n = r.size();
        for (std::size_t i = 0; i < n; ++i) {
            const API_Coord3D &a = r[i], &b = r[(i + 1) % n];
            double t = 0;
            const double d = SegmentDistance(a, b, point, t);
            const double zt = a.z + t * (b.z - a.z);
            if (!found || d < best - kEps) {
                best = d, z = zt, found = true;
            } else if (d <= best + kEps) {
                // Edges of neighbouring faces meet here: the surface's height is the highest.
                best = std::min(best, d), z = std::max(z, zt);
            }
        }
    };
    auto face = [&](std::size_t f) {
        for (std::size_t r = 0; r < gStore.RingCount(f); ++r)
            ring(gStore.RingOf(f, r));
    };
    if (gIndex.CellCount() == 0) {
        for (std::size_t f = 0; f < gStore.Size(); ++f)
            face(f);
        return found;
    }
    // The cells of the face index in square rings round the point's cell
    // (the nearest cell of the grid for a point outside it): every point of
    // a cell r rings out lies at least (r - 1) cells away, so once that is
    // beyond the nearest edge found (and its ties) no farther cell can hold
    // a nearer one. A face is met once, in the first cell that lists it.
    const long nx = gIndex.nx, ny = gIndex.ny;
    const auto clampTo = [](double v, long n) {
        return v != v ? 0L : FaceIndex::Clamp(static_cast<long>(std::clamp(v, -1.0, static_cast<double>(n))), n);
    };
    const long ci = clampTo(std::floor((point.x - gIndex.x0) / gIndex.cell), nx);
    const long cj = clampTo(std::floor((point.y - gIndex.y0) / gIndex.cell), ny);
    // Faces are marked with the call's number rather than cleared each call:
    // the marks of one node must not cost a pass over every face.
    static std::vector<std::uint32_t> seen;
    static std::uint32_t call = 0;
    if (seen.size() != gStore.Size() || ++call == 0) {
        seen.assign(gStore.Size(), 0);
        call = 1;
    }
    const long rings = std::max(nx, ny);
    for (long r = 0; r <= rings; ++r) {
        if (found && static_cast<double>(r - 1) * gIndex.cell > best + kEps)
            break;
        for (long j = cj - r; j <= cj + r; ++j) {
            if (j < 0 || j >= ny)
                continue;
            const bool edgeRow = j == cj - r || j == cj + r;
            for (long i = ci - r; i <= ci + r; i += (edgeRow || r == 0) ? 1 : 2 * r) {
                if (i < 0 || i >= nx)
                    continue;
                for (std::uint32_t f : gIndex.CellFaces(static_cast<std::size_t>(j * nx + i)))
                    if (seen[f] != call) {
                        seen[f] = call;
                        face(f);
                    }
            }
        }
    }
    return found;
}

bool isInside(std::span<const API_Coord3D> c, API_Coord p)
{
    bool inside = false;
    const std::size_t n = c.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        if ((c[i].y > p.y) != (c[j].y > p.y) &&
            (p.y - c[i].y) * (c[j].x - c[i].x) / (c[j].y - c[i].y) + c[i].x > p.x)
            inside = !inside;
    }
    return inside;
}

API_Coord3D calc_normal(std::span<const API_Coord3D> c)
{
    API_Coord3D n{0, 0, 0};
    const std::size_t count = c.size();
    for (std::size_t i = 0; i < count; ++i) {
        const API_Coord3D &a = c[i], &b = c[(i + 1) % count];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

API_Coord3D cross(API_Coord3D u, API_Coord3D w)
{
    return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
}

double calcZ(API_Coord3D a, API_Coord3D b, API_Coord3D c, API_Coord p)
{
    const API_Coord3D n = cross({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
    return a.z - (n.x * (p.x - a.x) + n.y * (p.y - a.y)) / n.z;
}

bool Mesh::HeightsPoly2(API_Element& meshElem, VF_List<VF_Coord3DLong>& nodes, double&, double&)
{
    missedNodes.Reset();
    if (!InitMesh(meshElem))
        return false;
    if (!gSurface.Any())
        return nodes.IsEmpty();
    if (gIndex.built != gStore.Size())
        gIndex.Build();
    // Each node's height depends on it alone: they are found in the order of
    // the index's cells, so that one cell's faces serve many nodes while in
    // cache, and listed as missed in their own order.
    const long n = nodes.GetCount();
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order(static_cast<std::size_t>(std::max(0L, n)));
    for (long i = 0; i < n; ++i)
        order[static_cast<std::size_t>(i)] = {gIndex.CellKey({nodes[i].c.x, nodes[i].c.y}), static_cast<std::uint32_t>(i)};
    std::sort(order.begin(), order.end());
    std::vector<char> missed(order.size(), 0);
    for (const auto& [key, k] : order) {
        VF_Coord3DLong& node = nodes[static_cast<long>(k)];
        double z = 0;
        if (!ZInMesh(meshElem.header.guid, {node.c.x, node.c.y}, z)) {
            ZNearMesh({node.c.x, node.c.y}, z);
            missed[k] = 1;
        }
        node.c.z = z;
    }
    for (long i = 0; i < n; ++i)
        if (missed[static_cast<std::size_t>(i)])
            missedNodes.AddData(i, -1);
    return true;
}

namespace {

// The height at p of the plane through a, b and c, rounded to the nearest
// double as the host rounds a point its cut makes on that plane; false when
// the extended precision used cannot pin the rounding down (or the plane
// stands upright).
bool RoundedPlaneZ(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c, API_Coord p, double& z)
{
    using L = long double;
    const L bx = L(b.x) - a.x, by = L(b.y) - a.y, bz = L(b.z) - a.z;
    const L cx = L(c.x) - a.x, cy = L(c.y) - a.y, cz = L(c.z) - a.z;
    const L px = L(p.x) - a.x, py = L(p.y) - a.y;
    const L d = bx * cy - by * cx;
    const L n = bz * (cy * px - cx * py) + cz * (bx * py - by * px);
    // Bounds of the rounding of every step, generous: a few units of the last
    // place of each product's magnitude.
    constexpr L u = std::numeric_limits<L>::epsilon();
    const L errD = 8 * u * (std::fabs(bx * cy) + std::fabs(by * cx));
    const L errN = 16 * u * (std::fabs(bz) * (std::fabs(cy * px) + std::fabs(cx * py)) +
                             std::fabs(cz) * (std::fabs(bx * py) + std::fabs(by * px)));
    if (!(std::fabs(d) > 2 * errD))
        return false;
    const L q = n / d;
    const L zl = L(a.z) + q;
    const L err = 2 * ((errN + std::fabs(q) * errD) / (std::fabs(d) - errD) + 4 * u * (std::fabs(q) + std::fabs(zl)));
    const double lo = static_cast<double>(zl - err), hi = static_cast<double>(zl + err);
    if (lo != hi || !std::isfinite(lo))
        return false;
    z = lo + 0.0;
    return true;
}

// Whether p lies in the triangle a, b, c (its edges included).
bool InTriangle(const API_Coord3D& a, const API_Coord3D& b, const API_Coord3D& c, API_Coord p)
{
    auto side = [&](const API_Coord3D& u, const API_Coord3D& v) {
        return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x);
    };
    const double s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

}  // namespace

bool Mesh::SurfaceHeight(API_Element& meshElem, API_Coord point, double& z, bool& refused)
{
    refused = false;
    if (!InitMesh(meshElem)) {
        refused = true;
        return false;
    }
    if (!gSurface.Any())
        return false;
    if (gIndex.built != gStore.Size())
        gIndex.Build();
    // The surface's face over the point, as the heights of nodes find it.
    bool found = false;
    double top = 0;
    std::size_t face = 0;
    for (std::uint32_t f : gIndex.Candidates(point)) {
        double zf = 0;
        if (!gIndex.MayHold(f, point) || (found && gIndex.TopOf(f) < top) || gIndex.SurelyOff(f, point, gStore))
            continue;
        if (ZOnFace(gStore, f, point, zf) && (!found || zf > top) && gSurface.On(f)) {
            top = zf;
            face = f;
            found = true;
        }
    }
    if (!found || gStore.RingCount(face) != 1)
        return false;
    const Ring v = gStore.Outline(face);
    // On a corner: the corner's own height.
    for (const API_Coord3D& c : v)
        if (c.x == point.x && c.y == point.y) {
            z = c.z;
            return true;
        }
    // Next to a corner or an edge, without lying on it, a cut would also make
    // points beside this one: the caller cuts.
    if (NearRing(v, point)) {
        bool onEdge = false;
        for (std::size_t i = 0; i < v.size() && !onEdge; ++i) {
            const API_Coord3D &a = v[i], &b = v[(i + 1) % v.size()];
            onEdge = (b.x - a.x) * (point.y - a.y) == (b.y - a.y) * (point.x - a.x) &&
                     std::min(a.x, b.x) <= point.x && point.x <= std::max(a.x, b.x) &&
                     std::min(a.y, b.y) <= point.y && point.y <= std::max(a.y, b.y);
        }
        if (!onEdge)
            return false;
    }
    for (std::size_t i = 1; i + 1 < v.size(); ++i)
        if (InTriangle(v[0], v[i], v[i + 1], point))
            return RoundedPlaneZ(v[0], v[i], v[i + 1], point, z);
    return false;
}

// ---------------------------------------------------------------------------
// Heights by cutting

bool Mesh::HeightsPoly(API_Element& meshElem, VF_List<VF_Coord3DLong>& nodes, double& lowest, double& highest)
{
    bool ok = FillTriVerts(meshElem, nodes);
    if (ok) {
        double lo = 0, hi = 0;
        HeightsLessHighLevel(lo, hi);
        HeightsCompute(nodes, lo);
        lowest = lo;
        highest = hi;
    }
    return ok;
}

bool Mesh::FillTriVerts(API_Element& meshElem, VF_List<VF_Coord3DLong>& nodes)
{
    std::memcpy(&mesh, &meshElem, sizeof mesh);
    std::memset(&slab, 0, sizeof slab);
    bool created = false, linked = false;
    bool ok = HeightsCreateSlab(nodes, created);
    ok = ok && (linked = Linked(ACAPI_Element_SolidLink_Create(mesh.header.guid, slab.header.guid,
                                                              APISolid_SubtractDown, 1)));
    ok = ok && HeightsGetTriVerts();
    if (created) {
        // A deleted operator's link stays on the mesh until removed: every
        // probe would leave one more behind. A probe whose slab or link the
        // host will not take away fails, so that the step it ran in is
        // rolled back rather than keep them.
        if (linked && ACAPI_Element_SolidLink_Remove(mesh.header.guid, slab.header.guid) != NoError)
            ok = false;
        GS::Array<API_Guid> guids;
        guids.Push(slab.header.guid);
        if (ACAPI_Element_Delete(guids) != NoError)
            ok = false;
    }
    return ok;
}

bool Mesh::HeightsCreateSlab(VF_List<VF_Coord3DLong>& nodes, bool& created)
{
    created = false;
    std::memset(&slab, 0, sizeof slab);
    slab.header.typeID = API_ElemType_Slab;
    slab.header.variationID = API_VariationGeneric;
    if (ACAPI_Element_GetDefaults(&slab, nullptr) != NoError)
        return false;
    API_Box3D box;
    std::memset(&box, 0, sizeof box);
    if (ACAPI_Database('CABO', &mesh.header, &box) != NoError)
        return false;
    std::vector<API_Coord> inner;
    if (PlanNodes(nodes, inner) < 3)
        return false;
    // A frame 200 beyond the mesh with the nodes' polygon as its hole.
    const double x0 = box.xMin - 200, x1 = box.xMax + 200, y0 = box.yMin - 200, y1 = box.yMax + 200;
    const std::vector<API_Coord> frame = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    created = CreateCuttingSlab(mesh.header, slab, box.zMin, box.zMax, {frame, inner});
    return created;
}

bool Mesh::CreateOutsideCutter(const API_Element& meshElem, API_Element& slabElem)
{
    std::memset(&slabElem, 0, sizeof slabElem);
    slabElem.header.typeID = API_ElemType_Slab;
    slabElem.header.variationID = API_VariationGeneric;
    if (ACAPI_Element_GetDefaults(&slabElem, nullptr) != NoError)
        return false;
    API_Box3D box;
    std::memset(&box, 0, sizeof box);
    API_Elem_Head head = meshElem.header;
    if (ACAPI_Database('CABO', &head, &box) != NoError)
        return false;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(meshElem.header.guid, &memo, APIMemoMask_Polygon) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    // The outline: the first contour of the polygon (coordinates from 1, the
    // contour closed by repeating its first point).
    std::vector<API_Coord> outline;
    const std::int32_t n = meshElem.mesh.poly.nCoords;
    if (memo.coords != nullptr && memo.pends != nullptr && n >= 4 &&
        BMGetHandleSize(reinterpret_cast<GSHandle>(memo.coords)) >= static_cast<GSSize>((n + 1) * sizeof(API_Coord)) &&
        BMGetHandleSize(reinterpret_cast<GSHandle>(memo.pends)) >= static_cast<GSSize>(2 * sizeof(std::int32_t))) {
        const std::int32_t end = std::min((*memo.pends)[1], n);
        for (std::int32_t i = 1; i <= end; ++i)
            outline.push_back((*memo.coords)[i]);
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    for (const API_Coord& c : outline)
        if (!std::isfinite(c.x) || !std::isfinite(c.y))
            return false;
    if (outline.size() < 4 || !std::isfinite(box.zMin) || !std::isfinite(box.zMax))
        return false;
    // Far enough that no work's slope reaches past it: a slope as flat as
    // 1 in 10 over the whole height of the box.
    const double margin = 200 + 10 * std::fabs(box.zMax - box.zMin);
    const double x0 = box.xMin - margin, x1 = box.xMax + margin, y0 = box.yMin - margin, y1 = box.yMax + margin;
    const std::vector<API_Coord> frame = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}};
    // Far below the box as well: subtracted upwards, it takes everything
    // above its underside.
    return CreateCuttingSlab(meshElem.header, slabElem, box.zMin - margin, box.zMax, {frame, outline});
}

bool Mesh::HeightsCreateSlab2(API_Element& slabElem, VF_List<VF_Coord3DLong>& nodes, VF_Box3D& box)
{
    std::vector<API_Coord> pts;
    if (PlanNodes(nodes, pts) < 4)
        return false;
    return CreateCuttingSlab(mesh.header, slabElem, box.zMin, box.zMax, {pts});
}

// Every vertex of every body. The bottom of a body is dropped afterwards by
// HeightsLessHighLevel, so no vertex is removed here: which vertex comes last
// in a body depends on the host's order and may be a real surface vertex.
bool Mesh::ReadVerticesOf(const API_Elem_Head& head, bool timings)
{
    const std::uint32_t started = clockManager::GetTicks();
    auto elapsed = [&] { return static_cast<unsigned>(clockManager::GetTicks() - started); };
    vertexes.Reset();
    if (timings)
        ACAPI_WriteReport("--------- In HeightsGetTriVerts2 - init: %u", false, elapsed());
    API_ElemInfo3D info;
    std::memset(&info, 0, sizeof info);
    if (ACAPI_Element_Get3DInfo(head, &info) != NoError)
        return false;
    if (timings)
        ACAPI_WriteReport("--------- In HeightsGetTriVerts2 - 3DInfo: %u", false, elapsed());
    for (long b = info.firstBody; b <= info.lastBody; ++b) {
        API_Component3D c;
        if (Component(API_3DBody, b, c) != NoError)
            return false;
        const long nVert = c.body.nVert;
        for (long v = 1; v <= nVert; ++v) {
            API_Coord3D p;
            if (!ReadVertex(v, p))
                return false;
            vertexes.AddData(p, -1);
            if (timings)
                ACAPI_WriteReport("--------- In HeightsGetTriVerts2 - 3DInfo, vertid: %u, %u", false, elapsed(),
                                  static_cast<unsigned>(v));
        }
        if (timings)
            ACAPI_WriteReport("--------- In HeightsGetTriVerts2 - 3DInfo, bodyid: %u, %u", false, elapsed(),
                              static_cast<unsigned>(b));
    }
    return true;
}

bool Mesh::HeightsGetTriVerts()
{
    return ReadVerticesOf(mesh.header, false);
}

bool Mesh::HeightsGetTriVerts2(API_Guid guid)
{
    API_Elem_Head head;
    std::memset(&head, 0, sizeof head);
    head.typeID = API_ElemType_Slab;
    head.guid = guid;
    return ReadVerticesOf(head, gDebugReports);
}

void Mesh::HeightsLessHighLevel(double& lowest, double& highest)
{
    lowest = kFar;
    highest = -kFar;
    double bottom = kFar;
    for (long i = 0; i < vertexes.GetCount(); ++i)
        bottom = std::min(bottom, vertexes[i].z);
    VF_List<API_Coord3D> kept;
    for (long i = 0; i < vertexes.GetCount(); ++i)
        if (std::fabs(vertexes[i].z - bottom) >= kEps) {
            kept.AddData(vertexes[i], -1);
            lowest = std::min(lowest, vertexes[i].z);
            highest = std::max(highest, vertexes[i].z);
        }
    vertexes = kept;
    if (std::fabs(lowest - kFar) < kEps && std::fabs(highest + kFar) < kEps)
        lowest = highest = 0;
}

bool Mesh::HeightsCompute1(VF_Coord3DLong& node, double& fallback)
{
    if (vertexes.IsEmpty()) {
        node.c.z = fallback;
        return true;
    }
    bool found = false;
    double z = 0;
    for (long i = 0; i < vertexes.GetCount(); ++i)
        if (std::fabs(vertexes[i].x - node.c.x) < kEps && std::fabs(vertexes[i].y - node.c.y) < kEps) {
            z = found ? std::max(z, vertexes[i].z) : vertexes[i].z;
            found = true;
        }
    node.c.z = found ? z : fallback;
    return true;
}

bool Mesh::HeightsCompute(VF_List<VF_Coord3DLong>& nodes, double& fallback)
{
    const long n = nodes.GetCount();
    if (n < 2)
        return true;
    // The largest z at each plan position, found through a hash of the positions.
    std::unordered_map<std::uint64_t, std::vector<long>> at;
    auto key = [](double x, double y) {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(x / kEps))) * 0x9E3779B97F4A7C15ull ^
               static_cast<std::uint64_t>(static_cast<std::int64_t>(std::floor(y / kEps)));
    };
    for (long i = 0; i < vertexes.GetCount(); ++i)
        at[key(vertexes[i].x, vertexes[i].y)].push_back(i);
    for (long k = 0; k + 1 < n; ++k) {
        VF_Coord3DLong& node = nodes[k];
        if (vertexes.IsEmpty()) {
            node.c.z = fallback;
            continue;
        }
        bool found = false;
        double z = 0;
        const auto cx = static_cast<std::int64_t>(std::floor(node.c.x / kEps)),
                   cy = static_cast<std::int64_t>(std::floor(node.c.y / kEps));
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                auto it = at.find(key((static_cast<double>(cx + dx) + 0.5) * kEps, (static_cast<double>(cy + dy) + 0.5) * kEps));
                if (it == at.end())
                    continue;
                for (long i : it->second)
                    if (std::fabs(vertexes[i].x - node.c.x) < kEps && std::fabs(vertexes[i].y - node.c.y) < kEps) {
                        z = found ? std::max(z, vertexes[i].z) : vertexes[i].z;
                        found = true;
                    }
            }
        node.c.z = found ? z : fallback;
    }
    nodes[n - 1].c.z = nodes[0].c.z;
    return true;
}

// ---------------------------------------------------------------------------
// Links and the skirt

bool Mesh::AttachToMesh(API_Element& meshElem, API_Element& element)
{
    return Linked(ACAPI_Element_SolidLink_Create(element.header.guid, meshElem.header.guid, APISolid_SubtractDown, 1));
}

bool Mesh::CheckSkirtLevel(API_Element& meshElem, double* lowestPoint, bool& changed)
{
    changed = false;
    double lowest = kFar;
    if (lowestPoint != nullptr) {
        lowest = *lowestPoint;
    } else {
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        if (ACAPI_Element_GetMemo(meshElem.header.guid, &memo, 0x3FFFFFFFBFFFFFFFull) != NoError) {
            ACAPI_DisposeElemMemoHdls(&memo);
            return false;
        }
        if (memo.meshPolyZ != nullptr) {
            const long n = BMGetHandleSize(reinterpret_cast<GSHandle>(memo.meshPolyZ)) / static_cast<long>(sizeof(double));
            for (long i = 1; i < n; ++i)
                lowest = std::min(lowest, (*memo.meshPolyZ)[i]);
        }
        if (memo.meshLevelCoords != nullptr) {
            const long n = BMGetHandleSize(reinterpret_cast<GSHandle>(memo.meshLevelCoords)) /
                           static_cast<long>(sizeof(API_MeshLevelCoord));
            for (long i = 0; i < n; ++i)
                lowest = std::min(lowest, (*memo.meshLevelCoords)[i].c.z);
        }
        ACAPI_DisposeElemMemoHdls(&memo);
    }
    if (-kEps - lowest > meshElem.mesh.skirtLevel) {
        meshElem.mesh.skirtLevel = 1.0 - lowest;
        changed = true;
    }
    return true;
}

bool Mesh::UpdSkirtLevel(API_Element& meshElem, double& level)
{
    meshElem.mesh.skirtLevel = level;
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    std::memset(&mask.mesh.skirtLevel, 0xFF, sizeof mask.mesh.skirtLevel);
    GS::Array<API_Guid> guids;
    guids.Push(meshElem.header.guid);
    return ACAPI_Element_ChangeParameters(guids, &meshElem, nullptr, &mask) == NoError;
}

bool Mesh::UpdSkirtLevel(API_Elem_Head& head, double& level)
{
    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.guid = head.guid;
    if (ACAPI_Element_Get(&element) != NoError)
        return false;
    if (!UpdSkirtLevel(element, level))
        return false;
    head = element.header;
    return true;
}

// ---------------------------------------------------------------------------
// Terrain model queries

bool Mesh::GetBodyPgonsVerts(long const& edge, API_Coord3D& start, API_Coord3D& end)
{
    API_Component3D c;
    if (Component(API_3DEdge, std::labs(edge), c) != NoError)
        return false;
    long a = c.edge.vert1, b = c.edge.vert2;
    if (edge < 1)
        std::swap(a, b);
    return ReadVertex(a, start) && ReadVertex(b, end);
}

void Mesh::CutBodyVertsNotOfEdges(MeshBody& body)
{
    const long n = body.verts.GetCount();
    int steps = static_cast<int>(2 * n);
    OpenPass(steps);
    std::vector<bool> used(static_cast<std::size_t>(n), false);
    for (long e = 0; e < body.edges.GetCount(); ++e) {
        const long a = body.edges[e].vert1, b = body.edges[e].vert2;
        if (a >= 1 && a <= n)
            used[static_cast<std::size_t>(a - 1)] = true;
        if (b >= 1 && b <= n)
            used[static_cast<std::size_t>(b - 1)] = true;
    }
    for (long i = 0; i < n; ++i)
        Step(static_cast<int>(i + 1));
    VF_List<API_VertType> kept;
    for (long i = 0; i < n; ++i) {
        if (used[static_cast<std::size_t>(i)])
            kept.AddData(body.verts[i], -1);
        Step(static_cast<int>(n + i + 1));
    }
    body.verts = kept;
    body.edges.Reset();
    ClosePrg();
}

void Mesh::CutBodySkirt(MeshBody& body)
{
    const long n = body.verts.GetCount();
    OpenPass(static_cast<int>(2 * n));
    double lowest = kFar;
    for (long i = 0; i < n; ++i) {
        lowest = std::min(lowest, body.verts[i].z);
        Step(static_cast<int>(i + 1));
    }
    VF_List<API_VertType> kept;
    for (long i = 0; i < n; ++i) {
        if (std::fabs(body.verts[i].z - lowest) >= kEps)
            kept.AddData(body.verts[i], -1);
        Step(static_cast<int>(n + i + 1));
    }
    body.verts = kept;
    ClosePrg();
}

bool Mesh::GetVertexes(API_Element& meshElem, VF_List<API_Coord3D>& out)
{
    std::memcpy(&mesh, &meshElem, sizeof mesh);
    API_ElemInfo3D info;
    std::memset(&info, 0, sizeof info);
    if (ACAPI_Element_Get3DInfo(mesh.header, &info) != NoError)
        return false;
    for (long b = info.firstBody; b <= info.lastBody; ++b) {
        MeshBody work;
        API_Component3D c;
        if (Component(API_3DBody, b, c) != NoError)
            return false;
        work.body = c.body;
        const long nv = c.body.nVert, ne = c.body.nEdge;
        OpenPass(static_cast<int>(nv + ne));
        int step = 0;
        for (long v = 1; v <= nv; ++v) {
            if (Component(API_3DVertex, v, c) != NoError) {
                ClosePrg();
                return false;
            }
            work.verts.AddData(c.vert, -1);
            Step(++step);
        }
        for (long e = 1; e <= ne; ++e) {
            if (Component(API_3DEdge, e, c) != NoError) {
                ClosePrg();
                return false;
            }
            work.edges.AddData(c.edge, -1);
            Step(++step);
        }
        ClosePrg();
        CutBodyVertsNotOfEdges(work);
        CutBodySkirt(work);
        bodies.AddData(work, -1);
    }
    out.Reset();
    for (long b = 0; b < bodies.GetCount(); ++b)
        for (long v = 0; v < bodies[b].verts.GetCount(); ++v) {
            const API_VertType& p = bodies[b].verts[v];
            out.AddData(API_Coord3D{p.x, p.y, p.z}, -1);
        }
    return true;
}

void Mesh::CutPgonsSkirt()
{
    const long n = pgons.GetCount();
    if (n == 0)
        return;
    OpenPass(static_cast<int>(2 * n));
    double lowest = kFar;
    for (long i = 0; i < n; ++i) {
        for (long k = 0; k < pgons[i].GetCount(); ++k)
            lowest = std::min(lowest, pgons[i][k].z);
        Step(static_cast<int>(i + 1));
    }
    VF_List<VF_Poly3D> keptPgons;
    VF_List<long> keptCounts;
    for (long i = 0; i < n; ++i) {
        bool touches = false;
        for (long k = 0; k < pgons[i].GetCount() && !touches; ++k)
            touches = std::fabs(pgons[i][k].z - lowest) < kEps;
        if (!touches) {
            keptPgons.AddData(pgons[i], -1);
            keptCounts.AddData(pgonsCount[i], -1);
        }
        Step(static_cast<int>(n + i + 1));
    }
    pgons = keptPgons;
    pgonsCount = keptCounts;
    ClosePrg();
}

bool Mesh::GetPgons(API_Element& meshElem)
{
    std::memcpy(&mesh, &meshElem, sizeof mesh);
    API_ElemInfo3D info;
    std::memset(&info, 0, sizeof info);
    if (ACAPI_Element_Get3DInfo(mesh.header, &info) != NoError)
        return false;
    VF_List<VF_Poly3D> allPgons;
    VF_List<long> allCounts;
    for (long b = info.firstBody; b <= info.lastBody; ++b) {
        MeshBody work;
        API_Component3D c;
        if (Component(API_3DBody, b, c) != NoError)
            return false;
        work.body = c.body;
        pgons.Reset();
        pgonsCount.Reset();
        const long np = c.body.nPgon;
        OpenPass(static_cast<int>(np));
        for (long j = 1; j <= np; ++j) {
            if (Component(API_3DPolygon, j, c) != NoError) {
                ClosePrg();
                return false;
            }
            const API_PgonType pg = c.pgon;
            VF_Poly3D points;
            for (long e = pg.firstPedg; e <= pg.lastPedg; ++e) {
                API_Coord3D s{}, t{};
                if (Component(API_3DPolyEdge, e, c) != NoError) {
                    ClosePrg();
                    return false;
                }
                // A face's holes follow its outline past an edge of 0: the
                // outline is the face.
                if (c.pedg.pedg == 0)
                    break;
                if (!GetBodyPgonsVerts(c.pedg.pedg, s, t)) {
                    ClosePrg();
                    return false;
                }
                if (e == pg.firstPedg)
                    points.AddData(s, -1);
                points.AddData(t, -1);
            }
            pgons.AddData(points, -1);
            pgonsCount.AddData(points.GetCount(), -1);
            Step(static_cast<int>(j));
        }
        ClosePrg();
        CutPgonsSkirt();
        bodies.AddData(work, -1);
        allPgons.InsertData(pgons, -1);
        allCounts.InsertData(pgonsCount, -1);
    }
    pgons = allPgons;
    pgonsCount = allCounts;
    return true;
}

void Mesh::ComputePgonsAngle()
{
    const long n = pgons.GetCount();
    if (n == 0)
        return;
    pgonsAngle.SetSize(n, true);
    for (long i = 0; i < n; ++i) {
        const VF_Poly3D& p = pgons[i];
        const long count = p.GetCount();
        // A polygon of fewer than three points has no plane: call it flat.
        if (count < 3) {
            pgonsAngle[i] = 0.0;
            continue;
        }
        const API_Coord3D a = p[0], b = p[1 % count], c = p[2 % count];
        const API_Coord3D u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - a.x, c.y - a.y, c.z - a.z};
        const API_Coord3D face = cross(u, w);
        const API_Coord3D plan = cross({u.x, u.y, 0}, {w.x, w.y, 0});
        const double lf = std::sqrt(face.x * face.x + face.y * face.y + face.z * face.z);
        const double lp = std::sqrt(plan.x * plan.x + plan.y * plan.y + plan.z * plan.z);
        if (lf == 0 || lp == 0) {
            pgonsAngle[i] = std::acos(0.0);  // vertical or degenerate
            continue;
        }
        const double cosine = std::clamp((face.x * plan.x + face.y * plan.y + face.z * plan.z) / (lf * lp), -1.0, 1.0);
        pgonsAngle[i] = std::fabs(std::acos(cosine));
    }
}

