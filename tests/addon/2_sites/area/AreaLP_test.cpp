// The parameter adapters of the area objects on the add-on's own parts: every
// name is a parameter of its part, settings come back as written, levels
// split into height and depth, painted areas keep their outlines, and arrays
// a user edited apart are refused before anything is read from them.
#include "addon/2_sites/area/BasinLP.hpp"
#include "addon/2_sites/area/BuildingLP.hpp"
#include "addon/2_sites/area/DiggingLP.hpp"
#include "addon/2_sites/area/ObstacleLP.hpp"
#include "addon/2_sites/area/PaintLP.hpp"
#include "addon/2_sites/area/WallLP.hpp"

#include "tests/addon/2_sites/base/SiteFixture.hpp"

#include <cstring>
#include <algorithm>

class AreaLPTest : public SiteFixture {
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
    API_AddParType** Block(const char* part)
    {
        API_AddParType** params = nullptr;
        double a = 0, b = 0;
        long count = 0;
        EXPECT_TRUE(VF_LibPart::Params(PartIndex(part), &params, &a, &b, &count)) << part;
        blocks_.push_back(params);
        return params;
    }
    static double Get(BaseLP& lp, long index)
    {
        double v = 0;
        EXPECT_TRUE(lp.DblPar(v, index, 0)) << lp.ParamName(index);
        return v;
    }
    static void Put(BaseLP& lp, long index, std::vector<double> values, long rows, long cols)
    {
        VF_List<double> list;
        for (double v : values)
            list.AddData(v, -1);
        ASSERT_TRUE(lp.DblMatrixPar(list, rows, cols, index, 1));
    }

private:
    std::vector<API_AddParType**> blocks_;
};

TEST_F(AreaLPTest, EveryNameOfTheAdaptersIsAParameterOfItsPart)
{
    // The adapters have no virtual destructor: they live here, the table points at them.
    DiggingLP level(false), sloped(true);
    PaintLP paint;
    WallLP wall;
    BuildingLP building;
    ObstacleLP obstacle;
    BasinLP basin;
    BasinBuilderLP builder;
    struct Row {
        const char* part;
        BaseLP* lp;
        long last;
        std::vector<long> absent;
    };
    std::vector<Row> rows = {
        {"ZR_PLATEAU", &level, 50, {46, 47, 48, 49}}, {"ZR_SLOPED_PLATEAU", &sloped, 50, {}},
        {"ZR_PAINTER", &paint, 53, {}},               {"ZR_WALL", &wall, 46, {}},
        {"ZR_BUILDING", &building, 49, {}},           {"ZR_RETAINING_WALL", &obstacle, 48, {}},
        {"ZR_BASIN", &basin, 47, {}},                 {"ZR_BasinBuilder", &builder, 44, {}},
    };
    for (Row& r : rows) {
        VF_Params p(Block(r.part));
        for (long i = 0; i <= r.last; ++i) {
            const bool absent = std::find(r.absent.begin(), r.absent.end(), i) != r.absent.end();
            if (absent) {
                EXPECT_STREQ(r.lp->ParamName(i), "???") << r.part << " index " << i;
                continue;
            }
            EXPECT_GE(p.GetParIndex(VF_String(r.lp->ParamName(i), VF_String::EncASCII)), 0)
                << r.part << " has no " << r.lp->ParamName(i) << " (index " << i << ")";
        }
    }
}

// Plateaus: a sloped one writes its slope first and reads it back; a level
// one never touches the slope and reads as level.
TEST_F(AreaLPTest, PlateausReadAsLevelOrSloped)
{
    DiggingLP sloped(Block("ZR_SLOPED_PLATEAU"), true);
    DiggingData d;
    d.Default();
    d.level = -2.5;
    d.slope = 0.05;
    ASSERT_TRUE(sloped.Data(d, true, 1));
    DiggingData back;
    back.Reset();
    ASSERT_TRUE(sloped.Data(back, true, 0));
    EXPECT_EQ(back.sloped, 1);
    EXPECT_EQ(back.slope, 0.05);
    EXPECT_EQ(back.level, -2.5);

    DiggingLP level(Block("ZR_PLATEAU"), false);
    ASSERT_TRUE(level.Data(d, false, 1));
    ASSERT_TRUE(level.Data(back, false, 0));
    EXPECT_EQ(back.sloped, 0);
    EXPECT_EQ(back.slope, 0.0);

    // A sloped record written on a part without the slope writes nothing else.
    DiggingLP wrong(Block("ZR_PLATEAU"), false);
    d.level = 4.0;
    EXPECT_FALSE(wrong.Data(d, true, 1));
    EXPECT_EQ(Get(wrong, DiggingLP::kLivello), 0.0);
}

// Levels above ground stand in ZZYZX, below ground in negative_level; each
// reads back as their sum.
TEST_F(AreaLPTest, BuildingAndBasinLevelsSplitIntoHeightAndDepth)
{
    BuildingLP building(Block("ZR_BUILDING"));
    BuildingData b;
    b.Default();
    b.SetDbl(11, -3.0);
    ASSERT_TRUE(building.Data(b, 1));
    EXPECT_EQ(Get(building, 2), 0.0);
    EXPECT_EQ(Get(building, 48), -3.0);
    BuildingData bBack;
    bBack.Reset();
    ASSERT_TRUE(building.Data(bBack, 0));
    EXPECT_EQ(bBack.GetDbl(11), -3.0);

    BasinLP basin(Block("ZR_BASIN"));
    Basin::BasinData s;
    s.Default();
    s.SetDbl(10, 2.5);
    ASSERT_TRUE(basin.Data(s, 1));
    EXPECT_EQ(Get(basin, 2), 2.5);
    EXPECT_EQ(Get(basin, BasinLP::kNegativeLevel), 0.0);

    VF_List<VF_CoordLong> perimeter, read;
    perimeter.AddData(VF_CoordLong{{1, 2}, 0}, -1);
    perimeter.AddData(VF_CoordLong{{3, 4}, -1}, -1);
    ASSERT_TRUE(basin.perimetrobase(perimeter, 1));
    ASSERT_TRUE(basin.perimetrobase(read, 0));
    ASSERT_EQ(read.GetCount(), 2);
    EXPECT_EQ(read[1].status, -1);

    WallLP wall(Block("ZR_WALL"));
    WallData w;
    w.Default();
    w.position = VF_String("left", VF_String::EncASCII);
    w.height = 2.2;
    ASSERT_TRUE(wall.Data(w, 1));
    WallData wBack;
    wBack.Reset();
    ASSERT_TRUE(wall.Data(wBack, 0));
    EXPECT_EQ(wBack.height, 2.2);
    EXPECT_EQ(VF_String::Compare(wBack.position, 0, w.position, 0, 0), 0);
}

// Painted areas of 3 and 5 nodes, padded to the longer in their rows, come
// back with their attributes; no areas come back as one empty area.
TEST_F(AreaLPTest, PaintedAreasComeBackWithTheirAttributes)
{
    PaintLP lp(Block("ZR_PAINTER"));
    VF_List<PaintInfo> areas;
    for (long n : {3, 5}) {
        PaintInfo p;
        for (long i = 0; i < n; ++i)
            p.outline.AddData(VF_CoordLong{{static_cast<double>(i), static_cast<double>(n)}, i == n - 1 ? -1 : 0}, -1);
        p.fill = 60 + n;
        p.pen = static_cast<short>(n);
        p.material = static_cast<short>(10 + n);
        p.levelDifference = 0.5 * static_cast<double>(n);
        areas.AddData(p, -1);
    }
    ASSERT_TRUE(lp.HatchesData(areas, 1));
    VF_List<double> coords;
    long rows = 0, cols = 0;
    ASSERT_TRUE(lp.DblMatrixPar(coords, rows, cols, PaintLP::kCoordinates, 0));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 15);
    EXPECT_EQ(coords[9] + coords[10] + coords[11] + coords[12] + coords[13] + coords[14], 0.0) << "padding";
    VF_List<PaintInfo> back;
    ASSERT_TRUE(lp.HatchesData(back, 0));
    ASSERT_EQ(back.GetCount(), 2);
    for (long k = 0; k < 2; ++k) {
        ASSERT_EQ(back[k].outline.GetCount(), areas[k].outline.GetCount());
        EXPECT_EQ(back[k].outline[back[k].outline.GetCount() - 1].status, -1);
        EXPECT_EQ(back[k].fill, areas[k].fill);
        EXPECT_EQ(back[k].material, areas[k].material);
        EXPECT_EQ(back[k].levelDifference, areas[k].levelDifference);
    }

    VF_List<PaintInfo> none;
    ASSERT_TRUE(lp.HatchesData(none, 1));
    ASSERT_TRUE(lp.HatchesData(back, 0));
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back[0].outline.GetCount(), 0);
    EXPECT_EQ(back[0].pen, 0);
}

// Arrays read back from placed parts are outside input: node counts that the
// coordinates cannot hold, rows that do not match, too few attribute values,
// negative counts and obstacle or outline arrays of the wrong width are
// refused, and the caller's lists stay as they were.
TEST_F(AreaLPTest, ArraysEditedApartAreRefused)
{
    PaintLP paint(Block("ZR_PAINTER"));
    struct Case {
        const char* what;
        std::vector<double> nodes;
        long nodeRows;
        std::vector<double> coords;
        long coordRows, coordCols;
    };
    const std::vector<Case> cases = {
        {"a count beyond its row", {4}, 1, {0, 0, 0, 1, 1, 0, 2, 2, 0}, 1, 9},
        {"more counts than rows", {1, 1}, 2, {5, 5, 0}, 1, 3},
        {"a negative count", {-2}, 1, {5, 5, 0}, 1, 3},
        {"a count that is not a number", {1e300}, 1, {5, 5, 0}, 1, 3},
    };
    for (const Case& c : cases) {
        Put(paint, PaintLP::kNodes, c.nodes, c.nodeRows, 1);
        Put(paint, PaintLP::kCoordinates, c.coords, c.coordRows, c.coordCols);
        VF_List<long> counts;
        VF_List<VF_CoordLong> nodes;
        counts.AddData(42, -1);
        EXPECT_FALSE(paint.nodescoordinates(counts, nodes, 0)) << c.what;
        EXPECT_EQ(counts.GetCount(), 1) << c.what;
        VF_List<PaintInfo> areas;
        EXPECT_FALSE(paint.HatchesData(areas, 0)) << c.what;
    }
    // Two areas, but one pen only.
    Put(paint, PaintLP::kNodes, {1, 1}, 2, 1);
    Put(paint, PaintLP::kCoordinates, {1, 1, 0, 2, 2, 0}, 2, 3);
    Put(paint, PaintLP::kPenna, {7}, 1, 1);
    VF_List<PaintInfo> areas;
    EXPECT_FALSE(paint.HatchesData(areas, 0));

    ObstacleLP wall(Block("ZR_RETAINING_WALL"));
    Put(wall, ObstacleLP::kOriginale, {1, 2, 0, 4}, 1, 4);
    VF_List<VF_CoordLong> outline;
    EXPECT_FALSE(wall.originale(outline, 0));
    EXPECT_EQ(outline.GetCount(), 0);

    API_Coord origin{};
    Put(paint, PaintLP::kOrigine, {3}, 1, 1);
    EXPECT_FALSE(paint.origine(origin, 0));
}

// The origin of a placed painted area changes only when asked to be stored.
TEST_F(AreaLPTest, SetOrigineStoresOnlyWhenAsked)
{
    API_Element part = PlacePart("ZR_PAINTER", nullptr, 3, 3);
    PaintLP lp;
    API_Coord origin{12.5, 7.25};
    const std::uint64_t stamp = Element(part.header.guid).header.modiStamp;
    InStep([&] { EXPECT_TRUE(lp.SetOrigine(part, origin, false)); });
    EXPECT_EQ(Element(part.header.guid).header.modiStamp, stamp);
    InStep([&] { EXPECT_TRUE(lp.SetOrigine(part, origin, true)); });
    WithParams(part.header.guid, false, [](VF_Params& p) {
        EXPECT_EQ(p.GetRealArrayParam(VF_String("origine", VF_String::EncASCII), 0, 1), 7.25);
    });
}
