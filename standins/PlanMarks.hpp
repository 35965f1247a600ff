// Plan marks several site parts share: polylines, the ticks that show an
// embankment's or a channel's slope falling from its top edge, and the toe
// where a slope from an edge meets the ground.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/library/StandIn.hpp"

namespace PlanMarks {

void Polyline(HostStandIn::Sink2D& sink, const std::vector<API_Coord>& line, std::int32_t pen, bool closed = false);

// A level written at the centroid of an outline, "+681.50" (a platform's,
// a basin's water, a building's top), `size` millimetres high; nothing for
// an outline of no area or a level that is no number.
void LevelAtCentre(HostStandIn::Sink2D& sink, const std::vector<API_Coord>& outline, double level, double size,
                   std::int32_t pen);

// A polyline drawn in dashes `dash` metres long with `gap` metres between
// them (a road's centre line, a painted area's border); at most a few
// thousand dashes, longer ones on a very long line. Nothing for lengths that
// are no positive numbers.
void Dashed(HostStandIn::Sink2D& sink, const std::vector<API_Coord>& line, double dash, double gap, std::int32_t pen,
            bool closed = false);

// Water drawn as a designer draws it: level dashes across the area (its
// outline first, then its holes), rows `spacing` metres apart, each row's
// dashes `dash` long and as far apart, set off by half a dash from the row
// below. At most a few hundred rows.
void WaterLines(HostStandIn::Sink2D& sink, const HostStandIn::Contours& area, double spacing, double dash,
                std::int32_t pen);

// Ticks across a wall from its face `line`, every `spacing` metres, each
// `length` long, on the side `towards` lies (its first point), all alike: a
// retaining wall's earth side.
void CrossTicks(HostStandIn::Sink2D& sink, const std::vector<API_Coord>& line, API_Coord towards, double spacing,
                double length, std::int32_t pen);

// Slope ticks from the top edge down to the foot, every `spacing` metres
// along the top: long and short in turn, as a slope is drawn in plan, each
// towards the nearest point of the foot. Nothing for an empty line or a
// spacing that is no positive length.
void SlopeTicks(HostStandIn::Sink2D& sink, const std::vector<API_Coord>& top, const std::vector<API_Coord>& foot,
                double spacing, std::int32_t pen);

// Where slopes leaving each node of an edge along `outward` (unit plan
// vectors) meet a surface: the node's height falls at `fillAngle` while it
// stands above the ground and rises at `cutAngle` while below it, stepping
// out at most `reach` metres. `ground(x, y, z)` gives the surface's height;
// a node over no surface, or whose slope meets none within reach, stays
// where it is.
template <typename Ground>
std::vector<API_Coord> Toe(const std::vector<API_Coord3D>& edge, const std::vector<API_Coord>& outward, double fillAngle,
                           double cutAngle, double reach, Ground&& ground)
{
    constexpr int kSteps = 64;
    const auto slope = [](double a) { return std::tan(std::clamp(std::isfinite(a) ? a : 0.785, 0.05, 1.5)); };
    const double fall = slope(fillAngle), rise = slope(cutAngle);
    std::vector<API_Coord> toe;
    for (std::size_t i = 0; i < edge.size() && i < outward.size(); ++i) {
        const API_Coord3D& p = edge[i];
        API_Coord at{p.x, p.y};
        double z0 = 0;
        if (ground(p.x, p.y, z0) && std::fabs(z0 - p.z) > 1e-3) {
            const bool fill = p.z > z0;
            double before = 0, gap = std::fabs(p.z - z0);
            for (int k = 1; k <= kSteps; ++k) {
                const double t = reach * k / kSteps;
                const double x = p.x + outward[i].x * t, y = p.y + outward[i].y * t;
                double z = 0;
                if (!ground(x, y, z))
                    break;
                const double slopeZ = fill ? p.z - fall * t : p.z + rise * t;
                const double g = fill ? slopeZ - z : z - slopeZ;
                if (g <= 0) {
                    // Between the last step and this one, where the gap closes.
                    const double f = gap / (gap - g);
                    const double d = before + (t - before) * f;
                    at = {p.x + outward[i].x * d, p.y + outward[i].y * d};
                    break;
                }
                before = t;
                gap = g;
            }
        }
        toe.push_back(at);
    }
    return toe;
}

}  // namespace PlanMarks
