/*
 * Moves polygons between project elements and the contour classes VF_Poly and VF_HPoly, in both
 * directions. Reading starts from an element's guid and takes the outline alone or all contours;
 * writing fills the polygon counts of an API_Element and the handles of its memo, which the host
 * is then asked to accept. Elements are created inside InUndoStep, and each test disposes of the
 * memo handles it filled. The last test covers VF_PolygonOfElement, which finds the polygon inside
 * an element record.
 */
#include "framework/geometry/VF_HPoly.hpp"
#include "framework/geometry/VF_Poly.hpp"
#include "framework/geometry/VF_PolyElement.hpp"

#include <cstring>
#include <numbers>
#include <vector>

#include "tests/framework/core/ProjectFixture.hpp"

namespace {

// Copies the vector bytewise into a new memory handle, as API_ElementMemo wants its arrays, so T
// has to be a plain data type. The handle belongs to the memo it is stored in and goes with
// ACAPI_DisposeElemMemoHdls.
template <typename T>
T** Handle(const std::vector<T>& v)
{
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(v.size() * sizeof(T)), ALLCLEAR, 0);
    std::memcpy(*h, v.data(), v.size() * sizeof(T));
    return reinterpret_cast<T**>(h);
}

// A hatch: square outline (counter-clockwise, its edge 1 an outward half
// circle) and a triangular hole, also counter-clockwise.
class PolyElementTest : public ProjectFixture {
protected:
    API_Guid MakeHatch()
    {
        API_Element e{};
        e.header.typeID = API_ElemType_Hatch;
        // Nine coordinates, two contours and one arc; the arrays below hold one entry more for
        // coordinates and ends, because entry 0 is unused.
        e.hatch.poly = {9, 2, 1, 0};
        API_ElementMemo memo{};
        memo.coords = Handle<API_Coord>({{0, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {2, 2}, {5, 2}, {2, 5}, {2, 2}});
        memo.pends = Handle<std::int32_t>({0, 5, 9});
        memo.parcs = Handle<API_PolyArc>({{2, 3, std::numbers::pi}});
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function
        // returning void. Creating the element also fills in the guid that is returned below.
        EXPECT_EQ(InUndoStep([&] { return ACAPI_Element_Create(&e, &memo); }), NoError);
        ACAPI_DisposeElemMemoHdls(&memo);
        return e.header.guid;
    }
};

TEST_F(PolyElementTest, ContourAndPolygonWithHolesFromAHatch)
{
    const API_Guid guid = MakeHatch();
    API_Elem_Head head{};
    head.guid = guid;
    VF_Poly outline;
    ASSERT_TRUE(outline.Set(head, VF_Poly_Orientation_Keep));
    EXPECT_EQ(outline.vertices.GetCount(), 4);
    ASSERT_EQ(outline.arcs.GetCount(), 1);
    // The half circle stands on the edge from (10, 0) to (10, 10) with radius 5 and centre (10,
    // 5), so the box reaches x = 15 instead of 10.
    EXPECT_NEAR(outline.Get2DBox().xMax, 15, 1e-9);
    // Keep leaves the contour counter-clockwise as it was stored, which here means a negative
    // area.
    EXPECT_FALSE(outline.positiveArea);

    VF_HPoly all;
    ASSERT_TRUE(all.Set(head, VF_Poly_Orientation_Clockwise));
    ASSERT_EQ(all.GetCount(), 2);
    EXPECT_GT(all[0].Area(), 0);  // every contour clockwise, the hole too
    EXPECT_GT(all[1].Area(), 0);
    EXPECT_EQ(all[1].vertices.GetCount(), 3);

    // Not a polygon element: false, and the contour stays empty.
    API_Element line{};
    line.header.typeID = API_ElemType_Line;
    line.line.endC = {1, 1};
    ASSERT_EQ(InUndoStep([&] { return ACAPI_Element_Create(&line, nullptr); }), NoError);
    head.guid = line.header.guid;
    // The outline still holds the hatch's four vertices at this point, so a failed Set must also
    // clear what was there.
    EXPECT_FALSE(outline.Set(head, VF_Poly_Orientation_Keep));
    EXPECT_EQ(outline.vertices.GetCount(), 0);
    VF_HPoly none;
    EXPECT_FALSE(none.Set(head, VF_Poly_Orientation_Keep));
}

TEST_F(PolyElementTest, WritingContoursIntoAnElementAndItsMemo)
{
    // Square outline and a triangular hole: 9 coordinates after the unused
    // one, contour ends 5 and 9, vertex ids 1 … 7 with the closings repeating 1 and 5.
    VF_List<VF_CoordLong> nodes;
    for (VF_CoordLong n : std::vector<VF_CoordLong>{{{0, 0}, 15}, {{10, 0}, 15}, {{10, 10}, 15}, {{0, 10}, 15}, {{0, 0}, -1},
                                                     {{2, 2}, 15}, {{5, 2}, 15}, {{2, 5}, 15}, {{2, 2}, -1}})
        nodes.AddData(n, -1);
    VF_HPoly p;
    p.Set(nodes, 2);
    API_Element e{};
    e.header.typeID = API_ElemType_Hatch;
    API_ElementMemo memo{};
    p.GetElementAndMemo(e, memo);
    EXPECT_EQ(e.hatch.poly.nCoords, 9);
    EXPECT_EQ(e.hatch.poly.nSubPolys, 2);
    ASSERT_EQ(BMGetHandleSize(reinterpret_cast<GSHandle>(memo.coords)), static_cast<GSSize>(10 * sizeof(API_Coord)));
    EXPECT_EQ((*memo.coords)[0].x, 0);
    EXPECT_EQ((*memo.coords)[5].x, 0);
    EXPECT_EQ((*memo.coords)[9].x, 2);
    EXPECT_EQ((*memo.pends)[1], 5);
    EXPECT_EQ((*memo.pends)[2], 9);
    const std::vector<std::uint32_t> ids(*memo.vertexIDs, *memo.vertexIDs + 10);
    // Entry 0 holds the highest id given out, 7, and each closing coordinate has the id of the
    // vertex it repeats.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{7, 1, 2, 3, 4, 1, 5, 6, 7, 5}));
    // The host takes what was written.
    ASSERT_EQ(InUndoStep([&] { return ACAPI_Element_Create(&e, &memo); }), NoError);
    ACAPI_DisposeElemMemoHdls(&memo);
    VF_HPoly back;
    ASSERT_TRUE(back.Set(e.header, VF_Poly_Orientation_Keep));
    ASSERT_EQ(back.GetCount(), 2);
    // The polygon has gone through element, memo and host and back; reading with Keep shows that
    // neither the vertices nor their direction changed.
    EXPECT_TRUE(back[0].IsEqual(p[0], 1e-9));
    EXPECT_TRUE(back[1].IsEqual(p[1], 1e-9));

    // One contour with an arc, closed and open.
    VF_Poly c;
    c.AddEdge(0, 0, false, 1e-7);
    c.AddEdge(10, 0, false, 1e-7);
    c.AddArcEdge(10, 10, std::numbers::pi, false, 1e-7);
    c.AddEdge(0, 10, false, 1e-7);
    API_Element pl{};
    pl.header.typeID = API_ElemType_PolyLine;
    API_ElementMemo pm{};
    c.GetElementAndMemo(pl, pm);  // open: the last vertex ends it
    EXPECT_EQ(pl.polyLine.poly.nCoords, 4);
    EXPECT_EQ(pl.polyLine.poly.nArcs, 1);
    EXPECT_EQ((*pm.coords)[4].y, 10);
    EXPECT_EQ((*pm.vertexIDs)[0], 4u);
    // Arc indices count the stored coordinates, with the filler at 0: the edge from (10, 0) to
    // (10, 10) starts at index 2.
    EXPECT_EQ((*pm.parcs)[0].begIndex, 2);
    EXPECT_DOUBLE_EQ((*pm.parcs)[0].arcAngle, std::numbers::pi);
    c.AddEdge(0, 0, true, 1e-7);
    // Writes into the element and memo already filled by the open contour, so counts and handles
    // must be replaced. The closing coordinate raises nCoords from 4 to 5 but brings no new id,
    // and entry 0 of the ids stays 4.
    c.GetElementAndMemo(pl, pm);  // closed: the first vertex again
    EXPECT_EQ(pl.polyLine.poly.nCoords, 5);
    EXPECT_EQ((*pm.coords)[5].x, 0);
    EXPECT_EQ((*pm.coords)[5].y, 0);
    EXPECT_EQ((*pm.vertexIDs)[5], 1u);
    EXPECT_EQ((*pm.vertexIDs)[0], 4u);
    ACAPI_DisposeElemMemoHdls(&pm);
}

// One table says which element kinds carry a polygon: every kind whose record
// holds one, and no other (markers without an outline, lines, objects ...).
TEST(PolygonOfElement, EveryKindWithAPolygonInItsRecordAndNoOther)
{
    // Zeroed once and changed only in its type from then on, so the answer has to depend on the
    // type alone.
    API_Element e;
    std::memset(&e, 0, sizeof e);
    const struct {
        API_ElemTypeID type;
        const API_Polygon* poly;
    } withPolygon[] = {
        {API_ElemType_Wall, &e.wall.poly},
        {API_ElemType_Slab, &e.slab.poly},
        {API_ElemType_Roof, &e.roof.poly},
        {API_ElemType_Mesh, &e.mesh.poly},
        {API_ElemType_Zone, &e.zone.poly},
        {API_ElemType_Hatch, &e.hatch.poly},
        {API_ElemType_PolyLine, &e.polyLine.poly},
        {API_ElemType_Drawing, &e.drawing.poly},
        {API_ElemType_Detail, &e.detail.poly},
        {API_ElemType_InteriorElevation, &e.interiorElevation.poly},
        {API_ElemType_Worksheet, &e.worksheet.poly},
    };
    for (std::int32_t t = API_ElemType_None; t <= API_ElemType_Last; ++t) {
        e.header.typeID = static_cast<API_ElemTypeID>(t);
        const API_Polygon* expected = nullptr;
        for (const auto& c : withPolygon)
            if (c.type == t)
                expected = c.poly;
        // Compares addresses, not contents: all the polygons are zero here, and only the address
        // shows that the right member was picked. Kinds missing from the table must give null, in
        // the const overload too.
        EXPECT_EQ(VF_PolygonOfElement(e), expected) << "type " << t;
        EXPECT_EQ(VF_PolygonOfElement(static_cast<const API_Element&>(e)), expected) << "type " << t;
    }
}

}  // namespace
