// The drawing primitives the host makes for an element, in drawing order, and
// their delivery to a caller's callback. Generation works on an element
// record and its memo; tests may also script the list of an element.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/types/ApiAttributes.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiShapePrims.hpp"

namespace HostModel {
union RecElem;
}

namespace HostShapePrims {

// One primitive with the data that goes through the callback's extra pointers.
struct Prim {
    API_PrimElement elem{};
    std::vector<API_Coord> coords;    // polyline: from 1 (entry 0 unused); polygon: 0 … n
    std::vector<std::int32_t> ends;   // polygon contour ends 0 … c
    std::vector<API_PolyArc> arcs;    // polygon arcs
    std::u16string text;              // text primitives
    bool hasText = false;             // false: the text pointer is null
    API_PrimHatchBorder border{};     // hatch-border begin
    bool hasBorder = false;           // false: the border pointer is null
    API_PrimElemRef ref{};            // element reference
    // Hatch-lines begin of a list made for delivery: the fill's lines, two
    // coordinates a line, each handed out as a line primitive in `linePen`
    // after it (a large fill draws millions of lines: a full primitive each
    // would take hundreds of megabytes). Other lists hold no lines here.
    std::vector<API_Coord> heldLines;
    std::int32_t linePen = 0;
};
using PrimList = std::vector<Prim>;

// The fill of a hatch, for its fill lines; false when there is no such fill.
using FillLookup = bool (*)(std::int32_t fillInd, API_FilltypeType& fill);

// Line fills (kind code 1) draw parallel lines at the fill's hatch angle;
// without a spacing of their own the lines lie 1 m apart.
constexpr std::int32_t kLineFillKind = 1;
constexpr double kDefaultFillSpacing = 1.0;
// A fill with more lines than this draws them further apart, so that a huge
// hatch cannot make an unbounded primitive list.
constexpr std::int64_t kMaxFillLines = 10000;
// Points per spline segment.
constexpr int kSplineSteps = 16;

// The primitives of an element (its memo as the host hands it out), before
// their drawing indices are numbered. Objects and lamps draw their part's
// stand-in symbol; types without a drawing give none.
PrimList Generate(const API_Element& element, const API_ElementMemo& memo, FillLookup fillOf);
// The same for a record's element, read out whole first.
PrimList Generate(const HostModel::RecElem& element, const API_ElementMemo& memo, FillLookup fillOf);
// The same list for Deliver, each fill's lines held in its hatch-lines begin:
// delivered, it gives the callback what Generate's list gives.
PrimList GenerateForDelivery(const HostModel::RecElem& element, const API_ElementMemo& memo, FillLookup fillOf);

// The fill lines of a polygon (coordinates 1 … n with each contour closed,
// contour ends, arcs) for one line fill: the even-odd inside of the lines
// v = k × spacing in the frame turned by `angle`, arcs followed exactly.
std::vector<std::pair<API_Coord, API_Coord>> FillLines(const std::vector<API_Coord>& coords,
                                                       const std::vector<std::int32_t>& ends,
                                                       const std::vector<API_PolyArc>& arcs, double angle,
                                                       double spacing);

// Hands the primitives to the callback, numbering their drawing indices from
// 1, until it answers non-zero; that answer is the result. Held fill lines
// go out as line primitives of their own, each with its index.
GSErrCode Deliver(const PrimList& prims, ShapePrimsProc* proc);

}  // namespace HostShapePrims
