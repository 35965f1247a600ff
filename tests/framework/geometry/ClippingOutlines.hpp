// Outlines for clipping at scale, shared by the clipping tests and the
// clipping benchmark so that both measure the same shapes: smooth outlines
// that a horizontal line meets in few points, and spiky ones where every
// vertex is a spike and a line meets most edges.
#pragma once

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "framework/geometry/VF_HPoly.hpp"

namespace ClippingOutlines {

using Ring = std::vector<API_Coord>;

// n vertices on a circle of `radius` with five gentle waves.
inline Ring Smooth(int n, API_Coord centre, double radius, double phase)
{
    Ring pts;
    pts.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n, r = radius * (1 + 0.08 * std::sin(5 * a + phase));
        pts.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return pts;
}

// n vertices at evenly spaced angles and random radii between 0.8 and 1 of `radius`.
inline Ring Spiky(int n, API_Coord centre, double radius, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> r(0.8 * radius, radius);
    Ring pts;
    pts.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n, rad = r(rng);
        pts.push_back({centre.x + rad * std::cos(a), centre.y + rad * std::sin(a)});
    }
    return pts;
}

inline VF_HPoly Polygon(const std::vector<Ring>& rings)
{
    VF_HPoly poly;
    poly.Reset();
    for (const Ring& ring : rings) {
        VF_List<API_Coord> list;
        list.SetSize(static_cast<long>(ring.size()), false);
        for (std::size_t i = 0; i < ring.size(); ++i)
            list[static_cast<long>(i)] = ring[i];
        VF_Poly contour;
        contour.Set(list, true);
        poly.AddData(contour, -1);
    }
    return poly;
}

// The pairs the benchmark compares, each an outline of n vertices beside
// another shifted by a good part of its size; with holes, each outline has
// one of n/4 vertices; at survey coordinates, both sit near (6.5e6, 5.9e5).
enum class Shape { kSmooth, kSmoothWithHoles, kSpiky };

struct Pair {
    std::vector<Ring> a, b;
};

inline Pair MakePair(Shape shape, int n, bool survey)
{
    const double ox = survey ? 6.5e6 : 0, oy = survey ? 5.9e5 : 0;
    const API_Coord ca{ox, oy}, cb{ox + 60, oy + 20};
    switch (shape) {
    case Shape::kSpiky: return {{Spiky(n, ca, 100, 1)}, {Spiky(n, cb, 100, 2)}};
    case Shape::kSmoothWithHoles:
        return {{Smooth(n, ca, 100, 0), Smooth(n / 4, ca, 40, 1)}, {Smooth(n, cb, 100, 2), Smooth(n / 4, cb, 40, 3)}};
    default: return {{Smooth(n, ca, 100, 0)}, {Smooth(n, cb, 100, 2)}};
    }
}

}  // namespace ClippingOutlines
