/*
 * Checks how a hatch's outline becomes a list of points, how that list is cut down to the points
 * lying on survey points, and how a list becomes a hatch again. The fixture places hotspots and
 * links a level to them, which makes them survey points; the matching then finds them by position
 * and hands their level over as z. A closed list repeats its first point at the end, and most
 * checks turn on that closing point being neither lost nor doubled. The indexed matching is also
 * compared with a plain scan over the same points.
 */
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/HatchPointTools.hpp"
#include "framework/geometry/SegmentationData.hpp"
#include "tests/addon/StoreFixture.hpp"

#include <cmath>
#include <numbers>
#include <random>

namespace {

class HatchPointToolsTest : public StoreFixture {
protected:
    // A hotspot alone does not count as a survey point; the linked UserData makes it one. The
    // level given here is the z a matched coordinate ends up with.
    API_Guid SurveyPoint(double x, double y, double level)
    {
        const API_Guid g = host.AddHotspot(x, y);
        API_Element e = Element(g);
        InStep([&] {
            UserData ud;
            ud.level = level;
            EXPECT_TRUE(ud.LinkEntity(EntPoint, e.header));
        });
        return g;
    }
    // Position -1 appends, so the list keeps the order of the braces, on which the closing point
    // depends.
    template <class C>
    static VF_List<C> List(std::initializer_list<C> items)
    {
        VF_List<C> l;
        for (const C& c : items)
            l.AddData(c, -1);
        return l;
    }
};

// Five digits are a minimum, not a limit: 100000 keeps all six.
TEST(PointCodeTest, PadsToFiveDigits)
{
    const std::pair<long, const char*> cases[] = {{0, "00000"}, {7, "00007"},   {12, "00012"},
                                                  {99999, "99999"}, {100000, "100000"}, {123456, "123456"}};
    for (auto [n, text] : cases)
        EXPECT_STREQ(PointCode(n).ToCStr(VF_String::EncASCII).Get(), text) << n;
}

TEST_F(HatchPointToolsTest, HatchContourComesBackClosedOnce)
{
    API_Guid h = host.AddPolygonElement(API_ElemType_Hatch, {{0, 0}, {4, 0}, {4, 3}, {0, 3}, {0, 0}});
    API_Element e = Element(h);
    VF_List<API_Coord3D> out;
    ASSERT_TRUE(CosFromHatch(e.header, out));
    ASSERT_EQ(out.GetCount(), 5);
    EXPECT_EQ(out[2].x, 4);
    EXPECT_EQ(out[2].y, 3);
    EXPECT_EQ(out[4].x, 0);
    EXPECT_EQ(out[4].z, 0);
    // A failed read must also empty the list, which still holds the five points of the read
    // before.
    API_Elem_Head missing = e.header;
    missing.guid = APINULLGuid;
    EXPECT_FALSE(CosFromHatch(missing, out));
    EXPECT_EQ(out.GetCount(), 0);
}

TEST_F(HatchPointToolsTest, ArcsOfTheOuterContourComeAsChordsAndHolesStayOut)
{
    // 0 ... 4 x 0 ... 3, its right edge an arc of 90 degrees bulging east, and
    // a hole.
    const SegmentationData saved = gSegmentation;
    // The number of chords depends on this global, so it is set for the call and put back
    // afterwards. With these values the arc gives six chords.
    gSegmentation = SegmentationData{true, 1.0, 6};
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.typeID = API_ElemType_Hatch;
    e.header.layer = 1;
    HostModel::MemoData memo;
    // Index 0 is a filler, as the contours count from 1: the outline is 1 to 5, the hole 6 to 9,
    // and pends holds the last index of each. The arc runs from point 3, (4, 3), to point 4, (4,
    // 0).
    memo.coords = {{0, 0}, {0, 0}, {0, 3}, {4, 3}, {4, 0}, {0, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 1}};
    memo.pends = {0, 5, 9};
    memo.parcs = {{3, 4, -std::numbers::pi / 2}};
    e.hatch.poly = {9, 2, 1, 0};
    API_Element hatch = Element(host.AddElement(e, memo));
    VF_List<API_Coord> out;
    ASSERT_TRUE(CosFromHatch(hatch.header, out));
    gSegmentation = saved;
    // Four corners, five chord points after (4, 3), the closing point.
    ASSERT_EQ(out.GetCount(), 10);
    EXPECT_EQ(out[2].x, 4);
    EXPECT_EQ(out[2].y, 3);
    EXPECT_EQ(out[8].x, 4);
    EXPECT_EQ(out[8].y, 0);
    // Half the chord is 1.5 and half the angle 45 degrees, so the radius is about 2.121 and the
    // centre lies 1.5 west of the edge, at (2.5, 1.5).
    const double r = 1.5 / std::sin(std::numbers::pi / 4);
    for (long i = 3; i <= 8; ++i) {
        EXPECT_NEAR(std::hypot(out[i].x - 2.5, out[i].y - 1.5), r, 1e-12) << i;
        EXPECT_GT(out[i].x, 4 - 1e-12);
        EXPECT_LT(out[i].y, out[i - 1].y);
    }
}

TEST_F(HatchPointToolsTest, KeepsThePointsOnSurveyPointsAndClosesAgain)
{
    SurveyPoint(4, 0, 11);
    SurveyPoint(4, 3 + 5e-8, 12);
    SurveyPoint(0, 0, 10);
    host.AddHotspot(0, 3);  // a plain hotspot is no survey point
    auto closed = List<API_Coord3D>({{0, 0, 5}, {4, 0, 5}, {4, 3, 5}, {0, 3, 5}, {0, 0, 5}});
    RemoveCosNoPointEntities(closed);
    // (0, 3) drops out, three corners stay with their z of 5 replaced by the levels, and the first
    // is repeated as the closing point.
    ASSERT_EQ(closed.GetCount(), 4);
    EXPECT_EQ(closed[0].z, 10);
    EXPECT_EQ(closed[1].z, 11);
    EXPECT_EQ(closed[2].y, 3 + 5e-8);  // moved onto the survey point
    EXPECT_EQ(closed[2].z, 12);
    EXPECT_EQ(closed[3].x, 0);
    EXPECT_EQ(closed[3].z, 10);

    // An open list keeps its last point: only a repeated first point is a closing point.
    auto open = List<API_Coord>({{0, 3}, {0, 0}, {4, 0}});
    RemoveCosNoPointEntities(open);
    // (0, 3) goes, (0, 0) and (4, 0) stay, and a closing (0, 0) is added: an open list comes back
    // closed too.
    ASSERT_EQ(open.GetCount(), 3);
    EXPECT_EQ(open[1].x, 4);
    EXPECT_EQ(open[2].x, 0);
    EXPECT_EQ(open[2].y, 0);
    VF_List<API_Coord> empty;
    RemoveCosNoPointEntities(empty);
    EXPECT_EQ(empty.GetCount(), 0);
}

TEST_F(HatchPointToolsTest, WithoutSurveyPointsTheListEmpties)
{
    host.AddHotspot(0, 0);
    auto l = List<API_Coord>({{0, 0}, {1, 0}, {0, 0}});
    RemoveCosNoPointEntities(l);
    // With nothing matched, no closing point is added either.
    EXPECT_EQ(l.GetCount(), 0);
}

TEST_F(HatchPointToolsTest, IndexedMatchingAgreesWithTheScan)
{
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> grid(0, 30);
    for (int i = 0; i < 200; ++i)
        SurveyPoint(grid(rng) * 0.5, grid(rng) * 0.5, i);
    SurveyPoint(3, 3, -1);  // a second point on a spot: the first one noted wins
    // Some coordinates just off a point on either side, so that the point
    // lies in a neighbouring cell of the coordinate's own.
    VF_List<API_Coord3D> a;
    for (int i = 0; i < 300; ++i)
        a.AddData({grid(rng) * 0.5 + (i % 3 == 0 ? 4e-8 : 0), grid(rng) * 0.5 - (i % 3 == 1 ? 4e-8 : 0), 0}, -1);
    // Copied before the first call, since each form changes its list in place.
    VF_List<API_Coord3D> b = a, c = a;
    RemoveCosNoPointEntities(a);
    HatchPointDetail::RemoveCosNoPointEntitiesPlain(b);
    // The form that takes the points read once by the caller.
    std::vector<TerrainCommon::SurveyPoint> read;
    TerrainCommon::AllSurveyPoints(read);
    RemoveCosNoPointEntities(c, read);
    ASSERT_EQ(a.GetCount(), b.GetCount());
    ASSERT_EQ(c.GetCount(), b.GetCount());
    // Guards against agreement on lists that are empty or nearly so.
    ASSERT_GT(a.GetCount(), 10);
    for (long i = 0; i < a.GetCount(); ++i) {
        EXPECT_EQ(a[i].x, b[i].x);
        EXPECT_EQ(a[i].z, b[i].z);
        EXPECT_EQ(c[i].x, b[i].x);
        EXPECT_EQ(c[i].y, b[i].y);
        EXPECT_EQ(c[i].z, b[i].z);
    }
}

TEST_F(HatchPointToolsTest, CreatedHatchDropsARepeatedPoint)
{
    InStep([&] {
        auto l = List<API_Coord>({{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
        HatchData settings;
        settings.layer = 1;
        settings.fill = 65;
        settings.contourPen = 13;
        settings.id = VF_String("OUTLINE", VF_String::EncASCII);
        API_Element hatch;
        ASSERT_TRUE(CreateHatchSimple(l, settings, hatch));
        // Six points went in with (2, 0) doubled; five remain, the closing point included.
        EXPECT_EQ(hatch.hatch.poly.nCoords, 5);
        EXPECT_EQ(hatch.hatch.contPen, 13);
        VF_List<API_Coord> back;
        ASSERT_TRUE(CosFromHatch(hatch.header, back));
        EXPECT_EQ(back.GetCount(), 5);
    });
}

}  // namespace
