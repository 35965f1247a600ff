/*
 * Selects elements in the simulated host and checks the segments and element headers that
 * SelectedEntitiesToSegms makes of them. Straight lines pass directly, while curved elements first
 * bring up dialog 32536, whose script has to be queued before the run. OK in that dialog writes
 * the global gSegmentation, which later runs read again, so the fixture sets it before and after
 * each test. The last tests compare the indexed crossing test with the plain one and check the
 * lookups for existing elements and for crossed break lines.
 */
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/SelectedSegms.hpp"
#include "tests/addon/StoreFixture.hpp"

#include "framework/geometry/SegmentationData.hpp"
#include "host/answers/Answers.hpp"
#include "host/dg/DialogManager.hpp"
#include "host/dg/Hooks.hpp"
#include "host/dg/Resources.hpp"

#include <cmath>
#include <random>

namespace {

using HostScript::Act::Choose;
using HostScript::Act::Click;
using HostScript::Act::TypeLong;
using HostScript::Act::TypeReal;

class SelectedSegmsTest : public StoreFixture {
protected:
    void SetUp() override
    {
        // By count, with a chord length of 1.0 and 36 chords. The tests that only click OK rely on
        // these values.
        gSegmentation = {true, 1.0, 36};
        // The dialog comes from the add-on's resources, whatever ran before.
        ASSERT_TRUE(HostResources::LoadFolder(LANTOVA_SOURCE_DIR "/resources"));
    }
    void TearDown() override
    {
        // The setting is global and would otherwise carry a test's last OK into whatever runs
        // next.
        gSegmentation = {true, 1.0, 36};
        StoreFixture::TearDown();
    }
    // Angles are in radians. A ratio other than 1 makes the arc an ellipse.
    API_Guid Arc(double cx, double cy, double r, double beg, double end, bool whole, double ratio = 1.0,
                 API_ElemTypeID type = API_ElemType_Arc)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.typeID = type;
        e.header.layer = 1;
        e.arc.origC = {cx, cy};
        e.arc.r = r;
        e.arc.ratio = ratio;
        e.arc.begAng = beg;
        e.arc.endAng = end;
        e.arc.whole = whole;
        return host.AddElement(e);
    }
    // The host keeps a direction for each spline point, so one is made up here from the
    // neighbours: parallel to the line between them and a third of its length. For (3, 2) between
    // (0, 0) and (6, 0) that gives length 2 and angle 0.
    API_Guid Spline(std::vector<API_Coord> pts)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.typeID = API_ElemType_Spline;
        e.header.layer = 1;
        HostModel::MemoData memo;
        memo.coords = pts;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            // The first and last points have one neighbour only and stand in for the missing one
            // themselves, which also keeps the index inside the list.
            const API_Coord a = pts[i == 0 ? 0 : i - 1], b = pts[i + 1 < pts.size() ? i + 1 : i];
            const double len = std::hypot(b.x - a.x, b.y - a.y) / 3;
            memo.bezierDirs.push_back({len, len, std::atan2(b.y - a.y, b.x - a.x)});
        }
        return host.AddElement(e, memo);
    }
    bool Run(VF_List<VF_Segment2D>& segs, VF_List<API_Elem_Head>& heads)
    {
        return SelectedEntitiesToSegms(true, true, segs, heads);
    }
};

TEST_F(SelectedSegmsTest, LinesNeedNoDialogAndACrossingLineKeepsOnlyItsHeader)
{
    const API_Guid a = host.AddLine({0, 0}, {10, 0});
    const API_Guid b = host.AddLine({5, -5}, {5, 5});   // crosses a
    const API_Guid c = host.AddLine({10, 0}, {10, 5});  // meets a at its end: kept
    // All three headers arrive but only two segments: b cuts a at (5, 0), inside both lines,
    // whereas c merely shares the end (10, 0).
    host.Select({a, b, c});
    VF_List<VF_Segment2D> segs;
    VF_List<API_Elem_Head> heads;
    ASSERT_TRUE(Run(segs, heads));
    EXPECT_EQ(segs.GetCount(), 2);
    EXPECT_EQ(heads.GetCount(), 3);
}

TEST_F(SelectedSegmsTest, CircleByCount36GivesThirtySixChordsEndingOnIt)
{
    host.Select({Arc(3, 4, 2, 0, 0, true, 1.0, API_ElemType_Circle)});
    HostScript::ExpectDialog(32536, {Click(1)});
    VF_List<VF_Segment2D> segs;
    VF_List<API_Elem_Head> heads;
    ASSERT_TRUE(Run(segs, heads));
    ASSERT_EQ(segs.GetCount(), 36);
    EXPECT_EQ(heads.GetCount(), 1);
    for (long i = 0; i < segs.GetCount(); ++i) {
        EXPECT_NEAR(std::hypot(segs[i].end.x - 3, segs[i].end.y - 4), 2, 1e-9);
        // Adding 35 modulo 36 steps back by one and wraps from 0 to 35, so the first chord is also
        // held against the last and the ring must close.
        EXPECT_NEAR(segs[i].start.x, segs[(i + 35) % 36].end.x, 1e-9);
    }
}

TEST_F(SelectedSegmsTest, CancelDeliversNothingAndEllipsesAndNullArcsGiveNoSegments)
{
    const API_Guid ellipse = Arc(0, 0, 2, 0, 1, false, 0.5);
    // The sweep of 1e-6 on radius 2 is an arc about 2e-6 long, too short for a chord.
    const API_Guid zero = Arc(0, 0, 2, 1, 1 + 1e-6, false);
    const API_Guid line = host.AddLine({0, 0}, {1, 1});
    host.Select({ellipse, zero, line});
    HostScript::ExpectDialogCancel(32536);
    VF_List<VF_Segment2D> segs;
    VF_List<API_Elem_Head> heads;
    // Cancel still returns true and shows only in the empty lists. Even the line, which needs no
    // chords, is held back.
    ASSERT_TRUE(Run(segs, heads));
    EXPECT_EQ(segs.GetCount(), 0);
    EXPECT_EQ(heads.GetCount(), 0);

    HostScript::ExpectDialog(32536, {Click(1)});
    ASSERT_TRUE(Run(segs, heads));
    EXPECT_EQ(segs.GetCount(), 1);  // the line; the ellipse and the null arc give none
    ASSERT_EQ(heads.GetCount(), 2);  // the line and the null arc
    // The line's header comes first although the arc stands before it in the selection. The
    // ellipse leaves no header at all.
    EXPECT_EQ(heads[1].guid, zero);
}

TEST_F(SelectedSegmsTest, SplineChordsRunFromFirstToLastPointAndABadSettingGivesNone)
{
    host.Select({Spline({{0, 0}, {3, 2}, {6, 0}, {9, 2}})});
    HostScript::ExpectDialog(32536, {TypeLong(6, 10), Click(1)});
    VF_List<VF_Segment2D> segs;
    VF_List<API_Elem_Head> heads;
    ASSERT_TRUE(Run(segs, heads));
    ASSERT_GE(segs.GetCount(), 9);
    // These comparisons are exact on purpose: the chain must start and end on the given points
    // themselves, not on computed ones close to them.
    EXPECT_EQ(segs[0].start.x, 0);
    EXPECT_EQ(segs[segs.GetCount() - 1].end.x, 9);
    EXPECT_EQ(segs[segs.GetCount() - 1].end.y, 2);

    // A count below 1 or a length of 0 or less is refused by OK: the user
    // can only cancel, which delivers nothing and keeps the setting.
    for (auto actions : {std::vector<HostScript::DialogAction>{TypeLong(6, 0), Click(1)},
                         std::vector<HostScript::DialogAction>{Choose(8), TypeReal(9, 0), Click(1)},
                         std::vector<HostScript::DialogAction>{Choose(8), TypeReal(9, -1), Click(1)}}) {
        VF_List<VF_Segment2D> none;
        HostScript::ExpectDialog(32536, actions, true);
        ASSERT_TRUE(Run(none, heads));
        EXPECT_EQ(none.GetCount(), 0);
        // Result 2 is the Cancel button, which shows that the OK before it did not close the
        // dialog.
        EXPECT_EQ(HostDialogs::ModalRuns().back().result, 2);
    }
    // The 10 comes from the first OK of this test. The switch to length made in the refused runs
    // was dropped with them.
    EXPECT_TRUE(gSegmentation.byCount);
    EXPECT_EQ(gSegmentation.chordCount, 10);
    // A usable length is taken.
    HostScript::ExpectDialog(32536, {Choose(8), TypeReal(9, 2.5), Click(1)});
    VF_List<VF_Segment2D> byLength;
    ASSERT_TRUE(Run(byLength, heads));
    EXPECT_GT(byLength.GetCount(), 0);
    EXPECT_FALSE(gSegmentation.byCount);
}

TEST_F(SelectedSegmsTest, PolylineArcsBecomeChordsAndRepeatedVerticesNoSegment)
{
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.typeID = API_ElemType_PolyLine;
    e.header.layer = 1;
    HostModel::MemoData memo;
    // Vertices count from 1 and entry 0 is only a filler, so six entries make five vertices. The
    // arc from 3 to 4 therefore runs from (4, 0) to (8, 0) with a quarter turn, and vertices 2 and
    // 3 are the repeated pair.
    memo.coords = {{0, 0}, {0, 0}, {4, 0}, {4, 0}, {8, 0}, {8, 4}};
    memo.pends = {0, 5};
    memo.parcs = {{3, 4, M_PI / 2}};
    e.polyLine.poly = {5, 1, 1, 0};
    host.Select({host.AddElement(e, memo)});
    HostScript::ExpectDialog(32536, {TypeLong(6, 4), Click(1)});
    VF_List<VF_Segment2D> segs;
    VF_List<API_Elem_Head> heads;
    ASSERT_TRUE(Run(segs, heads));
    // 0-4 straight, 4-4 skipped, 4-8 an arc in 4 chords, 8-(8,4) straight.
    EXPECT_EQ(segs.GetCount(), 6);
    for (long i = 0; i < segs.GetCount(); ++i)
        EXPECT_GT(std::hypot(segs[i].end.x - segs[i].start.x, segs[i].end.y - segs[i].start.y), 1e-7);
}

TEST_F(SelectedSegmsTest, IndexedCrossingTestAgreesWithThePlainOne)
{
    // The fixed seed gives the same lines on each run, so a difference between the two tests can
    // be reproduced.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0, 100);
    std::vector<API_Guid> sel;
    for (int i = 0; i < 300; ++i) {
        const double x = u(rng), y = u(rng);
        sel.push_back(host.AddLine({x, y}, {x + u(rng) / 10, y + u(rng) / 10}));
    }
    sel.push_back(host.AddLine({-10, 50}, {110, 50}));  // a long one over many cells
    host.Select(sel);
    VF_List<VF_Segment2D> a, b;
    // A segment already in the list stands in the way of the selected ones; the long line crosses
    // it at (50, 50). Both runs start from equal lists.
    a.AddData({{50, -10}, {50, 110}}, -1);  // what the list held before
    b = a;
    VF_List<API_Elem_Head> ha, hb;
    ASSERT_TRUE(SelectedEntitiesToSegms(true, true, a, ha));
    ASSERT_TRUE(SegmsDetail::SelectedEntitiesToSegmsPlain(true, true, b, hb));
    ASSERT_EQ(a.GetCount(), b.GetCount());
    // 302 would be the segment from before plus all 301 selected lines. Without any drop the
    // comparison would prove little.
    ASSERT_LT(a.GetCount(), 302);  // some were dropped
    for (long i = 0; i < a.GetCount(); ++i)
        EXPECT_EQ(a[i].start.x, b[i].start.x);
}

TEST_F(SelectedSegmsTest, ElementExistAndBreakLineCrossing)
{
    API_Guid line = host.AddLine({0, 0}, {10, 0});
    API_Element e = Element(line);
    InStep([&] {
        UserData ud;
        EXPECT_TRUE(ud.LinkEntity(EntConstraint, e.header));
    });
    host.AddLine({0, 5}, {10, 5});  // not a break line
    API_Coord3D a{5, -1, 0}, b{5, 1, 0}, onEnd{10, 0, 0}, c{10, 7, 0}, d{5, 4, 0}, f{5, 6, 0};
    // The first pair crosses the break line at (5, 0). The second only touches its end at (10, 0),
    // which does not count. The third crosses the plain line at (5, 5), which was never linked as
    // a break line.
    EXPECT_TRUE(ConstraintIntersect(a, b, true));
    EXPECT_FALSE(ConstraintIntersect(onEnd, c, true));
    EXPECT_FALSE(ConstraintIntersect(d, f, true));

    EXPECT_TRUE(ElementExist(line));
    // The direct lookup and the scan must give the same answer, both before and after the
    // deletion.
    EXPECT_TRUE(SegmsDetail::ElementExistByScan(line));
    host.Select({line});
    ASSERT_EQ(host.UserDeleteSelection(), NoError);
    EXPECT_FALSE(ElementExist(line));
    EXPECT_FALSE(SegmsDetail::ElementExistByScan(line));
    API_Guid null = APINULLGuid;
    EXPECT_FALSE(ElementExist(null));
}

}  // namespace
