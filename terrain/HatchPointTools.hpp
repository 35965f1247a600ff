// Helpers of the terrain commands over hatches and survey points: the outline
// hatch's contour as coordinates, keeping only the coordinates that sit on
// survey points, making a hatch from coordinates, and a point's code text.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/api/types/ApiElements.hpp"
#include "terrain/OutlineData.hpp"
#include "terrain/TerrainCommon.hpp"

#include <vector>

// The number padded with zeros to five characters; longer texts unchanged.
VF_String PointCode(long number);

// The hatch's outer contour, closed (its first point repeated at the end);
// false, with an empty list, when the hatch or its memo cannot be read.
bool CosFromHatch(API_Elem_Head& head, VF_List<API_Coord>& out);
bool CosFromHatch(API_Elem_Head& head, VF_List<API_Coord3D>& out);

// Keeps of a coordinate list the points that sit on survey points (within
// 1e-7 in x and y), each moved onto its survey point, and closes the result.
// A closing point is dropped first only when the list repeats its first
// point. The 3D form gives every kept point the survey point's level.
void RemoveCosNoPointEntities(VF_List<API_Coord>& coords);
void RemoveCosNoPointEntities(VF_List<API_Coord3D>& coords);
// The same against survey points the caller has read already (every tagged
// hotspot, in the host's order, as TerrainCommon::AllSurveyPoints gives them).
void RemoveCosNoPointEntities(VF_List<API_Coord3D>& coords, const std::vector<TerrainCommon::SurveyPoint>& points);

// Creates a hatch through the coordinates with the settings; the element then
// describes the new hatch.
bool CreateHatchSimple(VF_List<API_Coord>& coords, HatchData& settings, API_Element& hatch);
bool CreateHatchSimple(VF_List<API_Coord3D>& coords, HatchData& settings, API_Element& hatch);

namespace HatchPointDetail {
// The matching of points to survey points by a scan of every survey point for
// every coordinate; the public forms answer the same through an index.
void RemoveCosNoPointEntitiesPlain(VF_List<API_Coord>& coords);
void RemoveCosNoPointEntitiesPlain(VF_List<API_Coord3D>& coords);
}  // namespace HatchPointDetail
