// Mesh bodies and face triangulation on a 2D constrained Delaunay triangulation
// with exact predicates. This is one of the two translation units that see CGAL.
//
// Mesh body pipeline: MergeNodes (points within 1e-7 in plan become one, the
// first height wins) -> an outline-only triangulation that tells inside from
// outside -> KeepInsideNodes -> the full triangulation with outline edges and
// level-line segments as constraints -> HeightsOfCrossings for vertices made
// where constraints cross -> MarkDomain (faces whose centroid lies inside the
// outline) -> the closed body (top triangles, skirt quads, bottom polygon).
#include "host/model3d/MeshBody.hpp"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <list>
#include <unordered_map>

namespace Model3D {
namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using P2 = K::Point_2;

struct VInfo {
    std::int32_t id = -1;  // -1: made by the triangulation where two constraints cross
};
struct FInfo {
    int nesting = -1;
    bool InDomain() const { return nesting % 2 == 1; }
};
using Vb = CGAL::Triangulation_vertex_base_with_info_2<VInfo, K>;
using Fbi = CGAL::Triangulation_face_base_with_info_2<FInfo, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K, Fbi>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;

constexpr double kMergeTolerance = 1e-7;

// Nesting levels from the infinite face inwards across constrained edges:
// odd levels lie inside the outline and outside every hole.
void MarkNesting(CDT& cdt)
{
    if (cdt.dimension() < 2)
        return;  // no face encloses anything
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f)
        f->info().nesting = -1;
    std::list<CDT::Edge> border;
    auto flood = [&](CDT::Face_handle start, int level) {
        if (start->info().nesting != -1)
            return;
        std::list<CDT::Face_handle> queue{start};
        while (!queue.empty()) {
            CDT::Face_handle fh = queue.front();
            queue.pop_front();
            if (fh->info().nesting != -1)
                continue;
            fh->info().nesting = level;
            for (int i = 0; i < 3; ++i) {
                CDT::Face_handle n = fh->neighbor(i);
                if (n->info().nesting != -1)
                    continue;
                if (cdt.is_constrained(CDT::Edge(fh, i)))
                    border.emplace_back(fh, i);
                else
                    queue.push_back(n);
            }
        }
    };
    flood(cdt.infinite_face(), 0);
    while (!border.empty()) {
        CDT::Edge e = border.front();
        border.pop_front();
        CDT::Face_handle n = e.first->neighbor(e.second);
        if (n->info().nesting == -1)
            flood(n, e.first->info().nesting + 1);
    }
}

// Node table after merging: plan position (local frame), height, and where the
// node came from, for the notes.
struct Node {
    double x, y, h;
};

struct MergeGrid {
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;
    static std::int64_t Cell(double v) { return static_cast<std::int64_t>(std::floor(v / kMergeTolerance)); }
    static std::uint64_t Key(std::int64_t cx, std::int64_t cy)
    {
        return static_cast<std::uint64_t>(cx) * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(cy);
    }
};

class MeshBuilder {
public:
    explicit MeshBuilder(const MeshInput& in) : in_(in) {}

    MeshBuildResult Run()
    {
        if (in_.contours.empty() || in_.contours[0].size() < 3) {
            result_.error = "the mesh outline has fewer than three vertices";
            return std::move(result_);
        }
        origin_ = {in_.contours[0][0].x, in_.contours[0][0].y};
        if (!MergeNodes())
            return std::move(result_);
        BuildOutlineTriangulation();
        if (outline_.dimension() < 2) {
            result_.error = "the mesh outline encloses no area";
            return std::move(result_);
        }
        KeepInsideNodes();
        Triangulate();
        HeightsOfCrossings();
        MarkDomainByOutline();
        BuildBody();
        result_.ok = result_.topTriangles > 0;
        if (!result_.ok)
            result_.error = "the mesh outline encloses no area";
        return std::move(result_);
    }

private:
    const MeshInput& in_;
    MeshBuildResult result_;
    Point2 origin_;
    std::vector<Node> nodes_;
    std::vector<bool> keep_;
    std::vector<std::vector<std::uint32_t>> contourIds_;  // outline and holes as node ids
    std::vector<std::vector<std::uint32_t>> lineIds_;     // level lines as node ids
    MergeGrid grid_;
    CDT outline_;
    CDT cdt_;

    std::uint32_t AddNode(const MeshNode& n, const char* what)
    {
        const double x = n.x - origin_.x, y = n.y - origin_.y;
        const std::int64_t cx = MergeGrid::Cell(x), cy = MergeGrid::Cell(y);
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                auto it = grid_.cells.find(MergeGrid::Key(cx + dx, cy + dy));
                if (it == grid_.cells.end())
                    continue;
                for (std::uint32_t id : it->second) {
                    const Node& o = nodes_[id];
                    if (std::fabs(o.x - x) <= kMergeTolerance && std::fabs(o.y - y) <= kMergeTolerance) {
                        if (std::fabs(o.h - n.height) > kMergeTolerance)
                            Note("%s at (%.9g, %.9g) merged with a point of another height (%.9g kept, %.9g dropped)",
                                 what, n.x, n.y, o.h, n.height);
                        return id;
                    }
                }
            }
        nodes_.push_back({x, y, n.height});
        const auto id = static_cast<std::uint32_t>(nodes_.size() - 1);
        grid_.cells[MergeGrid::Key(cx, cy)].push_back(id);
        return id;
    }

    __attribute__((format(printf, 2, 3))) void Note(const char* fmt, ...)
    {
        char buf[256];
        va_list args;
        va_start(args, fmt);
        std::vsnprintf(buf, sizeof buf, fmt, args);
        va_end(args);
        result_.notes.emplace_back(buf);
    }

    bool MergeNodes()
    {
        for (const auto& c : in_.contours) {
            for (const MeshNode& n : c)
                if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.height)) {
                    result_.error = "a mesh vertex is not a finite number";
                    return false;
                }
            std::vector<std::uint32_t> ids;
            for (const MeshNode& n : c) {
                std::uint32_t id = AddNode(n, "outline vertex");
                if (ids.empty() || ids.back() != id)
                    ids.push_back(id);
            }
            while (ids.size() > 1 && ids.front() == ids.back())
                ids.pop_back();
            if (ids.size() < 3) {
                if (contourIds_.empty()) {
                    result_.error = "the mesh outline has fewer than three distinct vertices";
                    return false;
                }
                Note("a hole with fewer than three distinct vertices was left out");
                continue;
            }
            contourIds_.push_back(std::move(ids));
        }
        for (const auto& line : in_.levelLines) {
            std::vector<std::uint32_t> ids;
            for (const MeshNode& n : line) {
                if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.height)) {
                    Note("a level-line point that is not a finite number was left out");
                    continue;
                }
                ids.push_back(AddNode(n, line.size() == 1 ? "level point" : "level-line vertex"));
            }
            lineIds_.push_back(std::move(ids));
        }
        keep_.assign(nodes_.size(), true);
        return true;
    }

    P2 At(std::uint32_t id) const { return P2(nodes_[id].x, nodes_[id].y); }

    void BuildOutlineTriangulation()
    {
        for (const auto& ids : contourIds_)
            for (std::size_t i = 0; i < ids.size(); ++i)
                outline_.insert_constraint(At(ids[i]), At(ids[(i + 1) % ids.size()]));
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

    void KeepInsideNodes()
    {
        std::vector<bool> onOutline(nodes_.size(), false);
        for (const auto& ids : contourIds_)
            for (std::uint32_t id : ids)
                onOutline[id] = true;
        CDT::Face_handle hint;
        for (std::size_t id = 0; id < nodes_.size(); ++id) {
            if (onOutline[id] || InsideOutline(At(static_cast<std::uint32_t>(id)), hint))
                continue;
            keep_[id] = false;
            Note("a point outside the mesh outline at (%.9g, %.9g) was left out", nodes_[id].x + origin_.x,
                 nodes_[id].y + origin_.y);
        }
    }

    void Triangulate()
    {
        std::vector<std::pair<P2, VInfo>> pts;
        pts.reserve(nodes_.size());
        for (std::size_t id = 0; id < nodes_.size(); ++id)
            if (keep_[id])
                pts.emplace_back(At(static_cast<std::uint32_t>(id)), VInfo{static_cast<std::int32_t>(id)});
        cdt_.insert(pts.begin(), pts.end());
        std::vector<CDT::Vertex_handle> handle(nodes_.size());
        for (auto v = cdt_.finite_vertices_begin(); v != cdt_.finite_vertices_end(); ++v)
            handle[static_cast<std::size_t>(v->info().id)] = v;
        for (const auto& ids : contourIds_)
            for (std::size_t i = 0; i < ids.size(); ++i)
                cdt_.insert_constraint(handle[ids[i]], handle[ids[(i + 1) % ids.size()]]);
        for (const auto& ids : lineIds_)
            for (std::size_t i = 1; i < ids.size(); ++i) {
                const std::uint32_t a = ids[i - 1], b = ids[i];
                if (a == b || !keep_[a] || !keep_[b])
                    continue;
                cdt_.insert_constraint(handle[a], handle[b]);
            }
    }

    // A vertex made where two constraints cross takes its height along the
    // earlier constraint (outline edges first, then level lines in order).
    void HeightsOfCrossings()
    {
        std::vector<CDT::Vertex_handle> made;
        for (auto v = cdt_.finite_vertices_begin(); v != cdt_.finite_vertices_end(); ++v)
            if (v->info().id < 0)
                made.push_back(v);
        if (made.empty())
            return;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> segments;
        for (const auto& ids : contourIds_)
            for (std::size_t i = 0; i < ids.size(); ++i)
                segments.emplace_back(ids[i], ids[(i + 1) % ids.size()]);
        for (const auto& ids : lineIds_)
            for (std::size_t i = 1; i < ids.size(); ++i)
                if (ids[i - 1] != ids[i] && keep_[ids[i - 1]] && keep_[ids[i]])
                    segments.emplace_back(ids[i - 1], ids[i]);
        for (CDT::Vertex_handle v : made) {
            const double px = v->point().x(), py = v->point().y();
            double h = 0.0, best = INFINITY;
            for (const auto& [a, b] : segments) {
                const Node &na = nodes_[a], &nb = nodes_[b];
                const double dx = nb.x - na.x, dy = nb.y - na.y, len2 = dx * dx + dy * dy;
                const double t = std::clamp(((px - na.x) * dx + (py - na.y) * dy) / len2, 0.0, 1.0);
                const double ex = na.x + t * dx - px, ey = na.y + t * dy - py, d = std::hypot(ex, ey);
                if (d < best - 1e-9) {
                    best = d;
                    h = na.h + t * (nb.h - na.h);
                }
            }
            nodes_.push_back({px, py, h});
            keep_.push_back(true);
            v->info().id = static_cast<std::int32_t>(nodes_.size() - 1);
        }
    }

    void MarkDomainByOutline()
    {
        CDT::Face_handle hint;
        for (auto f = cdt_.all_faces_begin(); f != cdt_.all_faces_end(); ++f)
            f->info().nesting = 0;
        for (auto f = cdt_.finite_faces_begin(); f != cdt_.finite_faces_end(); ++f) {
            const P2 c = CGAL::centroid(f->vertex(0)->point(), f->vertex(1)->point(), f->vertex(2)->point());
            f->info().nesting = InsideOutline(c, hint) ? 1 : 0;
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

    void BuildBody()
    {
        Body& body = result_.body;
        body.heightField = true;
        std::vector<std::int64_t> top(nodes_.size(), -1);
        auto topIndex = [&](CDT::Vertex_handle v) {
            const auto id = static_cast<std::size_t>(v->info().id);
            if (top[id] < 0) {
                top[id] = static_cast<std::int64_t>(body.vertices.size());
                body.vertices.push_back(
                    {nodes_[id].x + origin_.x, nodes_[id].y + origin_.y, in_.baseZ + nodes_[id].h});
            }
            return static_cast<std::uint32_t>(top[id]);
        };
        std::unordered_map<std::uint32_t, std::uint32_t> next;  // boundary edge a -> b, inside on the left
        for (auto f = cdt_.finite_faces_begin(); f != cdt_.finite_faces_end(); ++f) {
            if (!f->info().InDomain())
                continue;
            Face face;
            face.contours.push_back({topIndex(f->vertex(0)), topIndex(f->vertex(1)), topIndex(f->vertex(2))});
            body.faces.push_back(std::move(face));
            for (int i = 0; i < 3; ++i) {
                CDT::Face_handle n = f->neighbor(i);
                if (!cdt_.is_infinite(n) && n->info().InDomain())
                    continue;
                next[topIndex(f->vertex(CDT::ccw(i)))] = topIndex(f->vertex(CDT::cw(i)));
            }
        }
        result_.topTriangles = body.faces.size();
        if (body.faces.empty())
            return;
        // Skirt: one vertical quad per boundary edge down to the bottom level.
        const double zBottom = in_.baseZ - in_.skirt;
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
        for (std::uint32_t s : starts) {
            if (used[s])
                continue;
            std::vector<std::uint32_t> loop;
            for (std::uint32_t a = s; !used[a];) {
                used[a] = true;
                loop.push_back(a);
                auto it = next.find(a);
                if (it == next.end())
                    break;
                a = it->second;
            }
            loops.push_back(std::move(loop));
        }
        for (const auto& loop : loops)
            for (std::size_t i = 0; i < loop.size(); ++i) {
                const std::uint32_t a = loop[i], b = loop[(i + 1) % loop.size()];
                Face side;
                side.contours.push_back({bottomIndex(a), bottomIndex(b), b, a});
                body.faces.push_back(std::move(side));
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
        for (Face& f : bottoms)
            body.faces.push_back(std::move(f));
    }
};

}  // namespace

MeshBuildResult BuildMeshBody(const MeshInput& input)
{
    return MeshBuilder(input).Run();
}

bool TriangulateFace(const std::vector<Point3>& vertices, const Face& face,
                     std::vector<std::array<std::uint32_t, 3>>& triangles)
{
    if (face.contours.empty())
        return false;
    Point3 n{};
    for (const auto& c : face.contours) {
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
        const auto& c = face.contours[0];
        triangles.push_back({c[0], c[1], c[2]});
        return true;
    }
    CDT cdt;
    for (const auto& c : face.contours) {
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
