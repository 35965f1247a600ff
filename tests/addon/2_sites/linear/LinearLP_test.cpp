// The parameter adapters of the linear works on the add-on's own parts: every
// name an adapter knows is a parameter of its part, and each kind's settings
// go into the part's parameters and come back as they were written.
#include "addon/2_sites/linear/BridgeLP.hpp"
#include "addon/2_sites/linear/CurbLP.hpp"
#include "addon/2_sites/linear/DitchLP.hpp"
#include "addon/2_sites/linear/RailwayLP.hpp"
#include "addon/2_sites/linear/RoadLP.hpp"
#include "addon/2_sites/linear/SideWalkLP.hpp"

#include "tests/addon/2_sites/base/SiteFixture.hpp"

#include <cstring>

class LinearLPTest : public SiteFixture {
protected:
    void SetUp() override
    {
        SiteFixture::SetUp();
        SiteLibrary();
    }
    void TearDown() override
    {
        for (API_AddParType** h : blocks_)
            ACAPI_DisposeAddParHdl(&h);
        SiteFixture::TearDown();
    }
    // The part's default parameters, freed at the end of the test.
    API_AddParType** Block(const char* part)
    {
        API_AddParType** params = nullptr;
        double a = 0, b = 0;
        long count = 0;
        EXPECT_TRUE(VF_LibPart::Params(PartIndex(part), &params, &a, &b, &count)) << part;
        blocks_.push_back(params);
        return params;
    }
    // Renames a parameter of a block, so that the part no longer has it.
    static void Drop(API_AddParType** params, const char* name)
    {
        VF_Params p(params);
        const long k = p.GetParIndex(VF_String(name, VF_String::EncASCII));
        ASSERT_GE(k, 0) << name;
        std::strcpy((*params)[k].name, "dropped");
    }

private:
    std::vector<API_AddParType**> blocks_;
};

// Every index of each adapter, the shared block included, names a parameter
// of the part it serves.
TEST_F(LinearLPTest, EveryNameOfTheAdaptersIsAParameterOfItsPart)
{
    // The adapters have no virtual destructor: they live here, the table points at them.
    RoadLP road;
    RailwayLP railway;
    DitchLP ditch;
    CurbLP curb;
    BridgeLP bridge;
    SideWalkLP walk;
    struct Row {
        const char* part;
        BaseLP* lp;
        long last;
    };
    std::vector<Row> rows = {{"ZR_ROAD", &road, 71},   {"ZR_RAILWAY", &railway, 77}, {"ZR_DITCH", &ditch, 60},
                             {"ZR_CURB", &curb, 54},   {"ZR_BRIDGE", &bridge, 61},   {"ZR_SIDEWALK", &walk, 44}};
    for (Row& r : rows) {
        VF_Params p(Block(r.part));
        for (long i = 0; i <= r.last; ++i)
            EXPECT_GE(p.GetParIndex(VF_String(r.lp->ParamName(i), VF_String::EncASCII)), 0)
                << r.part << " has no " << r.lp->ParamName(i) << " (index " << i << ")";
        EXPECT_STREQ(r.lp->ParamName(r.last + 1), "???") << r.part;
    }
}

// A road record and its section settings written and read back; a part
// without the slope switch reads nothing; a font the project lacks reads as
// the default text font.
TEST_F(LinearLPTest, RoadSettingsComeBackAsWritten)
{
    RoadLP lp(Block("ZR_ROAD"));
    RoadData road;
    road.Default();
    road.leftCutAngle = 0.61;
    road.rightFillAngle = 0.33;
    road.surfaceMat = 17;
    road.obstacleLineType = 4;
    road.cutExtension = 3.5;
    road.fillExtension = 1.25;
    road.cutDepth = 0.75;
    road.fillDepth = 2.75;
    ASSERT_TRUE(lp.Data(road, 1));
    RoadData back;
    back.Reset();
    ASSERT_TRUE(lp.Data(back, 0));
    // Every field of the road's table; the layer, the identifier and the 3D
    // pen are no parameters of the part.
    const double doubles[][2] = {{back.leftCutAngle, road.leftCutAngle},   {back.rightCutAngle, road.rightCutAngle},
                                 {back.leftFillAngle, road.leftFillAngle}, {back.rightFillAngle, road.rightFillAngle},
                                 {back.cutExtension, road.cutExtension},   {back.fillExtension, road.fillExtension},
                                 {back.cutDepth, road.cutDepth},           {back.fillDepth, road.fillDepth}};
    for (const auto& d : doubles)
        EXPECT_EQ(d[0], d[1]);
    const int shorts[][2] = {{back.surfaceMat, road.surfaceMat},         {back.fillMat, road.fillMat},
                             {back.cutMat, road.cutMat},                 {back.resolution, road.resolution},
                             {back.show2D, road.show2D},                 {back.pen2D, road.pen2D},
                             {back.obstacleShow2D, road.obstacleShow2D}, {back.obstaclePen, road.obstaclePen},
                             {back.obstacleLineType, road.obstacleLineType}};
    for (const auto& v : shorts)
        EXPECT_EQ(v[0], v[1]);

    RoadLP old(Block("ZR_ROAD"));
    Drop(old.params.GetHandle(), "use_new_slope");
    RoadData untouched = back;
    untouched.surfaceMat = 99;
    ASSERT_TRUE(lp.Data(road, 1));
    EXPECT_FALSE(old.Data(untouched, 0));
    EXPECT_EQ(untouched.surfaceMat, 99);

    // The text tool names font 2, "Serif", as the default text font.
    API_Element text{}, mask{};
    text.header.typeID = API_ElemType_Text;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&text, nullptr), NoError);
    text.text.font = 2;
    API_ELEM_MASK_SET(mask, text, font);
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_ChangeDefaults(&text, &memo, &mask), NoError);
    SectionData section;
    section.Default();
    section.font = VF_String("No Such Font", VF_String::EncASCII);
    section.textSize = 3.5;
    section.flipRight = 1;
    ASSERT_TRUE(lp.Data(section, 1));
    SectionData readSection;
    readSection.Reset();
    ASSERT_TRUE(lp.Data(readSection, 0));
    EXPECT_EQ(readSection.textSize, 3.5);
    EXPECT_EQ(readSection.flipRight, 1);
    const VF_CString font = readSection.font.ToCStr(VF_String::EncUTF8);
    EXPECT_STREQ(font.Get(), "Serif") << "the text tool's font";

    VF_List<API_Coord3D> edge, read;
    edge.AddData({1, 2, 3}, -1);
    edge.AddData({4, 5, 6}, -1);
    ASSERT_TRUE(lp.roadSX(edge, 1));
    ASSERT_TRUE(lp.roadSX(read, 0));
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read[1].z, 6);
    VF_List<double> skew;
    skew.AddData(1, -1);
    skew.AddData(2, -1);
    long r2 = 1, c2 = 2;
    ASSERT_TRUE(lp.DblMatrixPar(skew, r2, c2, RoadLP::kRoadDX, 1));
    EXPECT_FALSE(lp.roadDX(read, 0)) << "two values a row are no edge";
    EXPECT_EQ(read.GetCount(), 2);
}

// Railways: the track count as 1 or 2, another count kept as read; the
// slope depths come back; the original road flag is written only.
TEST_F(LinearLPTest, RailwayTracksAndDepthsComeBack)
{
    RailwayLP lp(Block("ZR_RAILWAY"));
    RailwayData rail;
    rail.Default();
    rail.SetShrt(21, 1);
    rail.SetShrt(20, 0);
    rail.SetDbl(18, 4.5);
    rail.SetDbl(19, 0.5);
    ASSERT_TRUE(lp.Data(rail, 1));
    double tracks = 0;
    ASSERT_TRUE(lp.DblPar(tracks, RailwayLP::kKvNumTrack, 0));
    EXPECT_EQ(tracks, 2);
    RailwayData back;
    back.Reset();
    ASSERT_TRUE(lp.Data(back, 0));
    EXPECT_EQ(back.GetShrt(20), 1);
    EXPECT_EQ(back.GetShrt(21), 1);
    EXPECT_EQ(back.GetDbl(18), 4.5);
    EXPECT_EQ(back.GetDbl(19), 0.5);

    tracks = 3;
    ASSERT_TRUE(lp.DblPar(tracks, RailwayLP::kKvNumTrack, 1));
    back.SetShrt(20, 7);
    ASSERT_TRUE(lp.Data(back, 0));
    EXPECT_EQ(back.GetShrt(21), 3);
    EXPECT_EQ(back.GetShrt(20), 7);

    API_Guid none = APINULLGuid, set{};
    set.time_low = 7;
    ASSERT_TRUE(lp.IDoriginal(none, 1));
    double id = 0;
    ASSERT_TRUE(lp.DblPar(id, RoadLP::kIDoriginal, 0));
    EXPECT_EQ(id, -1);
    ASSERT_TRUE(lp.IDoriginal(set, 1));
    ASSERT_TRUE(lp.IDoriginal(set, 0));
    EXPECT_EQ(set, APINULLGuid);
}

// Ditch, curb, bridge and sidewalk records through their parts.
TEST_F(LinearLPTest, DitchCurbBridgeAndSidewalkSettingsComeBack)
{
    DitchLP ditch(Block("ZR_DITCH"));
    DitchData d;
    d.Default();
    d.resolutionFromRoad = 0;
    d.resolution = 8;
    d.topWidth = 1.75;
    ASSERT_TRUE(ditch.Data(d, 1));
    double v = 0;
    ASSERT_TRUE(ditch.DblPar(v, 59, 0));
    EXPECT_EQ(v, 8);
    ASSERT_TRUE(ditch.DblPar(v, 60, 0));
    EXPECT_EQ(v, 8);
    ASSERT_TRUE(ditch.DblPar(v, 50, 0));
    EXPECT_EQ(v, 1.75) << "the cut profile gets the outline's size";
    DitchData dBack;
    dBack.Reset();
    ASSERT_TRUE(ditch.Data(dBack, 0));
    EXPECT_EQ(dBack.roadResolution, 8);
    EXPECT_EQ(dBack.topWidth, 1.75);

    CurbLP curb(Block("ZR_CURB"));
    CurbData c;
    c.Default();
    c.pen2D = 3;
    c.pen3D = 5;
    ASSERT_TRUE(curb.Data(c, 1));
    ASSERT_TRUE(curb.DblPar(v, 51, 0));
    EXPECT_EQ(v, 3);
    ASSERT_TRUE(curb.DblPar(v, 52, 0));
    EXPECT_EQ(v, 5);
    CurbData cBack;
    cBack.Reset();
    ASSERT_TRUE(curb.Data(cBack, 0));
    EXPECT_EQ(cBack.pen3D, 5);

    BridgeLP bridge(Block("ZR_BRIDGE"));
    BridgeData b;
    b.Default();
    b.leftSidewalkWidth = 2.25;
    b.doubleTrack = 1;
    ASSERT_TRUE(bridge.Data(b, 1));
    BridgeData bBack;
    bBack.Reset();
    bBack.position = VF_String("left", VF_String::EncASCII);
    ASSERT_TRUE(bridge.Data(bBack, 0));
    EXPECT_EQ(bBack.leftSidewalkWidth, 2.25);
    EXPECT_EQ(bBack.doubleTrack, 1);
    EXPECT_EQ(bBack.position.GetLength(), 4u) << "the position is no parameter: the record keeps its own";
    v = 3;
    ASSERT_TRUE(bridge.DblPar(v, 59, 1));
    ASSERT_TRUE(bridge.Data(bBack, 0));
    EXPECT_EQ(bBack.doubleTrack, 3);

    SideWalkLP walk(Block("ZR_SIDEWALK"));
    SideWalkData s;
    s.Default();
    s.thickness = 0.2;
    s.leftSide = 0;
    ASSERT_TRUE(walk.Data(s, 1));
    SideWalkData sBack;
    sBack.Reset();
    ASSERT_TRUE(walk.Data(sBack, 0));
    EXPECT_EQ(sBack.thickness, 0.2);
    EXPECT_EQ(sBack.leftSide, 0);
    EXPECT_EQ(sBack.pen2D, s.pen2D);
}

// A font name longer than a name may be is cut to 255 bytes of the
// application's encoding, never in the middle of a character.
TEST_F(LinearLPTest, ALongSectionFontIsCutBetweenCharacters)
{
    OS::SetApplicationEncoding(OS::TextEncoding::UTF8);
    RoadLP lp(Block("ZR_ROAD"));
    std::vector<unsigned short> units(130, 0x00E9);  // "é", two bytes each in UTF-8
    units.push_back(0);
    SectionData section;
    section.Default();
    section.font = VF_String(units.data());
    ASSERT_TRUE(lp.Data(section, 1));
    SectionData back;
    back.Reset();
    ASSERT_TRUE(lp.Data(back, 0));
    const VF_CString bytes = back.font.ToCStr(VF_String::EncUTF8);
    ASSERT_NE(bytes.Get(), nullptr);
    EXPECT_EQ(std::strlen(bytes.Get()), 254u);
    EXPECT_EQ(back.font.GetLength(), 127u);
}
