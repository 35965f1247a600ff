#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/3_import/base/BaseFile.hpp"
#include "framework/core/VF_Element.hpp"
#include "tests/addon/StoreFixture.hpp"

#include "host/answers/Answers.hpp"
#include "host/dg/FolderDialog.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* const kSlotNames[kNotifySlotCount] = {
    "road", "section", "railway", "ditch", "digging", "band19", "sidewalk", "contour", "building", "basin",
    "paint", "wall", "obstacle", "bridge", "gradient", "terrain", "point", "cEdit", "cCopy", "cIntersects"};

// Fake handlers in every slot: each records its name, the event and the heads
// it was given, and answers what the test says.
class NotifyTest : public StoreFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InstallNotifyHandlers());
        for (int s = 0; s < kNotifySlotCount; ++s)
            gNotifyHandlers[s] = [this, s](API_ElementDBEventID e, VF_List<API_Elem_Head>& heads, Notify& n) {
                calls.push_back(kSlotNames[s]);
                events.push_back(e);
                counts.push_back(heads.GetCount());
                creating.push_back(gIsCreating);
                if (s == SlotTerrain && e == APINotifyElement_Edit)
                    seenEdit = n.editPars;
                if (s == SlotPoint)
                    for (long i = 0; i < heads.GetCount(); ++i)
                        if (const API_Element* p = n.parents.Find(heads[i].guid))
                            parentX.push_back({heads[i].guid, p->hotspot.pos.x});
                if (s == SlotTerrain && setError)
                    n.error = true;
                return s != failAt;
            };
        gNotifyServices.hideOperators = [] { ++hidden; };
        gNotifyServices.showError = [](int code) { alerts.push_back(code); };
        gNotifyServices.coordReset = [] { ++coordResets; };
        hidden = 0;
        alerts.clear();
        coordResets = 0;
        AllowAnyLibraryIndex();
    }
    void TearDown() override
    {
        for (auto& h : gNotifyHandlers)
            h = nullptr;
        gNotifyServices = NotifyServices();
        gIsCreating.Clear();
        StoreFixture::TearDown();
    }
    API_Guid Tagged(API_Guid g, Entities kind)
    {
        API_Element e = Element(g);
        InStep([&] {
            UserData ud;
            EXPECT_TRUE(ud.LinkEntity(kind, e.header));
        });
        EXPECT_EQ(ACAPI_Element_AttachObserver(g, 0), NoError);
        host.EndAction();
        Clear();
        return g;
    }
    void Clear()
    {
        calls.clear();
        events.clear();
        counts.clear();
        creating.clear();
        hidden = 0;
        alerts.clear();
    }
    std::vector<std::string> calls;
    std::vector<int> events;
    std::vector<long> counts;
    std::vector<bool> creating;
    std::vector<std::pair<API_Guid, double>> parentX;
    API_EditPars seenEdit{};
    bool setError = false;
    int failAt = -1;
    static inline int hidden = 0;
    static inline std::vector<int> alerts;
    static inline int coordResets = 0;
};

std::vector<std::string> Without(std::vector<std::string> all, std::initializer_list<const char*> out)
{
    for (const char* o : out)
        all.erase(std::remove(all.begin(), all.end(), std::string(o)), all.end());
    return all;
}

TEST_F(NotifyTest, CopyOfAnAddonElementRunsEveryHandlerInOrderThenHidesTheOperators)
{
    // A copy of placed objects alone leaves the break lines' crossing check
    // nothing to find; with a break line among them it runs last.
    const API_Guid road = Tagged(host.AddObject(3, 0, 0), EntRoad);
    const API_Guid line = Tagged(host.AddLine({0, 0}, {1, 1}), EntConstraint);
    const std::vector<std::string> all(std::begin(kSlotNames), std::end(kSlotNames));
    for (const bool withLine : {false, true}) {
        SCOPED_TRACE(withLine);
        Clear();
        host.UserSelect(withLine ? std::vector<API_Guid>{road, line} : std::vector<API_Guid>{road});
        host.UserCopySelection(5, 0);
        EXPECT_EQ(calls, withLine ? Without(all, {"gradient", "cEdit"}) : Without(all, {"gradient", "cEdit", "cIntersects"}));
        for (int e : events)
            EXPECT_EQ(e, APINotifyElement_Copy);
        for (long n : counts)
            EXPECT_EQ(n, withLine ? 2 : 1);
        EXPECT_EQ(hidden, 1);
        EXPECT_TRUE(alerts.empty());
    }
}

TEST_F(NotifyTest, CopiesOfPlainElementsRunNoHandler)
{
    const API_Guid line = host.AddLine({0, 0}, {1, 1});
    host.UserSelect({line});
    gIsCreating = true;  // a creating command that failed before creating
    host.UserCopySelection(1, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(gIsCreating);
}

TEST_F(NotifyTest, TheFirstFalseStopsTheHandlersButNotTheEnd)
{
    const API_Guid p = Tagged(host.AddHotspot(0, 0), EntPoint);
    failAt = SlotDitch;
    host.UserSelect({p});
    host.UserDragSelection(1, 2, 3);
    EXPECT_EQ(calls, (std::vector<std::string>{"road", "section", "railway", "ditch"}));
    EXPECT_EQ(hidden, 1);
    // An empty slot is a handler that succeeds.
    Clear();
    failAt = -1;
    gNotifyHandlers[SlotRailway] = nullptr;
    host.UserDragSelection(1, 0, 0);
    // An edit runs every slot but the copy-only ones (contour, break-line copy).
    EXPECT_EQ(calls, Without(std::vector<std::string>(std::begin(kSlotNames), std::end(kSlotNames)), {"railway", "contour", "cCopy"}));
}

TEST_F(NotifyTest, ErrorAlertWinsOverTheRetainingWallAlert)
{
    const API_Guid wall = Tagged(host.AddObject(3, 0, 0), EntObstacle);
    host.UserSelect({wall});
    host.UserCopySelection(1, 0);
    EXPECT_EQ(alerts, std::vector<int>{53});
    Clear();
    setError = true;
    host.UserSelect({wall});
    host.UserCopySelection(2, 0);
    EXPECT_EQ(alerts, std::vector<int>{30});
}

TEST_F(NotifyTest, EditRecordsFollowTheTransformation)
{
    const API_Guid t = Tagged(host.AddPolygonElement(API_ElemType_Mesh, {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, 1,
                                                     {0, 0, 0, 0}),
                              EntTerrain);
    host.UserSelect({t});
    host.UserDragSelection(3, -2, 1.5);
    EXPECT_EQ(seenEdit.typeID, 'DRAG');
    EXPECT_TRUE(seenEdit.withDelete);
    EXPECT_EQ(seenEdit.endC.x, 3);
    EXPECT_EQ(seenEdit.endC.y, -2);
    EXPECT_EQ(seenEdit.endC.z, 1.5);
    EXPECT_EQ(seenEdit.begC.x, 0);
    // Edits are not reduced to the add-on's elements: the handlers choose.
    EXPECT_EQ(counts.front(), 1);

    host.UserRotateSelection(1, 2, M_PI / 2);
    EXPECT_EQ(seenEdit.typeID, 'ROTZ');
    EXPECT_NEAR(seenEdit.origC.x, 1, 1e-12);
    EXPECT_NEAR(seenEdit.origC.y, 2, 1e-12);
    EXPECT_NEAR(seenEdit.begC.x, 2, 1e-12);  // origin + (1, 0)
    EXPECT_NEAR(seenEdit.begC.y, 2, 1e-12);
    EXPECT_NEAR(seenEdit.endC.x, 1, 1e-12);  // origin + (cos, sin)
    EXPECT_NEAR(seenEdit.endC.y, 3, 1e-12);
    EXPECT_EQ(seenEdit.endC.z, 0);
}

TEST_F(NotifyTest, ParentsArePairedWithTheirOwnElements)
{
    const API_Guid a = Tagged(host.AddHotspot(1, 0), EntPoint);
    const API_Guid b = Tagged(host.AddHotspot(7, 0), EntPoint);
    host.UserSelect({b, a});
    host.UserDragSelection(10, 0);
    ASSERT_EQ(parentX.size(), 2u);
    for (auto [g, x] : parentX)
        EXPECT_EQ(x, g == a ? 1 : 7);
}

TEST_F(NotifyTest, OnlyTheElementsTheAddonRecordedCountAsItsOwn)
{
    // The add-on creates a survey point: the copy-like handlers pass over it,
    // the section handler still sees it.
    InStep([&] {
        gIsCreating = true;
        API_Element h;
        std::memset(&h, 0, sizeof h);
        h.header.typeID = API_ElemType_Hotspot;
        h.header.layer = 1;
        ASSERT_EQ(VF_Element::Create(h, nullptr, false), NoError);
        UserData ud;
        EXPECT_TRUE(ud.LinkEntity(EntPoint, h.header));
    });
    host.EndAction();
    EXPECT_EQ(calls, (std::vector<std::string>{"section", "building", "basin", "paint", "wall", "obstacle", "bridge",
                                               "terrain", "point", "cIntersects"}));
    for (bool c : creating)
        EXPECT_TRUE(c);
    EXPECT_FALSE(gIsCreating);
}

TEST_F(NotifyTest, AnImportsSurveyPointsAndBreakLinesAreCountedNotHeld)
{
    // The points and lines an import makes with its records go round as one
    // group without their heads; a point the add-on tagged apart is still
    // held and read. Either way every handler of the own new group runs.
    for (const bool tagged : {false, true}) {
        SCOPED_TRACE(tagged);
        Clear();
        InStep([&] {
            gIsCreating = true;
            ImportElementMaker maker;
            ASSERT_TRUE(maker.Init(1, 1, 1, 1));
            ASSERT_TRUE(maker.Point(0, 0, 5, 1, std::string_view("P"), false, 0, std::string_view()));
            ASSERT_TRUE(maker.Line(0, 0, 1, 1, 1));
            ASSERT_TRUE(maker.Point(1, 1, 6, 1, std::string_view("Q"), false, 0, std::string_view()));
            if (tagged) {
                API_Element h;
                std::memset(&h, 0, sizeof h);
                h.header.typeID = API_ElemType_Hotspot;
                h.header.layer = 1;
                ASSERT_EQ(VF_Element::Create(h, nullptr, false), NoError);
                UserData ud;
                EXPECT_TRUE(ud.LinkEntity(EntPoint, h.header));
            }
        });
        host.EndAction();
        EXPECT_EQ(calls, (std::vector<std::string>{"section", "building", "basin", "paint", "wall", "obstacle",
                                                   "bridge", "terrain", "point", "cIntersects"}));
        for (long n : counts)
            EXPECT_EQ(n, tagged ? 1 : 0);
        for (int e : events)
            EXPECT_EQ(e, APINotifyElement_New);
        EXPECT_FALSE(gIsCreating);
    }
}

TEST_F(NotifyTest, CountedHeadsKeepTheirGroupsPlaceInTheBatch)
{
    // One batch: a user's copy, the add-on's counted points, another copy:
    // the copies' group goes first, as its first head arrived first, and the
    // add-on's group once, after it.
    const API_Guid p = Tagged(host.AddHotspot(0, 0), EntPoint);
    const API_Elem_Head copied = Element(p).header;
    API_Elem_Head made[2];
    InStep([&] {
        gIsCreating = true;
        ImportElementMaker maker;
        ASSERT_TRUE(maker.Init(1, 1, 1, 1));
        for (int k = 0; k < 2; ++k) {
            API_Guid g;
            ASSERT_TRUE(maker.Point(k, 0, 5, 1, std::string_view("P"), false, 0, std::string_view(), &g));
            made[k] = Element(g).header;
        }
    });
    host.EndAction();
    Clear();
    // The same points as made again, in a batch put together here.
    gIsCreating = true;
    for (const API_Elem_Head& h : made) {
        gIsCreating.Record(h.guid);
        gIsCreating.Wrote(h.guid, EntPoint);
    }
    gNotify.Receive({APINotifyElement_BeginEvents, 0, {}, {}});
    gNotify.Receive({APINotifyElement_Copy, 0, copied, {}});
    for (const API_Elem_Head& h : made)
        gNotify.Receive({APINotifyElement_New, 0, h, {}});
    gNotify.Receive({APINotifyElement_Copy, 0, copied, {}});
    gNotify.Receive({APINotifyElement_EndEvents, 0, {}, {}});
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), APINotifyElement_Copy);
    EXPECT_EQ(events.back(), APINotifyElement_New);
    const auto firstNew = std::find(events.begin(), events.end(), APINotifyElement_New);
    EXPECT_TRUE(std::all_of(firstNew, events.end(), [](int e) { return e == APINotifyElement_New; }));
    EXPECT_EQ(counts.front(), 2);
    EXPECT_EQ(counts.back(), 0);
}

// The record of the add-on's own elements grows with an import: every GUID
// recorded stays found across the growths, close GUIDs included, and no
// other is; the end of a batch forgets them all.
TEST(CreatingFlagTest, EveryRecordedGuidIsFoundAndNoOther)
{
    CreatingFlag flag;
    auto guid = [](std::uint64_t a, std::uint64_t b) {
        API_Guid g;
        std::uint64_t w[2] = {a, b};
        std::memcpy(&g, w, sizeof g);
        return g;
    };
    std::vector<API_Guid> made, other;
    for (std::uint64_t i = 1; i <= 5000; ++i) {
        made.push_back(guid(i, 0));            // differ in one word only
        made.push_back(guid(0, i << 40));      // and in the high bits of the other
        other.push_back(guid(i, 1));
    }
    flag = true;
    for (const API_Guid& g : made)
        flag.Record(g);
    flag.Record(made[7]);  // twice is once
    // Asked in the order they were made (the list alone answers), then out of it.
    for (const API_Guid& g : made)
        ASSERT_TRUE(flag.Recorded(g));
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        ASSERT_TRUE(flag.Recorded(*it));
    for (const API_Guid& g : other)
        ASSERT_FALSE(flag.Recorded(g));
    EXPECT_FALSE(flag.Recorded(APINULLGuid));
    flag.Clear();
    EXPECT_FALSE(flag);
    EXPECT_FALSE(flag.Recorded(made[0]));
    flag.Record(made[1]);
    EXPECT_TRUE(flag.Recorded(made[1]));
    EXPECT_FALSE(flag.Recorded(made[0]));
    // Recorded after a question out of order built the table: still found.
    flag.Record(made[2]);
    EXPECT_TRUE(flag.Recorded(made[2]));
    EXPECT_TRUE(flag.Recorded(made[1]));
    EXPECT_FALSE(flag.Recorded(other[0]));
}

// An import's list is taken at its size, a block of several MiB from the
// large-page memory, and may still grow past it into another such block:
// the GUIDs and the kinds written on them survive the move, and the blocks
// go back as they came.
TEST(CreatingFlagTest, AnImportSizedListKeepsItsGuidsAndKindsAcrossGrowth)
{
    CreatingFlag flag;
    auto guid = [](std::uint64_t i) {
        API_Guid g;
        std::uint64_t w[2] = {i * 0x9E3779B97F4A7C15ull, ~i};
        std::memcpy(&g, w, sizeof g);
        return g;
    };
    constexpr std::uint64_t kExpected = 300000;  // 4.8 MB of GUIDs
    constexpr std::uint64_t kMade = kExpected + 70000;
    flag = true;
    flag.Expect(kExpected);
    for (std::uint64_t i = 1; i <= kMade; ++i) {
        flag.Record(guid(i));
        if (i % 3 == 0)
            flag.Wrote(guid(i), i % 2 == 0 ? EntPoint : EntConstraint);
    }
    for (std::uint64_t i = 1; i <= kMade; ++i) {
        Entities written;
        ASSERT_TRUE(flag.Recorded(guid(i), written)) << i;
        ASSERT_EQ(written, i % 3 != 0 ? EntGlobal : i % 2 == 0 ? EntPoint : EntConstraint) << i;
    }
    EXPECT_FALSE(flag.Recorded(guid(kMade + 1)));
    EXPECT_TRUE(flag.Recorded(guid(kMade / 2)));  // out of order: through the table
    flag.Clear();
    EXPECT_FALSE(flag.Recorded(guid(1)));
}

// A site object's parts get their records once all of them are made: the
// kinds written on parts made before the last are answered too, in the
// order of making and out of it, and a kind written on an element the
// add-on did not make is not taken.
TEST(CreatingFlagTest, KindsWrittenOnPartsMadeBeforeTheLastAreAnswered)
{
    CreatingFlag flag;
    auto guid = [](std::uint64_t i) {
        API_Guid g;
        std::uint64_t w[2] = {i, i << 32};
        std::memcpy(&g, w, sizeof g);
        return g;
    };
    flag = true;
    for (std::uint64_t i = 1; i <= 3; ++i)
        flag.Record(guid(i));
    flag.Wrote(guid(1), EntRoad);
    flag.Wrote(guid(3), EntObstacle);
    flag.Wrote(guid(9), EntRoad);  // not made here
    const Entities want[] = {EntRoad, EntGlobal, EntObstacle};
    for (int pass = 0; pass < 2; ++pass)  // in order, then through the table
        for (std::uint64_t i = 1; i <= 3; ++i) {
            Entities written = EntPoint;
            ASSERT_TRUE(flag.Recorded(guid(i), written)) << i;
            EXPECT_EQ(written, want[i - 1]) << i;
        }
    EXPECT_FALSE(flag.Recorded(guid(9)));
    flag.Clear();
    flag.Record(guid(1));
    Entities written = EntPoint;
    ASSERT_TRUE(flag.Recorded(guid(1), written));
    EXPECT_EQ(written, EntGlobal);  // the end of the batch forgot the kinds
}

TEST_F(NotifyTest, DeletionsKeepEveryHeadAndSkipTheCopyHandlers)
{
    const API_Guid p = Tagged(host.AddHotspot(0, 0), EntPoint);
    const API_Guid plain = host.AddHotspot(1, 1);
    ASSERT_EQ(ACAPI_Element_AttachObserver(plain, 0), NoError);
    host.UserSelect({p, plain});
    ASSERT_EQ(host.UserDeleteSelection(), NoError);
    const std::vector<std::string> all(std::begin(kSlotNames), std::end(kSlotNames));
    EXPECT_EQ(calls, Without(all, {"contour", "gradient", "cEdit", "cCopy"}));
    for (long n : counts)
        EXPECT_EQ(n, 2);  // deleted elements carry no record to sort them by
    for (int e : events)
        EXPECT_EQ(e, APINotifyElement_Delete);
    EXPECT_EQ(hidden, 1);
}

TEST_F(NotifyTest, UndoAndToolChangesAreNoElementEvents)
{
    const API_Guid p = Tagged(host.AddHotspot(0, 0), EntPoint);
    host.UserSelect({p});
    host.UserDragSelection(1, 0);
    Clear();
    ASSERT_EQ(host.Undo(), NoError);
    EXPECT_TRUE(calls.empty());
    API_ToolBoxItem item{};
    Notify_ToolChange_Proc(&item);
    EXPECT_EQ(coordResets, 1);
}

TEST_F(NotifyTest, DeletingATerrainWithItsWallDropsTheWallAlert)
{
    const API_Guid terrain = host.AddLine({0, 0}, {1, 0});  // any element stands for the terrain
    const API_Guid wall = host.AddObject(3, 0, 0);
    API_Element w = Element(wall);
    InStep([&] {
        UserData ud;
        ud.attachTerrainID = GuidText(terrain);
        EXPECT_TRUE(ud.LinkEntity(EntObstacle, w.header));
    });
    host.EndAction();
    Clear();
    // One batch: the wall copied and its terrain deleted, in either order (the
    // wall's group handled first or last, after the batch's arrivals are gone).
    const API_Elem_Head wh = w.header, th = Element(terrain).header;
    for (bool deleteFirst : {false, true}) {
        SCOPED_TRACE(deleteFirst);
        Clear();
        gNotify.Receive({APINotifyElement_BeginEvents, 0, {}, {}});
        if (deleteFirst)
            gNotify.Receive({APINotifyElement_Delete, 0, th, {}});
        gNotify.Receive({APINotifyElement_Copy, 0, wh, {}});
        if (!deleteFirst)
            gNotify.Receive({APINotifyElement_Delete, 0, th, {}});
        gNotify.Receive({APINotifyElement_EndEvents, 0, {}, {}});
        EXPECT_TRUE(alerts.empty());
        // A mixed batch: the copies go round as copies (but to the break
        // lines' crossing check: placed objects alone give it nothing to
        // find), the deletion as a deletion.
        EXPECT_EQ(std::count(events.begin(), events.end(), APINotifyElement_Copy), kNotifySlotCount - 3);
        EXPECT_GT(std::count(events.begin(), events.end(), APINotifyElement_Delete), 0);
    }
}

TEST_F(NotifyTest, TheCrossSectionToolIsAskedAboutOncePerBatch)
{
    // Three untagged objects, and no road part among the libraries: the
    // library folder is asked for and the alert shown once, not per object.
    const std::vector<API_Guid> objects = {host.AddObject(3, 0, 0), host.AddObject(3, 1, 0), host.AddObject(3, 2, 0)};
    host.UserSelect(objects);
    HostFolderDialog::ExpectCancel();
    HostScript::ExpectAlert(1);
    host.UserCopySelection(0, 5);
    EXPECT_EQ(HostFolderDialog::Shown().size(), 1u);
    EXPECT_EQ(HostScript::Alerts().size(), 1u);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
