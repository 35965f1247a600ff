// The objects on a terrain follow what the host's tools do to it: a drag or
// an elevation moves them with it (each once, however many edited terrains
// they are found through), a change of its base level raises them, a copy is
// a terrain of its own, and a deletion takes them along; a copy made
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

    // A one-part object of the kind, its record naming the terrain.
    API_Element PlaceSingle(Entities kind, const char* part, API_Element& terrain, double x = 12, double y = 8)
    {
        API_Element e = PlacePart(part, nullptr, x, y);
        InStep([&] {
            UserData ud;
            ud.Reset();
            ud.attachTerrainID = GuidText(terrain.header.guid);
            EXPECT_TRUE(ud.LinkEntity(kind, e.header));
        });
        host.EndAction();
        return Element(e.header.guid);
    }
    void SelectOnly(const std::vector<API_Guid>& guids)
    {
        host.UserDeselectAll();
        host.UserSelect(guids);
    }
    // Every part of a road, a railway and a plateau and a contour-line object on the terrain.
    std::vector<API_Element> Objects(API_Element& terrain, double x = 10)
    {
        std::vector<API_Element> all;
        for (auto [kind, part] : {std::pair{EntRoad, "ZR_ROAD"}, std::pair{EntRailway, "ZR_RAILWAY"},
                                  std::pair{EntDigging, "ZR_PLATEAU"}}) {
            Triple t = PlaceTriple(kind, part, terrain, x, 10);
            all.insert(all.end(), {t.cut, t.fill, t.result});
        }
        all.push_back(PlaceSingle(EntContourLine, "ZR_CONTOURLINES", terrain, x + 2));
        return all;
    }

private:
    NotifyServices saved_;
};

TEST_F(TerrainNotifyTest, EveryObjectFollowsADraggedOrElevatedTerrainOnce)
{
    API_Element a = Terrain();
    API_Element b = Terrain();
    for (API_Element* t : {&a, &b})
        ASSERT_EQ(ACAPI_Element_AttachObserver(t->header.guid, 0), NoError);
    std::vector<API_Element> onA = Objects(a, 10), onB = Objects(b, 20);
    // Both terrains dragged in one batch: each object moves by the drag once.
    SelectOnly({a.header.guid, b.header.guid});
    ASSERT_EQ(host.UserDragSelection(3, -2), NoError);
    for (const std::vector<API_Element>* list : {&onA, &onB})
        for (const API_Element& before : *list) {
            const API_Element now = Element(before.header.guid);
            EXPECT_NEAR(now.object.pos.x, before.object.pos.x + 3, 1e-9);
            EXPECT_NEAR(now.object.pos.y, before.object.pos.y - 2, 1e-9);
            EXPECT_NEAR(now.object.level, before.object.level, 1e-9);
        }
    // Raised: the objects rise with it; the other terrain's stay.
    SelectOnly({a.header.guid});
    ASSERT_EQ(host.UserElevateSelection(1.5), NoError);
    for (const API_Element& before : onA)
        EXPECT_NEAR(Element(before.header.guid).object.level, before.object.level + 1.5, 1e-9);
    for (const API_Element& before : onB)
        EXPECT_NEAR(Element(before.header.guid).object.level, before.object.level, 1e-9);
}

TEST_F(TerrainNotifyTest, AnObjectDraggedWithItsTerrainMovesOnce)
{
    API_Element terrain = Terrain();
    ASSERT_EQ(ACAPI_Element_AttachObserver(terrain.header.guid, 0), NoError);
    Triple road = PlaceTriple(EntRoad, "ZR_ROAD", terrain);
    SelectOnly({terrain.header.guid, road.result.header.guid});
    ASSERT_EQ(host.UserDragSelection(4, 0), NoError);
    EXPECT_NEAR(Element(road.result.header.guid).object.pos.x, road.result.object.pos.x + 4, 1e-9);
}

TEST_F(TerrainNotifyTest, AChangedBaseLevelRaisesTheObjectsByTheDifferenceOnly)
{
    API_Element terrain = Terrain();
    ASSERT_EQ(ACAPI_Element_AttachObserver(terrain.header.guid, 0), NoError);
    std::vector<API_Element> objects = Objects(terrain);
    const double base = terrain.mesh.level;
    auto changeLevel = [&](double level) {
        InStep([&] {
            API_Element e = Element(terrain.header.guid);
            e.mesh.level = level;
            API_Element mask{};
            std::memset(&mask.mesh.level, 0xFF, sizeof mask.mesh.level);
            EXPECT_EQ(ACAPI_Element_Change(&e, &mask, nullptr, 0, true), NoError);
        });
        host.EndAction();
    };
    changeLevel(base + 1.5);
    for (const API_Element& before : objects)
        EXPECT_NEAR(Element(before.header.guid).object.level, before.object.level + 1.5, 1e-9);
    // The host refusing the state before the change: nothing is raised by the whole level.
    HostCalls::InjectFailure("ACAPI_Notify_GetParentElement", APIERR_GENERAL, 0, -1);
    changeLevel(base + 2.0);
    HostCalls::ClearInjections();
    for (const API_Element& before : objects)
        EXPECT_NEAR(Element(before.header.guid).object.level, before.object.level + 1.5, 1e-9);
}

TEST_F(TerrainNotifyTest, ACopiedTerrainIsATerrainOfItsOwnAndItsObjectsStay)
{
    API_Element terrain = Terrain();
    ASSERT_EQ(ACAPI_Element_AttachObserver(terrain.header.guid, 0), NoError);
    Triple road = PlaceTriple(EntRoad, "ZR_ROAD", terrain);
    SelectOnly({terrain.header.guid});
    std::vector<API_Guid> copies = host.UserCopySelection(50, 0);
    ASSERT_EQ(copies.size(), 1u);
    UserData ud;
    ASSERT_TRUE(ud.IsEntity(EntTerrain, Element(copies[0]).header, false));
    ASSERT_TRUE(ud.FromEntity(EntTerrain, Element(copies[0]).header, false));
    EXPECT_EQ(VF_General::StringToGuid(ud.GetTerrainIDID()), copies[0]);
    EXPECT_EQ(Links(road.result, EntRoad)[3], terrain.header.guid);
    // Deleting the copy leaves the original's objects.
    SelectOnly({copies[0]});
    ASSERT_EQ(host.UserDeleteSelection(), NoError);
    EXPECT_TRUE(Exists(road.result.header.guid));
}

TEST_F(TerrainNotifyTest, ADeletedTerrainTakesEveryKindAlong)
{
    API_Element terrain = Terrain();
    ASSERT_EQ(ACAPI_Element_AttachObserver(terrain.header.guid, 0), NoError);
    std::vector<API_Element> objects = Objects(terrain);
    SelectOnly({terrain.header.guid});
    ASSERT_EQ(host.UserDeleteSelection(), NoError);
    for (const API_Element& e : objects)
        EXPECT_FALSE(Exists(e.header.guid));
}

// One object whose terrain link cannot be read fails the deletion but keeps
// no other object of the terrain from going with it: whichever read of a
// memo the host refuses, at most one object stays.
TEST_F(TerrainNotifyTest, AnUnreadableLinkLeavesNoOtherObjectOrphaned)
{
    bool oneStayed = false;
    for (int k = 0;; ++k) {
        API_Element terrain = Terrain();
        ASSERT_EQ(ACAPI_Element_AttachObserver(terrain.header.guid, 0), NoError);
        Triple road = PlaceTriple(EntRoad, "ZR_ROAD", terrain, 10 + 40 * k, 10);
        const std::vector<API_Element> objects = {road.cut, road.fill, road.result,
                                                  PlaceSingle(EntContourLine, "ZR_CONTOURLINES", terrain, 12 + 40 * k)};
        SelectOnly({terrain.header.guid});
        SimHost::ClearCallLog();
        HostCalls::InjectFailure("ACAPI_Element_GetMemo", APIERR_GENERAL, k, 1);
        host.UserDeleteSelection();
        HostCalls::ClearInjections();
        const std::size_t reads = SimHost::CallsNamed("ACAPI_Element_GetMemo").size();
        std::size_t left = 0;
        for (const API_Element& e : objects)
            left += Exists(e.header.guid) ? 1 : 0;
        EXPECT_LE(left, 1u) << "memo read " << k;
        oneStayed = oneStayed || left == 1;
        if (static_cast<std::size_t>(k) + 1 >= reads)
            break;
    }
    EXPECT_TRUE(oneStayed) << "no refused read met an object's link";
}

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
