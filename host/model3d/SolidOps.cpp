// Solid operations by corefinement of triangle meshes with an exact kernel, and
// exact measures. This is one of the two translation units that see CGAL.
//
// Pipeline: each operand is triangulated face by face (TriangulateFace), made
// an exact surface mesh, checked (closed, no self-intersection) and oriented
// outwards; operators are swept to a plane 1 m beyond both bounding boxes; the
// operations run in order on the exact target; the result is rounded to
// doubles once, with vertices within 1e-9 merged.
#include "host/model3d/SolidOps.hpp"

#include <CGAL/Exact_predicates_exact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/corefinement.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <CGAL/Interval_nt.h>

#include <gmpxx.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <tuple>
#include <unordered_map>

#include "host/model3d/MeshBody.hpp"
#include "host/model3d/TopPatch.hpp"

namespace Model3D {
namespace {

using EK = CGAL::Exact_predicates_exact_constructions_kernel;
using EPoint = EK::Point_3;
using SMesh = CGAL::Surface_mesh<EPoint>;
namespace PMP = CGAL::Polygon_mesh_processing;

std::atomic<bool> gDirect{true};

// The triangles of a closed surface straight into `mesh`, which must be
// empty: the mesh the soup builder makes of them, element for element
// (vertex i is point i; edges numbered in the order the triangles first run
// along them, each edge's first halfedge running that way; each face's
// halfedge its edge from the last corner to the first; each vertex's
// halfedge its edge in the last triangle that has it), without that
// builder's search for each edge and its bookkeeping of open borders. False,
// with `mesh` left empty, unless every directed edge is run once and its
// reverse once, every point is used and the triangles round each vertex make
// one fan: the soup builder takes the triangles then.
bool ClosedTrianglesToMesh(const std::vector<Point3>& points,
                           const std::vector<std::array<std::uint32_t, 3>>& triangles, SMesh& mesh)
{
    const std::size_t n = points.size(), slots = 3 * triangles.size();
    if (n == 0 || triangles.empty() || n > 0x7FFFFFFFu || slots > 0x7FFFFFFFu)
        return false;
    // Slot 3t + i is the edge of triangle t from corner i to corner i + 1.
    auto from = [&](std::size_t s) { return triangles[s / 3][s % 3]; };
    auto to = [&](std::size_t s) { return triangles[s / 3][(s % 3 + 1) % 3]; };
    // The slots leaving each vertex.
    std::vector<std::uint32_t> start(n + 1, 0);
    for (const auto& t : triangles) {
        if (t[0] >= n || t[1] >= n || t[2] >= n || t[0] == t[1] || t[1] == t[2] || t[0] == t[2])
            return false;
        for (std::uint32_t v : t)
            ++start[v + 1];
    }
    for (std::size_t v = 0; v < n; ++v) {
        if (start[v + 1] == 0)
            return false;  // a point no triangle uses
        start[v + 1] += start[v];
    }
    std::vector<std::uint32_t> leaving(slots), fill(start.begin(), start.end() - 1);
    for (std::size_t s = 0; s < slots; ++s)
        leaving[fill[from(s)]++] = static_cast<std::uint32_t>(s);
    std::vector<std::uint32_t>().swap(fill);
    // Each slot's reverse: the one slot leaving its end towards its start.
    std::vector<std::uint32_t> twin(slots);
    for (std::size_t s = 0; s < slots; ++s) {
        const std::size_t a = from(s), b = to(s);
        std::size_t found = 0;
        for (std::uint32_t k = start[b]; k < start[b + 1]; ++k)
            if (to(leaving[k]) == a) {
                twin[s] = leaving[k];
                ++found;
            }
        if (found != 1)
            return false;
    }
    std::vector<std::uint32_t>().swap(leaving);
    // Every element made at once, then linked: edge e is halfedges 2e (the
    // way its first triangle runs) and 2e + 1, as adding them one by one
    // would number them.
    using H = SMesh::Halfedge_index;
    using size_type = SMesh::size_type;
    // Room for as many edges as the soup builder reserves: the operations
    // add to the mesh without moving it at once.
    mesh.reserve(static_cast<size_type>(n), static_cast<size_type>(2 * triangles.size()),
                 static_cast<size_type>(triangles.size()));
    mesh.resize(static_cast<size_type>(n), static_cast<size_type>(slots / 2), static_cast<size_type>(triangles.size()));
    for (std::size_t v = 0; v < n; ++v)
        mesh.point(SMesh::Vertex_index(static_cast<size_type>(v))) = EPoint(points[v].x, points[v].y, points[v].z);
    // Each slot's halfedge is written over its reverse's slot number, marked
    // by the top bit, once its edge is made.
    constexpr std::uint32_t kMade = 0x80000000u;
    size_type edges = 0;
    for (std::size_t s = 0; s < slots; ++s)
        if (!(twin[s] & kMade)) {  // the first triangle along this edge
            const std::uint32_t reverse = twin[s];
            mesh.set_target(H(2 * edges), SMesh::Vertex_index(static_cast<size_type>(to(s))));
            mesh.set_target(H(2 * edges + 1), SMesh::Vertex_index(static_cast<size_type>(from(s))));
            twin[s] = kMade | (2 * edges);
            twin[reverse] = kMade | (2 * edges + 1);
            ++edges;
        }
    auto half = [&](std::size_t s) { return H(twin[s] & ~kMade); };
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        const SMesh::Face_index f(static_cast<size_type>(t));
        const H h[3] = {half(3 * t), half(3 * t + 1), half(3 * t + 2)};
        mesh.set_halfedge(f, h[2]);
        for (int i = 0; i < 3; ++i) {
            mesh.set_face(h[i], f);
            mesh.set_next(h[i], h[(i + 1) % 3]);
            mesh.set_halfedge(mesh.target(h[i]), h[i]);
        }
    }
    // One fan round each vertex: walking round it from its halfedge meets
    // every edge that ends there.
    for (std::size_t v = 0; v < n; ++v) {
        const SMesh::Vertex_index vi(static_cast<SMesh::size_type>(v));
        const H first = mesh.halfedge(vi);
        std::uint32_t round = 0;
        H h = first;
        do {
            h = mesh.opposite(mesh.next(h));
            ++round;
        } while (h != first && round <= start[v + 1] - start[v]);
        if (round != start[v + 1] - start[v]) {
            mesh = SMesh();
            return false;
        }
    }
    return true;
}

// Builds an exact, closed, outward-oriented mesh of the body; an empty text on
// success, else why it is not a valid solid. A trusted body skips the search
// for self-intersections, by far the dearest check, and is built directly
// when its triangles allow.
std::string ToMesh(const Body& body, SMesh& mesh)
{
    for (const Point3& p : body.vertices)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "a vertex is not a finite number";
    std::vector<std::array<std::uint32_t, 3>> triangles;
    triangles.reserve(body.faces.size() + 8);
    for (FaceView f : body.faces)
        if (!TriangulateFace(body.vertices, f, triangles))
            return "a face cannot be triangulated";
    if (body.trusted && gDirect.load(std::memory_order_relaxed) && ClosedTrianglesToMesh(body.vertices, triangles, mesh)) {
        if (!PMP::is_outward_oriented(mesh))
            PMP::reverse_face_orientations(mesh);
        return {};
    }
    std::vector<EPoint> points;
    points.reserve(body.vertices.size());
    for (const Point3& p : body.vertices)
        points.emplace_back(p.x, p.y, p.z);
    std::vector<std::array<std::size_t, 3>> polygons(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i)
        polygons[i] = {triangles[i][0], triangles[i][1], triangles[i][2]};
    std::vector<std::array<std::uint32_t, 3>>().swap(triangles);
    // A trusted body is a consistently oriented closed surface by construction.
    if (!body.trusted && !PMP::is_polygon_soup_a_polygon_mesh(polygons)) {
        std::vector<std::vector<std::size_t>> soup;
        soup.reserve(polygons.size());
        for (const auto& t : polygons)
            soup.push_back({t[0], t[1], t[2]});
        PMP::orient_polygon_soup(points, soup);
        PMP::polygon_soup_to_polygon_mesh(points, soup, mesh);
    } else {
        PMP::polygon_soup_to_polygon_mesh(points, polygons, mesh);
    }
    PMP::remove_isolated_vertices(mesh);
    mesh.collect_garbage();
    if (mesh.is_empty())
        return "the body has no faces";
    if (!CGAL::is_closed(mesh))
        return "the body is not closed";
    if (!body.trusted && PMP::does_self_intersect(mesh))
        return "the body intersects itself or has degenerate faces";
    if (!PMP::is_outward_oriented(mesh))
        PMP::reverse_face_orientations(mesh);
    return {};
}

Point3 FaceNormal(const Body& body, FaceView face)
{
    Point3 n;
    for (ContourView c : face.contours) {
        const Point3 cn = NewellNormal(body.vertices, c);
        n.x += cn.x, n.y += cn.y, n.z += cn.z;
    }
    return n;
}

// A height-field body swept to a plane: its bottom (or top) vertices move there.
Body SweepHeightField(const Body& body, bool down, double plane)
{
    Body swept = body;
    std::vector<bool> moves(body.vertices.size(), false);
    for (FaceView f : body.faces) {
        const double nz = FaceNormal(body, f).z;
        if (down ? nz < 0 : nz > 0)
            for (ContourView c : f.contours)
                for (std::uint32_t v : c)
                    moves[v] = true;
    }
    for (std::size_t i = 0; i < moves.size(); ++i)
        if (moves[i])
            swept.vertices[i].z = plane;
    return swept;
}

// Any other body swept to a plane: the union of the body with the prisms its
// faces sweep. Swept upwards, that union is everything between the body's
// underside and the plane, so it is built directly rather than united prism
// by prism (uniting them one by one meets faces lying on faces at every step,
// where the corefinement can loop without end). Its faces:
// - the underside: the faces looking away from the plane, and the vertical
//   faces that join two levels of it (a step, the stem under a cap);
// - a vertical wall from every edge where that skin ends up to the plane,
//   through every skin vertex on its vertical sides so that walls and steps
//   meet edge to edge;
// - the underside's faces copied onto the plane, turned round.
// A body folded over itself (its underside overlapping in plan) gives a
// surface that is not closed or crosses itself, and the sweep is refused.
// Swept downwards, everything is mirrored in z.
std::string SweepGeneral(const Body& body, bool down, double plane, SMesh& out)
{
    SMesh mesh;
    if (std::string why = ToMesh(body, mesh); !why.empty())
        return why;
    const int up = down ? -1 : 1;  // towards the plane
    enum Kind : char { Toward, Away, Vertical };
    std::vector<char> kind(mesh.number_of_faces() + mesh.number_of_removed_faces(), Toward);
    for (SMesh::Face_index f : mesh.faces()) {
        const auto h = mesh.halfedge(f);
        const EPoint &a = mesh.point(mesh.source(h)), &b = mesh.point(mesh.target(h)),
                     &c = mesh.point(mesh.target(mesh.next(h)));
        const int nz = CGAL::orientation(EK::Point_2(a.x(), a.y()), EK::Point_2(b.x(), b.y()),
                                         EK::Point_2(c.x(), c.y()));
        kind[f.idx()] = nz == 0 ? Vertical : nz == up ? Toward : Away;
    }
    // Where the face across `h` lies from that edge: +1 towards the plane,
    // -1 away from it, 0 beside a vertical edge.
    auto side = [&](SMesh::Halfedge_index h) {
        const auto o = mesh.opposite(h);
        const EPoint &p = mesh.point(mesh.source(h)), &q = mesh.point(mesh.target(h)),
                     &r = mesh.point(mesh.target(mesh.next(o)));
        const EK::FT dx = q.x() - p.x(), dy = q.y() - p.y();
        const EK::FT dd = dx * dx + dy * dy;
        if (dd == 0)
            return 0;
        const EK::FT along = (r.x() - p.x()) * dx + (r.y() - p.y()) * dy;
        const CGAL::Sign s = CGAL::compare(r.z() * dd, p.z() * dd + along * (q.z() - p.z()));
        return static_cast<int>(s) * up;
    };
    // The vertical faces reached from the underside going towards the plane,
    // and those reached going away from it: a face in both joins two levels.
    auto walk = [&](int towards) {
        std::vector<char> reached(kind.size(), 0);
        std::vector<SMesh::Face_index> todo;
        for (SMesh::Face_index f : mesh.faces())
            if (kind[f.idx()] == Away)
                todo.push_back(f);
        while (!todo.empty()) {
            const SMesh::Face_index f = todo.back();
            todo.pop_back();
            for (auto h : CGAL::halfedges_around_face(mesh.halfedge(f), mesh)) {
                const SMesh::Face_index g = mesh.face(mesh.opposite(h));
                if (g != SMesh::null_face() && !reached[g.idx()] && kind[g.idx()] == Vertical && side(h) == towards) {
                    reached[g.idx()] = 1;
                    todo.push_back(g);
                }
            }
        }
        return reached;
    };
    const std::vector<char> rising = walk(1), sinking = walk(-1);
    std::vector<char> skin(kind.size(), 0);
    bool any = false;
    for (SMesh::Face_index f : mesh.faces()) {
        skin[f.idx()] = kind[f.idx()] == Away || (rising[f.idx()] && sinking[f.idx()]);
        any = any || kind[f.idx()] == Away;
    }
    if (!any)
        return "it has no face looking away from the sweep";
    // Points: the body's vertices, then the points on the plane, one per
    // place in plan, so that copies of faces meeting in plan meet.
    std::vector<EPoint> points;
    std::vector<std::size_t> index(mesh.number_of_vertices() + mesh.number_of_removed_vertices(), 0);
    for (SMesh::Vertex_index v : mesh.vertices()) {
        index[v.idx()] = points.size();
        points.push_back(mesh.point(v));
    }
    std::map<EK::Point_2, std::size_t> planeIndex;
    auto onPlane = [&](const EPoint& p) {
        auto [it, inserted] = planeIndex.emplace(EK::Point_2(p.x(), p.y()), points.size());
        if (inserted)
            points.emplace_back(p.x(), p.y(), EK::FT(plane));
        return it->second;
    };
    // The skin's vertices by place in plan, for the walls' sides.
    std::map<EK::Point_2, std::vector<std::size_t>> columns;
    for (SMesh::Face_index f : mesh.faces())
        if (skin[f.idx()])
            for (SMesh::Vertex_index v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) {
                auto& column = columns[EK::Point_2(mesh.point(v).x(), mesh.point(v).y())];
                if (std::find(column.begin(), column.end(), index[v.idx()]) == column.end())
                    column.push_back(index[v.idx()]);
            }
    // From a skin vertex up to the plane, through the skin vertices above it.
    auto rise = [&](SMesh::Vertex_index v) {
        const EPoint& p = mesh.point(v);
        std::vector<std::size_t> chain;
        for (std::size_t k : columns[EK::Point_2(p.x(), p.y())])
            if (CGAL::compare(points[k].z(), p.z()) == (down ? CGAL::SMALLER : CGAL::LARGER))
                chain.push_back(k);
        std::sort(chain.begin(), chain.end(), [&](std::size_t i, std::size_t j) {
            return down ? points[i].z() > points[j].z() : points[i].z() < points[j].z();
        });
        chain.insert(chain.begin(), index[v.idx()]);
        chain.push_back(onPlane(p));
        return chain;
    };
    auto height = [&](std::size_t k) { return down ? -points[k].z() : points[k].z(); };
    std::vector<std::array<std::size_t, 3>> triangles;
    for (SMesh::Face_index f : mesh.faces()) {
        if (!skin[f.idx()])
            continue;
        const auto h = mesh.halfedge(f);
        const SMesh::Vertex_index a = mesh.source(h), b = mesh.target(h), c = mesh.target(mesh.next(h));
        triangles.push_back({index[a], index[b], index[c]});
        if (kind[f.idx()] == Away)
            triangles.push_back({onPlane(mesh.point(a)), onPlane(mesh.point(c)), onPlane(mesh.point(b))});
        for (auto e : CGAL::halfedges_around_face(h, mesh)) {
            const SMesh::Face_index g = mesh.face(mesh.opposite(e));
            if (g != SMesh::null_face() && skin[g.idx()])
                continue;
            const SMesh::Vertex_index u = mesh.source(e), v = mesh.target(e);
            if (onPlane(mesh.point(u)) == onPlane(mesh.point(v)))
                continue;  // a vertical edge: no wall stands on it
            // The wall from v -> u up to the plane, laddered between its two
            // sides so that no triangle is flat.
            const std::vector<std::size_t> left = rise(u), right = rise(v);
            std::size_t i = 0, j = 0;
            while (i + 1 < left.size() || j + 1 < right.size()) {
                const bool stepLeft = j + 1 >= right.size() ||
                                      (i + 1 < left.size() && height(left[i + 1]) <= height(right[j + 1]));
                if (stepLeft) {
                    triangles.push_back({right[j], left[i], left[i + 1]});
                    ++i;
                } else {
                    triangles.push_back({right[j], left[i], right[j + 1]});
                    ++j;
                }
            }
        }
    }
    if (!PMP::is_polygon_soup_a_polygon_mesh(triangles))
        return "its sweep cannot be built (its underside overlaps itself in plan)";
    PMP::polygon_soup_to_polygon_mesh(points, triangles, out);
    PMP::remove_isolated_vertices(out);
    out.collect_garbage();
    if (!CGAL::is_closed(out) || PMP::does_self_intersect(out))
        return "its sweep cannot be built (its underside overlaps itself in plan)";
    if (!PMP::is_outward_oriented(out))
        PMP::reverse_face_orientations(out);
    return {};
}

// The double nearest to an exact value, ties to even (the library's own
// conversion of a GMP rational truncates towards zero).
double Nearest(const EK::FT::ET& x)
{
    using ET = EK::FT::ET;
    const auto [lo, hi] = CGAL::to_interval(x);  // two neighbouring doubles, or one
    if (lo == hi)
        return lo;
    const ET mid = (ET(lo) + ET(hi)) / 2;
    switch (CGAL::compare(x, mid)) {
    case CGAL::SMALLER:
        return lo;
    case CGAL::LARGER:
        return hi;
    default: {
        std::uint64_t bits;
        std::memcpy(&bits, &lo, sizeof bits);
        return bits & 1 ? hi : lo;
    }
    }
}

// The double nearest to each coordinate of a point: the stored enclosure when
// it pins a double already (every vertex that came in as doubles), else the
// exact value rounded (a point made by the booleans). Evaluating the exact
// value also leaves the tightest enclosure stored with the point, so every
// later interval sum over it starts from an enclosure that depends on the
// point alone, not on what happened to be evaluated before.
Point3 Rounded(const EPoint& p)
{
    double x, y, z;
    {
        const auto& a = CGAL::approx(p);  // replaced by the exact evaluation below
        if (CGAL::fit_in_double(a.x(), x) && CGAL::fit_in_double(a.y(), y) && CGAL::fit_in_double(a.z(), z))
            return {x + 0.0, y + 0.0, z + 0.0};
    }
    const auto& e = CGAL::exact(p);
    // Rounded to nearest; + 0.0 makes -0 and +0 one place.
    return {Nearest(e.x()) + 0.0, Nearest(e.y()) + 0.0, Nearest(e.z()) + 0.0};
}

// Where each point made by the corefinement came from: the edge and the face
// whose meeting made it. When all five corners are doubles its coordinates
// are worked out here in integers, rounded and enclosed without the exact
// kernel's rationals (whose evaluation of such a point costs ten times more);
// the result is the same bit for bit, as it is the same exact value.
class MadePoints {
public:
    // The five corners (three of the face, the edge's two ends) in doubles.
    struct Origin {
        EPoint point;  // held, so that no other point takes its place in `made_`
        double corners[15];
    };

    // What the corefinement is given to tell where its points come from (it
    // copies it, hence the handle).
    class Visitor : public PMP::Corefinement::Default_visitor<SMesh> {
    public:
        explicit Visitor(MadePoints& made) : made_(&made) {}
        void intersection_point_detected(std::size_t node, int type, SMesh::Halfedge_index edge,
                                         SMesh::Halfedge_index other, const SMesh& edgeMesh,
                                         const SMesh& faceMesh, bool, bool)
        {
            made_->Detected(node, type, edge, other, edgeMesh, faceMesh);
        }
        void new_vertex_added(std::size_t node, SMesh::Vertex_index v, const SMesh& mesh)
        {
            made_->Added(node, v, mesh);
        }

    private:
        MadePoints* made_;
    };

    // For one corefinement: node numbers start again with the next.
    Visitor Next()
    {
        pending_.clear();
        return Visitor(*this);
    }

    const Origin* Find(const EPoint& p) const
    {
        const auto it = made_.find(p.id());
        return it == made_.end() ? nullptr : &it->second;
    }

private:
    struct Pending {
        bool set = false;
        double corners[15];
    };
    std::vector<Pending> pending_;
    std::unordered_map<std::ptrdiff_t, Origin> made_;

    // A point where `edge` meets the face of `other` (on it, or on its edge
    // `other`): the meeting of the edge's line with the face's plane.
    void Detected(std::size_t node, int type, SMesh::Halfedge_index edge, SMesh::Halfedge_index other,
                  const SMesh& edgeMesh, const SMesh& faceMesh)
    {
        using PMP::Corefinement::ON_EDGE;
        using PMP::Corefinement::ON_FACE;
        if (type != ON_FACE && type != ON_EDGE)
            return;
        SMesh::Halfedge_index h = other;
        if (faceMesh.face(h) == SMesh::null_face())
            h = faceMesh.opposite(h);
        if (faceMesh.face(h) == SMesh::null_face())
            return;
        Pending p;
        const EPoint* corners[5] = {&faceMesh.point(faceMesh.source(h)), &faceMesh.point(faceMesh.target(h)),
                                    &faceMesh.point(faceMesh.target(faceMesh.next(h))),
                                    &edgeMesh.point(edgeMesh.source(edge)), &edgeMesh.point(edgeMesh.target(edge))};
        for (int i = 0; i < 5; ++i) {
            const auto& a = CGAL::approx(*corners[i]);
            if (!CGAL::fit_in_double(a.x(), p.corners[3 * i]) || !CGAL::fit_in_double(a.y(), p.corners[3 * i + 1]) ||
                !CGAL::fit_in_double(a.z(), p.corners[3 * i + 2]))
                return;
        }
        if (pending_.size() <= node)
            pending_.resize(node + 1);
        p.set = true;
        pending_[node] = p;
    }

    void Added(std::size_t node, SMesh::Vertex_index v, const SMesh& mesh)
    {
        if (node >= pending_.size() || !pending_[node].set)
            return;
        const EPoint& point = mesh.point(v);
        auto [it, inserted] = made_.try_emplace(point.id());
        if (inserted) {
            it->second.point = point;
            std::memcpy(it->second.corners, pending_[node].corners, sizeof it->second.corners);
        }
    }
};

// A point rounded to doubles and the tightest enclosure of its exact value.
struct Place {
    Point3 rounded;
    double lo[3], hi[3];
};

// The meeting of the line through the last two corners with the plane of the
// first three, each coordinate rounded to nearest (ties to even) and
// enclosed by its two neighbouring doubles (or pinned when it is one). False
// when the line runs in the plane, or a coordinate would not be a normal
// double: the exact kernel decides then.
bool MeetOfDoubles(const double (&c)[15], Place& out)
{
    thread_local struct Scratch {
        mpz_class v[15], u[3], w[3], n[3], d[3], num, den, t, a, b, q, r, dv;
    } s;
    // Every corner as an integer times 2^e, e the lowest bit over all.
    long e = LONG_MAX;
    std::uint64_t mant[15];
    int exps[15];
    for (int i = 0; i < 15; ++i) {
        if (!std::isfinite(c[i]))
            return false;
        if (c[i] == 0) {
            mant[i] = 0, exps[i] = 0;
            continue;
        }
        int ex;
        const double m = std::frexp(std::fabs(c[i]), &ex);
        std::uint64_t bits = static_cast<std::uint64_t>(std::ldexp(m, 53));
        ex -= 53;
        const int tz = std::countr_zero(bits);
        bits >>= tz;
        ex += tz;
        mant[i] = bits, exps[i] = ex;
        e = std::min<long>(e, ex);
    }
    if (e == LONG_MAX)
        e = 0;
    for (int i = 0; i < 15; ++i) {
        mpz_set_ui(s.v[i].get_mpz_t(), 0);
        if (mant[i] == 0)
            continue;
        mpz_import(s.v[i].get_mpz_t(), 1, 1, sizeof(std::uint64_t), 0, 0, &mant[i]);
        mpz_mul_2exp(s.v[i].get_mpz_t(), s.v[i].get_mpz_t(), static_cast<unsigned long>(exps[i] - e));
        if (c[i] < 0)
            mpz_neg(s.v[i].get_mpz_t(), s.v[i].get_mpz_t());
    }
    // n = (b - a) x (c - a); t = n.(a - p) / n.(q - p); x = p + t (q - p).
    for (int k = 0; k < 3; ++k) {
        s.u[k] = s.v[3 + k] - s.v[k];
        s.w[k] = s.v[6 + k] - s.v[k];
        s.d[k] = s.v[12 + k] - s.v[9 + k];
    }
    s.n[0] = s.u[1] * s.w[2] - s.u[2] * s.w[1];
    s.n[1] = s.u[2] * s.w[0] - s.u[0] * s.w[2];
    s.n[2] = s.u[0] * s.w[1] - s.u[1] * s.w[0];
    s.den = s.n[0] * s.d[0] + s.n[1] * s.d[1] + s.n[2] * s.d[2];
    if (sgn(s.den) == 0)
        return false;
    s.t = s.n[0] * (s.v[0] - s.v[9]) + s.n[1] * (s.v[1] - s.v[10]) + s.n[2] * (s.v[2] - s.v[11]);
    double nearest[3];
    for (int k = 0; k < 3; ++k) {
        s.num = s.v[9 + k] * s.den + s.t * s.d[k];
        // num / den * 2^e to doubles.
        const int sign = sgn(s.num) * sgn(s.den);
        if (sign == 0) {
            nearest[k] = out.lo[k] = out.hi[k] = 0.0;
            continue;
        }
        mpz_abs(s.a.get_mpz_t(), s.num.get_mpz_t());
        mpz_abs(s.b.get_mpz_t(), s.den.get_mpz_t());
        const long la = static_cast<long>(mpz_sizeinbase(s.a.get_mpz_t(), 2));
        const long lb = static_cast<long>(mpz_sizeinbase(s.b.get_mpz_t(), 2));
        // a 2^shift / b lies in [2^52, 2^54), then in [2^52, 2^53); the
        // divisor is shifted instead when the shift is negative.
        long shift = 53 - la + lb;
        for (int pass = 0; pass < 2; ++pass) {
            if (shift >= 0) {
                mpz_mul_2exp(s.q.get_mpz_t(), s.a.get_mpz_t(), static_cast<unsigned long>(shift));
                mpz_set(s.dv.get_mpz_t(), s.b.get_mpz_t());
            } else {
                mpz_set(s.q.get_mpz_t(), s.a.get_mpz_t());
                mpz_mul_2exp(s.dv.get_mpz_t(), s.b.get_mpz_t(), static_cast<unsigned long>(-shift));
            }
            mpz_tdiv_qr(s.q.get_mpz_t(), s.r.get_mpz_t(), s.q.get_mpz_t(), s.dv.get_mpz_t());
            if (mpz_sizeinbase(s.q.get_mpz_t(), 2) <= 53)
                break;
            --shift;
        }
        if (mpz_sizeinbase(s.q.get_mpz_t(), 2) != 53)
            return false;
        const std::uint64_t q = mpz_get_ui(s.q.get_mpz_t());
        const long scale = e - shift;
        if (scale < -1074 || scale > 960)
            return false;  // beyond the normal doubles
        const bool exact = sgn(s.r) == 0;
        bool up = false;
        if (!exact) {
            mpz_mul_2exp(s.r.get_mpz_t(), s.r.get_mpz_t(), 1);
            const int cmp = mpz_cmp(s.r.get_mpz_t(), s.dv.get_mpz_t());
            up = cmp > 0 || (cmp == 0 && (q & 1));
        }
        const double below = std::ldexp(static_cast<double>(q), static_cast<int>(scale));
        const double above = exact ? below : std::ldexp(static_cast<double>(q + 1), static_cast<int>(scale));
        const double m = up ? above : below;
        nearest[k] = sign > 0 ? m : -m;
        out.lo[k] = sign > 0 ? below : -above;
        out.hi[k] = sign > 0 ? above : -below;
    }
    out.rounded = {nearest[0] + 0.0, nearest[1] + 0.0, nearest[2] + 0.0};
    return true;
}

// Every vertex's place, by vertex index. A point the corefinement made from
// corners in doubles is worked out from them (`made`); any other point that
// is not a double already is evaluated exactly.
std::vector<Place> Places(const SMesh& mesh, const MadePoints* made)
{
    std::vector<Place> places(mesh.number_of_vertices() + mesh.number_of_removed_vertices());
    for (auto v : mesh.vertices()) {
        const EPoint& p = mesh.point(v);
        Place& place = places[v.idx()];
        {
            const auto& a = CGAL::approx(p);
            double x, y, z;
            if (CGAL::fit_in_double(a.x(), x) && CGAL::fit_in_double(a.y(), y) && CGAL::fit_in_double(a.z(), z)) {
                place.rounded = {x + 0.0, y + 0.0, z + 0.0};
                place.lo[0] = place.hi[0] = x, place.lo[1] = place.hi[1] = y, place.lo[2] = place.hi[2] = z;
                continue;
            }
            if (const MadePoints::Origin* o = made ? made->Find(p) : nullptr; o && MeetOfDoubles(o->corners, place)) {
                // The enclosure worked out while the point was made holds the
                // value found here, or the corners were not the point's.
                if (a.x().inf() <= place.lo[0] && place.hi[0] <= a.x().sup() && a.y().inf() <= place.lo[1] &&
                    place.hi[1] <= a.y().sup() && a.z().inf() <= place.lo[2] && place.hi[2] <= a.z().sup())
                    continue;
            }
        }
        place.rounded = Rounded(p);  // evaluates the exact value: the enclosure is then the tightest
        const auto& a = CGAL::approx(p);
        place.lo[0] = a.x().inf(), place.hi[0] = a.x().sup();
        place.lo[1] = a.y().inf(), place.hi[1] = a.y().sup();
        place.lo[2] = a.z().inf(), place.hi[2] = a.z().sup();
    }
    return places;
}

// The result as plain triangles in an order of their geometry alone (the
// mesh's own order follows the order the corefinement happened to work in):
// vertices in lexicographic order of their rounded coordinates, a vertex
// within 1e-9 of an earlier one becoming that one; each triangle started at
// its smallest vertex index, the triangles in lexicographic order.
Body ToBody(const SMesh& mesh, const std::vector<Place>& places)
{
    Body body;
    constexpr double tol = 1e-9;
    const std::size_t n = mesh.number_of_vertices() + mesh.number_of_removed_vertices();
    std::vector<Point3> rounded(n);
    std::vector<std::uint32_t> order;
    order.reserve(mesh.number_of_vertices());
    for (auto v : mesh.vertices()) {
        rounded[v.idx()] = places[v.idx()].rounded;
        order.push_back(static_cast<std::uint32_t>(v.idx()));
    }
    // Vertices at the same rounded place become one whichever comes first.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Point3 &p = rounded[a], &q = rounded[b];
        return p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : p.z < q.z;
    });
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::vector<std::uint32_t> index(n, kNone);
    body.vertices.reserve(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Point3 p = rounded[order[i]];
        // The first kept vertex within the tolerance: the earlier ones lie
        // at smaller x, or at the same x and smaller y or z.
        std::uint32_t found = kNone;
        for (std::size_t j = i; j-- > 0 && rounded[order[j]].x >= p.x - tol;) {
            const std::uint32_t w = order[j];
            const Point3& q = rounded[w];
            const Point3& kept = body.vertices[index[w]];
            if (kept.x == q.x && kept.y == q.y && kept.z == q.z && std::fabs(q.y - p.y) <= tol &&
                std::fabs(q.z - p.z) <= tol)
                found = std::min(found, index[w]);
        }
        if (found == kNone) {
            found = static_cast<std::uint32_t>(body.vertices.size());
            body.vertices.push_back(p);
        }
        index[order[i]] = found;
    }
    std::vector<std::array<std::uint32_t, 3>> triangles;
    triangles.reserve(mesh.number_of_faces());
    for (auto f : mesh.faces()) {
        std::uint32_t c[4];
        std::size_t k = 0;
        for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh)) {
            if (k == 4)
                break;
            c[k++] = index[v.idx()];
        }
        if (k != 3 || c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
            continue;
        const std::size_t m = c[0] < c[1] ? (c[0] < c[2] ? 0 : 2) : (c[1] < c[2] ? 1 : 2);
        triangles.push_back({c[m], c[(m + 1) % 3], c[(m + 2) % 3]});
    }
    std::sort(triangles.begin(), triangles.end());
    body.faces.reserve(triangles.size(), 3 * triangles.size());
    for (const auto& t : triangles)
        body.faces.AddTriangle(t[0], t[1], t[2]);
    return body;
}

Body ToBody(const SMesh& mesh) { return ToBody(mesh, Places(mesh, nullptr)); }

// Signed volume by the divergence theorem, exact; used where the soup is not a
// valid solid and the corefinement cannot run.
double SoupVolume(const Body& body)
{
    EK::FT v = 0;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    for (FaceView f : body.faces)
        TriangulateFace(body.vertices, f, triangles);
    auto P = [&](std::uint32_t i) { return EPoint(body.vertices[i].x, body.vertices[i].y, body.vertices[i].z); };
    const EPoint o(0, 0, 0);
    for (const auto& t : triangles)
        v += CGAL::volume(o, P(t[0]), P(t[1]), P(t[2]));
    return CGAL::to_double(v);
}

// Volume and area summed in interval arithmetic over the points' enclosures,
// each made the tightest first (Rounded), so that the sums depend on the
// points alone. The volume is the integral of z over the projected areas (z
// taken from the lowest vertex), which keeps the terms small. When the
// enclosure of every face's term is within 1e-13 of the value it stands; else
// faces with a vertex made by the booleans (not a double) add their terms
// exactly, widest enclosure first, until it is; the exact sum of every face
// only when that enclosure is still wider (the area, whose faces' square
// roots are rounded anyway, 1e-11). The faces are taken in an order of their
// terms' values, not in the mesh's own order (that of the corefinement's
// work), so that every sum comes out the same bit for bit.
// Sums doubles in round-to-nearest with Neumaier's compensation; Bound()
// widens the result by more than its error.
class CompensatedSum {
public:
    void Add(double x)
    {
        const double t = sum_ + x;
        comp_ += std::fabs(sum_) >= std::fabs(x) ? (sum_ - t) + x : (x - t) + sum_;
        sum_ = t;
        abs_ += std::fabs(x);
        ++n_;
    }
    double Value() const { return sum_ + comp_; }
    double Error() const
    {
        constexpr double u = 0x1p-53;
        return 4 * u * std::fabs(Value()) + 4 * static_cast<double>(n_) * u * u * abs_ + 0x1p-1060;
    }

private:
    double sum_ = 0, comp_ = 0, abs_ = 0;
    std::size_t n_ = 0;
};

// A point's enclosure as intervals.
struct Enclosure {
    explicit Enclosure(const Place& p) : x_(p.lo[0], p.hi[0]), y_(p.lo[1], p.hi[1]), z_(p.lo[2], p.hi[2]) {}
    const CGAL::Interval_nt<false>& x() const { return x_; }
    const CGAL::Interval_nt<false>& y() const { return y_; }
    const CGAL::Interval_nt<false>& z() const { return z_; }

private:
    CGAL::Interval_nt<false> x_, y_, z_;
};

// Half the sum of the faces' doubled areas, smallest first: the same total
// whatever order the faces came in.
double HalfSumSmallestFirst(std::vector<double>& twiceAreas)
{
    std::sort(twiceAreas.begin(), twiceAreas.end());
    CompensatedSum twice;
    for (double r : twiceAreas)
        twice.Add(r);
    return twice.Value() / 2;
}

// Six times the volume under a face above z0, exactly.
EK::FT ExactTerm(const SMesh& mesh, SMesh::Face_index f, const EK::FT& z0)
{
    const auto h = mesh.halfedge(f);
    const EPoint& a = mesh.point(mesh.source(h));
    const EPoint& b = mesh.point(mesh.target(h));
    const EPoint& c = mesh.point(mesh.target(mesh.next(h)));
    const EK::FT nz = (b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x());
    return nz * ((a.z() - z0) + (b.z() - z0) + (c.z() - z0));
}

void MeasureInto(const SMesh& mesh, const std::vector<Place>& places, double& volume, double& area)
{
    using I = CGAL::Interval_nt<false>;
    bool volumeDone = false, areaDone = false;
    double z0 = INFINITY;
    for (auto v : mesh.vertices())
        z0 = std::min(z0, places[v.idx()].lo[2]);
    if (!std::isfinite(z0))
        z0 = 0;
    // The enclosures of a face's terms; `doubles` when its corners are all
    // doubles (else a vertex was made by the booleans).
    struct Term {
        double lo, hi, areaLo, areaHi;
        bool doubles;
        SMesh::Face_index face;
    };
    std::vector<Term> terms;
    terms.reserve(mesh.number_of_faces());
    {
        // Rounding upwards once for every face: the loop does no other
        // arithmetic in doubles.
        CGAL::Protect_FPU_rounding<true> guard;
        for (auto f : mesh.faces()) {
            const auto h = mesh.halfedge(f);
            const Enclosure a(places[mesh.source(h).idx()]), b(places[mesh.target(h).idx()]),
                c(places[mesh.target(mesh.next(h)).idx()]);
            const I ux = b.x() - a.x(), uy = b.y() - a.y(), uz = b.z() - a.z();
            const I wx = c.x() - a.x(), wy = c.y() - a.y(), wz = c.z() - a.z();
            const I nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
            const I faceArea = CGAL::sqrt(CGAL::square(nx) + CGAL::square(ny) + CGAL::square(nz));
            const bool doubles = a.x().is_point() && a.y().is_point() && a.z().is_point() && b.x().is_point() &&
                                 b.y().is_point() && b.z().is_point() && c.x().is_point() && c.y().is_point() &&
                                 c.z().is_point();
            const I term = nz * ((a.z() - z0) + (b.z() - z0) + (c.z() - z0));
            terms.push_back({term.inf(), term.sup(), faceArea.inf(), faceArea.sup(), doubles, f});
        }
    }
    // Faces whose enclosures are all equal add the same whichever goes first.
    std::sort(terms.begin(), terms.end(), [](const Term& a, const Term& b) {
        return std::tie(a.lo, a.hi, a.areaLo, a.areaHi, a.doubles) <
               std::tie(b.lo, b.hi, b.areaLo, b.areaHi, b.doubles);
    });
    // The faces' enclosures are summed bound by bound: a plain interval sum
    // would gather the rounding of every addition to the large total. A face
    // with a vertex made by the booleans adds its enclosure to `approx` only;
    // its exact term is worked out when that enclosure is not tight enough.
    CompensatedSum volLo, volHi, approxLo, approxHi, areaLo, areaHi;
    std::vector<const Term*> constructed;
    for (const Term& t : terms) {
        areaLo.Add(t.areaLo);
        areaHi.Add(t.areaHi);
        approxLo.Add(t.lo);
        approxHi.Add(t.hi);
        if (t.doubles) {
            volLo.Add(t.lo);
            volHi.Add(t.hi);
        } else {
            constructed.push_back(&t);
        }
    }
    auto tight = [](double lo, double hi, double rel) {
        return hi - lo <= rel * std::max(std::fabs(lo), std::fabs(hi));
    };
    if (const double lo = approxLo.Value() - approxLo.Error(), hi = approxHi.Value() + approxHi.Error();
        tight(lo, hi, 1e-13)) {
        volume = (lo + hi) / 12;
        volumeDone = true;
        constructed.clear();
    }
    // Else the widest enclosures are replaced by exact terms, in batches that
    // double, until the whole enclosure is tight: exact arithmetic is dear, and
    // a few near-degenerate intersections (vertical walls above all) usually
    // carry most of the width. Equal widths stay in the order above; a batch
    // takes every face of equal enclosures or none, so which faces it holds
    // does not depend on the mesh's order either.
    std::stable_sort(constructed.begin(), constructed.end(),
                     [](const Term* a, const Term* b) { return a->hi - a->lo > b->hi - b->lo; });
    const EK::FT ez0(z0);
    EK::FT exactPart = 0;
    std::size_t done = 0;
    for (std::size_t batch = 64; !volumeDone && done < constructed.size(); batch *= 2) {
        std::size_t end = std::min(constructed.size(), done + batch);
        while (end < constructed.size() && constructed[end]->lo == constructed[end - 1]->lo &&
               constructed[end]->hi == constructed[end - 1]->hi)
            ++end;
        for (std::size_t k = 0; done < end; ++done, ++k) {
            exactPart += ExactTerm(mesh, constructed[done]->face, ez0);
            if (k % 64 == 63)
                exactPart.exact();  // keeps the sum's expression shallow
        }
        exactPart.exact();  // its enclosure is then that of the exact value
        const auto ex = CGAL::to_interval(exactPart);
        CompensatedSum lo = volLo, hi = volHi;
        lo.Add(ex.first);
        hi.Add(ex.second);
        for (std::size_t k = done; k < constructed.size(); ++k) {
            lo.Add(constructed[k]->lo);
            hi.Add(constructed[k]->hi);
        }
        // Bounds of six times the volume.
        const double vLo = lo.Value() - lo.Error(), vHi = hi.Value() + hi.Error();
        if (tight(vLo, vHi, 1e-13)) {
            volume = (vLo + vHi) / 12;
            volumeDone = true;
        }
    }
    // Bounds of twice the area.
    const double aLo = areaLo.Value() - areaLo.Error(), aHi = areaHi.Value() + areaHi.Error();
    if (tight(aLo, aHi, 1e-11)) {
        area = (aLo + aHi) / 4;
        areaDone = true;
    }
    if (!volumeDone) {
        EK::FT six = 0;
        for (std::size_t k = 0; k < terms.size(); ++k) {
            six += ExactTerm(mesh, terms[k].face, ez0);
            if (k % 64 == 63)
                six.exact();
        }
        volume = Nearest((six / 6).exact());
    }
    if (!areaDone) {
        // Each face's area rounded from its exact square, summed smallest first.
        std::vector<double> roots;
        roots.reserve(terms.size());
        for (const Term& t : terms) {
            const auto h = mesh.halfedge(t.face);
            const EPoint& a = mesh.point(mesh.source(h));
            const EK::Vector_3 n =
                CGAL::cross_product(mesh.point(mesh.target(h)) - a, mesh.point(mesh.target(mesh.next(h))) - a);
            roots.push_back(std::sqrt(Nearest(n.squared_length().exact())));
        }
        area = HalfSumSmallestFirst(roots);
    }
}

// Volume and area of a body's triangles as they are stored (doubles), with the
// same bounds and tolerances as MeasureInto, in an order of the terms' values.
// The triangles need not make a valid mesh: the divergence theorem holds for
// any closed soup. Used where the corefinement's own mesh may differ from one
// run to the next while the body rounded from it does not.
void MeasureSoup(const Body& body, double& volume, double& area)
{
    using I = CGAL::Interval_nt<false>;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    for (FaceView f : body.faces)
        TriangulateFace(body.vertices, f, triangles);
    double z0 = INFINITY;
    for (const Point3& v : body.vertices)
        z0 = std::min(z0, v.z);
    if (!std::isfinite(z0))
        z0 = 0;
    struct Term {
        double lo, hi, areaLo, areaHi;
    };
    std::vector<Term> terms;
    terms.reserve(triangles.size());
    {
        CGAL::Protect_FPU_rounding<true> guard;
        for (const auto& t : triangles) {
            const Point3 &a = body.vertices[t[0]], &b = body.vertices[t[1]], &c = body.vertices[t[2]];
            const I ux = I(b.x) - a.x, uy = I(b.y) - a.y, uz = I(b.z) - a.z;
            const I wx = I(c.x) - a.x, wy = I(c.y) - a.y, wz = I(c.z) - a.z;
            const I nx = uy * wz - uz * wy, ny = uz * wx - ux * wz, nz = ux * wy - uy * wx;
            const I faceArea = CGAL::sqrt(CGAL::square(nx) + CGAL::square(ny) + CGAL::square(nz));
            const I term = nz * ((I(a.z) - z0) + (I(b.z) - z0) + (I(c.z) - z0));
            terms.push_back({term.inf(), term.sup(), faceArea.inf(), faceArea.sup()});
        }
    }
    std::sort(terms.begin(), terms.end(), [](const Term& a, const Term& b) {
        return std::tie(a.lo, a.hi, a.areaLo, a.areaHi) < std::tie(b.lo, b.hi, b.areaLo, b.areaHi);
    });
    CompensatedSum volLo, volHi, areaLo, areaHi;
    for (const Term& t : terms) {
        volLo.Add(t.lo);
        volHi.Add(t.hi);
        areaLo.Add(t.areaLo);
        areaHi.Add(t.areaHi);
    }
    auto tight = [](double lo, double hi, double rel) {
        return hi - lo <= rel * std::max(std::fabs(lo), std::fabs(hi));
    };
    if (const double lo = volLo.Value() - volLo.Error(), hi = volHi.Value() + volHi.Error(); tight(lo, hi, 1e-13)) {
        volume = (lo + hi) / 12;
    } else {
        // Each term exactly, in the triangles' stored order: an exact sum does
        // not depend on it.
        EK::FT six = 0;
        const EK::FT ez0(z0);
        auto P = [&](std::uint32_t i) { return EPoint(body.vertices[i].x, body.vertices[i].y, body.vertices[i].z); };
        for (std::size_t k = 0; k < triangles.size(); ++k) {
            const EPoint a = P(triangles[k][0]), b = P(triangles[k][1]), c = P(triangles[k][2]);
            six += ((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x())) *
                   ((a.z() - ez0) + (b.z() - ez0) + (c.z() - ez0));
            if (k % 64 == 63)
                six.exact();
        }
        volume = Nearest((six / 6).exact());
    }
    if (const double lo = areaLo.Value() - areaLo.Error(), hi = areaHi.Value() + areaHi.Error(); tight(lo, hi, 1e-11)) {
        area = (lo + hi) / 4;
    } else {
        std::vector<double> roots;
        roots.reserve(triangles.size());
        for (const auto& t : triangles) {
            const Point3 &a = body.vertices[t[0]], &b = body.vertices[t[1]], &c = body.vertices[t[2]];
            const EPoint ea(a.x, a.y, a.z);
            const EK::Vector_3 n =
                CGAL::cross_product(EPoint(b.x, b.y, b.z) - ea, EPoint(c.x, c.y, c.z) - ea);
            roots.push_back(std::sqrt(Nearest(n.squared_length().exact())));
        }
        area = HalfSumSmallestFirst(roots);
    }
}

}  // namespace

namespace {

// The operand of an operator: the body itself for an addition, the body swept
// to a plane 1 m beyond `box` (and its own box) for a subtraction. An empty
// text on success, else why the operator is left out.
std::string MakeOperand(const OperatorBody& op, const Box3& box, SMesh& operand)
{
    if (op.operation == Operation::Add)
        return ToMesh(*op.body, operand);
    const bool down = op.operation == Operation::SubtractDown;
    Box3 all = box;
    all.Add(BoundingBox(*op.body));
    const double plane = down ? all.zMin - 1.0 : all.zMax + 1.0;
    if (op.body->heightField)
        return ToMesh(SweepHeightField(*op.body, down, plane), operand);
    return SweepGeneral(*op.body, down, plane, operand);
}

bool ApartInPlan(const Box3& a, const Box3& b)
{
    return a.xMax < b.xMin || b.xMax < a.xMin || a.yMax < b.yMin || b.yMax < a.yMin;
}

std::string Which(std::size_t k) { return "operator " + std::to_string(k + 1) + " left out: "; }

// Adds `part` to the solid `group`: appended while their boxes are apart, else
// united. False when the union fails.
bool Gather(SMesh& group, Box3& groupBox, SMesh& part, const Box3& partBox)
{
    const bool apart = groupBox.empty || (ApartInPlan(groupBox, partBox) || groupBox.zMax < partBox.zMin ||
                                          partBox.zMax < groupBox.zMin);
    groupBox.Add(partBox);
    if (apart) {
        group += part;
        return true;
    }
    return PMP::corefine_and_compute_union(group, part, group);
}

// When every subtraction lies apart in plan from every addition, the order of
// the operators does not change the solid: all subtractions go in one boolean
// and all additions in another, two passes over the terrain instead of one per
// operator. False when the operators do not allow it or a boolean fails;
// `touched` tells whether `current` may have changed by then.
bool ApplyGrouped(const Box3& targetBox, const std::vector<OperatorBody>& operators, SMesh& current,
                  std::vector<std::string>& notes, bool& touched, MadePoints& made)
{
    if (operators.size() < 2)
        return false;
    Box3 box = targetBox;
    for (const OperatorBody& op : operators)
        if (op.body && !op.body->faces.empty() && op.operation == Operation::Add)
            box.Add(BoundingBox(*op.body));
    std::vector<Box3> cutBoxes, addBoxes;
    for (const OperatorBody& op : operators)
        if (op.body && !op.body->faces.empty())
            (op.operation == Operation::Add ? addBoxes : cutBoxes).push_back(BoundingBox(*op.body));
    for (const Box3& c : cutBoxes)
        for (const Box3& a : addBoxes)
            if (!ApartInPlan(c, a))
                return false;
    SMesh cuts, adds;
    Box3 cutBox, addBox;
    for (std::size_t k = 0; k < operators.size(); ++k) {
        const OperatorBody& op = operators[k];
        if (!op.body || op.body->faces.empty())
            continue;
        SMesh operand;
        if (std::string why = MakeOperand(op, box, operand); !why.empty()) {
            notes.push_back(Which(k) + why);
            continue;
        }
        const bool add = op.operation == Operation::Add;
        Box3 opBox = BoundingBox(*op.body);
        if (!add) {  // the swept operand reaches the plane
            opBox.zMin = std::min(opBox.zMin, box.zMin - 1.0);
            opBox.zMax = std::max(opBox.zMax, box.zMax + 1.0);
        }
        if (!Gather(add ? adds : cuts, add ? addBox : cutBox, operand, opBox))
            return false;
    }
    touched = true;
    if (!cuts.is_empty() &&
        !PMP::corefine_and_compute_difference(current, cuts, current, CGAL::parameters::visitor(made.Next())))
        return false;
    if (!adds.is_empty() && !PMP::corefine_and_compute_union(current, adds, current, CGAL::parameters::visitor(made.Next())))
        return false;
    return true;
}

// Terrains from this many top triangles are worked on the part their
// operators reach; below it the whole is cheap enough, and stays the way
// every smaller body is worked.
constexpr std::size_t kPatchFromTopFaces = 20000;

std::atomic<std::size_t> patchedOperations{0};

double FaceArea(const Body& body, FaceView f)
{
    const Point3 n = FaceNormal(body, f);
    return std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z) / 2;
}

// Twice the plan area of a top triangle times its mean height above `zBottom`
// times three: six times the volume of the prism under it.
double SixPrism(const Point3& a, const Point3& b, const Point3& c, double zBottom)
{
    const double nz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    return nz * ((a.z - zBottom) + (b.z - zBottom) + (c.z - zBottom));
}

// The terrain's body with its top triangles marked in `inPatch` replaced by
// `kept` (which name the terrain's vertices, and `added` after them): the
// rest of the top, the part's top, the terrain's own sides and bottom; only
// the vertices still used, in the terrain's order. The terrain's own faces
// that stay are measured into `six` (six times the volume over `zBottom`)
// and `area`.
bool AssembleTerrain(const Body& target, std::size_t topFaces, const std::vector<char>& inPatch,
                     const std::vector<std::array<std::uint32_t, 3>>& kept, const std::vector<Point3>& added,
                     double zBottom, Body& body, CompensatedSum& six, CompensatedSum& area)
{
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    const std::span<const std::uint32_t> tri = target.faces.LeadingTriangles();
    const std::size_t n = target.vertices.size();
    std::vector<std::uint32_t> index(n + added.size(), kNone);
    auto use = [&](std::uint32_t v) {
        if (index[v] == kNone) {
            index[v] = static_cast<std::uint32_t>(body.vertices.size());
            body.vertices.push_back(v < n ? target.vertices[v] : added[v - n]);
        }
        return index[v];
    };
    {
        // Numbered in the order the vertices are first met in the faces.
        std::vector<std::uint32_t> order;
        order.reserve(n + added.size());
        std::vector<char> seen(n + added.size(), 0);
        auto meet = [&](std::uint32_t v) {
            if (!seen[v]) {
                seen[v] = 1;
                order.push_back(v);
            }
        };
        for (std::size_t f = 0; f < topFaces; ++f)
            if (!inPatch[f])
                for (int i = 0; i < 3; ++i)
                    meet(tri[3 * f + static_cast<std::size_t>(i)]);
        for (const auto& t : kept)
            for (std::uint32_t v : t)
                meet(v);
        for (std::size_t f = topFaces; f < target.faces.size(); ++f)
            for (ContourView c : target.faces[f].contours)
                for (std::uint32_t v : c)
                    meet(v);
        // Kept in the terrain's order: the vertices it had first, by index.
        std::sort(order.begin(), order.end());
        body.vertices.reserve(order.size());
        for (std::uint32_t v : order)
            use(v);
    }
    body.faces.reserve(target.faces.size() + kept.size(), 3 * (target.faces.size() + kept.size()));
    for (std::size_t f = 0; f < topFaces; ++f) {
        if (inPatch[f])
            continue;
        const std::uint32_t a = tri[3 * f], b = tri[3 * f + 1], c = tri[3 * f + 2];
        body.faces.AddTriangle(index[a], index[b], index[c]);
        six.Add(SixPrism(target.vertices[a], target.vertices[b], target.vertices[c], zBottom));
        area.Add(FaceArea(target, target.faces[f]));
    }
    for (const auto& t : kept)
        body.faces.AddTriangle(index[t[0]], index[t[1]], index[t[2]]);
    // The sides and the bottom in triangles, as the operations give every
    // face back.
    std::vector<std::array<std::uint32_t, 3>> pieces;
    for (std::size_t f = topFaces; f < target.faces.size(); ++f) {
        const FaceView face = target.faces[f];
        pieces.clear();
        if (!TriangulateFace(target.vertices, face, pieces))
            return false;
        for (const auto& t : pieces)
            body.faces.AddTriangle(index[t[0]], index[t[1]], index[t[2]]);
        area.Add(FaceArea(target, face));
    }
    return true;
}

// No operator reaches into the terrain (every one stands beside it, or has
// no body): it comes out as it is, in triangles as the operations give every
// face back, measured from its faces.
bool WholeUnchanged(const Body& target, std::size_t topFaces, double zBottom, SolidResult& r)
{
    Body body;
    CompensatedSum six, area;
    if (!AssembleTerrain(target, topFaces, std::vector<char>(topFaces, 0), {}, {}, zBottom, body, six, area))
        return false;
    r = SolidResult{};
    r.ok = true;
    r.body = std::move(body);
    r.volume = six.Value() / 6;
    r.area = area.Value();
    ++patchedOperations;
    return true;
}

// The states a patch of a terrain went through, one operator after the
// other, kept for the next call on the same patch. A volume measure takes the
// works off a terrain from the last one linked: each measure's operators are
// the former's but its last ones, and it goes on from the state the former
// reached there instead of working every remaining operator again. A state
// depends on the patch, the reach and the operators up to it alone, so going
// on from it gives what working them all again would.
struct PrefixState {
    SMesh mesh;
    MadePoints made;
    std::vector<std::string> notes;
    Box3 targetBox;
};

struct PrefixRun {
    Body target;
    Box3 reach;
    std::vector<OperatorBody> operators;  // their bodies in `bodies`
    std::vector<std::unique_ptr<Body>> bodies;
    std::vector<std::shared_ptr<const PrefixState>> states;  // after operators 0..k
    std::size_t faces = 0;  // held by the states, to bound the memory kept
};

// The patches a volume calculation goes through (each work taken off may
// leave a smaller one), the least recently used dropped first, and at most
// this many faces in the states of all of them.
constexpr std::size_t kPrefixRuns = 256;
constexpr std::size_t kPrefixFaces = 2000000;

std::mutex gRunsLock;
std::list<PrefixRun> gRuns;  // the most recent first

// Puts an entry first among the kept ones and lets the oldest go while more
// than `most` are kept or their faces together pass the cap (the newest is
// always kept).
template <class Entry>
void KeepNewest(std::list<Entry>& kept, Entry entry, std::size_t most)
{
    kept.push_front(std::move(entry));
    std::size_t faces = 0;
    for (const Entry& e : kept)
        faces += e.faces;
    while (kept.size() > most || (kept.size() > 1 && faces > kPrefixFaces)) {
        faces -= kept.back().faces;
        kept.pop_back();
    }
}
std::atomic<std::size_t> resumedRuns{0};

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameBox(const Box3& a, const Box3& b)
{
    return a.empty == b.empty && SameBits(a.xMin, b.xMin) && SameBits(a.yMin, b.yMin) && SameBits(a.zMin, b.zMin) &&
           SameBits(a.xMax, b.xMax) && SameBits(a.yMax, b.yMax) && SameBits(a.zMax, b.zMax);
}

// Bit for bit: a kept state must come from the very same numbers.
bool SameBody(const Body& a, const Body& b)
{
    if (a.heightField != b.heightField || a.trusted != b.trusted || a.vertices.size() != b.vertices.size() ||
        a.faces.size() != b.faces.size())
        return false;
    for (std::size_t i = 0; i < a.vertices.size(); ++i)
        if (!SameBits(a.vertices[i].x, b.vertices[i].x) || !SameBits(a.vertices[i].y, b.vertices[i].y) ||
            !SameBits(a.vertices[i].z, b.vertices[i].z))
            return false;
    for (std::size_t f = 0; f < a.faces.size(); ++f) {
        const FaceView fa = a.faces[f], fb = b.faces[f];
        if (fa.contours.size() != fb.contours.size())
            return false;
        for (std::size_t c = 0; c < fa.contours.size(); ++c)
            if (!std::ranges::equal(fa.contours[c], fb.contours[c]))
                return false;
    }
    return true;
}

bool SameOperator(const OperatorBody& a, const OperatorBody& b)
{
    static const Body none;
    return a.operation == b.operation && a.beside == b.beside &&
           SameBody(a.body ? *a.body : none, b.body ? *b.body : none);
}

// The run kept for this patch and reach, taken out of the store while it is
// worked on (or a new one); `first` is how many operators from the first it
// shares with `operators`. Cut back to those when `operators` goes on past
// them, so that the states that follow can be kept.
PrefixRun TakeRun(const Body& target, const Box3& reach, const std::vector<OperatorBody>& operators,
                  std::size_t& first)
{
    first = 0;
    PrefixRun run;
    {
        std::lock_guard<std::mutex> hold(gRunsLock);
        for (auto it = gRuns.begin(); it != gRuns.end(); ++it)
            if (SameBox(it->reach, reach) && SameBody(it->target, target)) {
                run = std::move(*it);
                gRuns.erase(it);
                break;
            }
    }
    if (run.states.empty()) {
        run = PrefixRun{};
        run.target = target;
        run.reach = reach;
        return run;
    }
    while (first < operators.size() && first < run.states.size() &&
           SameOperator(run.operators[first], operators[first]))
        ++first;
    if (first == operators.size())
        return run;  // nothing to work: the run stays whole for a longer list
    run.operators.resize(first);
    run.bodies.resize(first);
    run.states.resize(first);
    run.faces = 0;
    for (const auto& state : run.states)
        run.faces += state->mesh.number_of_faces();
    return run;
}

// The state after the next operator, kept while the run has room.
void KeepState(PrefixRun& run, std::size_t k, const OperatorBody& op, const SMesh& mesh, const MadePoints& made,
               const std::vector<std::string>& notes, const Box3& targetBox)
{
    if (run.states.size() != k)
        return;  // a state was left out: the ones after it cannot be kept
    const std::size_t faces = mesh.number_of_faces();
    if (run.faces + faces > kPrefixFaces)
        return;
    run.bodies.push_back(op.body ? std::make_unique<Body>(*op.body) : nullptr);
    run.operators.push_back({op.operation, run.bodies.back().get(), op.beside});
    run.states.push_back(std::make_shared<const PrefixState>(PrefixState{mesh, made, notes, targetBox}));
    run.faces += faces;
}

void ReturnRun(PrefixRun run)
{
    std::lock_guard<std::mutex> hold(gRunsLock);
    KeepNewest(gRuns, std::move(run), kPrefixRuns);
}

SolidResult ApplyOperators(const Body& target, const std::vector<OperatorBody>& operators, const Box3& reachBox,
                           bool resume);

// The finished parts of former calls: the volume calculation asks for the
// same solid more than once (its bounds, then its first measure), and the
// terrain itself again after it. A part depends on its patch, the reach and
// its operators alone.
struct FinishedPart {
    Body patch;
    Box3 reach;
    std::vector<OperatorBody> operators;  // their bodies in `bodies`
    std::vector<std::unique_ptr<Body>> bodies;
    SolidResult part;
    std::size_t faces = 0;
};

constexpr std::size_t kFinishedParts = 256;
std::list<FinishedPart> gParts;  // the most recent first; under gRunsLock

bool FindFinishedPart(const Body& patch, const Box3& reach, const std::vector<OperatorBody>& operators,
                      SolidResult& part)
{
    std::lock_guard<std::mutex> hold(gRunsLock);
    for (auto it = gParts.begin(); it != gParts.end(); ++it) {
        if (!SameBox(it->reach, reach) || it->operators.size() != operators.size() || !SameBody(it->patch, patch))
            continue;
        bool same = true;
        for (std::size_t k = 0; k < operators.size() && same; ++k)
            same = SameOperator(it->operators[k], operators[k]);
        if (!same)
            continue;
        part = it->part;
        gParts.splice(gParts.begin(), gParts, it);
        ++resumedRuns;  // gone on from the last state of a former call
        return true;
    }
    return false;
}

void KeepFinishedPart(const Body& patch, const Box3& reach, const std::vector<OperatorBody>& operators,
                      const SolidResult& part)
{
    FinishedPart kept;
    kept.patch = patch;
    kept.reach = reach;
    for (const OperatorBody& op : operators) {
        kept.bodies.push_back(op.body ? std::make_unique<Body>(*op.body) : nullptr);
        kept.operators.push_back({op.operation, kept.bodies.back().get(), op.beside});
    }
    kept.part = part;
    kept.faces = patch.faces.size() + part.body.faces.size();
    std::lock_guard<std::mutex> hold(gRunsLock);
    KeepNewest(gParts, std::move(kept), kFinishedParts);
}

// The patches former calls were worked on, the most recent first: a call
// whose operators reach part of one of them is worked on it again, where the
// former call's states go on (the volume calculation takes its works off one
// by one, and the patch of those left would be a new one each time).
struct KeptPatch {
    std::vector<std::uint32_t> chosen;  // its top triangles, ascending
    Body patch;
};

constexpr std::size_t kKeptPatches = 32;
std::list<KeptPatch> gPatches;  // under gRunsLock

void KeepPatch(const std::vector<std::uint32_t>& chosen, const Body& patch)
{
    std::lock_guard<std::mutex> hold(gRunsLock);
    for (auto it = gPatches.begin(); it != gPatches.end(); ++it)
        if (it->chosen == chosen) {
            gPatches.splice(gPatches.begin(), gPatches, it);
            return;
        }
    gPatches.push_front(KeptPatch{chosen, patch});
    std::size_t faces = 0;
    for (const KeptPatch& k : gPatches)
        faces += k.patch.faces.size();
    while (gPatches.size() > kKeptPatches || (gPatches.size() > 1 && faces > kPrefixFaces)) {
        faces -= gPatches.back().patch.faces.size();
        gPatches.pop_back();
    }
}

// The kept patches that hold every triangle of `chosen` and more, the most
// recent first.
std::vector<KeptPatch> PatchesHolding(const std::vector<std::uint32_t>& chosen)
{
    std::vector<KeptPatch> out;
    std::lock_guard<std::mutex> hold(gRunsLock);
    for (const KeptPatch& k : gPatches)
        if (k.chosen.size() > chosen.size() &&
            std::includes(k.chosen.begin(), k.chosen.end(), chosen.begin(), chosen.end()))
            out.push_back(k);
    return out;
}

// The operators worked together on one patch of top triangles.
struct PatchGroup {
    std::vector<std::size_t> members;   // the operators that chose it (their places in `choosing`), ascending
    std::vector<std::uint32_t> chosen;  // its top triangles, ascending
    Body patch;
    double zMin = INFINITY;  // the lowest point of its operators
};

// A large terrain (its first `topFaces` faces its top triangles, its bottom
// flat at its lowest point) whose operators all stand above its bottom and
// within a small part of its plan: the operations run on the patch of top
// triangles under the operators' boxes, closed down to the bottom, and the
// rest of the terrain is added back unchanged, its volume and area summed
// from its faces. Every corefinement then sorts the patch's boxes instead of
// the whole terrain's. A larger patch a former call was worked on is worked
// on again where it holds this one's (see KeptPatch), and a patch met again
// with the same operators is not worked again (see FinishedPart). The
// operators reach neither the patch's walls nor its bottom, so those come
// out of the operations as they went in and are dropped again. An addition
// may stand on the bottom (a fill part reaching down to the terrain's bottom
// as it was when the part was placed): the patch's bottom then comes out of
// the union split into other triangles, still the same flat face, and is
// dropped all the same. An operator beside the terrain does not choose the
// patch: it is worked with the others on the patch, whose walls then must
// come out whole too; with no other operator it takes nothing, and the
// terrain comes out as it is. False when the case does not apply; `r` is
// then left alone.
bool ApplyOnPatch(const Body& target, std::size_t topFaces, const std::vector<OperatorBody>& operators,
                  const Box3& reach, SolidResult& r)
{
    if (topFaces < kPatchFromTopFaces || !target.trusted || !target.heightField ||
        target.faces.LeadingTriangles().size() < 3 * topFaces || operators.empty())
        return false;
    const std::span<const std::uint32_t> tri = target.faces.LeadingTriangles();
    const double zBottom = BoundingBox(target).zMin;
    for (std::size_t i = 0; i < 3 * topFaces; ++i)
        if (!(target.vertices[tri[i]].z > zBottom))
            return false;
    // The operators' boxes in plan, each widened a little, and their lowest
    // points: a patch is the top triangles meeting its operators' boxes.
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::vector<std::uint32_t> choosing;  // the operators that choose a patch
    std::vector<PlanBox> near;            // theirs, in the same order
    std::vector<double> lowest;
    for (std::size_t k = 0; k < operators.size(); ++k) {
        const OperatorBody& op = operators[k];
        if (!op.body || op.body->faces.empty() || op.beside)
            continue;
        if (op.operation == Operation::SubtractDown)
            return false;  // swept down through the bottom
        const Box3 b = BoundingBox(*op.body);
        // A cut standing on the bottom, swept up, would open it.
        if (op.operation == Operation::Add ? !(b.zMin >= zBottom) : !(b.zMin > zBottom))
            return false;
        const double margin =
            1e-6 * (1 + std::max({std::fabs(b.xMin), std::fabs(b.xMax), std::fabs(b.yMin), std::fabs(b.yMax)}));
        choosing.push_back(static_cast<std::uint32_t>(k));
        near.push_back({b.xMin - margin, b.yMin - margin, b.xMax + margin, b.yMax + margin});
        lowest.push_back(b.zMin);
    }
    if (choosing.empty())
        return WholeUnchanged(target, topFaces, zBottom, r);
    const std::vector<PlanBox> reached = near;
    auto boxOf = [&](std::size_t f) {
        const Point3 &a = target.vertices[tri[3 * f]], &b = target.vertices[tri[3 * f + 1]],
                     &c = target.vertices[tri[3 * f + 2]];
        return PlanBox{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                       std::max({a.y, b.y, c.y})};
    };
    std::vector<PatchGroup> groups;
    bool made = false;
    // Two rims meeting at a vertex: each box widened to the triangles it
    // took, and tried again.
    for (int attempt = 0; attempt < 4 && !made; ++attempt) {
        std::vector<std::uint32_t> chosen;
        std::vector<PlanBox> wider = near;
        // Most triangles lie clear of every operator: one test for them.
        PlanBox all = near.front();
        for (const PlanBox& o : near) {
            all.xMin = std::min(all.xMin, o.xMin), all.xMax = std::max(all.xMax, o.xMax);
            all.yMin = std::min(all.yMin, o.yMin), all.yMax = std::max(all.yMax, o.yMax);
        }
        for (std::size_t f = 0; f < topFaces; ++f) {
            const PlanBox b = boxOf(f);
            if (b.xMax < all.xMin || b.xMin > all.xMax || b.yMax < all.yMin || b.yMin > all.yMax)
                continue;
            bool taken = false;
            for (std::size_t k = 0; k < near.size(); ++k) {
                const PlanBox& o = near[k];
                if (b.xMax >= o.xMin && b.xMin <= o.xMax && b.yMax >= o.yMin && b.yMin <= o.yMax) {
                    taken = true;
                    PlanBox& w = wider[k];
                    w.xMin = std::min(w.xMin, b.xMin), w.xMax = std::max(w.xMax, b.xMax);
                    w.yMin = std::min(w.yMin, b.yMin), w.yMax = std::max(w.yMax, b.yMax);
                }
            }
            if (taken)
                chosen.push_back(static_cast<std::uint32_t>(f));
        }
        if (chosen.empty() || chosen.size() > topFaces / 4)
            return false;
        // The operators are worked together on one patch: worked apart,
        // groups of them would triangulate the faces they make otherwise
        // than the whole terrain worked at once does.
        groups.assign(1, PatchGroup{});
        PatchGroup& g = groups.front();
        for (std::size_t k = 0; k < choosing.size(); ++k) {
            g.members.push_back(k);
            g.zMin = std::min(g.zMin, lowest[k]);
        }
        g.chosen = std::move(chosen);
        made = PatchBody(target, g.chosen, zBottom, g.patch);
        near = std::move(wider);
    }
    if (!made)
        return false;
    // A patch's walls (its faces after the top) must stand clear of its
    // operators: a rim on the terrain's own edge may run through them.
    auto wallsClear = [&](const std::vector<std::size_t>& members, std::size_t tops, const Body& patch) {
        for (std::size_t f = tops; f < patch.faces.size(); ++f) {
            const FaceView face = patch.faces[f];
            if (face.contours[0].size() != 4)
                continue;
            PlanBox box{INFINITY, INFINITY, -INFINITY, -INFINITY};
            for (std::uint32_t v : face.contours[0]) {
                const Point3& p = patch.vertices[v];
                box.xMin = std::min(box.xMin, p.x), box.xMax = std::max(box.xMax, p.x);
                box.yMin = std::min(box.yMin, p.y), box.yMax = std::max(box.yMax, p.y);
            }
            for (std::size_t m : members) {
                const PlanBox& o = reached[m];
                if (box.xMax >= o.xMin && box.xMin <= o.xMax && box.yMax >= o.yMin && box.yMin <= o.yMax)
                    return false;
            }
        }
        return true;
    };
    // A larger patch a former call was worked on, where its walls stand
    // clear of the operators and the terrain's triangles there are still the
    // ones it was made of: the former call's states go on there.
    for (PatchGroup& g : groups)
        for (KeptPatch& k : PatchesHolding(g.chosen)) {
            Body patch;
            if (k.chosen.back() >= topFaces || !PatchBody(target, k.chosen, zBottom, patch) ||
                !SameBody(patch, k.patch) || !wallsClear(g.members, k.chosen.size(), patch))
                continue;
            g.chosen = std::move(k.chosen);
            g.patch = std::move(patch);
            break;
        }
    for (const PatchGroup& g : groups)
        if (!wallsClear(g.members, g.chosen.size(), g.patch))
            return false;
    struct Key {
        double x, y, z;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct Hash {
        std::size_t operator()(const Key& k) const
        {
            std::uint64_t h = 0;
            for (double d : {k.x, k.y, k.z}) {
                std::uint64_t bits;
                std::memcpy(&bits, &d, sizeof bits);
                h = (h ^ bits) * 0x9E3779B97F4A7C15ull;
                h ^= h >> 29;
            }
            return static_cast<std::size_t>(h);
        }
    };
    const std::size_t n = target.vertices.size();
    std::vector<char> inPatch(topFaces, 0);
    std::vector<std::array<std::uint32_t, 3>> kept;
    std::vector<Point3> added;
    std::vector<SolidResult> parts(groups.size());
    std::vector<std::string> notes;
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        const PatchGroup& g = groups[gi];
        const std::vector<OperatorBody>& own = operators;
        SolidResult& part = parts[gi];
        if (!FindFinishedPart(g.patch, reach, own, part)) {
            part = ApplyOperators(g.patch, own, reach, true);
            if (!part.ok)
                return false;
            KeepFinishedPart(g.patch, reach, own, part);
        }
        notes.insert(notes.end(), part.notes.begin(), part.notes.end());
        // The part's vertices back on the terrain's: every corner of the
        // patch's top keeps its index, new vertices follow; the walls and
        // the bottom (every face with a vertex at the bottom) are dropped.
        std::unordered_map<Key, std::uint32_t, Hash> corners;
        corners.reserve(2 * g.chosen.size());
        for (std::uint32_t f : g.chosen) {
            inPatch[f] = 1;
            for (int i = 0; i < 3; ++i) {
                const std::uint32_t v = tri[3 * f + static_cast<std::size_t>(i)];
                const Point3& p = target.vertices[v];
                corners.emplace(Key{p.x, p.y, p.z}, v);
            }
        }
        std::vector<std::uint32_t> partIndex(part.body.vertices.size(), kNone);
        for (std::size_t i = 0; i < part.body.vertices.size(); ++i) {
            const Point3& p = part.body.vertices[i];
            if (p.z == zBottom)
                continue;
            auto it = corners.find(Key{p.x, p.y, p.z});
            if (it != corners.end()) {
                partIndex[i] = it->second;
            } else {
                partIndex[i] = static_cast<std::uint32_t>(n + added.size());
                added.push_back(p);
            }
        }
        std::size_t walls = 0;
        for (std::size_t f = g.chosen.size(); f < g.patch.faces.size(); ++f)
            walls += g.patch.faces[f].contours[0].size() == 4 ? 1 : 0;
        std::size_t wallPieces = 0, bottomPieces = 0;
        double bottomTwice = 0;  // twice the bottom's plan area, downwards negative
        for (FaceView f : part.body.faces) {
            const ContourView c = f.contours[0];
            if (partIndex[c[0]] == kNone || partIndex[c[1]] == kNone || partIndex[c[2]] == kNone) {
                const Point3 &a = part.body.vertices[c[0]], &b = part.body.vertices[c[1]],
                             &d = part.body.vertices[c[2]];
                if (a.z == zBottom && b.z == zBottom && d.z == zBottom) {
                    ++bottomPieces;
                    bottomTwice += (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
                } else {
                    ++wallPieces;
                }
                continue;
            }
            kept.push_back({partIndex[c[0]], partIndex[c[1]], partIndex[c[2]]});
        }
        // Each wall went in as two triangles and each bottom triangle as
        // one; anything else means the operators did reach them. An addition
        // standing on the bottom splits it: it must still cover the patch's
        // plan, facing down.
        if (wallPieces != 2 * walls)
            return false;
        if (g.zMin > zBottom) {
            if (bottomPieces != g.chosen.size())
                return false;
        } else {
            double topTwice = 0;
            for (std::uint32_t f : g.chosen) {
                const Point3 &a = target.vertices[tri[3 * f]], &b = target.vertices[tri[3 * f + 1]],
                             &c = target.vertices[tri[3 * f + 2]];
                topTwice += (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            }
            if (!(std::fabs(bottomTwice + topTwice) <= 1e-9 * std::fabs(topTwice)))
                return false;
        }
    }
    Body body;
    CompensatedSum six, area;
    if (!AssembleTerrain(target, topFaces, inPatch, kept, added, zBottom, body, six, area))
        return false;
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        // A patch's walls and bottom were measured with its part: taken off.
        const PatchGroup& g = groups[gi];
        for (std::size_t f = g.chosen.size(); f < g.patch.faces.size(); ++f)
            area.Add(-FaceArea(g.patch, g.patch.faces[f]));
        six.Add(6 * parts[gi].volume);
        area.Add(parts[gi].area);
    }
    for (const PatchGroup& g : groups)
        KeepPatch(g.chosen, g.patch);
    r = SolidResult{};
    r.ok = true;
    r.notes = std::move(notes);
    r.body = std::move(body);
    r.volume = six.Value() / 6;
    r.area = area.Value();
    ++patchedOperations;
    return true;
}

}  // namespace

SolidResult ApplySolidOperations(const Body& target, const std::vector<OperatorBody>& operators, const Box3* reach,
                                 std::size_t topFaces)
{
    SolidResult result;
    const Box3 reachBox = reach ? *reach : BoundingBox(target);
    try {
        if (ApplyOnPatch(target, topFaces, operators, reachBox, result))
            return result;
    } catch (const std::exception&) {
        result = SolidResult{};
    }
    return ApplyOperators(target, operators, reachBox, false);
}

namespace {

// The operators applied to the target in the given order; with `resume`, one
// after the other from the states a former call kept (see TakeRun).
SolidResult ApplyOperators(const Body& target, const std::vector<OperatorBody>& operators, const Box3& reachBox,
                           bool resume)
{
    SolidResult result;
    try {
        SMesh current;
        if (std::string why = ToMesh(target, current); !why.empty()) {
            result.notes.push_back("target left as it is: " + why);
            result.body = target;
            result.volume = SoupVolume(target);
            return result;
        }
        // Where the points made by the operations came from, for rounding them.
        MadePoints made;
        bool grouped = false, touched = false;
        try {
            std::vector<std::string> notes;
            grouped = ApplyGrouped(reachBox, operators, current, notes, touched, made);
            if (grouped)
                result.notes = std::move(notes);
        } catch (const std::exception&) {
            grouped = false;
        }
        if (!grouped) {
            // One operator after the other, on a fresh copy of the target when
            // the grouped attempt may have changed it.
            if (touched) {
                current.clear();
                ToMesh(target, current);
            }
            Box3 targetBox = reachBox;
            // A patch goes on from the last state a former call on it shared
            // with this one, and leaves its own states for the next.
            PrefixRun run;
            std::size_t first = 0;
            if (resume) {
                run = TakeRun(target, reachBox, operators, first);
                if (first > 0) {
                    ++resumedRuns;
                    const PrefixState& from = *run.states[first - 1];
                    current = from.mesh;
                    made = from.made;
                    result.notes = from.notes;
                    targetBox = from.targetBox;
                }
            }
            for (std::size_t k = first; k < operators.size(); ++k) {
                const OperatorBody& op = operators[k];
                if (op.body && !op.body->faces.empty()) {
                    try {
                        SMesh operand;
                        if (std::string why = MakeOperand(op, targetBox, operand); !why.empty()) {
                            result.notes.push_back(Which(k) + why);
                        } else {
                            // In place: the terrain is not copied for every
                            // operator. A failed operation may have corefined
                            // the target (refined its faces, same solid), which
                            // changes no measure.
                            const bool done =
                                op.operation == Operation::Add
                                    ? PMP::corefine_and_compute_union(current, operand, current,
                                                                      CGAL::parameters::visitor(made.Next()))
                                    : PMP::corefine_and_compute_difference(current, operand, current,
                                                                           CGAL::parameters::visitor(made.Next()));
                            if (!done)
                                result.notes.push_back(Which(k) + "the result would not be a manifold");
                            else if (op.operation == Operation::Add)
                                targetBox.Add(BoundingBox(*op.body));
                        }
                    } catch (const std::exception& e) {
                        result.notes.push_back(Which(k) + e.what());
                    }
                }
                if (resume)
                    KeepState(run, k, op, current, made, result.notes, targetBox);
            }
            if (resume)
                ReturnRun(std::move(run));
        }
        const std::vector<Place> places = Places(current, &made);
        result.body = ToBody(current, places);
        // One operator after the other, the corefinement's mesh may come out
        // triangulated apart from run to run (its intermediate results are
        // not in a canonical order) while the body rounded from it does not:
        // then the body is measured, so that the same project always reports
        // the same volumes.
        if (grouped)
            MeasureInto(current, places, result.volume, result.area);
        else
            MeasureSoup(result.body, result.volume, result.area);
        result.ok = true;
    } catch (const std::exception& e) {
        result.notes.push_back(std::string("solid operations failed: ") + e.what());
        result.body = target;
        result.ok = false;
    }
    return result;
}

}  // namespace

std::size_t PatchedOperationCount() { return patchedOperations.load(); }

std::size_t ResumedPatchOperations() { return resumedRuns.load(); }

void ForgetPatchStates()
{
    std::lock_guard<std::mutex> hold(gRunsLock);
    gRuns.clear();
    gParts.clear();
    gPatches.clear();
}

void UseDirectMeshes(bool on) { gDirect.store(on, std::memory_order_relaxed); }

std::string DirectMeshDifference(const Body& body)
{
    try {
        std::vector<std::array<std::uint32_t, 3>> triangles;
        for (FaceView f : body.faces)
            if (!TriangulateFace(body.vertices, f, triangles))
                return "a face cannot be triangulated";
        SMesh direct, checked;
        if (!ClosedTrianglesToMesh(body.vertices, triangles, direct))
            return "not taken";
        std::vector<EPoint> points;
        for (const Point3& p : body.vertices)
            points.emplace_back(p.x, p.y, p.z);
        PMP::polygon_soup_to_polygon_mesh(points, triangles, checked);
        if (direct.number_of_vertices() != checked.number_of_vertices() ||
            direct.number_of_halfedges() != checked.number_of_halfedges() ||
            direct.number_of_faces() != checked.number_of_faces() || checked.has_garbage())
            return "counts";
        for (auto v : checked.vertices())
            if (direct.halfedge(v) != checked.halfedge(v) || direct.point(v) != checked.point(v))
                return "vertex " + std::to_string(v.idx());
        for (auto h : checked.halfedges())
            if (direct.next(h) != checked.next(h) || direct.prev(h) != checked.prev(h) ||
                direct.target(h) != checked.target(h) || direct.face(h) != checked.face(h))
                return "halfedge " + std::to_string(h.idx());
        for (auto f : checked.faces())
            if (direct.halfedge(f) != checked.halfedge(f))
                return "face " + std::to_string(f.idx());
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

Measures MeasureBody(const Body& body)
{
    Measures m;
    try {
        SMesh mesh;
        if (!ToMesh(body, mesh).empty())
            return m;
        MeasureInto(mesh, Places(mesh, nullptr), m.volume, m.area);
        m.ok = true;
    } catch (const std::exception&) {
        m.ok = false;
    }
    return m;
}

namespace {

std::string IndexProblem(const Body& body)
{
    const std::size_t n = body.vertices.size();
    for (FaceView f : body.faces)
        for (ContourView c : f.contours) {
            if (c.size() < 3)
                return "a face contour of fewer than three vertices";
            for (std::uint32_t v : c)
                if (v >= n)
                    return "a face naming a vertex the body does not have";
        }
    return {};
}

// Turns the faces of every closed shell whose signed volume is negative (it
// faces inwards). Shells are the sets of faces joined by shared vertices.
void OrientShells(Body& body)
{
    std::vector<std::uint32_t> parent(body.vertices.size());
    std::iota(parent.begin(), parent.end(), 0u);
    auto find = [&](std::uint32_t v) {
        while (parent[v] != v)
            v = parent[v] = parent[parent[v]];
        return v;
    };
    for (FaceView f : body.faces)
        for (ContourView c : f.contours)
            for (std::uint32_t v : c)
                parent[find(v)] = find(c[0]);
    const auto P = [&](std::uint32_t i) {
        return EPoint(body.vertices[i].x, body.vertices[i].y, body.vertices[i].z);
    };
    std::map<std::uint32_t, EK::FT> volumes;
    const EPoint o(0, 0, 0);
    std::vector<std::array<std::uint32_t, 3>> triangles;
    for (FaceView f : body.faces) {
        triangles.clear();
        TriangulateFace(body.vertices, f, triangles);
        EK::FT& v = volumes[find(f.contours[0][0])];
        for (const auto& t : triangles)
            v += CGAL::volume(o, P(t[0]), P(t[1]), P(t[2]));
    }
    bool any = false;
    for (const auto& [shell, v] : volumes)
        any = any || v < 0;
    if (!any)
        return;
    FaceList turned;
    std::vector<std::uint32_t> c;
    for (FaceView f : body.faces) {
        const bool inward = volumes[find(f.contours[0][0])] < 0;
        for (ContourView contour : f.contours) {
            c.assign(contour.begin(), contour.end());
            if (inward)
                std::reverse(c.begin() + 1, c.end());
            turned.AddContour(c);
        }
        turned.EndFace();
    }
    body.faces = std::move(turned);
}

// Vertices drawn more than once at the same place (a body written face by
// face) become one, so that the faces meeting there are joined.
void MergeEqualVertices(Body& body)
{
    std::map<std::array<double, 3>, std::uint32_t> first;
    std::vector<std::uint32_t> index(body.vertices.size());
    std::vector<Point3> kept;
    for (std::size_t i = 0; i < body.vertices.size(); ++i) {
        const Point3& p = body.vertices[i];
        auto [it, inserted] = first.emplace(std::array<double, 3>{p.x, p.y, p.z}, static_cast<std::uint32_t>(kept.size()));
        if (inserted)
            kept.push_back(p);
        index[i] = it->second;
    }
    if (kept.size() == body.vertices.size())
        return;
    FaceList faces;
    std::vector<std::uint32_t> c;
    for (FaceView f : body.faces) {
        for (ContourView contour : f.contours) {
            c.clear();
            for (std::uint32_t v : contour)
                c.push_back(index[v]);
            faces.AddContour(c);
        }
        faces.EndFace();
    }
    body.vertices = std::move(kept);
    body.faces = std::move(faces);
}

bool BoxesMeet(const Box3& a, const Box3& b)
{
    return !(a.xMax < b.xMin || b.xMax < a.xMin || a.yMax < b.yMin || b.yMax < a.yMin || a.zMax < b.zMin ||
             b.zMax < a.zMin);
}

}  // namespace

std::string ValidateSolid(Body& body)
{
    body.trusted = false;
    if (std::string why = IndexProblem(body); !why.empty())
        return why;
    try {
        MergeEqualVertices(body);
        SMesh mesh;
        if (std::string why = ToMesh(body, mesh); !why.empty())
            return why;
        if (CheckClosedBody(body).empty()) {
            // Closed and every edge run once each way: the faces as drawn are
            // kept, each shell turned outwards as a whole.
            OrientShells(body);
        } else {
            // Closed only once oriented (some faces drawn the wrong way
            // round): the oriented triangles stand in for the faces.
            PMP::orient_to_bound_a_volume(mesh);
            body = ToBody(mesh);
        }
        body.trusted = true;
        return {};
    } catch (const std::exception& e) {
        return std::string("it cannot be checked: ") + e.what();
    }
}

std::string CombineSolids(std::vector<Body>& solids, Body& out)
{
    if (solids.empty()) {
        out = Body{};
        return {};
    }
    if (solids.size() == 1) {
        out = std::move(solids[0]);
        return {};
    }
    std::vector<Box3> boxes;
    for (const Body& b : solids)
        boxes.push_back(BoundingBox(b));
    bool meet = false;
    for (std::size_t i = 0; i < boxes.size() && !meet; ++i)
        for (std::size_t j = i + 1; j < boxes.size() && !meet; ++j)
            meet = BoxesMeet(boxes[i], boxes[j]);
    if (!meet) {
        // Apart: one body of several shells, each valid on its own.
        Body all;
        for (const Body& b : solids) {
            const auto base = static_cast<std::uint32_t>(all.vertices.size());
            all.vertices.insert(all.vertices.end(), b.vertices.begin(), b.vertices.end());
            std::vector<std::uint32_t> c;
            for (FaceView f : b.faces) {
                for (ContourView contour : f.contours) {
                    c.clear();
                    for (std::uint32_t v : contour)
                        c.push_back(base + v);
                    all.faces.AddContour(c);
                }
                all.faces.EndFace();
            }
        }
        all.trusted = true;
        out = std::move(all);
        return {};
    }
    try {
        SMesh united;
        if (std::string why = ToMesh(solids[0], united); !why.empty())
            return "solid 1 it draws is not valid: " + why;
        for (std::size_t k = 1; k < solids.size(); ++k) {
            SMesh next;
            if (std::string why = ToMesh(solids[k], next); !why.empty())
                return "solid " + std::to_string(k + 1) + " it draws is not valid: " + why;
            if (!PMP::corefine_and_compute_union(united, next, united))
                return "the solids it draws cannot be united into one";
        }
        out = ToBody(united);
        // Rounded to doubles after the union: checked again where it is used.
        out.trusted = false;
        return {};
    } catch (const std::exception& e) {
        return std::string("the solids it draws cannot be united: ") + e.what();
    }
}

}  // namespace Model3D
