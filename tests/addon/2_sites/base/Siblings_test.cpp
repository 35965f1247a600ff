// The parts of one site object kept equal: a changed part's settings and
// parameters reach its siblings, result parts are picked out of any part of
// an object, and objects dissolve into stand-alone result parts. The parts
// are the add-on's own library parts placed on a terrain.
#include "addon/2_sites/base/BaseCls.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "addon/1_vocabulary/Layer.hpp"
#include "framework/core/VF_Selection.hpp"

#include "tests/addon/2_sites/base/SiteFixture.hpp"

class SiblingsTest : public SiteFixture {
protected:
    void SetUp() override
    {
        SiteFixture::SetUp();
        SiteLibrary();
        terrain = Terrain();
    }
    API_Element terrain{};
};

// A road's fill part moved and given other settings: the cut and result
// parts follow in position, level, story and parameters, each keeping its
// role and its own identifiers and record.
TEST_F(SiblingsTest, AChangedPartGivesItsSiblingsItsSettings)
{
    Triple road = PlaceTriple(EntRoad, "ZR_ROAD", terrain);
    SetNumber(road.fill.header.guid, "slope_SX_cut", 0.25);
    SetNumber(road.fill.header.guid, "resol_arco", 12);
    API_Element fill = Element(road.fill.header.guid);
    InStep([&] {
        BaseCls b;
        API_Coord moved{17.5, -3.25};
        double level = 1.5;
        ASSERT_TRUE(b.UpdPosLevel(fill, moved, level));
    });
    fill = Element(road.fill.header.guid);
    const std::vector<API_Guid> cutLinks = Links(road.cut, EntRoad);
    bool ok = false;
    InStep([&] {
        BaseCls b;
        ok = b.CopyData(fill.header, EntRoad, false);
    });
    ASSERT_TRUE(ok);
    for (const API_Element* e : {&road.cut, &road.result}) {
        const API_Element now = Element(e->header.guid);
        EXPECT_EQ(now.object.pos.x, 17.5);
        EXPECT_EQ(now.object.pos.y, -3.25);
        EXPECT_EQ(now.object.level, 1.5);
        EXPECT_EQ(Number(e->header.guid, "slope_SX_cut"), 0.25);
        EXPECT_EQ(Number(e->header.guid, "resol_arco"), 12);
        EXPECT_EQ(Number(e->header.guid, "IDresult"), 0) << "identifiers are each part's own";
    }
    EXPECT_EQ(Text(road.cut.header.guid, "operatore"), "cut");
    EXPECT_EQ(Text(road.result.header.guid, "operatore"), "result");
    EXPECT_EQ(Links(road.cut, EntRoad), cutLinks);
    EXPECT_EQ(Element(road.cut.header.guid).header.layer, road.cut.header.layer);
}

// A result part without siblings (stand-alone after an unlink), and a cut
// part whose fill sibling belongs to another object: nothing to copy.
TEST_F(SiblingsTest, PartsWithoutOwnSiblingsChangeNothing)
{
    Triple road = PlaceTriple(EntRoad, "ZR_ROAD", terrain);
    Triple other = PlaceTriple(EntRoad, "ZR_ROAD", terrain, 20, 20);
    InStep([&] {
        BaseIDLP lp(nullptr, EntRoad);
        ASSERT_TRUE(lp.UnlinkAttachEntities(road.result, EntRoad));
    });
    // The second road's cut part now names the first road's fill part, whose
    // record still names its own cut part: the fill part does not point back.
    InStep([&] {
        UserData ud;
        ud.resultID = GuidText(other.result.header.guid);
        ud.cutID = GuidText(other.cut.header.guid);
        ud.fillID = GuidText(road.fill.header.guid);
        ud.attachTerrainID = GuidText(terrain.header.guid);
        API_Elem_Head head = other.cut.header;
        ASSERT_TRUE(ud.LinkEntity(EntRoad, head));
    });
    SetNumber(road.result.header.guid, "resol_arco", 7);
    SetNumber(other.cut.header.guid, "resol_arco", 9);
    const std::uint64_t fillStamp = Element(road.fill.header.guid).header.modiStamp;
    const std::uint64_t resultStamp = Element(other.result.header.guid).header.modiStamp;
    InStep([&] {
        BaseCls b;
        API_Elem_Head head = Element(road.result.header.guid).header;
        EXPECT_TRUE(b.CopyData(head, EntRoad, false));
        head = Element(other.cut.header.guid).header;
        EXPECT_TRUE(b.CopyData(head, EntRoad, false));
    });
    EXPECT_EQ(Element(road.fill.header.guid).header.modiStamp, fillStamp);
    EXPECT_EQ(Element(other.result.header.guid).header.modiStamp, resultStamp);
    EXPECT_NE(Number(road.cut.header.guid, "resol_arco"), 7);
}

// A ditch's cut part gives its result part its settings; the result part
// keeps its own material unless the edit names one.
TEST_F(SiblingsTest, ADitchPartnerKeepsItsMaterialUnlessOneIsGiven)
{
    auto [cut, result] = PlaceDitch(terrain);
    InStep([&] {
        API_Element e = Element(result.header.guid);
        API_Element mask{};
        API_ELEM_MASK_SET(mask, object, mat);
        e.object.mat = 3;
        GS::Array<API_Guid> guids;
        guids.Push(e.header.guid);
        ASSERT_EQ(ACAPI_Element_ChangeParameters(guids, &e, nullptr, &mask), NoError);
    });
    SetNumber(cut.header.guid, "xTopGeom", 2.5);
    for (short material : {0, 5}) {
        InStep([&] {
            BaseCls b;
            API_Elem_Head head = Element(cut.header.guid).header;
            EXPECT_TRUE(b.CopyDitchData(head, EntDitch, false, material));
        });
        const API_Element now = Element(result.header.guid);
        EXPECT_EQ(now.object.mat, material == 0 ? 3 : 5);
        EXPECT_EQ(now.object.useObjMat, material != 0);
        EXPECT_EQ(Number(result.header.guid, "xTopGeom"), 2.5);
        EXPECT_EQ(Number(result.header.guid, "onlyCut"), 0) << "the role stays the partner's";
    }
}

// Two roads given by their cut parts only: exactly their result parts end up
// selected, also where the cut parts lie on a hidden layer, which is hidden
// again afterwards. One cut part brings its object's three parts.
TEST_F(SiblingsTest, ResultsSelectsTheResultPartsOfTheObjectsGiven)
{
    const API_AttributeIndex hidden = host.AddLayer("Operators", 1);
    Triple a = PlaceTriple(EntRoad, "ZR_ROAD", terrain, 10, 10, hidden);
    Triple b = PlaceTriple(EntRoad, "ZR_ROAD", terrain, 20, 20, hidden);
    VF_List<API_Element> one;
    one.AddData(a.cut, -1);
    ASSERT_TRUE(BaseCls::GetAllObjs(one, EntRoad));
    EXPECT_EQ(one.GetCount(), 3);

    VF_List<API_Element> parts;
    parts.AddData(a.cut, -1);
    parts.AddData(b.cut, -1);
    BaseCls base;
    ASSERT_TRUE(base.Results(parts, EntRoad));
    ASSERT_EQ(parts.GetCount(), 2);
    VF_Selection selection;
    ASSERT_TRUE(selection.GetSelected(true, API_ElemType_None, false, false, -1));
    ASSERT_EQ(selection.elements.GetCount(), 2);
    for (long i = 0; i < 2; ++i) {
        const API_Guid g = selection.elements[i].header.guid;
        EXPECT_TRUE(g == a.result.header.guid || g == b.result.header.guid);
    }
    API_Attribute layer{};
    layer.header.typeID = API_AttrType_Layer;
    layer.header.index = hidden;
    ASSERT_EQ(ACAPI_Attribute_Get(&layer), NoError);
    EXPECT_TRUE(layer.header.flags & 1) << "hidden again";
}

// Unlinking a road and a railway: their result parts stay, stand-alone and
// shown in plan; their cut and fill parts go; their terrain is listed once.
TEST_F(SiblingsTest, UnlinkKeepsTheResultPartsOfRoadsAndRailways)
{
    Triple road = PlaceTriple(EntRoad, "ZR_ROAD", terrain);
    Triple railway = PlaceTriple(EntRailway, "ZR_RAILWAY", terrain, 20, 20);
    SetNumber(road.result.header.guid, "show_2d", 0);
    VF_List<ElemData> parts;
    for (auto [t, kind] : {std::pair{road, EntRoad}, std::pair{railway, EntRailway}})
        for (const API_Element* e : {&t.cut, &t.fill, &t.result}) {
            ElemData d{};
            d.element = *e;
            d.kind = kind;
            parts.AddData(d, -1);
        }
    VF_List<API_Element> terrains;
    bool ok = false;
    InStep([&] {
        BaseCls b;
        ok = b.Unlink(parts, terrains);
    });
    ASSERT_TRUE(ok);
    ASSERT_EQ(terrains.GetCount(), 1);
    EXPECT_EQ(terrains[0].header.guid, terrain.header.guid);
    for (auto [t, kind] : {std::pair{road, EntRoad}, std::pair{railway, EntRailway}}) {
        EXPECT_FALSE(Exists(t.cut.header.guid));
        EXPECT_FALSE(Exists(t.fill.header.guid));
        ASSERT_TRUE(Exists(t.result.header.guid));
        EXPECT_EQ(Number(t.result.header.guid, "show_2d"), 1);
        EXPECT_EQ(Number(t.result.header.guid, "IDcut"), -1);
        for (const API_Guid& g : Links(Element(t.result.header.guid), kind))
            EXPECT_EQ(g, APINULLGuid);
    }
}
