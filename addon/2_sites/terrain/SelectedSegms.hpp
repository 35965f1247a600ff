// The selected drawing elements (lines, arcs, circles, polylines, splines) as
// one list of plan segments, for turning drawn contours into terrain input;
// and small services beside it: does an element exist, does a segment cross a
// break line; the settings the parts of one site object share are copied
// by the site-object base (ObjectCopy.hpp).
#pragma once

#include "addon/2_sites/base/ObjectCopy.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/geometry/VF_Segment2D.hpp"
#include "host/types/ApiElements.hpp"

// Appends the selection's segments and its elements' headers. Arcs and splines
// become chords by the segmentation setting, asked for once when something
// curved is selected (Cancel: true, nothing appended). A segment that would
// cross one already in the list is left out (`crossing`, when given, counts
// them). False at a failing host read.
bool SelectedEntitiesToSegms(bool onlyEditable, bool planFrom3D, VF_List<VF_Segment2D>& segments,
                             VF_List<API_Elem_Head>& heads, long* crossing = nullptr);

// True when an element with this identifier exists in the current database.
bool ElementExist(API_Guid& guid);

// True when the plan segment a-b crosses a break line (not at an end point).
bool ConstraintIntersect(API_Coord3D& a, API_Coord3D& b, bool planFrom3D);

namespace SegmsDetail {
// The same pass with every new segment tested against the whole list, and the
// existence test by a scan of every element type: the forms the public ones
// must agree with.
bool SelectedEntitiesToSegmsPlain(bool onlyEditable, bool planFrom3D, VF_List<VF_Segment2D>& segments,
                                  VF_List<API_Elem_Head>& heads);
bool ElementExistByScan(API_Guid& guid);
}  // namespace SegmsDetail
