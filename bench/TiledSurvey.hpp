// A real survey's rows tiled on a square until there are n points: a
// terrain of any size with the ground of a real site, for the site benches.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "host/types/ApiElements.hpp"

namespace BenchSurvey {

struct Survey {
    std::vector<API_Coord3D> points;
    double width = 0, depth = 0;
    // Where the objects go: the survey's own coordinates of tile (4, 4)
    // begin at (originX, originY).
    double originX = 0, originY = 0;
};

// The survey's rows tiled on a square of tiles until there are n points,
// every other tile mirrored across its neighbour's edge, 1 m between tiles.
// The survey's (x, y) of tile (i, j), i and j even, lands at
// (5 + i w + x - x0, 5 + j d + y - y0).
inline Survey RealTiled(std::size_t n)
{
    Survey s;
    std::vector<API_Coord3D> rows;
    if (std::FILE* f = std::fopen(LANTOVA_SOURCE_DIR "/examples/data/topo0.txt", "rb")) {
        char line[256];
        while (std::fgets(line, sizeof line, f) != nullptr) {
            long number = 0;
            double x = 0, y = 0, z = 0;
            if (std::sscanf(line, "%ld,%lf,%lf,%lf", &number, &x, &y, &z) == 4)
                rows.push_back({x, y, z});
        }
        std::fclose(f);
    }
    if (rows.empty())
        return s;
    double x0 = rows[0].x, x1 = x0, y0 = rows[0].y, y1 = y0;
    for (const API_Coord3D& r : rows) {
        x0 = std::min(x0, r.x), x1 = std::max(x1, r.x);
        y0 = std::min(y0, r.y), y1 = std::max(y1, r.y);
    }
    const std::size_t tiles = (n + rows.size() - 1) / rows.size();
    const auto side = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(tiles))));
    const double w = x1 - x0 + 1, d = y1 - y0 + 1;
    for (std::size_t t = 0; t < tiles && s.points.size() < n; ++t) {
        const std::size_t i = t % side, j = t / side;
        for (const API_Coord3D& r : rows) {
            if (s.points.size() == n)
                break;
            const double u = i % 2 == 0 ? r.x - x0 : x1 - r.x, v = j % 2 == 0 ? r.y - y0 : y1 - r.y;
            s.points.push_back({5 + static_cast<double>(i) * w + u, 5 + static_cast<double>(j) * d + v, r.z});
        }
    }
    s.width = static_cast<double>(std::min(tiles, side)) * w + 10;
    s.depth = std::ceil(static_cast<double>(tiles) / static_cast<double>(side)) * d + 10;
    const double mid = side >= 5 ? 4 : 0;
    s.originX = 5 + mid * w - x0;
    s.originY = 5 + mid * d - y0;
    return s;
}

}  // namespace BenchSurvey
