// The stand-ins of the terrain's analysis parts: the contour-line object
// (contour lines with main lines and labels, height bands, slopes and the
// volume table, drawn from the terrain body its "macro_name" names) and the
// slope-range map (every face in its slope class's pen, with a legend).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/library/StandIn.hpp"
#include "standins/ContourTrace.hpp"

void RegisterTerrainStandIns();

namespace TerrainStandIns {

// The upward faces of a part's bodies as triangles in plan position (moved
// by dx, dy); faces that look down or stand upright are left out.
void UpwardTriangles(const std::vector<HostLibrary::ScriptBody>& bodies, double dx, double dy,
                     ContourTrace::Surface& out);
// The same, taking the bodies' vertices over where it can.
void UpwardTriangles(std::vector<HostLibrary::ScriptBody>&& bodies, double dx, double dy, ContourTrace::Surface& out);

// The slope class of a slope angle (radians) against six ascending limits in
// percent: 0 below the first limit, k at or above limit k (1 to 6).
int SlopeClass(double angle, const std::int16_t (&limits)[6]);

// A level as a label: the shortest text that reads back within a millimetre.
std::string LevelText(double level);

void DrawContours(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink);
// What the contour object draws over a terrain surface already in plan
// position: height bands, slope classes and the labelled contour lines.
void DrawSurface(const HostStandIn::Context& ctx, const ContourTrace::Surface& surface, HostStandIn::Sink2D& sink);
void DrawSlopeRange(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink);

}  // namespace TerrainStandIns
