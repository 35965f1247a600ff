// The base of the objects that run as a band along an axis (roads,
// sidewalks, curbs, railways, ditches, gradient arrows): the band's two long
// edges, as edge records and as node lists with heights, and the two short
// end edges of a band drawn as a hatch. A band comes either from an axis,
// whose two offsets are its long edges (UnifyParallels joins them into one
// outline), or from a closed hatch on which the user clicks the two end
// edges; Causeway then splits the hatch outline into the two long sides.
#pragma once

#include <cstdint>
#include <functional>

#include "addon/2_sites/base/BaseCls.hpp"

// Codes shown while the end edges are picked.
enum ExtremeErrors : std::int32_t {
    kErrPickNotEdge = 20,      // the click is not on an edge of the hatch
    kErrPickArc = 21,          // the clicked edge is an arc
    kErrPickSameEdge = 22,     // the second end edge is the first one
    kErrPickNoEdge = 23,       // the clicked point lies on no edge of the outline
    kErrPickNeighbour = 24,    // the second end edge touches the first
};

class BaseRSWCls : public BaseCls {
public:
    BaseRSWCls();
    ~BaseRSWCls();

    // Subtracts a placement point from both sides' nodes and the cut polygons.
    void MoveCoordinates(API_Coord& origin);
    // The number (from 1) of the entry of `prims` with the chord's ends, in
    // either direction; false (index unchanged) when there is none.
    bool SearchExtreme(PrimSeg& chord, std::int64_t& index);
    // The two clicks on the end edges; a click that fails its check shows its
    // error and is asked again. False when the user cancels.
    bool AskExtremes();
    bool AskExtremes1OnSelHatch(API_Neig& neig);
    bool AskExtremes2OnSelHatch(API_Neig& neig);
    bool AskExtremes1OnOtherHatch(API_Coord3D& point, API_Neig& neig);
    bool AskExtremes2OnOtherHatch(API_Coord3D& point, API_Neig& neig);
    // Splits `prims` at the two end edges into the two long sides.
    bool Causeway();
    // The left edge, an end edge, the right edge and the closing end edge as
    // one outline in `primPolys`; false when it crosses itself or a side is empty.
    bool UnifyParallels();
    // Terrain heights of both sides' nodes.
    bool HeightsNew();
    // A temporary hatch of `primPolys` on the story, read back as the input.
    bool CreateHatch(short story);
    // The cut, fill and result parts of a band made from library part
    // `libIndex` on the terrain's story (`parts` in that order): the cut and
    // fill parts on the operators layer, the result on `layer`, each with
    // the pen and ID. Once the story is read, `place` takes the first left
    // node as the placement point and moves the nodes to it; `single` writes
    // one part's parameters and makes it. False when any step fails.
    bool CreateBandParts(long libIndex, std::int32_t layer, short pen, const VF_String& id,
                         const std::function<void(API_Coord& origin)>& place,
                         const std::function<bool(API_Element& part, API_ElementMemo& memo, std::int32_t layer,
                                                  const char* role)>& single,
                         API_Element (&parts)[3]);

    VF_List<PrimPoly> leftEdges;
    VF_List<PrimPoly> rightEdges;
    std::int64_t extreme1;
    std::int64_t extreme2;
    VF_List<VF_Coord3DLong> leftPts;
    VF_List<VF_Coord3DLong> rightPts;
    // The kind's name in the report window's lines.
    const char* siteName = "Band";

private:
    // The number (from 1) of the edge of `primSegs` under a plan point; 0 for none.
    long EdgeUnder(const API_Coord3D& point);
};
