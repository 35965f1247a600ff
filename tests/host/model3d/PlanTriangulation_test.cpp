// The compact plan triangulation against the general constrained Delaunay
// triangulation as the oracle: the same triangles and constraints on random
// points, grids (four points on a circle everywhere), collinear runs, in any
// insertion order; and the segments it refuses leave it unchanged.
#include <gtest/gtest.h>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "host/model3d/PlanTriangulation.hpp"

using Model3D::PlanTriangulation;

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;
using Vb = CGAL::Triangulation_vertex_base_with_info_2<std::uint32_t, K>;
using Fb = CGAL::Constrained_triangulation_face_base_2<K>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using CDT = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;

using Tri = std::array<std::uint32_t, 3>;
using Edge = std::pair<std::uint32_t, std::uint32_t>;
struct Shape {
    std::set<Tri> triangles;
    std::set<Edge> constraints;
};

Tri Sorted(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    Tri t{a, b, c};
    std::sort(t.begin(), t.end());
    return t;
}
Edge Key(std::uint32_t a, std::uint32_t b) { return {std::min(a, b), std::max(a, b)}; }

// The oracle: points inserted in one range (sorted by the oracle itself).
Shape Oracle(const std::vector<std::array<double, 2>>& pts, const std::vector<Edge>& segments)
{
    CDT cdt;
    std::vector<std::pair<K::Point_2, std::uint32_t>> in;
    for (std::uint32_t i = 0; i < pts.size(); ++i)
        in.emplace_back(K::Point_2(pts[i][0], pts[i][1]), i);
    cdt.insert(in.begin(), in.end());
    std::vector<CDT::Vertex_handle> h(pts.size());
    for (auto v = cdt.finite_vertices_begin(); v != cdt.finite_vertices_end(); ++v)
        h[v->info()] = v;
    for (const auto& [a, b] : segments)
        cdt.insert_constraint(h[a], h[b]);
    Shape s;
    for (auto f = cdt.finite_faces_begin(); f != cdt.finite_faces_end(); ++f) {
        s.triangles.insert(Sorted(f->vertex(0)->info(), f->vertex(1)->info(), f->vertex(2)->info()));
        for (int i = 0; i < 3; ++i)
            if (f->is_constrained(i))
                s.constraints.insert(Key(f->vertex(CDT::ccw(i))->info(), f->vertex(CDT::cw(i))->info()));
    }
    return s;
}

// Ours with the points in the order `order`; the segments it accepts.
Shape Ours(const std::vector<std::array<double, 2>>& pts, const std::vector<std::uint32_t>& order,
           const std::vector<Edge>& segments, std::vector<Edge>* accepted = nullptr)
{
    std::vector<double> xy;
    for (std::uint32_t i : order)
        xy.insert(xy.end(), {pts[i][0], pts[i][1]});
    std::vector<std::uint32_t> at(pts.size());
    for (std::uint32_t k = 0; k < order.size(); ++k)
        at[order[k]] = k;
    PlanTriangulation t;
    EXPECT_TRUE(t.Build(xy.data(), 2, order.size()));
    for (const auto& [a, b] : segments)
        if (t.Constrain(at[a], at[b]) && accepted != nullptr)
            accepted->emplace_back(a, b);
    Shape s;
    for (std::size_t f = 0; f < t.TriangleCount(); ++f) {
        if (t.IsGhost(f))
            continue;
        s.triangles.insert(Sorted(order[t.Vertex(f, 0)], order[t.Vertex(f, 1)], order[t.Vertex(f, 2)]));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(t.Neighbor(t.Neighbor(f, i), 0) == f || t.Neighbor(t.Neighbor(f, i), 1) == f ||
                          t.Neighbor(t.Neighbor(f, i), 2) == f,
                      true);
            if (t.Constrained(f, i))
                s.constraints.insert(Key(order[t.Vertex(f, (i + 1) % 3)], order[t.Vertex(f, (i + 2) % 3)]));
        }
    }
    return s;
}

std::vector<std::uint32_t> Iota(std::size_t n)
{
    std::vector<std::uint32_t> o(n);
    for (std::uint32_t i = 0; i < n; ++i)
        o[i] = i;
    return o;
}

void ExpectSame(const std::vector<std::array<double, 2>>& pts, std::vector<Edge> segments, std::mt19937& rng)
{
    std::vector<Edge> accepted;
    const Shape ours = Ours(pts, Iota(pts.size()), segments, &accepted);
    const Shape oracle = Oracle(pts, accepted);
    EXPECT_EQ(ours.triangles, oracle.triangles);
    EXPECT_EQ(ours.constraints, oracle.constraints);
    // Other insertion orders, the same triangulation: shuffled, the spatial
    // order the mesh body uses, and sorted by x (long walks, a thin hull).
    std::vector<std::uint32_t> shuffled = Iota(pts.size()), spatial, byX = Iota(pts.size());
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    PlanTriangulation::SpatialOrder(pts[0].data(), 2, pts.size(), spatial);
    std::stable_sort(byX.begin(), byX.end(), [&](std::uint32_t a, std::uint32_t b) { return pts[a][0] < pts[b][0]; });
    for (const auto* order : {&shuffled, &spatial, &byX}) {
        const Shape other = Ours(pts, *order, accepted);
        EXPECT_EQ(other.triangles, oracle.triangles);
        EXPECT_EQ(other.constraints, oracle.constraints);
    }
    // The spatial order is a permutation of the points.
    std::sort(spatial.begin(), spatial.end());
    EXPECT_EQ(spatial, Iota(pts.size()));
}

TEST(PlanTriangulation, SameAsTheGeneralTriangulationWithoutConstraints)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 100.0);
    std::vector<std::array<double, 2>> random(3000);
    for (auto& p : random)
        p = {u(rng), u(rng)};
    std::vector<std::array<double, 2>> grid;  // every cell's corners on one circle
    for (int i = 0; i < 25; ++i)
        for (int j = 0; j < 20; ++j)
            grid.push_back({10.0 * i, 10.0 * j});
    std::vector<std::array<double, 2>> runs;  // collinear runs, the first points among them
    for (int i = 0; i < 40; ++i)
        runs.push_back({static_cast<double>(i), 0.0});
    for (int i = 0; i < 40; ++i)
        runs.push_back({static_cast<double>(i), 5.0 + 0.5 * i});
    for (int i = 0; i < 30; ++i)
        runs.push_back({-3.0, static_cast<double>(i)});
    // Grids at survey coordinates: half and quarter metres, whose circle
    // tests come out exact in doubles; decimetres, whose products do not;
    // and a grid with every third point raised by one unit in the last
    // place, where the circles are all but shared.
    std::vector<std::array<double, 2>> halves, tenths, nudged;
    for (int i = 0; i < 22; ++i)
        for (int j = 0; j < 18; ++j) {
            halves.push_back({500000.0 + 0.5 * i, 6000000.0 + 0.25 * j});
            tenths.push_back({1000.0 + 0.1 * i, 2000.0 + 0.1 * j});
            const double y = 6000000.0 + j;
            nudged.push_back({500000.0 + i, (i + j) % 3 == 0 ? std::nextafter(y, 1e9) : y});
        }
    for (const auto* pts : {&random, &grid, &runs, &halves, &tenths, &nudged}) {
        SCOPED_TRACE(pts->size());
        ExpectSame(*pts, {}, rng);
    }
}

TEST(PlanTriangulation, ConstraintsGiveTheSameTrianglesAsTheGeneralTriangulation)
{
    std::mt19937 rng(11);
    // On a grid: segments through no grid point, none crossing, from a few cells to long ones.
    std::vector<std::array<double, 2>> grid;
    auto at = [](int i, int j) { return static_cast<std::uint32_t>(i * 30 + j); };
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 30; ++j)
            grid.push_back({1.0 * i, 1.0 * j});
    std::vector<Edge> segments{{at(0, 0), at(7, 3)}, {at(7, 3), at(12, 10)}, {at(12, 10), at(29, 17)},
                               {at(2, 20), at(9, 29)}, {at(20, 1), at(23, 8)}, {at(5, 5), at(5, 6)},
                               {at(0, 29), at(29, 28)}};
    ExpectSame(grid, segments, rng);
    // Random points and random segments; those through a vertex or across an
    // earlier one are refused and left out of the oracle's input.
    std::uniform_real_distribution<double> u(0.0, 100.0);
    std::vector<std::array<double, 2>> random(2000);
    for (auto& p : random)
        p = {u(rng), u(rng)};
    std::uniform_int_distribution<std::uint32_t> pick(0, 1999);
    std::vector<Edge> many;
    for (int k = 0; k < 300; ++k)
        many.emplace_back(pick(rng), pick(rng));
    std::vector<Edge> accepted;
    Ours(random, Iota(random.size()), many, &accepted);
    EXPECT_GT(accepted.size(), 20u);
    ExpectSame(random, many, rng);
}

TEST(PlanTriangulation, RefusesWhatItDoesNotHandleAndStaysUnchanged)
{
    std::vector<std::array<double, 2>> grid;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            grid.push_back({1.0 * i, 1.0 * j});
    std::vector<double> xy;
    for (const auto& p : grid)
        xy.insert(xy.end(), {p[0], p[1]});
    PlanTriangulation t;
    ASSERT_TRUE(t.Build(xy.data(), 2, grid.size()));
    ASSERT_TRUE(t.Constrain(0, 7));  // (0,0)-(1,2)
    const Shape before = Ours(grid, Iota(grid.size()), {{0, 7}});
    EXPECT_FALSE(t.Constrain(0, 12));  // through (1,1)
    EXPECT_FALSE(t.Constrain(5, 2));   // across (0,0)-(1,2)
    EXPECT_FALSE(t.Constrain(3, 3));
    Shape after;
    for (std::size_t f = 0; f < t.TriangleCount(); ++f)
        if (!t.IsGhost(f))
            after.triangles.insert(Sorted(t.Vertex(f, 0), t.Vertex(f, 1), t.Vertex(f, 2)));
    EXPECT_EQ(after.triangles, before.triangles);

    // Points that span no area, and a point given twice.
    const double line[] = {0, 0, 1, 1, 2, 2, 3, 3};
    EXPECT_FALSE(PlanTriangulation().Build(line, 2, 4));
    const double twice[] = {0, 0, 1, 0, 0, 1, 1, 0};
    EXPECT_FALSE(PlanTriangulation().Build(twice, 2, 4));
    // Given a list for them, points at one position are listed as they are
    // met, also where they come first (a spatial order puts them side by side).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> same;
    const double first[] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 1};
    PlanTriangulation u;
    ASSERT_TRUE(u.Build(first, 2, 7, &same));
    EXPECT_EQ(same, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 0}, {3, 2}, {5, 0}}));
    std::size_t finite = 0;
    for (std::size_t f = 0; f < u.TriangleCount(); ++f)
        finite += !u.IsGhost(f);
    EXPECT_EQ(finite, 2u);
    same.clear();
    const double one[] = {2, 3, 2, 3, 2, 3};
    EXPECT_FALSE(PlanTriangulation().Build(one, 2, 3, &same));
}

}  // namespace
