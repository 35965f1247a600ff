// Drawn contours turned into survey points and break lines through the
// contour command of a project without a terrain, and such points and lines
// edited together.
#include "tests/addon/2_sites/terrain/TerrainFixture.hpp"

#include "addon/2_sites/base/BaseCls.hpp"
#include "addon/2_sites/terrain/ContourLine.hpp"

#include <random>
#include <set>

namespace {

using HostScript::Act::Click;
using HostScript::Act::TypeReal;

// The tests draw plain lines, queue the answers the dialog will get, run the contour command and
// read the results back as hotspots and lines picked by their entity. The selection and the queued
// answers have to be in place before the command starts. One test skips host and dialog and hands
// segment lists straight to MakeNet, which shows the joining and dropping of segments by itself.
// Plane supplies both the levels typed in and the heights expected back, so the two sides can't
// drift apart.
double Plane(double x) { return 100 + 0.1 * x; }

class ContourElemsTest : public TerrainFixture {
protected:
    void SetUp() override
    {
        TerrainFixture::SetUp();
        gMain.contourLineData.layer = 1;
        gMain.pointData.codeNumber = 1;
    }
    // The contour command on the selected drawing, with the level typed.
    void Convert(const std::vector<API_Guid>& drawn, double level, short button = 1)
    {
        Host().UserSelect(drawn);
        // Item 8 takes the level. Button 1 converts; the cancel test passes 2.
        HostScript::ExpectDialog(32566, {TypeReal(8, level), Click(button)});
        gMain.ContourLines();
        Host().EndAction();
        // Leaves nothing selected, so a later command works only on what its own test selects.
        Host().UserSelect({});
    }
    std::vector<API_Element> Points() { return Elements(EntPoint, API_ElemType_Hotspot); }
    std::vector<API_Element> Lines() { return Elements(EntConstraint, API_ElemType_Line); }
    static double Level(const API_Element& p)
    {
        // The level lives in the point's user data; the hotspot's own height stays 0.
        UserData ud;
        EXPECT_TRUE(ud.FromEntity(EntPoint, p.header, false));
        return ud.level;
    }
    // Every break line ends exactly on two survey points.
    void ExpectLinesOnPoints()
    {
        // Coordinates are compared exactly, with no tolerance: a line ending even 1e-9 beside its
        // point fails. A point that no line reaches is not noticed here.
        std::set<std::pair<double, double>> at;
        for (const API_Element& p : Points())
            at.insert({p.hotspot.pos.x, p.hotspot.pos.y});
        for (const API_Element& l : Lines()) {
            EXPECT_TRUE(at.count({l.line.begC.x, l.line.begC.y})) << l.line.begC.x << " " << l.line.begC.y;
            EXPECT_TRUE(at.count({l.line.endC.x, l.line.endC.y})) << l.line.endC.x << " " << l.line.endC.y;
        }
    }
};

TEST_F(ContourElemsTest, ContoursOfAPlaneRebuildThePlane)
{
    // The plane z = 100 + 0.1 x has straight contours x = c; each is drawn as
    // two lines, the second backwards, and converted at its own level.
    for (double c : {0.0, 10.0, 20.0, 30.0, 40.0})
        Convert({Host().AddLine({c, 0}, {c, 15}), Host().AddLine({c, 30}, {c, 15})}, Plane(c));
    // The two halves of a contour meet at y = 15, so each contour gives points at y = 0, 15 and
    // 30: 5 x 3 points and 5 x 2 lines.
    ASSERT_EQ(Points().size(), 15u);
    ASSERT_EQ(Lines().size(), 10u);
    ExpectLinesOnPoints();
    for (const API_Element& p : Points()) {
        EXPECT_EQ(Level(p), Plane(p.hotspot.pos.x));
        EXPECT_EQ(p.hotspot.height, 0);
        EXPECT_NE(p.header.groupGuid, APINULLGuid);
    }
    // Only the converted elements are left: the drawing is gone.
    EXPECT_EQ(Host().ElementCount(), 25u);

    // The outline's corners are end points of the contours x = 0 and x = 40.
    RectOutline(0, 0, 40, 30);
    BuildTerrain();
    API_Element mesh = Elements(EntTerrain, API_ElemType_Mesh).at(0);
    BaseCls base;
    ASSERT_TRUE(base.FillTerrainData(mesh, true));
    // The fixed seed repeats the engine's sequence on each run, and the ranges keep every probe
    // half a unit inside the outline.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> ux(0.5, 39.5), uy(0.5, 29.5);
    for (int i = 0; i < 12; ++i) {
        API_Coord p{ux(rng), uy(rng)};
        double z = 0;
        bool ok = false;
        // The command's lambda returns NoError whatever happens, so the outcome of HeightPoint has
        // to come out through ok.
        ACAPI_CallUndoableCommand("probe", [&] {
            ok = base.HeightPoint(p, z);
            return NoError;
        });
        ASSERT_TRUE(ok);
        // Any triangulation with its vertices on a plane reproduces that plane, so the tolerance
        // covers rounding only: x = 12.5 expects 101.25.
        EXPECT_NEAR(z, Plane(p.x), 1e-9) << p.x << " " << p.y;
    }
}

TEST_F(ContourElemsTest, SegmentsBecomeANetOfLinesEndingOnSharedPoints)
{
    // The last three numbers count segments left out, by reason. In each row they add up with
    // lines to the segments given: the last row has 4 = 2 + 1 + 1.
    struct Case {
        const char* name;
        std::vector<VF_Segment2D> segs;
        std::size_t lines, points;
        long noLength, twice, crossing;
    };
    const std::vector<Case> cases = {
        {"A-B and C-B", {{{0, 0}, {5, 0}}, {{5, 5}, {5, 0}}}, 2, 3, 0, 0, 0},
        {"closed rectangle", {{{0, 0}, {4, 0}}, {{4, 0}, {4, 3}}, {{4, 3}, {0, 3}}, {{0, 3}, {0, 0}}}, 4, 4, 0, 0, 0},
        {"two open contours", {{{0, 0}, {1, 0}}, {{1, 0}, {2, 1}}, {{0, 5}, {3, 5}}}, 3, 5, 0, 0, 0},
        {"ends 1e-8 apart share a point", {{{0, 0}, {1, 0}}, {{1 + 1e-8, 1e-8}, {2, 0}}}, 2, 3, 0, 0, 0},
        // Within the chaining tolerance but beyond 1e-7: still one vertex, so
        // no line ends beside its point.
        {"ends 3e-5 apart share a point", {{{0, 0}, {1, 0}}, {{1 + 3e-5, 0}, {2, 0}}}, 2, 3, 0, 0, 0},
        {"gap beyond the tolerance", {{{0, 0}, {1, 0}}, {{1.001, 0}, {2, 0}}}, 2, 4, 0, 0, 0},
        {"figure eight through a vertex",
         {{{0, 0}, {2, 2}}, {{2, 2}, {0, 4}}, {{0, 4}, {0, 0}}, {{2, 2}, {4, 0}}, {{4, 0}, {4, 4}}, {{4, 4}, {2, 2}}},
         6, 5, 0, 0, 0},
        {"figure eight crossing inside a segment",
         {{{0, 0}, {4, 4}}, {{4, 4}, {4, 0}}, {{4, 0}, {0, 4}}, {{0, 4}, {0, 0}}}, 3, 4, 0, 0, 1},
        {"no length and drawn twice", {{{0, 0}, {3, 0}}, {{3, 0}, {3, 0}}, {{3, 0}, {0, 0}}, {{3, 0}, {3, 2}}}, 2, 3, 1,
         1, 0},
    };
    for (const Case& c : cases) {
        VF_List<VF_Segment2D> list;
        for (const VF_Segment2D& s : c.segs)
            list.AddData(s, -1);
        const ContourElemsDetail::Net net = ContourElemsDetail::MakeNet(list);
        EXPECT_EQ(net.lines.size(), c.lines) << c.name;
        EXPECT_EQ(net.points.size(), c.points) << c.name;
        EXPECT_EQ(net.noLength, c.noLength) << c.name;
        EXPECT_EQ(net.twice, c.twice) << c.name;
        EXPECT_EQ(net.crossing, c.crossing) << c.name;
        // A line is a pair of indices into net.points, so both must be in range, and they must
        // differ or the line would have no length.
        for (const auto& [a, b] : net.lines) {
            EXPECT_LT(a, net.points.size()) << c.name;
            EXPECT_LT(b, net.points.size()) << c.name;
            EXPECT_NE(a, b) << c.name;
        }
    }
}

TEST_F(ContourElemsTest, AFigureEightConvertsWhatChainsAndKeepsTheDrawingWithAReport)
{
    // Cleared first, so the text searched for below can only come from this conversion.
    Host().ClearReport();
    // A closed bow tie: its second diagonal crosses the first inside both.
    const std::vector<API_Guid> drawn = {Host().AddLine({0, 0}, {4, 4}), Host().AddLine({4, 4}, {4, 0}),
                                         Host().AddLine({4, 0}, {0, 4}), Host().AddLine({0, 4}, {0, 0})};
    Convert(drawn, 12.5);
    // The diagonals cross at (2, 2), which is an end of neither, so one is left out; the other
    // three lines still use all four corners.
    EXPECT_EQ(Lines().size(), 3u);
    EXPECT_EQ(Points().size(), 4u);
    ExpectLinesOnPoints();
    for (const API_Guid& g : drawn) {
        API_Element e{};
        e.header.guid = g;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError) << "the drawing stays";
    }
    bool said = false;
    for (const auto& line : Host().ReportLines())
        said = said || line.text.find("1 crossing another") != std::string::npos;
    EXPECT_TRUE(said);
}

TEST_F(ContourElemsTest, CodesRunOnAndWrapAndCancelMakesNothing)
{
    gMain.pointData.codeNumber = 99998;
    const std::vector<API_Guid> drawn = {Host().AddLine({0, 0}, {5, 0}), Host().AddLine({5, 0}, {5, 5})};
    // Taken after drawing, so equality also proves that cancelling left the drawn lines alone.
    const std::string before = Snapshot();
    // A copy, to show that the 7 typed before cancelling is not kept.
    const ContourElemsData stored = gMain.contourElemsData;
    Convert(drawn, 7, 2);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(gMain.contourElemsData.level, stored.level);

    Convert(drawn, 7);
    std::set<long long> numbers;
    for (const API_Element& p : Points()) {
        UserData ud;
        ASSERT_TRUE(ud.FromEntity(EntPoint, p.header, false));
        numbers.insert(ud.number);
        EXPECT_EQ(ud.level, 7);
    }
    // Three points starting at 99998 take 99998, 99999 and 0, which leaves 1 as the next code.
    EXPECT_EQ(numbers, (std::set<long long>{99998, 99999, 0}));
    EXPECT_EQ(gMain.pointData.codeNumber, 1);
    EXPECT_EQ(gMain.contourElemsData.level, 7);
}

TEST_F(ContourElemsTest, SelectedPointsAndLinesTakeOnlyTheChangedFields)
{
    Convert({Host().AddLine({0, 0}, {5, 0}), Host().AddLine({5, 0}, {5, 5})}, 3);
    std::vector<API_Guid> sel;
    for (const API_Element& e : Points())
        sel.push_back(e.header.guid);
    for (const API_Element& e : Lines())
        sel.push_back(e.header.guid);
    // Read before any edit, as the reference for the last check.
    const short linePen = Lines().at(0).line.pen;
    // The level only: every point's record changes, no element's pen.
    Host().UserSelect(sel);
    HostScript::ExpectDialog(32566, {TypeReal(8, 9.25), Click(1)});
    gMain.ContourLines();
    Host().EndAction();
    for (const API_Element& p : Points())
        EXPECT_EQ(Level(p), 9.25);
    // A change below the tolerance is no change.
    Host().UserSelect(sel);
    // The comparison below is exact, so storing the typed 9.25 + 1e-8 would fail it. The pen in
    // item 12 is a real change made in the same dialog, and it must reach the points but not the
    // lines.
    HostScript::ExpectDialog(32566, {TypeReal(8, 9.25 + 1e-8), HostScript::Act::TypeLong(12, 7), Click(1)});
    gMain.ContourLines();
    Host().EndAction();
    for (const API_Element& p : Points()) {
        EXPECT_EQ(Level(p), 9.25);
        EXPECT_EQ(p.hotspot.pen, 7);
    }
    for (const API_Element& l : Lines())
        EXPECT_EQ(l.line.pen, linePen);
}

}  // namespace
