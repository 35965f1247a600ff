// Neighbours: what a pick in the plan snapped to (an element part), and the
// kinds of neighbour a graphic input's filter admits.
#pragma once

#include <cstdint>

#include "host/api/ApiBase.hpp"

// Neighbour kinds: a vertex or hotspot of a kind, and a point on its edge ("On").
enum API_NeigID : std::int32_t {
    APINeigNone = 0,
    APINeigHotspot,
    APINeigLine,
    APINeigLineOn,
    APINeigArc,
    APINeigArcOn,
    APINeigPolyLine,
    APINeigPolyLineOn,
    APINeigSpline,
    APINeigSplineOn,
    APINeigHatch,
    APINeigHatchOn,
    APINeigMesh,
    APINeigMeshOn,
    APINeigSlab,
    APINeigSlabOn,
    APINeigObject,
    APINeigObjectHot,
    APINeigText,
    APINeigCount
};

// A reference to an element part (48 bytes).
struct API_Neig {
    API_NeigID neigID;
    std::int32_t inIndex;
    API_Guid guid;
    std::int32_t elemPartType;  // 1: the pick is not on an edge
    std::int32_t elemPartIndex;
    std::int8_t holeSel;
    std::int8_t filler1[3];
    std::int32_t filler2[3];
};
static_assert(sizeof(API_Neig) == 48, "API_Neig is 48 bytes");
