// Helpers of the terrain commands over hatches and survey points: the outline
// hatch's contour as coordinates, keeping only the coordinates that sit on
// survey points, making a hatch from coordinates, and a point's code text.
#pragma once

#include "addon/1_vocabulary/records/OutlineData.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiElements.hpp"

#include <vector>

// The number padded with zeros to five characters; longer texts unchanged.
VF_String PointCode(long number);

// The hatch's outer contour, closed (its first point repeated at the end),
// its arcs cut into chords by gSegmentation; false, with an empty list, when
// the hatch or its memo cannot be read.
bool CosFromHatch(API_Elem_Head& head, VF_List<API_Coord>& out);
bool CosFromHatch(API_Elem_Head& head, VF_List<API_Coord3D>& out);

// A terrain outline of one or more contours: the outer contour first, then
// its holes, each closed, one after another in `coords`.
struct OutlineContours {
    VF_List<API_Coord3D> coords;
    std::vector<long> ends;        // for each contour: the index after its closing point
    std::vector<bool> levelGiven;  // per point: a point on an arc, its level given here
};

// Every contour of the outline hatch, arcs cut into chords, keeping the
// points that sit on survey points (1e-7 in x and y), each with that point's
// position and level. The chord points of an arc stay when both its ends
// stay, their levels running evenly along the arc between the ends' levels.
// A hole left with fewer than three points is dropped; an outer contour so
// left leaves no contour at all. `read` is the number of points the contours
// had before (each contour closed). False when the hatch cannot be read.
bool OutlineOnSurveyPoints(API_Elem_Head& head, const std::vector<TerrainCommon::SurveyPoint>& points,
                           OutlineContours& out, long& read);
bool OutlineOnSurveyPoints(API_Elem_Head& head, const std::vector<TerrainCommon::PointLevel>& points,
                           OutlineContours& out, long& read);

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
// The same with holes: the contours of `outline` with straight edges.
bool CreateHatchSimple(const OutlineContours& outline, HatchData& settings, API_Element& hatch);

namespace HatchPointDetail {
// The matching of points to survey points by a scan of every survey point for
// every coordinate; the public forms answer the same through an index.
void RemoveCosNoPointEntitiesPlain(VF_List<API_Coord>& coords);
void RemoveCosNoPointEntitiesPlain(VF_List<API_Coord3D>& coords);
}  // namespace HatchPointDetail
