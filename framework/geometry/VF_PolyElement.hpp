// The polygon counts of the element kinds whose outlines the polygon types
// read and write: walls, slabs, roofs, meshes, zones, hatches, polylines and
// details.
#pragma once

#include "host/api/types/ApiElements.hpp"

// Null for any other kind.
API_Polygon* VF_PolygonOfElement(API_Element& element);
const API_Polygon* VF_PolygonOfElement(API_Element const& element);

// The memo mask the polygon readers use.
constexpr std::uint64_t kVF_PolyMemoMask = 0x3FFFFFFFBFFFFFFFull;

// Resizes the memo's per-edge tables to `count` edge identifiers: kept
// entries stay, added ones copy entry 1.
void VF_ResizeEdgeTables(API_ElementMemo& memo, long count);
