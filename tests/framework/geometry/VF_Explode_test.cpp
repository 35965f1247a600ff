/*
 * Runs VF_Explode over streams of shape primitives and checks the lists it fills with points,
 * lines, arcs, polylines, polygons and texts. Nearly all tests build the stream from the small
 * Prim builders below, register it under a numbered guid with ScriptShapePrims, and then explode a
 * header that carries the same guid; the last test lets a simulated host draw a hatch it has
 * stored. The order inside a script matters, because Begin and End primitives open and close the
 * sections that tag whatever lies between them. The scripts and gVFExplode are shared by all
 * tests, so the fixture clears the former and checks the latter.
 */
#include "framework/geometry/VF_Explode.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "host/script/SimHost.hpp"

namespace {

using Prim = SimHost::ShapePrim;
using PrimList = SimHost::ShapePrimList;


// The number goes into time_low, so different numbers give different guids. A test has to use the
// same number for its script and for the Head it explodes, or the exploder finds no such element.
API_Guid GuidOf(std::uint32_t n)
{
    API_Guid g = APINULLGuid;
    g.time_low = n;
    g.node[5] = 0x5A;
    return g;
}

// Fills only the kind and the guid and leaves the rest zero; that is enough for SingleElement to
// find the script and to stamp the kind into the records.
API_Elem_Head Head(std::uint32_t n, API_ElemTypeID type)
{
    API_Elem_Head h{};
    h.typeID = type;
    h.guid = GuidOf(n);
    return h;
}

// Base of the other builders, for section marks and for drawn primitives alike: it sets the type
// alone, and everything else keeps the defaults of Prim.
Prim Ctrl(API_PrimTypeID type)
{
    Prim p;
    p.elem.header.typeID = type;
    return p;
}

// Opens a border section that brings its own record, announced by hasBorder. The fill index 7 has
// no meaning beyond being nonzero, so that a test can tell a copied border record from an empty
// one.
Prim Border(bool contourDrawn)
{
    Prim p = Ctrl(API_PrimCtrl_HatchBorderBeginID);
    p.border.contourDrawn = contourDrawn;
    p.border.fillInd = 7;
    p.hasBorder = true;
    return p;
}

Prim LinePrim(API_Coord a, API_Coord b, std::int16_t pen = 3)
{
    Prim p = Ctrl(API_PrimLineID);
    p.elem.header.pen = pen;
    p.elem.line.lineWidth = 0.25;
    p.elem.line.c1 = a;
    p.elem.line.c2 = b;
    return p;
}

// A null pointer gives a primitive without any text, hasText being left alone, while u"" gives one
// whose text is present but empty. The exploder has to cope with both.
Prim TextPrim(const char16_t* text)
{
    Prim p = Ctrl(API_PrimTextID);
    p.elem.text.loc = {4, 5};
    if (text != nullptr) {
        p.text = text;
        p.hasText = true;
    }
    return p;
}

// A unit square with its top edge bulging into a half circle (an arc of the
// given sweep from vertex 3 to vertex 4), as the host's polygon arrays hold it.
Prim SquarePoly(double topSweep, std::int16_t pen = 5)
{
    Prim p = Ctrl(API_PrimPolyID);
    p.elem.header.pen = pen;
    p.elem.poly.lineWidth = 0.5;
    // Entry 0 is a filler, entries 1 to 4 are the corners and entry 5 repeats the first one, so
    // six stored coordinates go with nCoords = 5 and an end index of 5. The arc 3 to 4 is the top
    // edge from (1, 1) to (0, 1), and a positive sweep bulges it outwards.
    p.coords = {{0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    p.ends = {0, 5};
    if (topSweep != 0.0)
        p.arcs = {{3, 4, topSweep}};
    p.elem.poly.nCoords = 5;
    p.elem.poly.nSubPolys = 1;
    p.elem.poly.nArcs = static_cast<std::int32_t>(p.arcs.size());
    return p;
}

// Copies code unit by code unit, which lets the tests compare a VF_String with a u"" literal.
std::u16string Units(const VF_String& s)
{
    std::u16string out;
    for (unsigned i = 0; i < s.GetLength(); ++i)
        out.push_back(static_cast<char16_t>(s.UCharAt(i)));
    return out;
}

class ExplodeTest : public ::testing::Test {
protected:
    void SetUp() override { SimHost::ClearScriptedShapePrims(); }
    // Runs after the test body has returned, when its local exploders are already destroyed; a
    // pointer still set at this point would dangle into the next test.
    void TearDown() override
    {
        SimHost::ClearScriptedShapePrims();
        EXPECT_EQ(gVFExplode, nullptr) << "an exploder stayed current after its end";
    }
};

// Shows which tag wins when sections overlap. The border beats the fill lines and Section2 beats
// Section; when the stronger one ends, the tag falls back to the section that is still open, so
// the five lines come out as HatchBorder, HatchLines, Section2, Section and None.
TEST_F(ExplodeTest, ContextTagFollowsTheOpenSections)
{
    // Each line is made in a different combination of open sections.
    SimHost::ScriptShapePrims(GuidOf(1), {
        Border(false), Ctrl(API_PrimCtrl_HatchLinesBeginID), LinePrim({0, 0}, {1, 0}),  // border and fill lines
        Ctrl(API_PrimCtrl_HatchBorderEndID), LinePrim({0, 1}, {1, 1}),                 // fill lines alone
        Ctrl(API_PrimCtrl_HatchLinesEndID),
        Ctrl(API_PrimCtrl_SectionBeginID), Ctrl(API_PrimCtrl_Section2BeginID), LinePrim({0, 2}, {1, 2}),  // both
        Ctrl(API_PrimCtrl_Section2EndID), LinePrim({0, 3}, {1, 3}),  // 14 to 15 alone
        Ctrl(API_PrimCtrl_SectionEndID), LinePrim({0, 4}, {1, 4}),   // none
    });
    VF_Explode ex;
    ASSERT_EQ(ex.SingleElement(Head(1, API_ElemType_Hatch)), NoError);
    const VF_Prim_Type expected[] = {VF_Prim_Type_HatchBorder, VF_Prim_Type_HatchLines, VF_Prim_Type_Section2,
                                     VF_Prim_Type_Section, VF_Prim_Type_None};
    ASSERT_EQ(ex.lines.GetCount(), 5);
    for (long i = 0; i < 5; ++i) {
        EXPECT_EQ(ex.lines[i].type, expected[i]) << "line " << i;
        EXPECT_EQ(ex.lines[i].belong, VF_Prim_Belong_Line);
        EXPECT_EQ(ex.lines[i].elemType, API_ElemType_Hatch);
        EXPECT_TRUE(ex.lines[i].flag);
    }
    // The element kind is held by the exploder only while it works and is back at None afterwards;
    // the records keep the kind they were made with.
    EXPECT_EQ(ex.elemType, API_ElemType_None);
}

// Nine primitives in one script must end up as one point, two arcs, three texts, two polylines and
// three lines, the lines being the edges of the triangle.
TEST_F(ExplodeTest, EveryPrimitiveKindMakesItsRecord)
{
    Prim point = Ctrl(API_PrimPointID);
    point.elem.point.loc = {2, 3};
    Prim arc = Ctrl(API_PrimArcID);
    arc.elem.arc.origC = {1, 1};
    arc.elem.arc.r = 2;
    arc.elem.arc.begAng = 1.5;  // delivered exchanged
    arc.elem.arc.endAng = 0.5;
    arc.elem.arc.swapBegEnd = true;
    // Same angles, but without the swap mark. This arc must keep 1.5 and 0.5, which shows that the
    // exchange depends on swapBegEnd and not on the start being the larger angle.
    Prim plainArc = arc;
    plainArc.elem.arc.swapBegEnd = false;
    Prim pline = Ctrl(API_PrimPLineID);
    // Four stored entries with nCoords = 3, because entry 0 is not counted.
    pline.coords = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};
    pline.elem.pline.nCoords = 3;
    Prim tri = Ctrl(API_PrimTriID);
    tri.elem.header.pen = 9;
    tri.elem.tri.c[0] = {0, 0};
    tri.elem.tri.c[1] = {4, 0};
    tri.elem.tri.c[2] = {0, 3};
    SimHost::ScriptShapePrims(GuidOf(2), {point, arc, plainArc, TextPrim(u"Hi"), TextPrim(nullptr), TextPrim(u""),
                                            pline, pline, tri});
    VF_Explode ex;
    ASSERT_EQ(ex.SingleElement(Head(2, API_ElemType_Object)), NoError);

    ASSERT_EQ(ex.points.GetCount(), 1);
    EXPECT_EQ(ex.points[0].belong, VF_Prim_Belong_Point);
    EXPECT_EQ(ex.points[0].prim.loc.y, 3);
    // A point primitive belongs in points alone and must not turn up among the hotspots as well.
    EXPECT_EQ(ex.hotspots.GetCount(), 0);

    ASSERT_EQ(ex.arcs.GetCount(), 2);
    EXPECT_EQ(ex.arcs[0].belong, VF_Prim_Belong_Arc);
    EXPECT_EQ(ex.arcs[0].prim.begAng, 0.5);  // put back counter-clockwise
    EXPECT_EQ(ex.arcs[0].prim.endAng, 1.5);
    EXPECT_FALSE(ex.arcs[0].prim.swapBegEnd);
    EXPECT_EQ(ex.arcs[1].prim.begAng, 1.5);  // no swap byte: as delivered
    EXPECT_EQ(ex.arcs[1].prim.endAng, 0.5);

    ASSERT_EQ(ex.texts.GetCount(), 3);
    EXPECT_EQ(Units(ex.texts[0].text), u"Hi");
    // Missing and empty text both become the word ERROR, so a text record is made in either case
    // and never holds an empty string here.
    EXPECT_EQ(Units(ex.texts[1].text), u"ERROR");
    EXPECT_EQ(Units(ex.texts[2].text), u"ERROR");
    EXPECT_EQ(ex.texts[0].belong, VF_Prim_Belong_Text);
    EXPECT_EQ(ex.texts[0].prim.loc.x, 4);

    // Polylines share one coordinate list; the host's entry 0 is left out.
    ASSERT_EQ(ex.plines.GetCount(), 2);
    EXPECT_EQ(ex.plines[0].firstCoord, 0);
    // Each polyline adds its three real coordinates, so the second starts at 3, and index 5 is its
    // last point, (3, 0).
    EXPECT_EQ(ex.plines[1].firstCoord, 3);
    EXPECT_TRUE(ex.plines[1].flag);
    ASSERT_EQ(ex.plineCoords.GetCount(), 6);
    EXPECT_EQ(ex.plineCoords[0].x, 1);
    EXPECT_EQ(ex.plineCoords[5].x, 3);

    // A triangle becomes its three edges, 1-2, 2-3, 3-1, with its header.
    ASSERT_EQ(ex.lines.GetCount(), 3);
    // Edge i runs from from[i] to to[i], and the third one returns to the first corner. The type
    // in the header is changed to a line while the pen 9 of the triangle is kept.
    const API_Coord from[] = {{0, 0}, {4, 0}, {0, 3}}, to[] = {{4, 0}, {0, 3}, {0, 0}};
    for (long i = 0; i < 3; ++i) {
        EXPECT_EQ(ex.lines[i].belong, VF_Prim_Belong_TriangleEdge);
        EXPECT_EQ(ex.lines[i].prim.head.typeID, API_PrimLineID);
        EXPECT_EQ(ex.lines[i].prim.head.pen, 9);
        EXPECT_EQ(ex.lines[i].prim.c1.x, from[i].x);
        EXPECT_EQ(ex.lines[i].prim.c1.y, from[i].y);
        EXPECT_EQ(ex.lines[i].prim.c2.x, to[i].x);
        EXPECT_EQ(ex.lines[i].prim.c2.y, to[i].y);
    }
}

// Two polygons, the first inside a border section and with an arc, the second outside it and
// straight, so that the border record and the offsets into the shared lists can be told apart.
TEST_F(ExplodeTest, PolygonsShareTheirListsAndKeepTheBorderRecord)
{
    SimHost::ScriptShapePrims(GuidOf(3), {Border(true), SquarePoly(std::numbers::pi), Ctrl(API_PrimCtrl_HatchBorderEndID),
                                            SquarePoly(0.0)});
    VF_Explode ex;
    ASSERT_EQ(ex.SingleElement(Head(3, API_ElemType_Hatch)), NoError);
    ASSERT_EQ(ex.polys.GetCount(), 2);
    const VF_Explode_Poly& a = ex.polys[0];
    const VF_Explode_Poly& b = ex.polys[1];
    EXPECT_EQ(a.type, VF_Prim_Type_HatchBorder);
    EXPECT_TRUE(a.hatchBorder.contourDrawn);
    EXPECT_EQ(a.hatchBorder.fillInd, 7);
    EXPECT_EQ(b.type, VF_Prim_Type_None);
    // Outside a border section the record is zero; the 7 of the section that has just ended must
    // not leak into the next polygon.
    EXPECT_EQ(b.hatchBorder.fillInd, 0);
    // Coordinates 0 … n and ends 0 … c of each, one after another.
    EXPECT_EQ(a.firstCoord, 0);
    // Each square stores six coordinates and two ends, hence 6 and 2 as the second one's offsets,
    // and its arcs would start at 1, after the single arc of the first.
    EXPECT_EQ(b.firstCoord, 6);
    EXPECT_EQ(a.firstEnd, 0);
    EXPECT_EQ(b.firstEnd, 2);
    EXPECT_EQ(b.firstArc, 1);
    EXPECT_EQ(ex.polyCoords.GetCount(), 12);
    EXPECT_EQ(ex.polyEnds.GetCount(), 4);
    // The ends are copied unchanged and count within their own polygon: the value is 5, not 11. A
    // reader has to add firstCoord to get a position in polyCoords, as the check on firstCoord + 3
    // does.
    EXPECT_EQ(ex.polyEnds[b.firstEnd + 1], 5);
    EXPECT_EQ(ex.polyArcs.GetCount(), 1);
    EXPECT_EQ(ex.polyCoords[b.firstCoord + 3].x, 1);
    // Splitting is off by default.
    EXPECT_EQ(ex.lines.GetCount(), 0);
    EXPECT_EQ(ex.arcs.GetCount(), 0);
}

// Each square has four edges, one of them an arc, so the two polygons give six lines and two arcs.
// The pens 5 and 6 show which polygon an edge came from.
TEST_F(ExplodeTest, SplitPolygonsGiveEdgesWithTheBorderFlag)
{
    SimHost::ScriptShapePrims(GuidOf(4), {Border(true), SquarePoly(-std::numbers::pi / 2), Ctrl(API_PrimCtrl_HatchBorderEndID),
                                            SquarePoly(std::numbers::pi / 2, 6)});
    // The constructor argument turns splitting on; the polygon edges then join the same lists as
    // ordinary lines and arcs, marked by VF_Prim_Belong_Poly.
    VF_Explode ex(true);
    ASSERT_EQ(ex.SingleElement(Head(4, API_ElemType_Hatch)), NoError);
    ASSERT_EQ(ex.lines.GetCount(), 6);
    ASSERT_EQ(ex.arcs.GetCount(), 2);
    for (long i = 0; i < 6; ++i) {
        EXPECT_EQ(ex.lines[i].belong, VF_Prim_Belong_Poly);
        EXPECT_EQ(ex.lines[i].flag, i < 3) << "inside the border the flag is the border's first byte";
        EXPECT_EQ(ex.lines[i].prim.head.pen, i < 3 ? 5 : 6);
        EXPECT_EQ(ex.lines[i].prim.lineWidth, 0.5);
    }
    EXPECT_EQ(ex.lines[1].prim.c1.x, 1);  // edges 1-2, 2-3, then 4-5 (3-4 is the arc)
    EXPECT_EQ(ex.lines[1].prim.c1.y, 0);
    EXPECT_EQ(ex.lines[2].prim.c1.x, 0);
    EXPECT_EQ(ex.lines[2].prim.c1.y, 1);

    // A quarter arc from (1, 1) to (0, 1) clockwise runs round (0.5, 1.5);
    // the record holds it counter-clockwise: from (0, 1) to (1, 1).
    const VF_Explode_Arc& cw = ex.arcs[0];
    EXPECT_EQ(cw.belong, VF_Prim_Belong_Poly);
    EXPECT_TRUE(cw.flag);
    EXPECT_EQ(cw.prim.head.typeID, API_PrimArcID);
    EXPECT_FALSE(cw.prim.swapBegEnd);
    EXPECT_EQ(cw.prim.ratio, 1.0);
    EXPECT_NEAR(cw.prim.origC.x, 0.5, 1e-12);
    EXPECT_NEAR(cw.prim.origC.y, 1.5, 1e-12);
    // The chord is 1 long and the sweep a quarter turn, so r = 0.5 / sin 45° = sqrt(0.5). Seen
    // from the centre (0.5, 1.5), the point (0, 1) lies at 225° and (1, 1) at 315°, which are the
    // two angles expected next.
    EXPECT_NEAR(cw.prim.r, std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(cw.prim.begAng, 1.25 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(cw.prim.endAng, 1.75 * std::numbers::pi, 1e-12);
    // The same chord with a positive sweep has its centre below it at (0.5, 0.5). It already runs
    // counter-clockwise, from 45° to 135°, so nothing is exchanged.
    const VF_Explode_Arc& ccw = ex.arcs[1];
    EXPECT_FALSE(ccw.flag);
    EXPECT_NEAR(ccw.prim.origC.y, 0.5, 1e-12);
    EXPECT_NEAR(ccw.prim.begAng, 0.25 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(ccw.prim.endAng, 0.75 * std::numbers::pi, 1e-12);
}

// The flags are set between construction and SingleElement. Splitting is on here on purpose: with
// getPolys off the polygon must not leave its edges behind either, so only the one real line
// remains.
TEST_F(ExplodeTest, CollectFlagsLeaveKindsOut)
{
    Prim tri = Ctrl(API_PrimTriID);
    SimHost::ScriptShapePrims(GuidOf(5), {LinePrim({0, 0}, {1, 1}), tri, TextPrim(u"x"), SquarePoly(0.0)});
    VF_Explode ex(true);
    ex.getTriangles = false;
    ex.getTexts = false;
    ex.getPolys = false;
    ASSERT_EQ(ex.SingleElement(Head(5, API_ElemType_Line)), NoError);
    EXPECT_EQ(ex.lines.GetCount(), 1);  // neither triangle edges nor polygon edges
    EXPECT_EQ(ex.texts.GetCount(), 0);
    EXPECT_EQ(ex.polys.GetCount(), 0);

    // Reset empties the lists and also restores the settings to their defaults, so splitting is
    // off afterwards although this exploder was constructed with it on.
    ex.Reset();
    EXPECT_EQ(ex.lines.GetCount(), 0);
    EXPECT_TRUE(ex.getTriangles && ex.getTexts && ex.getPolys);
    EXPECT_FALSE(ex.splitPolys);
}

// The shapes of the referenced element appear at the place of the reference, between the two lines
// of the object. The middle one is tagged with the line's kind, and the tag must return to the
// object's for the one that follows.
TEST_F(ExplodeTest, ReferencedElementsExplodeWithTheirOwnKind)
{
    Prim ref = Ctrl(API_PrimCtrl_ElemRefID);
    ref.ref.guid = GuidOf(7);
    ref.ref.typeID = API_ElemType_Line;
    SimHost::ScriptShapePrims(GuidOf(6), {LinePrim({0, 0}, {1, 0}), ref, LinePrim({0, 1}, {1, 1})});
    SimHost::ScriptShapePrims(GuidOf(7), {LinePrim({5, 5}, {6, 6})});
    VF_Explode ex;
    ASSERT_EQ(ex.SingleElement(Head(6, API_ElemType_Object)), NoError);
    ASSERT_EQ(ex.lines.GetCount(), 3);
    EXPECT_EQ(ex.lines[0].elemType, API_ElemType_Object);
    EXPECT_EQ(ex.lines[1].elemType, API_ElemType_Line);
    EXPECT_EQ(ex.lines[1].prim.c1.x, 5);
    EXPECT_EQ(ex.lines[2].elemType, API_ElemType_Object);
}

TEST_F(ExplodeTest, MoreElementsCollectsAllAndAnswersTheLastResult)
{
    SimHost::ScriptShapePrims(GuidOf(8), {LinePrim({0, 0}, {1, 0})});
    VF_List<API_Elem_Head> heads;
    heads.AddData(Head(8, API_ElemType_Line), -1);
    heads.AddData(Head(8, API_ElemType_Line), -1);
    VF_Explode ex;
    EXPECT_EQ(ex.MoreElements(heads), NoError);
    EXPECT_EQ(ex.lines.GetCount(), 2);
    heads.AddData(Head(99, API_ElemType_Line), -1);  // no such element
    // The lists are not cleared between calls: two lines from the first call and two from the
    // valid headers of this one make four. The unknown guid adds nothing and supplies the result.
    EXPECT_EQ(ex.MoreElements(heads), APIERR_BADID);
    EXPECT_EQ(ex.lines.GetCount(), 4);
}

// The fault: destroying an inner exploder cleared the global, so the outer,
// still alive, had its callback land on null and collected nothing.
TEST_F(ExplodeTest, NestedExploderEndingLeavesTheOuterWorking)
{
    SimHost::ScriptShapePrims(GuidOf(9), {LinePrim({0, 0}, {1, 0})});
    VF_Explode outer;
    {
        VF_Explode inner;
        // Constructing an exploder makes it the current one, and its destructor hands the place
        // back to the exploder that was current before.
        EXPECT_EQ(gVFExplode, &inner);
        ASSERT_EQ(inner.SingleElement(Head(9, API_ElemType_Line)), NoError);
        EXPECT_EQ(inner.lines.GetCount(), 1);
        EXPECT_EQ(outer.lines.GetCount(), 0);
    }
    EXPECT_EQ(gVFExplode, &outer);
    ASSERT_EQ(outer.SingleElement(Head(9, API_ElemType_Line)), NoError);
    EXPECT_EQ(outer.lines.GetCount(), 1);
}

TEST_F(ExplodeTest, ExploderEndingOutOfOrderKeepsTheCurrentOne)
{
    SimHost::ScriptShapePrims(GuidOf(10), {LinePrim({0, 0}, {1, 0})});
    // Allocated with new because local objects are destroyed in reverse order of creation, and
    // here the older one has to go first.
    auto* first = new VF_Explode;
    auto* second = new VF_Explode;
    delete first;
    EXPECT_EQ(gVFExplode, second);
    ASSERT_EQ(second->SingleElement(Head(10, API_ElemType_Line)), NoError);
    EXPECT_EQ(second->lines.GetCount(), 1);
    delete second;  // its predecessor is gone: nothing becomes current
    EXPECT_EQ(gVFExplode, nullptr);
}

// The primitives must reach the object whose SingleElement was called, not whichever was
// constructed last, and the newer exploder must be current again after the call.
TEST_F(ExplodeTest, AnExploderThatIsNotCurrentStillFillsItsOwnLists)
{
    SimHost::ScriptShapePrims(GuidOf(11), {LinePrim({0, 0}, {1, 0})});
    VF_Explode older;
    VF_Explode newer;
    ASSERT_EQ(older.SingleElement(Head(11, API_ElemType_Line)), NoError);
    EXPECT_EQ(older.lines.GetCount(), 1);
    EXPECT_EQ(newer.lines.GetCount(), 0);
    EXPECT_EQ(gVFExplode, &newer);
}

// The lists built from a hatch the host draws with a line fill: the outline
// polygon and its edges in the border section, the fill lines in their own.
TEST_F(ExplodeTest, HatchWithLineFillFromTheHost)
{
    SimHost host;
    // Points at the host's own attribute record, so the fill is changed in place; this is done
    // before the hatch that uses index 3 is added.
    SimHost::AttributeRecord* fill = host.Project().attributes.Get(API_AttrType_Filltype, 3);
    ASSERT_NE(fill, nullptr);
    fill->attr.filltype.kind = SimHost::kLineFillKind;
    fill->attr.filltype.hatchSpacing = 1.0;
    API_Element e{};
    e.header.typeID = API_ElemType_Hatch;
    e.header.layer = 1;
    e.hatch.contPen = 2;
    e.hatch.fillInd = 3;
    SimHost::MemoData memo;
    // A triangle with corners (0.5, 0.5), (3.5, 0.5) and (3.5, 2.5), behind the filler entry 0 and
    // closed by its first corner: four counted coordinates in one contour without arcs.
    memo.coords = {{0, 0}, {0.5, 0.5}, {3.5, 0.5}, {3.5, 2.5}, {0.5, 0.5}};
    memo.pends = {0, 4};
    e.hatch.poly = {4, 1, 0, 0};
    const API_Guid guid = host.AddElement(e, memo);
    ASSERT_NE(guid, APINULLGuid);
    {
        VF_Explode ex(true);
        API_Element element{};
        element.header.typeID = API_ElemType_Hatch;
        element.header.guid = guid;
        ASSERT_EQ(ex.SingleElement(element), NoError);
        ASSERT_EQ(ex.polys.GetCount(), 1);
        EXPECT_EQ(ex.polys[0].type, VF_Prim_Type_HatchBorder);
        EXPECT_EQ(ex.polys[0].elemType, API_ElemType_Hatch);
        EXPECT_EQ(ex.polys[0].hatchBorder.fillInd, 3);
        EXPECT_EQ(ex.polyCoords.GetCount(), 5);
        // Three outline edges, then the fill lines at y = 1 and 2.
        ASSERT_EQ(ex.lines.GetCount(), 5);
        for (long i = 0; i < 3; ++i) {
            EXPECT_EQ(ex.lines[i].belong, VF_Prim_Belong_Poly);
            EXPECT_EQ(ex.lines[i].type, VF_Prim_Type_HatchBorder);
            EXPECT_TRUE(ex.lines[i].flag) << "the border's contour is drawn";
        }
        for (long i = 3; i < 5; ++i) {
            EXPECT_EQ(ex.lines[i].belong, VF_Prim_Belong_Line);
            EXPECT_EQ(ex.lines[i].type, VF_Prim_Type_HatchLines);
            // With a spacing of 1 only y = 1 and y = 2 fall between 0.5 and 2.5; they are records
            // 3 and 4, hence i - 2. Both lines end on the upright edge at x = 3.5.
            EXPECT_DOUBLE_EQ(ex.lines[i].prim.c1.y, static_cast<double>(i - 2));
            EXPECT_DOUBLE_EQ(ex.lines[i].prim.c2.x, 3.5);
        }
        // The slanted edge rises 2 over a width of 3, so it reaches y = 1 at x = 0.5 + 0.5 * 3 / 2
        // = 1.25.
        EXPECT_DOUBLE_EQ(ex.lines[3].prim.c1.x, 1.25);  // on the slanted edge from (0.5, 0.5) to (3.5, 2.5)
    }
    EXPECT_TRUE(host.TearDownProblems().empty());
}

}  // namespace
