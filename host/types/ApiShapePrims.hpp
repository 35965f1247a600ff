// The drawing primitives of an element: the host hands them, one at a time and
// in drawing order, to a callback of the caller. Every record begins with the
// common header; the variable-size data of a primitive (polyline and polygon
// coordinates, a text, a hatch's border settings, a referenced element) comes
// through the callback's three extra pointers, valid only during the call.
#pragma once

#include <cstdint>
#include <type_traits>

#include "host/types/ApiBase.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiErrors.hpp"
#include "host/gsroot/UniString.hpp"

enum API_PrimTypeID : std::int32_t {
    API_PrimPointID = 1,
    API_PrimLineID = 2,
    API_PrimArcID = 3,
    API_PrimTextID = 4,   // extra 1: the text, zero-terminated UTF-16 (may be null)
    API_PrimPLineID = 5,  // extra 1: coordinates from 1 (entry 0 unused)
    API_PrimTriID = 6,
    API_PrimPolyID = 7,   // extra 1: coordinates 0 … n, 2: contour ends 0 … c, 3: arcs
    API_PrimCtrl_HatchBorderBeginID = 10,  // extra 1: API_PrimHatchBorder
    API_PrimCtrl_HatchBorderEndID = 11,
    API_PrimCtrl_HatchLinesBeginID = 12,
    API_PrimCtrl_HatchLinesEndID = 13,
    API_PrimCtrl_SectionBeginID = 14,  // the two further sections: only in scripted lists
    API_PrimCtrl_SectionEndID = 15,
    API_PrimCtrl_Section2BeginID = 16,
    API_PrimCtrl_Section2EndID = 17,
    API_PrimCtrl_ElemRefID = 18,  // extra 1: API_PrimElemRef; only in scripted lists
};

struct API_Prim_Head {
    API_PrimTypeID typeID;
    std::int16_t pen;
    std::int16_t reserved0;
    std::int32_t ltypeInd;
    std::int32_t layer;
    std::int32_t drawIndex;  // drawing order, counted from 1 within one call
    std::int32_t reserved1;
};
static_assert(sizeof(API_Prim_Head) == 24);

struct API_PrimPoint {
    API_Prim_Head head;
    API_Coord loc;
};

struct API_PrimLine {
    API_Prim_Head head;
    double lineWidth;
    API_Coord c1;
    API_Coord c2;
};

// A circular or elliptic arc, counter-clockwise from begAng to endAng. When
// swapBegEnd is set the host delivers the two angles exchanged (it does so for
// a reflected arc element); the reader exchanges them back.
struct API_PrimArc {
    API_Prim_Head head;
    bool swapBegEnd;  // the first byte after the header
    std::uint8_t reserved0[7];
    double lineWidth;
    API_Coord origC;
    double r;
    double angle;  // rotation of the main axis
    double ratio;  // axis ratio
    double begAng;
    double endAng;
};

struct API_PrimText {
    API_Prim_Head head;
    API_Coord loc;
    double size;   // millimetres
    double angle;
    std::int32_t font;
    std::int32_t nLines;
};

struct API_PrimPLine {
    API_Prim_Head head;
    std::int32_t nCoords;
    std::int32_t reserved0;
};

struct API_PrimTri {
    API_Prim_Head head;
    API_Coord c[3];
};

struct API_PrimPoly {
    API_Prim_Head head;
    double lineWidth;
    std::int32_t nCoords;    // highest coordinate index (each contour closed by repeating its first vertex)
    std::int32_t nSubPolys;  // contours; the first is the outline
    std::int32_t nArcs;
    std::int32_t reserved0;
};

// The settings of a hatch whose border follows (control 10). The first byte
// tells whether the border's contour is drawn.
struct API_PrimHatchBorder {
    bool contourDrawn;
    std::uint8_t reserved0[3];
    std::int32_t fillInd;
    std::int16_t fillPen;
    std::int16_t fillBGPen;
    std::int16_t contPen;
    std::int16_t reserved1;
    std::int32_t contLtype;
    std::int32_t reserved2[3];
};

union API_PrimElement {
    API_Prim_Head header;
    API_PrimPoint point;
    API_PrimLine line;
    API_PrimArc arc;
    API_PrimText text;
    API_PrimPLine pline;
    API_PrimTri tri;
    API_PrimPoly poly;
};
static_assert(std::is_trivially_copyable_v<API_PrimElement>);
static_assert(std::is_trivially_copyable_v<API_PrimHatchBorder>);

// Answers 0 to go on; any other answer stops the delivery.
using ShapePrimsProc = GSErrCode(const API_PrimElement* primElem, const void* par1, const void* par2,
                                 const void* par3);

// Calls back once per primitive of the element elemHead.guid names, in
// drawing order, until the callback answers non-zero; that answer is then the
// result. Elements without a drawing give no call and NoError. Null callback
// APIERR_BADPARS; null or unknown guid APIERR_BADID; deleted APIERR_DELETED;
// an element of another database APIERR_BADDATABASE.
GSErrCode ACAPI_Element_ShapePrims(const API_Elem_Head& elemHead, ShapePrimsProc* shapePrimsProc);
