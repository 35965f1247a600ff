// The band objects' notification handler, driven by the host's own tools:
// the user drags, copies and deletes single parts of roads, railways,
// ditches and plateaus, and at the end of each action the object's other
// parts follow; undo brings everything back in one step.
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "addon/2_sites/base/DRSWNotify.hpp"

#include "tests/addon/2_sites/base/SiteFixture.hpp"

class DRSWNotifyTest : public SiteFixture {
protected:
    void SetUp() override
    {
        SiteFixture::SetUp();
        SiteLibrary();
        saved_ = gNotifyServices;
        gNotifyServices = NotifyServices{nullptr, nullptr, nullptr};
        ASSERT_TRUE(InstallNotifyHandlers());
        InstallBandNotify();
        terrain = Terrain();
    }
    void TearDown() override
    {
        for (NotifyHandler& h : gNotifyHandlers)
            h = nullptr;
        gNotifyServices = saved_;
        SiteFixture::TearDown();
    }
    void Select(std::initializer_list<API_Guid> guids)
    {
        host.UserDeselectAll();
        host.UserSelect(guids);
    }
    // A second terrain whose skirt lies above its lowest point (its bottom
    // would float) with two plateaus on it, the other cutting at -1.5: once
    // `plateau` is deleted the skirt follows `other`, to -1.5.
    void SkirtToFollow(API_Element& second, Triple& plateau, Triple& other)
    {
        second = Terrain(3.0);
        InStep([&] {
            API_Element e = Element(second.header.guid);
            e.mesh.skirtLevel = -10.0;
            API_Element mask{};
            API_ELEM_MASK_SET(mask, mesh, skirtLevel);
            GS::Array<API_Guid> guids;
            guids.Push(e.header.guid);
            ASSERT_EQ(ACAPI_Element_ChangeParameters(guids, &e, nullptr, &mask), NoError);
        });
        plateau = PlaceTriple(EntDigging, "ZR_PLATEAU", second);
        other = PlaceTriple(EntDigging, "ZR_PLATEAU", second, 30, 20);
        for (const API_Element* e : {&other.cut, &other.fill, &other.result})
            SetNumber(e->header.guid, "livello", -1.5);
    }
    API_Element terrain{};

private:
    NotifyServices saved_;
};

// Dragging a road's cut part takes its result and fill parts along; dragging
// a stand-alone result part moves it alone.
TEST_F(DRSWNotifyTest, DraggingOnePartMovesItsSiblings)
{
    Triple road = PlaceTriple(EntRoad, "ZR_ROAD", terrain);
    Triple other = PlaceTriple(EntRoad, "ZR_ROAD", terrain, 30, 20);
    Select({road.cut.header.guid});
    ASSERT_EQ(host.UserDragSelection(3, 4), NoError);
    for (const API_Element* e : {&road.fill, &road.result}) {
        const API_Element now = Element(e->header.guid);
        EXPECT_EQ(now.object.pos.x, 13);
        EXPECT_EQ(now.object.pos.y, 14);
    }
    EXPECT_EQ(Text(road.fill.header.guid, "operatore"), "fill");

    InStep([&] {
        BaseIDLP lp(nullptr, EntRoad);
        ASSERT_TRUE(lp.UnlinkAttachEntities(other.result, EntRoad));
    });
    Select({other.result.header.guid});
    ASSERT_EQ(host.UserDragSelection(-1, 0), NoError);
    EXPECT_EQ(Element(other.result.header.guid).object.pos.x, 29);
    EXPECT_EQ(Element(other.cut.header.guid).object.pos.x, 30);
}

// Copying a whole road keeps the copy of its result part, stand-alone; the
// copies of its cut and fill parts go. A railway's copy does the same: its
// result part is no less a result part.
TEST_F(DRSWNotifyTest, ACopyKeepsOnlyAStandAloneResultPart)
{
    for (auto [kind, part] : {std::pair{EntRoad, "ZR_ROAD"}, std::pair{EntRailway, "ZR_RAILWAY"}}) {
        Triple t = PlaceTriple(kind, part, terrain);
        const std::size_t before = host.ElementCount();
        Select({t.cut.header.guid, t.fill.header.guid, t.result.header.guid});
        const std::vector<API_Guid> copies = host.UserCopySelection(0, 20);
        ASSERT_EQ(copies.size(), 3u) << part;
        EXPECT_EQ(host.ElementCount(), before + 1) << part;
        std::size_t kept = 0;
        for (const API_Guid& g : copies) {
            if (!Exists(g))
                continue;
            ++kept;
            EXPECT_EQ(Text(g, "operatore"), "result") << part;
            EXPECT_EQ(Number(g, "IDcut"), -1) << part;
            const std::vector<API_Guid> links = Links(Element(g), kind);
            EXPECT_EQ(links[0], APINULLGuid) << part;
            EXPECT_EQ(links[1], APINULLGuid) << part;
        }
        EXPECT_EQ(kept, 1u) << part;
        EXPECT_TRUE(Exists(t.cut.header.guid) && Exists(t.fill.header.guid) && Exists(t.result.header.guid));
    }
}

// A road that loses its fill part loses the other two, a ditch that loses its
// cut part loses its result part, and undo brings every part back, its
// parameters, position and links as they were.
TEST_F(DRSWNotifyTest, DeletingOnePartDeletesTheObjectAndUndoRestoresIt)
{
    Triple road = PlaceTriple(EntRoad, "ZR_ROAD", terrain);
    auto [cut, result] = PlaceDitch(terrain);
    Triple kept = PlaceTriple(EntRoad, "ZR_ROAD", terrain, 30, 20);
    Select({road.fill.header.guid, cut.header.guid});
    ASSERT_EQ(host.UserDeleteSelection(), NoError);
    for (const API_Element* e : {&road.cut, &road.fill, &road.result, &cut, &result})
        EXPECT_FALSE(Exists(e->header.guid));
    for (const API_Element* e : {&kept.cut, &kept.fill, &kept.result})
        EXPECT_TRUE(Exists(e->header.guid)) << "a whole road stays";

    ASSERT_EQ(host.Undo(), NoError);
    for (const API_Element* e : {&road.cut, &road.fill, &road.result, &cut, &result})
        ASSERT_TRUE(Exists(e->header.guid));
    EXPECT_EQ(Text(road.fill.header.guid, "operatore"), "fill");
    EXPECT_EQ(Links(Element(road.cut.header.guid), EntRoad), Links(road.cut, EntRoad));
    GS::Array<API_Guid> ops;
    ASSERT_EQ(ACAPI_Element_SolidLink_GetOperators(terrain.header.guid, &ops), NoError);
    EXPECT_EQ(ops.GetSize(), 4u);

    // Two parts of three gone: the third goes too.
    Select({road.cut.header.guid, road.result.header.guid});
    ASSERT_EQ(host.UserDeleteSelection(), NoError);
    EXPECT_FALSE(Exists(road.fill.header.guid));
}

// After a plateau is deleted the terrains' skirts are brought up to date from
// the plateaus left, every terrain that something cuts, also after one that
// nothing cuts.
TEST_F(DRSWNotifyTest, TheSkirtUpdatePassesTerrainsWithoutOperators)
{
    API_Element second;
    Triple plateau, other;
    ASSERT_NO_FATAL_FAILURE(SkirtToFollow(second, plateau, other));
    Select({plateau.result.header.guid});
    ASSERT_EQ(host.UserDeleteSelection(), NoError);
    EXPECT_FALSE(Exists(plateau.cut.header.guid));
    EXPECT_TRUE(Exists(other.result.header.guid));
    // The plateau left cuts at -1.5: the skirt follows it.
    EXPECT_EQ(Element(second.header.guid).mesh.skirtLevel, -1.5);
    EXPECT_EQ(Element(terrain.header.guid).mesh.skirtLevel, 3.0) << "no operators: untouched";
}

// A terrain whose skirt cannot be brought up to date after a plateau is
// deleted is not passed over in silence: the batch shows its error.
TEST_F(DRSWNotifyTest, ARefusedSkirtUpdateIsShown)
{
    static int shown = 0;
    gNotifyServices.showError = [](int code) { shown = code; };
    API_Element second;
    Triple plateau, other;
    ASSERT_NO_FATAL_FAILURE(SkirtToFollow(second, plateau, other));
    // Deleted once and undone, the plateau's parts are known: deleting it
    // again changes only the terrain's skirt, and that change is refused.
    Select({plateau.result.header.guid});
    ASSERT_EQ(host.UserDeleteSelection(), NoError);
    ASSERT_EQ(Element(second.header.guid).mesh.skirtLevel, -1.5);
    ASSERT_EQ(host.Undo(), NoError);
    ASSERT_EQ(Element(second.header.guid).mesh.skirtLevel, -10.0);

    shown = 0;
    Select({plateau.result.header.guid});
    SimHost::ClearCallLog();
    SimHost::InjectCallFailure("ACAPI_Element_ChangeParameters", APIERR_GENERAL, 0, 1);
    host.UserDeleteSelection();
    SimHost::ClearCallFailures();
    ASSERT_EQ(SimHost::CallsNamed("ACAPI_Element_ChangeParameters").size(), 1u);
    EXPECT_EQ(Element(second.header.guid).mesh.skirtLevel, -10.0);
    EXPECT_NE(shown, 0) << "the refused skirt update was not shown";
}
