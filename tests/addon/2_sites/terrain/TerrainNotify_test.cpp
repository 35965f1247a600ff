// A terrain's deletion takes the objects standing on it along; a copy made
// stand-alone stands on no terrain and stays, whatever is deleted after it.
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/2_sites/base/DRSWNotify.hpp"
#include "addon/2_sites/terrain/TerrainNotify.hpp"

#include "tests/addon/2_sites/base/SiteFixture.hpp"

class TerrainNotifyTest : public SiteFixture {
protected:
    void SetUp() override
    {
        SiteFixture::SetUp();
        SiteLibrary();
        saved_ = gNotifyServices;
        gNotifyServices = NotifyServices{nullptr, nullptr, nullptr};
        ASSERT_TRUE(InstallNotifyHandlers());
        InstallBandNotify();
        InstallTerrainNotify();
    }
    void TearDown() override
    {
        for (NotifyHandler& h : gNotifyHandlers)
            h = nullptr;
        gNotifyServices = saved_;
        SiteFixture::TearDown();
    }

private:
    NotifyServices saved_;
};

TEST_F(TerrainNotifyTest, AStandAloneCopyOutlivesUnrelatedDeletionsAndItsTerrain)
{
    API_Element terrain = Terrain();
    ASSERT_EQ(ACAPI_Element_AttachObserver(terrain.header.guid, 0), NoError);
    Triple road = PlaceTriple(EntRoad, "ZR_ROAD", terrain);
    host.UserDeselectAll();
    host.UserSelect({road.cut.header.guid, road.fill.header.guid, road.result.header.guid});
    API_Guid copy = APINULLGuid;
    for (const API_Guid& g : host.UserCopySelection(0, 20))
        if (Exists(g))
            copy = g;
    ASSERT_FALSE(copy == APINULLGuid);

    const API_Guid spot = host.AddHotspot(1, 1);
    ASSERT_EQ(ACAPI_Element_AttachObserver(spot, 0), NoError);
    host.UserDeselectAll();
    host.UserSelect({spot});
    ASSERT_EQ(host.UserDeleteSelection(), NoError);
    EXPECT_TRUE(Exists(copy)) << "an unrelated deletion leaves the stand-alone copy";
    EXPECT_TRUE(Exists(road.result.header.guid));

    host.UserDeselectAll();
    host.UserSelect({terrain.header.guid});
    ASSERT_EQ(host.UserDeleteSelection(), NoError);
    for (const API_Element* e : {&road.cut, &road.fill, &road.result})
        EXPECT_FALSE(Exists(e->header.guid)) << "its terrain has gone";
    EXPECT_TRUE(Exists(copy));
}
