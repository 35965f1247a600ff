/*
 * Turns the outline of a band into two long sides of nodes, gives the nodes ground heights and
 * builds the band's three parts from them. For a hatch, AskExtremes stores two picked edge numbers
 * in extreme1 and extreme2, and Causeway cuts the outline there into leftPts and rightPts. For an
 * axis, UnifyParallels joins the two offset edges into primPolys and sets the same two numbers
 * itself, and CreateHatch passes that outline through a temporary hatch to the reader. HeightsNew
 * and CreateBandParts then work on the node lists, so these must be filled first.
 */
#include "addon/2_sites/base/BaseRSWCls.hpp"

#include <chrono>
#include <cmath>
#include <cstring>

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_Selection.hpp"
#include "framework/geometry/Mesh.hpp"
#include "framework/geometry/VF_Arc.hpp"
#include "framework/geometry/VF_Poly.hpp"
#include "framework/geometry/VF_Segment2D.hpp"
#include "framework/ui/VF_GraphicInput.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/types/Report.hpp"

namespace {

constexpr double kSame = 1e-7;
// The prompts of the two clicks in the list of input prompts.
constexpr short kPromptList = 32530;
constexpr long kPromptFirst = 3;
constexpr long kPromptSecond = 4;
// How finely the joined outline's arcs are cut for the crossing test.
constexpr long kArcParts = 15;
constexpr double kIrregular = 1e-4;

// The tolerance applies to x and y separately and is absolute, so two points match when neither
// coordinate differs by kSame or more.
bool Same(const API_Coord& a, const API_Coord& b)
{
    return std::fabs(a.x - b.x) < kSame && std::fabs(a.y - b.y) < kSame;
}

// One step of a 1-based index round the closed outline of n edges.
std::int64_t Lowered(std::int64_t index, std::int64_t n) { return index == 1 ? n : index - 1; }

// The index -1 appends, and Causeway depends on that to keep the nodes in outline order.
void AddNode(VF_List<VF_Coord3DLong>& side, const VF_Coord3DLong& node) { side.AddData(node, -1); }

}  // namespace

BaseRSWCls::BaseRSWCls() : extreme1(0), extreme2(0) {}

BaseRSWCls::~BaseRSWCls() = default;

// Shifts x and y and leaves the heights in z alone. The shift is made in place, so a second call
// would move the nodes again.
void BaseRSWCls::MoveCoordinates(API_Coord& origin)
{
    for (VF_List<VF_Coord3DLong>* side : {&leftPts, &rightPts})
        for (long i = 0; i < side->GetCount(); ++i) {
            (*side)[i].c.x -= origin.x;
            (*side)[i].c.y -= origin.y;
        }
    MoveTerrainPolys(origin);
}

// Compares end points only, in both directions, because the chord may run against the entry in
// prims. The first match wins, and an arc matches by its ends without regard to its middle point.
bool BaseRSWCls::SearchExtreme(PrimSeg& chord, std::int64_t& index)
{
    for (long i = 0; i < prims.GetCount(); ++i) {
        const API_Coord s{prims[i].start.c.x, prims[i].start.c.y};
        const API_Coord e{prims[i].end.c.x, prims[i].end.c.y};
        if ((Same(s, chord.start) && Same(e, chord.end)) || (Same(s, chord.end) && Same(e, chord.start))) {
            index = i + 1;
            return true;
        }
    }
    return false;
}

// Works in plan: the height of the point is dropped before the comparison.
long BaseRSWCls::EdgeUnder(const API_Coord3D& point)
{
    const API_Coord p{point.x, point.y};
    for (long i = 0; i < primSegs.GetCount(); ++i) {
        const VF_Segment2D s{primSegs[i].start, primSegs[i].end};
        // A corner belongs to the edge that starts there, not to the one that ends there. With
        // edge 2 from A to B and edge 3 from B to C, a click on B skips edge 2 and gives 3.
        if (Same(s.start, p) || (s.CoordLieOn(p, kSame) && !Same(s.end, p)))
            return i + 1;
    }
    return 0;
}

bool BaseRSWCls::AskExtremes1OnSelHatch(API_Neig& neig)
{
    if (neig.elemPartType == 1) {
        Errors(static_cast<CodeErrs>(kErrPickNotEdge));
        return false;
    }
    // The edge number comes from the host's pick; one outside the outline
    // names no edge of it.
    const std::int64_t edge = neig.inIndex;
    if (edge < 1 || edge > primSegs.GetCount()) {
        Errors(static_cast<CodeErrs>(kErrPickNoEdge));
        return false;
    }
    if (primSegs[static_cast<long>(edge - 1)].straight != 1) {
        Errors(static_cast<CodeErrs>(kErrPickArc));
        return false;
    }
    // Set after the checks have passed, so a rejected click leaves the earlier value in place.
    extreme1 = edge;
    return true;
}

bool BaseRSWCls::AskExtremes2OnSelHatch(API_Neig& neig)
{
    if (neig.elemPartType == 1) {
        Errors(static_cast<CodeErrs>(kErrPickNotEdge));
        return false;
    }
    const std::int64_t edge = neig.inIndex;
    if (edge < 1 || edge > primSegs.GetCount()) {
        Errors(static_cast<CodeErrs>(kErrPickNoEdge));
        return false;
    }
    // Compares two primSegs numbers. This holds while the clicks are being asked, because
    // AskExtremes turns extreme1 into a prims number only afterwards.
    if (edge == extreme1) {
        Errors(static_cast<CodeErrs>(kErrPickSameEdge));
        return false;
    }
    if (primSegs[static_cast<long>(edge - 1)].straight != 1) {
        Errors(static_cast<CodeErrs>(kErrPickArc));
        return false;
    }
    extreme2 = edge;
    return true;
}

// Used when the pick landed on another element: its edge number would refer to that element's
// outline, so the edge is found from the clicked point. The pick record is then rewritten to name
// the input hatch and the edge found.
bool BaseRSWCls::AskExtremes1OnOtherHatch(API_Coord3D& point, API_Neig& neig)
{
    const long edge = EdgeUnder(point);
    if (edge == 0) {
        Errors(static_cast<CodeErrs>(kErrPickNoEdge));
        return false;
    }
    neig.guid = input.guid;
    neig.inIndex = static_cast<std::int32_t>(edge);
    extreme1 = edge;
    return true;
}

bool BaseRSWCls::AskExtremes2OnOtherHatch(API_Coord3D& point, API_Neig& neig)
{
    const long edge = EdgeUnder(point);
    if (edge == 0) {
        Errors(static_cast<CodeErrs>(kErrPickNoEdge));
        return false;
    }
    neig.guid = input.guid;
    neig.inIndex = static_cast<std::int32_t>(edge);
    if (edge == extreme1) {
        Errors(static_cast<CodeErrs>(kErrPickSameEdge));
        return false;
    }
    extreme2 = edge;
    return true;
}

// Both numbers first count edges of primSegs and are exchanged for positions in prims at the end,
// which is the numbering Causeway needs.
bool BaseRSWCls::AskExtremes()
{
    // Gives -1 when the input ends without a point, 0 when a check refused the click and 1 when
    // the edge was stored. The loops below stop, ask again or go on accordingly.
    auto click = [this](long prompt, bool first) -> int {
        API_Coord3D point{};
        API_Neig neig;
        std::memset(&neig, 0, sizeof neig);
        if (VF_User_Input_Point(point, neig, VF_Resource_GetString(kPromptList, prompt), nullptr, nullptr, nullptr,
                                nullptr, -1, nullptr, nullptr, true) != NoError)
            return -1;
        const bool onInput = neig.guid == input.guid;
        if (first)
            return (onInput ? AskExtremes1OnSelHatch(neig) : AskExtremes1OnOtherHatch(point, neig)) ? 1 : 0;
        return (onInput ? AskExtremes2OnSelHatch(neig) : AskExtremes2OnOtherHatch(point, neig)) ? 1 : 0;
    };
    for (;;) {
        const int r = click(kPromptFirst, true);
        if (r < 0)
            return false;
        if (r == 1)
            break;
    }
    const std::int64_t n = primSegs.GetCount();
    for (;;) {
        const int r = click(kPromptSecond, false);
        if (r < 0)
            return false;
        if (r == 0)
            continue;
        // The outline is closed, so the numbers wrap: with n = 6 and extreme1 = 1 the neighbours
        // are 6 and 2. A neighbour shares a corner with the first end edge and would leave no long
        // side between them.
        const std::int64_t before = extreme1 == 1 ? n : extreme1 - 1;
        const std::int64_t after = extreme1 == n ? 1 : extreme1 + 1;
        if (extreme2 == before || extreme2 == after) {
            Errors(static_cast<CodeErrs>(kErrPickNeighbour));
            continue;
        }
        break;
    }
    // The segment is selected with the old number before the call overwrites extreme1 with the
    // prims number. From here on extreme1 must not be used to index primSegs.
    if (!SearchExtreme(primSegs[static_cast<long>(extreme1 - 1)], extreme1))
        return false;
    return SearchExtreme(primSegs[static_cast<long>(extreme2 - 1)], extreme2);
}

// Works on a copy of prims and fills two local lists, so a false return leaves prims, leftPts and
// rightPts as they were.
bool BaseRSWCls::Causeway()
{
    const std::int64_t n = prims.GetCount();
    // Two end edges and at least one edge on each side between them.
    if (n < 4 || extreme1 < 1 || extreme1 > n || extreme2 < 1 || extreme2 > n || extreme1 == extreme2)
        return false;
    VF_List<Prim> ring = prims;
    std::int64_t e1 = extreme1, e2 = extreme2;
    // Rotates the ring until the first end edge is at the front, lowering both numbers at each
    // step. With n = 6, extreme1 = 3 and extreme2 = 5, two steps give the order 3, 4, 5, 6, 1, 2
    // and e2 = 3.
    for (std::int64_t k = 1; k < extreme1; ++k) {
        ring.AddData(ring[0], -1);
        ring.DeleteData(0);
        e1 = Lowered(e1, n);
        e2 = Lowered(e2, n);
    }
    ring.DeleteData(0);
    // Removing the front edge shifts the rest by one: in the example e2 becomes 2 and the ring is
    // 4, 5, 6, 1, 2.
    e2 = Lowered(e2, n);

    VF_List<VF_Coord3DLong> first, second;
    AddNode(first, ring[0].start);
    // Takes the edges before the second end edge, here edge 4. An edge of kind 0 also gives its
    // middle node, so that the arc can be recovered from three points.
    for (std::int64_t k = 1; k < e2 && ring.GetCount() > 0; ++k) {
        if (ring[0].kind == 0)
            AddNode(first, ring[0].mid);
        AddNode(first, ring[0].end);
        ring.DeleteData(0);
    }
    if (ring.GetCount() == 0)
        return false;
    // Drops the second end edge itself; what remains, here 6, 1, 2, is the other long side.
    ring.DeleteData(0);
    if (ring.GetCount() == 0)
        return false;
    AddNode(second, ring[0].start);
    for (long i = 0; i < ring.GetCount(); ++i) {
        if (ring[i].kind == 0)
            AddNode(second, ring[i].mid);
        AddNode(second, ring[i].end);
    }
    // The nodes are added after those already in the lists, so a caller that wants only this
    // outline must start with empty lists.
    leftPts.InsertData(first, leftPts.GetCount());
    rightPts.InsertData(second, rightPts.GetCount());
    return true;
}

// The right edges must start at the end where the left edges finish, since the joints link last
// left to first right and last right to first left. primPolys and both numbers are already
// replaced when the crossing test returns false.
bool BaseRSWCls::UnifyParallels()
{
    primPolys.Reset();
    if (leftEdges.GetCount() == 0 || rightEdges.GetCount() == 0)
        return false;
    primPolys.InsertData(leftEdges, 0);
    PrimPoly joint{};
    joint.kind = 1;
    joint.start = leftEdges[leftEdges.GetCount() - 1].end;
    joint.end = rightEdges[0].start;
    primPolys.AddData(joint, -1);
    // The count just after adding a joint is that joint's number from 1. With 3 left and 2 right
    // edges, extreme2 is 4 and extreme1 is 7.
    extreme2 = primPolys.GetCount();
    primPolys.InsertData(rightEdges, primPolys.GetCount());
    joint.start = rightEdges[rightEdges.GetCount() - 1].end;
    joint.end = leftEdges[0].start;
    primPolys.AddData(joint, -1);
    extreme1 = primPolys.GetCount();

    VF_List<VF_CoordLong> nodes;
    nodes.AddData(VF_CoordLong{primPolys[0].start, 0}, -1);
    for (long i = 0; i < primPolys.GetCount(); ++i) {
        if (primPolys[i].kind == 0)
            nodes.AddData(VF_CoordLong{primPolys[i].middle, 2}, -1);
        nodes.AddData(VF_CoordLong{primPolys[i].end, 0}, -1);
    }
    // The last joint ends at the first left start, so this node repeats the first one and is
    // marked as the end of the contour.
    nodes[nodes.GetCount() - 1].status = -1;
    VF_Poly poly;
    poly.Set(nodes, 1);
    poly.SetOrientation(VF_Poly_Orientation_Clockwise);
    // The arcs become short chords before the crossing test. This changes the local polygon only;
    // primPolys keeps its arcs and direction.
    poly.SplitArcsToLineSegments(kArcParts, 0.0);
    poly.RemoveIrregularities(kIrregular);
    return !poly.SelfIntersect();
}

bool BaseRSWCls::HeightsNew()
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begin = Clock::now();
    // The times count from the start of the method, not from the previous line of the report.
    auto report = [&begin](const char* format) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
        ACAPI_WriteReport(format, false, static_cast<unsigned>(ms));
    };
    // Both sides go through one height query, left nodes first. Heights come back by position, so
    // right node i is work[left + i]; with 5 left nodes the first right node is work[5].
    VF_List<VF_Coord3DLong> work = leftPts;
    report("--- In HeightsNew - first loop: %u");
    work.InsertData(rightPts, work.GetCount());
    report("--- In HeightsNew - second loop: %u");
    if (!SiteSteps::GroundHeights(siteName, terrain, work))
        return false;
    report("--- In HeightsNew - heightspoly2: %u");
    const long left = leftPts.GetCount();
    for (long i = 0; i < left; ++i)
        leftPts[i].c.z = work[i].c.z;
    report("--- In HeightsNew - third loop: %u");
    for (long i = 0; i < rightPts.GetCount(); ++i)
        rightPts[i].c.z = work[left + i].c.z;
    report("--- In HeightsNew - fourth loop: %u");
    return true;
}

// Needs primPolys to be a closed chain, because only the start of each edge is written as a
// corner.
bool BaseRSWCls::CreateHatch(short story)
{
    const long n = primPolys.GetCount();
    if (n < 2)
        return false;
    API_Element hatch;
    std::memset(&hatch, 0, sizeof hatch);
    hatch.header.typeID = API_ElemType_Hatch;
    if (ACAPI_Element_GetDefaults(&hatch, nullptr) != NoError)
        return false;
    // The arc table is sized by this count while the loop below writes one entry for each edge of
    // kind 0, so the two must agree.
    const long arcs = GetNArcs();
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // Corner numbers start at 1 and the first corner is repeated at the end. For n = 4 that takes
    // 6 slots: slot 0 unused, 1 to 4 for corners and 5 for the repeat, so nCoords is 5.
    memo.coords = reinterpret_cast<API_Coord**>(BMAllocateHandle(static_cast<GSSize>((n + 2) * sizeof(API_Coord)), ALLCLEAR, 0));
    memo.pends = reinterpret_cast<std::int32_t**>(BMAllocateHandle(2 * sizeof(std::int32_t), ALLCLEAR, 0));
    if (arcs > 0)
        memo.parcs = reinterpret_cast<API_PolyArc**>(BMAllocateHandle(static_cast<GSSize>(arcs * sizeof(API_PolyArc)), ALLCLEAR, 0));
    if (memo.coords == nullptr || memo.pends == nullptr || (arcs > 0 && memo.parcs == nullptr)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    long arc = 0;
    for (long k = 1; k <= n; ++k) {
        const PrimPoly& e = primPolys[k - 1];
        (*memo.coords)[k] = e.start;
        if (e.kind == 0) {
            // The arc is rebuilt from its three points to get the swept angle that the host stores
            // between corners k and k + 1.
            VF_Arc a;
            a.Set(e.start, e.end, e.middle, nullptr);
            (*memo.parcs)[arc++] = API_PolyArc{static_cast<std::int32_t>(k), static_cast<std::int32_t>(k + 1),
                                               a.endAng - a.begAng};
        }
    }
    (*memo.coords)[n + 1] = primPolys[0].start;
    (*memo.pends)[0] = 0;
    (*memo.pends)[1] = static_cast<std::int32_t>(n + 1);
    hatch.hatch.poly.nCoords = static_cast<std::int32_t>(n + 1);
    hatch.hatch.poly.nSubPolys = 1;
    hatch.hatch.poly.nArcs = static_cast<std::int32_t>(arcs);
    hatch.header.floorInd = story;
    if (VF_Element::Create(hatch, &memo, true) != NoError)
        return false;

    // The outline is read from the selection: with another selection (or
    // none) the reader would take the wrong input.
    bool read = ACAPI_Element_DeselectAll() == NoError && VF_Selection::SelectPriv(hatch.header, true);
    input = hatch.header;
    read = read && HatchToData(false, true, false, true, false);
    // The hatch only carries the outline to the reader: one left behind
    // would stay in the plan beside the object.
    GS::Array<API_Guid> guids;
    guids.Push(hatch.header.guid);
    // The deletion stands first in the condition so that it runs even when the reading failed.
    return ACAPI_Element_Delete(guids) == NoError && read;
}

// Both node lists must be complete on entry. The memo is shared by the three parts and released on
// each way out once NewPart has succeeded.
bool BaseRSWCls::CreateBandParts(long libIndex, std::int32_t layer, short pen, const VF_String& id,
                                 const std::function<void(API_Coord& origin)>& place,
                                 const std::function<bool(API_Element& part, API_ElementMemo& memo,
                                                          std::int32_t layer, const char* role)>& single,
                                 API_Element (&parts)[3])
{
    API_Element element;
    API_ElementMemo memo;
    if (!SiteSteps::NewPart(libIndex, element, memo))
        return false;
    const SiteSteps::OperatorsLayerScope operators;
    if (!operators.Ok()) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    element.header.layer = layer;
    element.object.pen = pen;
    element.header.floorInd = terrain.header.floorInd;
    SiteSteps::SetID(memo, id);
    // Causeway goes once round the outline, so its second side runs against the first; reversing
    // makes both run the same way. The member list itself is changed, so a second call would turn
    // it back.
    rightPts.Reverse();
    double story = 0.0;
    if (leftPts.GetCount() == 0 || !SiteSteps::StoryLevel(element.header.floorInd, story)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    // A copy passed by reference: place may adjust it, which is why the position is set from it
    // only after the call.
    API_Coord origin{leftPts[0].c.x, leftPts[0].c.y};
    place(origin);
    element.object.pos = origin;
    // The level counts from the part's story, so the negative story level puts the object's base
    // at project zero.
    element.object.level = -story;
    for (API_Element& part : parts)
        part = element;
    // Stops at the first part that fails. The parts are copied before this, so the element fields
    // set above are common to all three.
    const bool ok = single(parts[0], memo, operators.Index(), "cut") &&
                    single(parts[1], memo, operators.Index(), "fill") && single(parts[2], memo, layer, "result");
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok;
}
