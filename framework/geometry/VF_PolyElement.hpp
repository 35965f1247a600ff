// The polygon counts of every element kind whose record carries a polygon:
// walls, slabs, roofs, meshes, zones, hatches, polylines, details, drawings,
// worksheets and interior elevations. The polygon types and the element
// length read outlines through this one switch.
#pragma once

#include "host/types/ApiElements.hpp"

// Null for any other kind.
API_Polygon* VF_PolygonOfElement(API_Element& element);
const API_Polygon* VF_PolygonOfElement(API_Element const& element);

// The memo mask the polygon readers use.
constexpr std::uint64_t kVF_PolyMemoMask = 0x3FFFFFFFBFFFFFFFull;

// Resizes the memo's per-edge tables to `count` edge identifiers: kept
// entries stay, added ones copy entry 1.
void VF_ResizeEdgeTables(API_ElementMemo& memo, long count);
