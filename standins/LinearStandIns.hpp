// The stand-ins of the linear site parts that are not plain bands: curbs,
// ditches, bridges, and railways (a band with its tracks).
#pragma once

#include <cstdint>
#include <vector>

#include "host/types/ApiBase.hpp"

void RegisterLinearStandIns();

namespace LinearBody {

struct Body {
    std::vector<API_Coord3D> vertices;
    std::vector<std::vector<std::int32_t>> faces;
};

// A convex section (u across to the left of the path, v up; any turn)
// swept along a path of at least two plan-distinct nodes: a closed body with
// its faces turned outwards. At inner nodes the section is widened so that
// the band keeps its width across the bend. False for fewer than two
// distinct nodes, fewer than three section corners or values not finite.
bool Sweep(const std::vector<API_Coord3D>& path, const std::vector<API_Coord>& section, Body& out);

double Volume(const Body& body);

}  // namespace LinearBody
