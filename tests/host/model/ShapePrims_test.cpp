#include "host/model/ShapePrims.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "host/types/ApiShapePrims.hpp"
#include "host/model/ElementOps.hpp"
#include "host/model/Memo.hpp"
#include "host/model/Project.hpp"
#include "host/library/Library.hpp"
#include "host/library/Hooks.hpp"
#include "host/library/StandIn.hpp"
#include "tests/host/library/LibraryFixture.hpp"
#include "tests/host/model/HostDbFixture.hpp"

namespace {


// What the callback saw: each primitive with copies of its extra data.
struct Seen {
    API_PrimElement elem;
    // Polygons keep entry 0 of the API array here, polylines do not. A square closed by repeating
    // its first vertex therefore gives 6 entries, while a polyline of 33 points gives 33.
    std::vector<API_Coord> coords;
    std::vector<std::int32_t> ends;
    std::u16string text;
    bool textPointer = false;
    API_PrimHatchBorder border{};
};
// Grows by one for each callback call, so its size is also the 1-based number of the call just
// made, which is what gStopAt is compared with.
std::vector<Seen> gSeen;
int gStopAt = 0;  // answer 99 at this call (1-based); 0: never

// Copies whatever par1 and par2 point to, because the tests look at the data after the call has
// returned. How the two pointers are read depends on the type of the primitive, so a new type with
// extra data needs its own case here.
GSErrCode Record(const API_PrimElement* prim, const void* par1, const void* par2, const void*)
{
    Seen s{*prim, {}, {}, {}, par1 != nullptr, {}};
    switch (prim->header.typeID) {
        case API_PrimPLineID:
            // Vertices are numbered from 1 and entry 0 is not one of them, so the loop starts at 1
            // and includes nCoords.
            for (int i = 1; i <= prim->pline.nCoords; ++i)
                s.coords.push_back(static_cast<const API_Coord*>(par1)[i]);
            break;
        case API_PrimPolyID:
            // Starts at 0 on purpose, so that a test can see from the size that entry 0 was
            // delivered along with the nCoords vertices.
            for (int i = 0; i <= prim->poly.nCoords; ++i)
                s.coords.push_back(static_cast<const API_Coord*>(par1)[i]);
            // One end index per contour plus the leading 0: a single contour of 5 vertices is
            // stored as {0, 5}.
            for (int i = 0; i <= prim->poly.nSubPolys; ++i)
                s.ends.push_back(static_cast<const std::int32_t*>(par2)[i]);
            break;
        case API_PrimTextID:
            if (par1 != nullptr)
                s.text = static_cast<const char16_t*>(par1);
            break;
        case API_PrimCtrl_HatchBorderBeginID:
            s.border = *static_cast<const API_PrimHatchBorder*>(par1);
            break;
        default: break;
    }
    gSeen.push_back(s);
    // The primitive is stored before the stop is decided, so the one that is answered with 99 is
    // still in gSeen. With gStopAt = 2, two entries remain. A gStopAt of 0 never matches, since
    // the size is at least 1 here.
    return static_cast<int>(gSeen.size()) == gStopAt ? 99 : NoError;
}

class ShapePrimsTest : public HostDbTest {
protected:
    void SetUp() override
    {
        // The base class goes first, as the tests' elements are added through the host it
        // provides. The two globals outlive a test, so leftovers of an earlier one have to be
        // cleared.
        HostDbTest::SetUp();
        gSeen.clear();
        gStopAt = 0;
    }

    // Empties gSeen first, so each call starts with a fresh record, but leaves gStopAt alone. A
    // test that sets a stop has to take it back before it explodes another element in full.
    GSErrCode Explode(const API_Guid& guid)
    {
        gSeen.clear();
        API_Elem_Head head{};
        head.guid = guid;
        return ACAPI_Element_ShapePrims(head, Record);
    }

    static std::vector<int> Types()
    {
        std::vector<int> t;
        for (const Seen& s : gSeen)
            t.push_back(s.elem.header.typeID);
        return t;
    }

    // Writes through the arc member for circles as well, so a circle made here also carries the
    // begin and end angles 0.25 and 2.0.
    API_Guid AddArc(bool reflected, API_ElemTypeID type = API_ElemType_Arc)
    {
        API_Element e{};
        e.header.typeID = type;
        e.header.layer = 1;
        e.arc.pen = 4;
        e.arc.origC = {1, 2};
        e.arc.r = 3;
        e.arc.ratio = 1;
        e.arc.begAng = 0.25;
        e.arc.endAng = 2.0;
        e.arc.reflected = reflected;
        return host->AddElement(e);
    }

    // A hatch over one closed contour (first vertex repeated) with a fill.
    API_Guid AddHatch(const std::vector<API_Coord>& closed, std::int32_t fill, std::vector<API_PolyArc> arcs = {})
    {
        API_Element e{};
        e.header.typeID = API_ElemType_Hatch;
        e.header.layer = 1;
        e.hatch.contPen = 2;
        e.hatch.fillPen = 6;
        e.hatch.fillInd = fill;
        e.hatch.contLtype = 1;
        HostModel::MemoData memo;
        // Entry 0 is a filler that no contour refers to; the real vertices start at 1. The ends
        // and the vertex count below therefore use closed.size() and not the size of memo.coords.
        memo.coords = {{0, 0}};
        memo.coords.insert(memo.coords.end(), closed.begin(), closed.end());
        memo.pends = {0, static_cast<std::int32_t>(closed.size())};
        memo.parcs = std::move(arcs);
        // The arc count is taken from memo.parcs, because arcs has just been moved from and its
        // size no longer tells anything.
        e.hatch.poly = {static_cast<std::int32_t>(closed.size()), 1, static_cast<std::int32_t>(memo.parcs.size()), 0};
        return host->AddElement(e, memo);
    }

    // Changes the attribute in the project itself, so it must run before the element is exploded.
    // The ASSERT leaves only this helper when the fill is missing; the calling test carries on.
    void SetLineFill(std::int32_t index, double angle, double spacing)
    {
        HostModel::AttrRec* fill = host->Project().attributes.Get(API_AttrType_Filltype, index);
        ASSERT_NE(fill, nullptr);
        fill->attr.filltype.kind = HostShapePrims::kLineFillKind;
        fill->attr.filltype.hatchAngle = angle;
        fill->attr.filltype.hatchSpacing = spacing;
    }

    // A part named `name` (its stand-in registered by the caller), in a
    // library folder of its own, placed at (10, 20) turned by `angle`,
    // mirrored when asked, `ratio` wide and deep; null when it cannot be.
    API_Guid PlacePart(const char* name, unsigned id, double angle, bool reflected, double ratio)
    {
        const std::filesystem::path lib = std::filesystem::path(host->Home()) / name;
        LibFixture::WritePart(lib / (std::string(name) + ".gsm"), LibFixture::Id(id), LibFixture::kRootId);
        // The part can be found by name once its folder is active, so the lookup runs only when
        // adding the folder succeeded. Either failure ends in a null part.
        const HostLibrary::Part* part = HostLibrary::AddActiveFolder(lib) == NoError
                                            ? HostLibrary::FindByName(LibFixture::U(name), HostLibrary::kTypeObject)
                                            : nullptr;
        // The ASSERT macros need a function returning void, so failure is reported by a null GUID
        // that the caller checks.
        if (part == nullptr)
            return APINULLGuid;
        API_Element o{};
        o.header.typeID = API_ElemType_Object;
        o.header.layer = 1;
        o.object.libInd = part->index;
        o.object.pos = {10, 20};
        o.object.angle = angle;
        o.object.reflected = reflected;
        o.object.xRatio = ratio;
        o.object.yRatio = ratio;
        return host->AddElement(o);
    }
};

TEST_F(ShapePrimsTest, SimpleElementsGiveTheirPrimitivesInDrawingOrder)
{
    ASSERT_EQ(Explode(host->AddHotspot(3, 4)), NoError);
    ASSERT_EQ(Types(), std::vector<int>{API_PrimPointID});
    EXPECT_EQ(gSeen[0].elem.point.loc.x, 3);
    EXPECT_EQ(gSeen[0].elem.header.drawIndex, 1);

    ASSERT_EQ(Explode(host->AddLine({0, 0}, {2, 1})), NoError);
    ASSERT_EQ(Types(), std::vector<int>{API_PrimLineID});
    EXPECT_EQ(gSeen[0].elem.line.c2.x, 2);
    EXPECT_EQ(gSeen[0].elem.header.layer, 1);

    // A polyline: one primitive per edge, the arc edge as an arc.
    API_Element pl{};
    pl.header.typeID = API_ElemType_PolyLine;
    pl.header.layer = 1;
    pl.polyLine.pen = 7;
    HostModel::MemoData memo;
    // Vertices 1 to 4 after the filler entry. The arc record joins vertex 2 at (2, 0) to vertex 3
    // at (2, 2) with an angle of pi, which makes a half circle around (2, 1) with radius 1. The
    // edges before and after it stay straight, hence line, arc, line.
    memo.coords = {{0, 0}, {0, 0}, {2, 0}, {2, 2}, {4, 2}};
    memo.pends = {0, 4};
    memo.parcs = {{2, 3, std::numbers::pi}};
    pl.polyLine.poly = {4, 1, 1, 0};
    ASSERT_EQ(Explode(host->AddElement(pl, memo)), NoError);
    ASSERT_EQ(Types(), (std::vector<int>{API_PrimLineID, API_PrimArcID, API_PrimLineID}));
    const API_PrimArc& half = gSeen[1].elem.arc;
    EXPECT_NEAR(half.origC.x, 2, 1e-12);
    EXPECT_NEAR(half.origC.y, 1, 1e-12);
    EXPECT_NEAR(half.r, 1, 1e-12);
    EXPECT_NEAR(half.endAng - half.begAng, std::numbers::pi, 1e-12);
    EXPECT_NEAR(half.begAng, -std::numbers::pi / 2, 1e-12);  // counter-clockwise from (2, 0)
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gSeen[i].elem.header.pen, 7);
        // Draw indexes count from 1 through the primitives of one element, not through the edges
        // of one kind.
        EXPECT_EQ(gSeen[i].elem.header.drawIndex, i + 1);
    }
}

TEST_F(ShapePrimsTest, TextSplineSlabAndMeshPrimitives)
{
    API_Element t{};
    t.header.typeID = API_ElemType_Text;
    t.header.layer = 1;
    t.text.loc = {1, 1};
    t.text.size = 2.5;
    HostModel::MemoData tm;
    // The memo holds the text as UTF-8, while the callback gets UTF-16: the two bytes C3 B8 have
    // to arrive as the single unit 00F8.
    tm.textContent = "H\xC3\xB8yde";  // "Høyde"
    tm.hasText = true;
    ASSERT_EQ(Explode(host->AddElement(t, tm)), NoError);
    ASSERT_EQ(Types(), std::vector<int>{API_PrimTextID});
    EXPECT_EQ(gSeen[0].text, u"H\u00F8yde");
    EXPECT_EQ(gSeen[0].elem.text.size, 2.5);

    // A spline of three control points: two segments of 16 steps each.
    API_Element sp{};
    sp.header.typeID = API_ElemType_Spline;
    sp.header.layer = 1;
    HostModel::MemoData sm;
    sm.coords = {{0, 0}, {1, 1}, {2, 0}};
    sm.bezierDirs = {{0.3, 0.3, std::numbers::pi / 4}, {0.3, 0.3, 0}, {0.3, 0.3, -std::numbers::pi / 4}};
    ASSERT_EQ(Explode(host->AddElement(sp, sm)), NoError);
    ASSERT_EQ(Types(), std::vector<int>{API_PrimPLineID});
    // Both segments share the middle point, so 2 * 16 steps give 33 points and not 34. Index 16 is
    // the end of the first segment, which is the control point (1, 1).
    ASSERT_EQ(gSeen[0].coords.size(), 2u * HostShapePrims::kSplineSteps + 1);
    EXPECT_NEAR(gSeen[0].coords.front().x, 0, 1e-12);
    EXPECT_NEAR(gSeen[0].coords[HostShapePrims::kSplineSteps].y, 1, 1e-12);  // passes the middle point
    EXPECT_NEAR(gSeen[0].coords.back().x, 2, 1e-12);

    const std::vector<API_Coord> square{{0, 0}, {3, 0}, {3, 3}, {0, 3}, {0, 0}};
    ASSERT_EQ(Explode(host->AddPolygonElement(API_ElemType_Slab, square)), NoError);
    ASSERT_EQ(Types(), std::vector<int>{API_PrimPolyID});
    EXPECT_EQ(gSeen[0].elem.poly.nCoords, 5);
    EXPECT_EQ(gSeen[0].coords.size(), 6u);  // entry 0 included
    EXPECT_EQ(gSeen[0].ends, (std::vector<std::int32_t>{0, 5}));

    // A mesh: its outline, then one line per stretch of its level lines; a
    // level point draws nothing.
    API_Element m{};
    m.header.typeID = API_ElemType_Mesh;
    m.header.layer = 1;
    m.mesh.levelPen = 9;
    m.mesh.skirtLevel = 1;
    HostModel::MemoData mm;
    mm.coords = {{0, 0}, {0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    mm.pends = {0, 5};
    mm.meshPolyZ = {0, 0, 0, 0, 0, 0};
    // The ends {0, 3, 4} split the four points into a level line of three points and a single
    // point. The first gives two stretches, (1, 1) to (2, 1) and (2, 1) to (3, 2); the second has
    // no stretch to draw. With the outline that makes three primitives, and gSeen[2] is the second
    // stretch.
    mm.meshLevelCoords = {{{1, 1, 1}, 0, 0}, {{2, 1, 1}, 0, 0}, {{3, 2, 1}, 0, 0}, {{2, 3, 2}, 0, 0}};
    mm.meshLevelEnds = {0, 3, 4};
    m.mesh.poly = {5, 1, 0, 0};
    m.mesh.levelLines = {4, 2, {0, 0}};
    const API_Guid mesh = host->AddElement(m, mm);
    ASSERT_NE(mesh, APINULLGuid);
    ASSERT_EQ(Explode(mesh), NoError);
    ASSERT_EQ(Types(), (std::vector<int>{API_PrimPolyID, API_PrimLineID, API_PrimLineID}));
    EXPECT_EQ(gSeen[2].elem.line.c1.x, 2);
    EXPECT_EQ(gSeen[2].elem.line.c2.y, 2);
    EXPECT_EQ(gSeen[2].elem.header.pen, 9);
}

TEST_F(ShapePrimsTest, ReflectedArcComesWithItsAnglesSwapped)
{
    ASSERT_EQ(Explode(AddArc(false)), NoError);
    ASSERT_EQ(Types(), std::vector<int>{API_PrimArcID});
    EXPECT_FALSE(gSeen[0].elem.arc.swapBegEnd);
    EXPECT_EQ(gSeen[0].elem.arc.begAng, 0.25);
    EXPECT_EQ(gSeen[0].elem.arc.endAng, 2.0);

    ASSERT_EQ(Explode(AddArc(true)), NoError);
    // The flag and the exchanged angles go together: begAng is now 2.0 and endAng 0.25. A reader
    // of the primitive has to look at swapBegEnd before taking begAng as the smaller angle.
    EXPECT_TRUE(gSeen[0].elem.arc.swapBegEnd);
    EXPECT_EQ(gSeen[0].elem.arc.begAng, 2.0);
    EXPECT_EQ(gSeen[0].elem.arc.endAng, 0.25);
    EXPECT_EQ(gSeen[0].elem.arc.r, 3);

    // The stored angles 0.25 and 2.0 are ignored for a circle, which comes out as a full turn from
    // 0 to 2 pi.
    ASSERT_EQ(Explode(AddArc(false, API_ElemType_Circle)), NoError);
    EXPECT_EQ(gSeen[0].elem.arc.begAng, 0.0);
    EXPECT_NEAR(gSeen[0].elem.arc.endAng, 2 * std::numbers::pi, 1e-15);
}

TEST_F(ShapePrimsTest, HatchWithoutLineFillHasAnEmptyFillSection)
{
    // Fill 65 of a new project is not a line fill.
    ASSERT_EQ(Explode(AddHatch({{0, 0}, {4, 0}, {4, 3}, {0, 0}}, 65)), NoError);
    // The begin and end marks of the fill section come even when there is no line between them, so
    // a callback can rely on the pairs.
    ASSERT_EQ(Types(), (std::vector<int>{API_PrimCtrl_HatchBorderBeginID, API_PrimPolyID,
                                        API_PrimCtrl_HatchBorderEndID, API_PrimCtrl_HatchLinesBeginID,
                                        API_PrimCtrl_HatchLinesEndID}));
    const API_PrimHatchBorder& b = gSeen[0].border;
    EXPECT_TRUE(b.contourDrawn);
    EXPECT_EQ(b.fillInd, 65);
    EXPECT_EQ(b.fillPen, 6);
    EXPECT_EQ(gSeen[1].elem.header.pen, 2);
}

TEST_F(ShapePrimsTest, HatchWithLineFillDrawsClippedLines)
{
    // Lines lie at whole multiples of the spacing from the origin, not from the edge of the
    // polygon. With the lower edge at 0.5 and spacing 1, the first line is therefore at y = 1.
    SetLineFill(3, 0.0, 1.0);
    // A 4 x 3 rectangle with a 1 x 1 hole: lines at y = 1, 2, 3 … the hole cuts y = 2.
    API_Element e{};
    e.header.typeID = API_ElemType_Hatch;
    e.header.layer = 1;
    e.hatch.fillInd = 3;
    e.hatch.fillPen = 6;
    HostModel::MemoData memo;
    memo.coords = {{0, 0}, {0.5, 0.5}, {4.5, 0.5}, {4.5, 3.5}, {0.5, 3.5}, {0.5, 0.5},
                   {2, 1.5}, {2, 2.5}, {3, 2.5}, {3, 1.5}, {2, 1.5}};
    memo.pends = {0, 5, 10};
    e.hatch.poly = {10, 2, 0, 0};
    ASSERT_EQ(Explode(host->AddElement(e, memo)), NoError);
    const std::vector<int> types = Types();
    // Five framing primitives: border begin, polygon, border end, lines begin and lines end. The
    // other four are the fill lines, at indexes 4 to 7.
    ASSERT_EQ(types.size(), 5u + 4u);
    EXPECT_EQ(types[3], API_PrimCtrl_HatchLinesBeginID);
    EXPECT_EQ(types.back(), API_PrimCtrl_HatchLinesEndID);
    // Each row holds y, start x and end x. The hole spans x from 2 to 3 and y from 1.5 to 2.5, so
    // only y = 2 is cut, into 0.5 to 2 and 3 to 4.5. The order matters too: upwards by line, then
    // left to right.
    const double expected[][3] = {{1, 0.5, 4.5}, {2, 0.5, 2}, {2, 3, 4.5}, {3, 0.5, 4.5}};
    for (int i = 0; i < 4; ++i) {
        const API_PrimLine& l = gSeen[4 + i].elem.line;
        EXPECT_EQ(l.head.typeID, API_PrimLineID);
        EXPECT_EQ(l.head.pen, 6);
        EXPECT_NEAR(l.c1.y, expected[i][0], 1e-12);
        EXPECT_NEAR(l.c2.y, expected[i][0], 1e-12);
        EXPECT_NEAR(l.c1.x, expected[i][1], 1e-12);
        EXPECT_NEAR(l.c2.x, expected[i][2], 1e-12);
    }
}

// The call hands out a fill's lines as primitives of their own, numbered in
// order, as the host's full list of the element holds them: for a hatch and
// a placed part's fills, and when the callback stops it among the lines.
TEST_F(ShapePrimsTest, DeliveredFillLinesAreTheFullListsPrimitives)
{
    SetLineFill(3, 0.3, 0.25);
    const API_Guid hatch = AddHatch({{0, 0}, {4, 0}, {4, 3}, {1, 5}, {0, 0}}, 3);
    HostStandIn::Register(LibFixture::U("Filled"), [](const HostStandIn::Context&, HostStandIn::Sink2D& sink) {
        HostStandIn::FillAttributes fill;
        fill.fillIndex = 3;
        fill.fillPen = 5;
        sink.Polygon({{{0, 0}, {3, 0}, {3, 2}, {0, 2}}, {{1, 0.5}, {1, 1.5}, {2, 1.5}, {2, 0.5}}}, fill);
        sink.Line({0, 0}, {1, 1}, 2);
        sink.Polygon({{{5, 0}, {7, 0}, {6, 3}}}, fill);
    }, nullptr);
    const API_Guid placed = PlacePart("Filled", 2, 0.5, false, 1);
    ASSERT_NE(placed, APINULLGuid);
    for (const API_Guid& guid : {hatch, placed}) {
        const HostModel::ElementRec* rec = nullptr;
        ASSERT_EQ(HostModel::LookupForRead(guid, rec, "test"), NoError);
        API_ElementMemo memo{};
        ASSERT_EQ(HostModel::MemoToApi(rec->memo, rec->elem.header.typeID, APIMemoMask_All, memo), NoError);
        // Answers with fill 3 whatever index is asked for, which is enough because the hatch and
        // both polygons of the part use that fill.
        const HostShapePrims::PrimList full = HostShapePrims::Generate(rec->elem, memo, [](std::int32_t, API_FilltypeType& f) {
            const HostModel::AttrRec* a = HostModel::TheProject().attributes.Get(API_AttrType_Filltype, 3);
            f = a->attr.filltype;
            return true;
        });
        // The memo is released once the list has been generated. What follows reads only the elem
        // of the list entries, not their extra data.
        HostModel::DisposeMemo(memo);
        long lines = 0;
        for (const HostShapePrims::Prim& p : full)
            lines += p.elem.header.typeID == API_PrimLineID ? 1 : 0;
        // Guards against an empty comparison: with few or no lines the checks below would pass
        // without showing much.
        ASSERT_GT(lines, 20);
        ASSERT_EQ(Explode(guid), NoError);
        ASSERT_EQ(gSeen.size(), full.size());
        for (std::size_t i = 0; i < full.size(); ++i) {
            API_PrimElement expected = full[i].elem;
            // The position in the list plus one is the number the callback must have seen, so it
            // is filled in before the comparison.
            expected.header.drawIndex = static_cast<std::int32_t>(i + 1);
            // Compares raw bytes, so even bytes that this kind of primitive does not use have to
            // agree. A field set on one path only shows up here.
            EXPECT_EQ(std::memcmp(&gSeen[i].elem, &expected, sizeof expected), 0) << i;
        }
        // Stopped at the third line of the first fill.
        std::size_t third = 0;
        // Leaves third one past the index of the third line, which is the 1-based number of that
        // call. For the hatch, the lines start at index 4, the third is at index 6, and the stop
        // comes at call 7.
        for (int seen = 0; third < full.size() && seen < 3; ++third)
            seen += full[third].elem.header.typeID == API_PrimLineID ? 1 : 0;
        gStopAt = static_cast<int>(third);
        gSeen.clear();
        API_Elem_Head head{};
        head.guid = guid;
        EXPECT_EQ(ACAPI_Element_ShapePrims(head, Record), 99);
        EXPECT_EQ(gSeen.size(), third);
        // Needed for the second element, since Explode does not reset the stop.
        gStopAt = 0;
    }
    HostStandIn::Unregister(LibFixture::U("Filled"));
}

// Fill lines cover the polygon: their total length times the spacing tends to
// the area, here of a disc with a square hole, arcs followed exactly.
TEST(ShapePrimsFillLines, TotalLengthMatchesTheArea)
{
    struct Case {
        double angle, spacing;
    } cases[] = {{0.0, 0.01}, {0.7, 0.01}, {std::numbers::pi / 2, 0.005}, {-2.0, 0.02}};
    // A unit disc of two half-circle edges (one counter-clockwise pair), a hole
    // of side 0.5 at the centre.
    const std::vector<API_Coord> coords{{0, 0}, {1, 0}, {-1, 0}, {1, 0},
                                        {-0.25, -0.25}, {-0.25, 0.25}, {0.25, 0.25}, {0.25, -0.25}, {-0.25, -0.25}};
    const std::vector<std::int32_t> ends{0, 3, 8};
    // Each arc turns by pi, from (1, 0) to (-1, 0) and back, so the outer contour is a full circle
    // although it has only two edges.
    const std::vector<API_PolyArc> arcs{{1, 2, std::numbers::pi}, {2, 3, std::numbers::pi}};
    for (const Case& c : cases) {
        double total = 0.0;
        for (const auto& [a, b] : HostShapePrims::FillLines(coords, ends, arcs, c.angle, c.spacing))
            total += std::hypot(b.x - a.x, b.y - a.y);
        // Each line stands for a strip one spacing wide, so length times spacing approximates the
        // area, here pi - 0.25, or about 2.89. At spacing 0.01 the lines add up to about 289. The
        // allowance grows with the spacing because the strips at the rim fit less well.
        EXPECT_NEAR(total * c.spacing, std::numbers::pi - 0.25, 3 * c.spacing) << "angle " << c.angle;
    }
    // Degenerate spacing draws nothing rather than looping.
    EXPECT_TRUE(HostShapePrims::FillLines(coords, ends, arcs, 0.0, 0.0).empty());
    EXPECT_TRUE(HostShapePrims::FillLines(coords, ends, arcs, 0.0, -1.0).empty());
}

// Outlines whose edges begin, end and turn on the lines and between them: a
// comb (a base 10 wide and 1 high with five teeth 1 wide) gives at each line
// the width of what stands above it, a tooth's top on a line drawing nothing
// there; a ring of many short edges (several between two lines) covers the
// area between its circles.
TEST(ShapePrimsFillLines, EdgesStartingAndEndingBetweenAndOnTheLines)
{
    const double tops[] = {1.5, 2.0, 3.25, 2.0, 4.0};
    std::vector<API_Coord> comb{{0, 0}, {0, 0}, {10, 0}};
    // Runs from the right tooth to the left one, so the outline goes on from (10, 0) without
    // crossing itself. For k = 4 it adds (10, 1), (9, 1), (9, 4) and (8, 4), and the next tooth
    // begins by going down to (8, 1).
    for (int k = 4; k >= 0; --k) {
        const double x = 2.0 * k;
        comb.insert(comb.end(), {{x + 2, 1}, {x + 1, 1}, {x + 1, tops[k]}, {x, tops[k]}});
    }
    comb.push_back({0, 0});
    // The index of the last vertex, not the number of entries: the filler at index 0 is not
    // counted.
    const auto n = static_cast<std::int32_t>(comb.size()) - 1;
    std::map<double, double> widths;
    for (const auto& [a, b] : HostShapePrims::FillLines(comb, {0, n}, {}, 0.0, 0.25)) {
        ASSERT_EQ(a.y, b.y);
        // One line may be cut into as many as five pieces, one per tooth, so the widths are summed
        // by height. The exact y serves as key, which works because multiples of 0.25 have no
        // rounding error in binary.
        widths[a.y] += std::fabs(b.x - a.x);
    }
    for (double v = 0; v <= 4.0; v += 0.25) {
        // Lower edges count and upper edges do not. At v = 0 the whole base of 10 is drawn, at v =
        // 1 only the five teeth, and at v = 2 just the teeth with tops 3.25 and 4.0, so 2. At v =
        // 4 nothing is left.
        double expected = v < 1 ? 10 : 0;
        for (double top : tops)
            expected += v >= 1 && v < top ? 1 : 0;
        EXPECT_NEAR(widths.count(v) ? widths[v] : 0.0, expected, 1e-12) << "line " << v;
    }

    // A ring between radii 2 and 3, each circle of 4000 edges.
    std::vector<API_Coord> ring{{0, 0}};
    std::vector<std::int32_t> ends{0};
    for (double r : {3.0, 2.0}) {
        const int edges = 4000;
        for (int i = 0; i <= edges; ++i) {
            // The remainder makes the last point use the same angle as the first, so the contour
            // closes exactly and not just within rounding. The inner circle runs the other way
            // round from the outer one.
            const double t = (r == 3.0 ? 1 : -1) * 2 * std::numbers::pi * (i % edges) / edges;
            ring.push_back({r * std::cos(t), r * std::sin(t)});
        }
        ends.push_back(static_cast<std::int32_t>(ring.size()) - 1);
    }
    for (double angle : {0.0, 0.3}) {
        double total = 0.0;
        for (const auto& [a, b] : HostShapePrims::FillLines(ring, ends, {}, angle, 0.01))
            total += std::hypot(b.x - a.x, b.y - a.y);
        // The area between the circles is pi * (9 - 4), or 5 pi.
        EXPECT_NEAR(total * 0.01, 5 * std::numbers::pi, 0.03) << "angle " << angle;
    }
}

TEST(ShapePrimsFillLines, HugeHatchDrawsABoundedNumberOfLines)
{
    const std::vector<API_Coord> coords{{0, 0}, {0, 0}, {1e6, 0}, {1e6, 1e6}, {0, 1e6}, {0, 0}};
    // A height of 1e6 at spacing 0.001 would ask for about a billion lines. The result has to stay
    // within the limit, yet still hold more than 1000 lines, so returning nothing would fail as
    // well.
    const auto lines = HostShapePrims::FillLines(coords, {0, 5}, {}, 0.0, 0.001);
    EXPECT_GT(lines.size(), 1000u);
    EXPECT_LE(static_cast<std::int64_t>(lines.size()), HostShapePrims::kMaxFillLines + 1);
}

TEST_F(ShapePrimsTest, CallbackStopsTheDeliveryAndItsAnswerIsTheResult)
{
    gStopAt = 2;
    gSeen.clear();
    API_Elem_Head head{};
    head.guid = AddHatch({{0, 0}, {4, 0}, {4, 3}, {0, 0}}, 65);
    // The 99 from Record comes back unchanged as the result of the call. Without the stop this
    // hatch would deliver five primitives.
    EXPECT_EQ(ACAPI_Element_ShapePrims(head, Record), 99);
    EXPECT_EQ(gSeen.size(), 2u);
}

TEST_F(ShapePrimsTest, ErrorsOfTheCall)
{
    API_Elem_Head head{};
    EXPECT_EQ(ACAPI_Element_ShapePrims(head, Record), APIERR_BADID);
    head.guid = host->AddLine({0, 0}, {1, 1});
    EXPECT_EQ(ACAPI_Element_ShapePrims(head, nullptr), APIERR_BADPARS);
    // Two calls have been refused by now, but just one violation is expected.
    EXPECT_EQ(TakeViolations(), 1u);
    ASSERT_EQ(Step([&] { return ACAPI_Element_Delete({head.guid}); }), NoError);
    EXPECT_EQ(ACAPI_Element_ShapePrims(head, Record), APIERR_DELETED);
    // None of the refused calls may reach the callback. Explode has not run yet in this test, so
    // gSeen would still show it.
    EXPECT_TRUE(gSeen.empty());
    // Elements without a drawing give no primitive.
    API_Element cam{};
    cam.header.typeID = API_ElemType_Camera;
    cam.header.layer = 1;
    EXPECT_EQ(Explode(host->AddElement(cam)), NoError);
    EXPECT_TRUE(gSeen.empty());
}

// --- placed library parts ---

void DrawMarker(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    // A hint of far more primitives than follow changes nothing drawn.
    sink.Expect(std::numeric_limits<std::size_t>::max());
    sink.Line({0, 0}, {ctx.A(), 0}, 3);
    sink.Arc({0, 0}, 1, 0, std::numbers::pi / 2, 3);
    sink.Hotspot({0, 1});
    HostStandIn::FillAttributes fill;
    fill.fillIndex = 65;
    fill.contourPen = 1;
    // Three vertices are given without repeating the first; the delivered polygon has a closing
    // vertex added.
    sink.Polygon({{{0, 0}, {1, 0}, {1, 1}}}, fill);
    sink.Text({1, 1}, GS::UniString("A"), 2.0);
}

TEST_F(ShapePrimsTest, PlacedPartDrawsItsStandInMirroredTurnedAndMoved)
{
    HostStandIn::Register(LibFixture::U("Marker"), DrawMarker, nullptr);
    const API_Guid guid = PlacePart("Marker", 1, std::numbers::pi / 2, true, 2);
    ASSERT_NE(guid, APINULLGuid);
    ASSERT_EQ(Explode(guid), NoError);
    HostStandIn::Unregister(LibFixture::U("Marker"));

    ASSERT_EQ(Types(), (std::vector<int>{API_PrimLineID, API_PrimArcID, API_PrimPointID,
                                        API_PrimCtrl_HatchBorderBeginID, API_PrimPolyID,
                                        API_PrimCtrl_HatchBorderEndID, API_PrimCtrl_HatchLinesBeginID,
                                        API_PrimCtrl_HatchLinesEndID, API_PrimTextID}));
    // Local (x, y) -> mirrored (-x, y) -> turned a quarter -> moved: (10 - y, 20 - x).
    const API_PrimLine& l = gSeen[0].elem.line;
    EXPECT_NEAR(l.c2.x, 10, 1e-12);
    EXPECT_NEAR(l.c2.y, 18, 1e-12);  // the line is A = 2 long
    const API_PrimArc& a = gSeen[1].elem.arc;
    // The quarter from +x to +y becomes, mirrored, the quarter from +y to -x,
    // then turned: from -x to -y.
    EXPECT_NEAR(a.begAng, std::numbers::pi, 1e-12);
    EXPECT_NEAR(a.endAng, 1.5 * std::numbers::pi, 1e-12);
    EXPECT_NEAR(gSeen[2].elem.point.loc.x, 9, 1e-12);
    EXPECT_NEAR(gSeen[2].elem.point.loc.y, 20, 1e-12);
    EXPECT_EQ(gSeen[4].coords.size(), 5u);  // entry 0, three vertices, the closing one
    EXPECT_EQ(gSeen[3].border.fillInd, 65);
    EXPECT_EQ(gSeen[8].text, u"A");

    // A part without a stand-in draws nothing.
    ASSERT_EQ(Explode(guid), NoError);
    EXPECT_TRUE(gSeen.empty());
}

// A part without a stand-in draws its symbol section; one that does not parse
// draws nothing and is named once in the notes.
TEST_F(ShapePrimsTest, PlacedPartWithoutStandInDrawsItsSymbolSection)
{
    namespace fs = std::filesystem;
    const fs::path lib = fs::path(host->Home()) / "symbols";
    // XYZ has five rows of four values, with x and y in the first two columns and the contour mark
    // in the last. The defaults matter to the checks below: size is 0.5 and pen is 7.
    const std::string pard =
        "A length 0 - 1 \"\"\nB length 0 - 1 \"\"\nsize length 0 - 0.5 \"\"\npen pen 0 - 7 \"\"\n"
        "XYZ real 0 5x4 0 0 0 0  2 0 0 0  2 2 0 -1  5 5 0 0  6 5 0 0 \"\"\n";
    struct Case {
        const char* name;
        const char* symbol;
        std::vector<int> types;
    };
    const Case cases[] = {
        // Two contours: the -1 ends the first, so (2, 2) and (5, 5) are not joined.
        {"Path", "! nodes\npath XYZ pen\n", {API_PrimLineID, API_PrimLineID, API_PrimLineID}},
        {"Marker", "circle 0 0 size pen\nline -size 0 size 0 1\nhotspot 0 0\n",
         {API_PrimArcID, API_PrimLineID, API_PrimPointID}},
        {"Unknown", "line 0 0 1 1 1\nfill 0 0\n", {}},
        {"ScalarPath", "path A 1\n", {}},
        {"NoParam", "line 0 0 nothing 1 1\n", {}},
        {"Infinite", "circle 0 0 1e999 1\n", {}},
    };
    for (const Case& c : cases)
        LibFixture::WritePart(lib / (std::string(c.name) + ".gsm"), LibFixture::Id(0x70 + unsigned(&c - cases)),
                              LibFixture::kRootId, pard, std::string("--- SYMB 0 0\n") + c.symbol);
    ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    // Discards notes made up to here, so that the count at the end covers only the drawing.
    HostLibrary::TakeNotes();
    for (const Case& c : cases) {
        const HostLibrary::Part* part = HostLibrary::FindByName(LibFixture::U(c.name), HostLibrary::kTypeObject);
        ASSERT_NE(part, nullptr) << c.name;
        API_Element o{};
        o.header.typeID = API_ElemType_Object;
        o.header.layer = 1;
        o.object.libInd = part->index;
        o.object.pos = {10, 20};
        const API_Guid guid = host->AddElement(o);
        ASSERT_NE(guid, APINULLGuid) << c.name;
        ASSERT_EQ(Explode(guid), NoError) << c.name;
        EXPECT_EQ(Types(), c.types) << c.name;
        if (std::string(c.name) == "Path") {
            EXPECT_EQ(gSeen[0].elem.line.c1.x, 10);
            EXPECT_EQ(gSeen[1].elem.line.c2.y, 22);
            // Row four of XYZ is (5, 5), moved by the position (10, 20) to x = 15. Had the
            // contours been joined, this line would start at 12.
            EXPECT_EQ(gSeen[2].elem.line.c1.x, 15);  // the second contour starts afresh
            EXPECT_EQ(gSeen[0].elem.header.pen, 7);
        }
        if (std::string(c.name) == "Marker") {
            EXPECT_EQ(gSeen[0].elem.arc.r, 0.5);
            EXPECT_EQ(gSeen[1].elem.line.c1.x, 9.5);
        }
        ASSERT_EQ(Explode(guid), NoError) << c.name;  // a second drawing notes nothing more
    }
    const std::vector<std::string> notes = HostLibrary::TakeNotes();
    // One note for each of the four parts that draw nothing, although all parts were drawn twice.
    // They come in drawing order, so the first is about Unknown, whose second line is the bad one.
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_NE(notes[0].find("Unknown.gsm: symbol line 2"), std::string::npos) << notes[0];
}

}  // namespace
