#include <utility>
#include <vector>

#include "host/types/ApiDatabase.hpp"
#include "host/types/ApiNotify.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"
#include "tests/host/model/HostDbFixture.hpp"

namespace {

std::vector<API_NotifyElementType> gEvents;

GSErrCode Record(const API_NotifyElementType* ev)
{
    gEvents.push_back(*ev);
    return NoError;
}

std::vector<API_Guid> Selected()
{
    API_SelectionInfo info{};
    GS::Array<API_Neig> neigs;
    std::vector<API_Guid> out;
    if (ACAPI_Selection_Get(&info, &neigs, false) == NoError)
        for (const API_Neig& n : neigs)
            out.push_back(n.guid);
    BMKillHandle(info.marquee);
    return out;
}

TEST_F(HostDbTest, SelectingAGroupedElementSelectsItsGroupUnlessSuspended)
{
    const API_Guid a = host->AddHotspot(0, 0);
    const API_Guid b = host->AddHotspot(1, 0);
    const API_Guid c = host->AddHotspot(2, 0);
    GS::Array<API_Guid> ab{a, b};
    ASSERT_EQ(Step([&] { return ACAPI_Element_Tool(ab, 'GRUP'); }), NoError);

    host->UserSelect({b});
    EXPECT_EQ(Selected(), (std::vector<API_Guid>{b, a}));
    host->UserDeselectAll();
    ASSERT_EQ(ACAPI_Element_Tool(GS::Array<API_Guid>{}, 'PSUS'), NoError);
    bool suspended = false;
    ASSERT_EQ(ACAPI_Environment('ISSG', &suspended), NoError);
    EXPECT_TRUE(suspended);
    host->UserSelect({b, c});
    EXPECT_EQ(Selected(), (std::vector<API_Guid>{b, c}));
}

TEST_F(HostDbTest, UserToolsAreUndoStepsWithTheirEvents)
{
    gEvents.clear();
    ACAPI_Notify_CatchNewElement(nullptr, Record);
    ACAPI_Notify_InstallElementObserver(Record);
    const API_Guid a = host->AddHotspot(0, 0);
    ASSERT_EQ(ACAPI_Element_AttachObserver(a), NoError);
    host->UserSelect({a});

    const std::vector<API_Guid> copies = host->UserCopySelection(10, 0);
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[1].notifID, APINotifyElement_Copy);

    gEvents.clear();
    ASSERT_EQ(host->UserDragSelection(0, 5), NoError);
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[1].notifID, APINotifyElement_Edit);
    EXPECT_EQ(Read(a).hotspot.pos.y, 5);

    gEvents.clear();
    ASSERT_EQ(host->UserDeleteSelection(), NoError);
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[1].notifID, APINotifyElement_Delete);
    EXPECT_EQ(gEvents[1].elemHead.guid, a);

    gEvents.clear();
    ASSERT_EQ(host->Undo(), NoError);  // the deletion
    EXPECT_TRUE(ACAPI_Element_Filter(a, 0));
    ASSERT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(gEvents[1].notifID, APINotifyElement_Undo);
}

TEST_F(HostDbTest, ZoomToFitCoversTheElementsOfTheCurrentDatabase)
{
    host->AddHotspot(-3, 2);
    host->AddLine({1, 1}, {7, -4});
    ASSERT_EQ(ACAPI_Automate('ZOOM'), NoError);
    API_Box box{};
    ASSERT_EQ(ACAPI_Database('GZOM', &box), NoError);
    EXPECT_EQ(box.xMin, -3);
    EXPECT_EQ(box.yMin, -4);
    EXPECT_EQ(box.xMax, 7);
    EXPECT_EQ(box.yMax, 2);
    EXPECT_EQ(host->Project().zoomCount, 1);
    // Measuring reads the records: none of them gains a memo it did not have.
    for (const auto& [order, rec] : std::as_const(host->Project().elements))
        EXPECT_FALSE(rec.memo.Present()) << order;
}

}  // namespace
