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
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Polygon_mesh_processing/orient_polygon_soup.h>
#include <CGAL/Polygon_mesh_processing/orientation.h>
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Polygon_mesh_processing/repair.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Polygon_mesh_processing/triangulate_faces.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <exception>
#include <unordered_map>

#include "host/model3d/MeshBody.hpp"

namespace Model3D {
namespace {

using EK = CGAL::Exact_predicates_exact_constructions_kernel;
using EPoint = EK::Point_3;
using SMesh = CGAL::Surface_mesh<EPoint>;
namespace PMP = CGAL::Polygon_mesh_processing;

// Builds an exact, closed, outward-oriented mesh of the body; an empty text on
// success, else why it is not a valid solid.
std::string ToMesh(const Body& body, SMesh& mesh)
{
    std::vector<EPoint> points;
    points.reserve(body.vertices.size());
    for (const Point3& p : body.vertices) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return "a vertex is not a finite number";
        points.emplace_back(p.x, p.y, p.z);
    }
    std::vector<std::array<std::uint32_t, 3>> triangles;
    for (const Face& f : body.faces)
        if (!TriangulateFace(body.vertices, f, triangles))
            return "a face cannot be triangulated";
    std::vector<std::vector<std::size_t>> polygons;
    polygons.reserve(triangles.size());
    for (const auto& t : triangles)
        polygons.push_back({t[0], t[1], t[2]});
    if (!PMP::is_polygon_soup_a_polygon_mesh(polygons))
        PMP::orient_polygon_soup(points, polygons);
    PMP::polygon_soup_to_polygon_mesh(points, polygons, mesh);
    PMP::remove_isolated_vertices(mesh);
    mesh.collect_garbage();
    if (mesh.is_empty())
        return "the body has no faces";
    if (!CGAL::is_closed(mesh))
        return "the body is not closed";
    if (PMP::does_self_intersect(mesh))
        return "the body intersects itself or has degenerate faces";
    if (!PMP::is_outward_oriented(mesh))
        PMP::reverse_face_orientations(mesh);
    return {};
}

Point3 FaceNormal(const Body& body, const Face& face)
{
    Point3 n;
    for (const auto& c : face.contours) {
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
    for (const Face& f : body.faces) {
        const double nz = FaceNormal(body, f).z;
        if (down ? nz < 0 : nz > 0)
            for (const auto& c : f.contours)
                for (std::uint32_t v : c)
                    moves[v] = true;
    }
    for (std::size_t i = 0; i < moves.size(); ++i)
        if (moves[i])
            swept.vertices[i].z = plane;
    return swept;
}

// Any other body swept to a plane: the union of the body with the prism that
// each face looking towards the plane sweeps.
std::string SweepGeneral(const Body& body, bool down, double plane, SMesh& out)
{
    if (std::string why = ToMesh(body, out); !why.empty())
        return why;
    std::vector<SMesh::Face_index> faces(out.faces().begin(), out.faces().end());
    const SMesh source = out;
    for (SMesh::Face_index f : faces) {
        std::vector<EPoint> tri;
        for (auto v : CGAL::vertices_around_face(source.halfedge(f), source))
            tri.push_back(source.point(v));
        const EK::Vector_3 n = CGAL::cross_product(tri[1] - tri[0], tri[2] - tri[0]);
        if (down ? !(n.z() < 0) : !(n.z() > 0))
            continue;
        std::vector<EPoint> pts = tri;
        for (const EPoint& p : tri)
            pts.emplace_back(p.x(), p.y(), EK::FT(plane));
        std::vector<std::vector<std::size_t>> polys = {{0, 2, 1}, {3, 4, 5}, {0, 1, 4, 3}, {1, 2, 5, 4}, {2, 0, 3, 5}};
        SMesh prism;
        PMP::polygon_soup_to_polygon_mesh(pts, polys, prism);
        PMP::triangulate_faces(prism);
        if (!PMP::is_outward_oriented(prism))
            PMP::reverse_face_orientations(prism);
        if (!PMP::corefine_and_compute_union(out, prism, out))
            return "the swept body is not a manifold";
    }
    return {};
}

Body ToBody(const SMesh& mesh)
{
    Body body;
    constexpr double tol = 1e-9;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> grid;
    auto key = [](std::int64_t x, std::int64_t y, std::int64_t z) {
        return (static_cast<std::uint64_t>(x) * 73856093ull) ^ (static_cast<std::uint64_t>(y) * 19349663ull) ^
               (static_cast<std::uint64_t>(z) * 83492791ull);
    };
    std::vector<std::uint32_t> index(mesh.number_of_vertices() + mesh.number_of_removed_vertices(), 0);
    for (auto v : mesh.vertices()) {
        const EPoint& e = mesh.point(v);
        const Point3 p{CGAL::to_double(e.x()), CGAL::to_double(e.y()), CGAL::to_double(e.z())};
        const auto cx = static_cast<std::int64_t>(std::floor(p.x / tol)),
                   cy = static_cast<std::int64_t>(std::floor(p.y / tol)),
                   cz = static_cast<std::int64_t>(std::floor(p.z / tol));
        std::int64_t found = -1;
        for (int dx = -1; dx <= 1 && found < 0; ++dx)
            for (int dy = -1; dy <= 1 && found < 0; ++dy)
                for (int dz = -1; dz <= 1 && found < 0; ++dz) {
                    auto it = grid.find(key(cx + dx, cy + dy, cz + dz));
                    if (it == grid.end())
                        continue;
                    for (std::uint32_t id : it->second) {
                        const Point3& q = body.vertices[id];
                        if (std::fabs(q.x - p.x) <= tol && std::fabs(q.y - p.y) <= tol && std::fabs(q.z - p.z) <= tol) {
                            found = id;
                            break;
                        }
                    }
                }
        if (found < 0) {
            found = static_cast<std::int64_t>(body.vertices.size());
            body.vertices.push_back(p);
            grid[key(cx, cy, cz)].push_back(static_cast<std::uint32_t>(found));
        }
        index[v.idx()] = static_cast<std::uint32_t>(found);
    }
    for (auto f : mesh.faces()) {
        std::vector<std::uint32_t> c;
        for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh))
            c.push_back(index[v.idx()]);
        if (c.size() != 3 || c[0] == c[1] || c[1] == c[2] || c[0] == c[2])
            continue;
        Face face;
        face.contours.push_back(std::move(c));
        body.faces.push_back(std::move(face));
    }
    return body;
}

// Signed volume by the divergence theorem, exact; used where the soup is not a
// valid solid and the corefinement cannot run.
double SoupVolume(const Body& body)
{
    EK::FT v = 0;
    std::vector<std::array<std::uint32_t, 3>> triangles;
    for (const Face& f : body.faces)
        TriangulateFace(body.vertices, f, triangles);
    auto P = [&](std::uint32_t i) { return EPoint(body.vertices[i].x, body.vertices[i].y, body.vertices[i].z); };
    const EPoint o(0, 0, 0);
    for (const auto& t : triangles)
        v += CGAL::volume(o, P(t[0]), P(t[1]), P(t[2]));
    return CGAL::to_double(v);
}

void MeasureInto(const SMesh& mesh, double& volume, double& area)
{
    volume = CGAL::to_double(PMP::volume(mesh));
    area = CGAL::to_double(PMP::area(mesh));
}

}  // namespace

SolidResult ApplySolidOperations(const Body& target, const std::vector<OperatorBody>& operators)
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
        Box3 targetBox = BoundingBox(target);
        for (std::size_t k = 0; k < operators.size(); ++k) {
            const OperatorBody& op = operators[k];
            const std::string which = "operator " + std::to_string(k + 1) + " left out: ";
            if (!op.body || op.body->faces.empty())
                continue;
            try {
                SMesh operand;
                std::string why;
                if (op.operation == Operation::Add) {
                    why = ToMesh(*op.body, operand);
                } else {
                    const bool down = op.operation == Operation::SubtractDown;
                    Box3 box = targetBox;
                    box.Add(BoundingBox(*op.body));
                    const double plane = down ? box.zMin - 1.0 : box.zMax + 1.0;
                    if (op.body->heightField)
                        why = ToMesh(SweepHeightField(*op.body, down, plane), operand);
                    else
                        why = SweepGeneral(*op.body, down, plane, operand);
                }
                if (!why.empty()) {
                    result.notes.push_back(which + why);
                    continue;
                }
                SMesh out;
                const bool done = op.operation == Operation::Add
                                      ? PMP::corefine_and_compute_union(current, operand, out)
                                      : PMP::corefine_and_compute_difference(current, operand, out);
                if (!done) {
                    result.notes.push_back(which + "the result would not be a manifold");
                    continue;
                }
                current = std::move(out);
                if (op.operation == Operation::Add)
                    targetBox.Add(BoundingBox(*op.body));
            } catch (const std::exception& e) {
                result.notes.push_back(which + e.what());
            }
        }
        MeasureInto(current, result.volume, result.area);
        result.body = ToBody(current);
        result.ok = true;
    } catch (const std::exception& e) {
        result.notes.push_back(std::string("solid operations failed: ") + e.what());
        result.body = target;
        result.ok = false;
    }
    return result;
}

Measures MeasureBody(const Body& body)
{
    Measures m;
    try {
        SMesh mesh;
        if (!ToMesh(body, mesh).empty())
            return m;
        MeasureInto(mesh, m.volume, m.area);
        m.ok = true;
    } catch (const std::exception&) {
        m.ok = false;
    }
    return m;
}

}  // namespace Model3D
