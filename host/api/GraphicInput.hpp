// Graphic input: the user clicks a point, a line, an arc or a polygon in the
// current window. The scripted user answers ('IPOI', 'ILIN'); while the
// "cursor" moves through its scripted positions the host calls the add-on's
// rubber-line callback. 'INFI' and 'SNFI' build a neighbour filter.
#pragma once

#include <cstdint>
#include <functional>

#include "host/types/ApiBase.hpp"
#include "host/types/ApiElements.hpp"
#include <string>
#include <vector>

using API_CursorFormID = std::int32_t;

// Eight cursor slots.
struct API_CursorSet {
    API_CursorFormID slots[8];
};

// Which neighbour kinds an input snaps to, one bit per API_NeigID.
struct API_NeigFilter {
    std::uint8_t bits[32];
};

// Filter initialisation codes of 'INFI': 0 admits every kind; any other
// code, 1 among them, admits none until 'SNFI' switches kinds on.
constexpr short APIFilterInit_All = 0;
constexpr short APIFilterInit_None = 1;

bool NeigFilterAdmits(const API_NeigFilter& filter, API_NeigID kind);

// What the rubber-line callback receives while the cursor moves.
struct API_RubberLineInfo {
    API_Coord3D actCoord;    // the cursor
    API_Coord3D startCoord;  // start of a line input, else zero
    std::int32_t inputKind;  // 1 point, 2 line, 3 arc, 4 polygon
    std::int32_t filler;
};

using RubberLineInfoProc = void (*)(const API_RubberLineInfo* info);

struct API_GetPointType {
    char prompt[256];
    bool changeFilter;
    bool changeCursorSet;
    bool changePlane;
    bool filler1;
    API_NeigFilter filter;
    API_CursorSet cursorSet;
    API_Coord3D planeCoord;   // a point of the input plane
    API_Coord3D planeCoord2;  // a second point giving its direction
    // answer
    API_Coord3D pos;
    API_Neig neig;
};

struct API_GetLineType {
    char prompt[256];
    bool changeFilter;
    bool changeCursorSet;
    bool changePlane;
    bool disableDefaultFeedback;  // only the rubber callback draws
    API_NeigFilter filter;
    API_CursorSet cursorSet;
    API_Coord3D startCoord;
    API_Coord3D planeCoord;
    // answer
    API_Coord3D pos;  // the end point
    API_Neig neig;
};

struct API_GetArcType {
    char prompt[256];
    bool changeCursorSet;
    bool disableDefaultFeedback;
    bool startCoordGiven;
    bool filler1;
    API_CursorSet cursorSet;
    API_Coord3D origo;  // the centre
    API_Coord3D startCoord;
    // answer
    API_Coord3D endCoord;
    bool negArc;
    bool filler2[7];
};

enum API_PolyGetMethod : std::int32_t {
    APIPolyGet_Rect = 1,
    APIPolyGet_Polygon = 3,
};

struct API_GetPolyType {
    char prompt[256];
    bool changeCursorSet;
    bool changePlane;
    bool disableDefaultFeedback;
    bool filler1;
    API_PolyGetMethod method;
    API_CursorSet cursorSet;
    API_Coord3D startCoord;
    API_Coord3D planeCoord;
    // answer: handles the caller frees
    std::int32_t nCoords;
    std::int32_t nArcs;
    API_Coord** coords;
    API_PolyArc** parcs;
};

// The polygon input's callbacks for a vertex added and the last vertex
// removed; 'IPOL' takes them in its third parameter.
using APIAddPolyNodeProc = void (*)(const API_Coord3D* pos);
using APIDelPolyNodeProc = void (*)();
struct API_PolyNodeProcs {
    APIAddPolyNodeProc add;
    APIDelPolyNodeProc del;
};

namespace HostInput {

// Hit-testing of a scripted pick without a scripted neighbour: by default the
// project database's (HostModel::HitTest); a test may put its own in place.
void SetHitTester(std::function<bool(const API_Coord3D& pos, API_Neig& neig)> tester);
// The prompts of the inputs asked so far, as stored in the records.
const std::vector<std::string>& Prompts();
void RegisterSelectors();
void Reset();

}  // namespace HostInput
