// The list-valued parameters of the terrain model's parts. The arrays are
// editable in the part's settings, so whatever does not fit is refused with
// the caller's record and lists unchanged.
#include "addon/2_sites/terrain/ContourLineLP.hpp"
#include "addon/2_sites/terrain/MarkerLP.hpp"
#include "addon/2_sites/terrain/SlopeRangeLP.hpp"

#include "framework/core/VF_Params.hpp"

#include "tests/framework/core/CoreFixture.hpp"
#include "tests/framework/core/ParamBlock.hpp"
#include "tests/framework/core/TextHelpers.hpp"

#include <string>
#include <vector>

using namespace TestParams;

namespace {

// Keeps the parameter blocks a test makes and frees them at the end, so a test can hand a block to
// an adapter, let the adapter resize its arrays and look at the outcome through Rec and Values
// without any clean-up of its own.
class TerrainLPListsTest : public CoreFixture {
protected:
    // The blocks go before the base fixture is torn down; a test must not free one itself, or it
    // would be freed twice.
    void TearDown() override
    {
        for (API_AddParType** b : blocks_)
            Free(b);
        CoreFixture::TearDown();
    }
    API_AddParType** Use(const std::vector<ParamDef>& defs)
    {
        blocks_.push_back(Make(defs));
        return blocks_.back();
    }
    // Finds a parameter by name. The reference points into the block, so fetch it again after a
    // write, which may move the records.
    static const API_AddParType& Rec(API_AddParType** block, const char* name)
    {
        // The handle carries no count, so it is derived from the size at 1600 bytes a record: 3200
        // bytes are two parameters.
        const long n = static_cast<long>(BMGetHandleSize(reinterpret_cast<GSHandle>(block)) / 1600);
        for (long k = 0; k < n; ++k)
            if (std::string((*block)[k].name) == name)
                return (*block)[k];
        // The first record is returned only to let the test run on after the failure, so the block
        // must hold at least one parameter.
        ADD_FAILURE() << "no parameter " << name;
        return (*block)[0];
    }
    std::vector<API_AddParType**> blocks_;
};

// The net volume is set to a sum that is not zero, such as -12.5 + 30.25 = 17.75, so a test can
// tell whether it was stored.
CalculationVolume Volume(double cut, double fill, const char16_t* name, const char16_t* terrain)
{
    CalculationVolume v;
    v.cutVolume = cut;
    v.fillVolume = fill;
    v.netVolume = cut + fill;
    v.objectName = U(name);
    v.SetTerrainId(U(terrain));
    return v;
}

TEST_F(TerrainLPListsTest, VolumesRoundTripAndNoneWriteOneEmptyRow)
{
    // Both arrays start as a single cell, so writing two volumes has to enlarge them to two rows
    // of two columns.
    API_AddParType** b = Use({Numbers("quantita", 1, 1, {0}), Texts("identificatori", 1, 1, {u""})});
    ContourLineLP lp(b);
    VF_List<CalculationVolume> volumes;
    volumes.AddData(Volume(-12.5, 30.25, u"ROAD-1", u"TERRAIN-0123456789AB"), -1);
    volumes.AddData(Volume(-1, 0, u"PLATEAU", u"T"), -1);
    ASSERT_TRUE(lp.Volumes(volumes, 1));
    EXPECT_EQ(Rec(b, "quantita").dim1, 2);
    EXPECT_EQ(Rec(b, "quantita").dim2, 2);
    // One row a volume, the cut before the fill; the names sit in the same rows, the object before
    // the terrain.
    EXPECT_EQ(Values(Rec(b, "quantita")), (std::vector<double>{-12.5, 30.25, -1, 0}));
    // The terrain id of 20 characters was cut to its first 15 by the record itself or on the way
    // to the array.
    EXPECT_EQ(Strings(Rec(b, "identificatori")),
              (std::vector<std::u16string>{u"ROAD-1", u"TERRAIN-0123456", u"PLATEAU", u"T"}));

    VF_List<CalculationVolume> back;
    back.AddData(CalculationVolume(), -1);  // reading replaces the list
    ASSERT_TRUE(lp.Volumes(back, 0));
    ASSERT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back[0].cutVolume, -12.5);
    EXPECT_EQ(back[0].fillVolume, 30.25);
    // Only cut and fill have a column, so the net volume of 17.75 does not come back and reads as
    // 0.
    EXPECT_EQ(back[0].netVolume, 0);
    EXPECT_EQ(S(back[0].objectName), u"ROAD-1");
    EXPECT_STREQ(back[0].terrainId, "TERRAIN-0123456");

    // An empty list cannot be written as an array without rows, so it becomes one row of zeros and
    // empty names. Reading that gives one zero volume, not an empty list.
    VF_List<CalculationVolume> none;
    ASSERT_TRUE(lp.Volumes(none, 1));
    EXPECT_EQ(Values(Rec(b, "quantita")), (std::vector<double>{0, 0}));
    EXPECT_EQ(Strings(Rec(b, "identificatori")), (std::vector<std::u16string>{u"", u""}));
    ASSERT_TRUE(lp.Volumes(back, 0));
    ASSERT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back[0].cutVolume, 0);
    EXPECT_EQ(back[0].fillVolume, 0);
    EXPECT_TRUE(lp.Volumes(back, 2));  // other modes do nothing
    EXPECT_EQ(back.GetCount(), 1);
}

TEST_F(TerrainLPListsTest, EditedArraysThatDoNotFitAreRefused)
{
    struct Case {
        const char* what;
        std::vector<ParamDef> params;
    };
    // A readable pair has equally many rows in both arrays, exactly two columns in each, and text
    // for the names. Each case breaks one of these or lacks the names altogether.
    const std::vector<Case> volumes = {
        {"more names than volumes",
         {Numbers("quantita", 1, 2, {1, 2}), Texts("identificatori", 2, 2, {u"a", u"b", u"c", u"d"})}},
        {"more volumes than names",
         {Numbers("quantita", 2, 2, {1, 2, 3, 4}), Texts("identificatori", 1, 2, {u"a", u"b"})}},
        {"one volume a row", {Numbers("quantita", 2, 1, {1, 2}), Texts("identificatori", 2, 1, {u"a", u"b"})}},
        {"three columns", {Numbers("quantita", 1, 3, {1, 2, 3}), Texts("identificatori", 1, 3, {u"a", u"b", u"c"})}},
        {"names as numbers", {Numbers("quantita", 1, 2, {1, 2}), Numbers("identificatori", 1, 2, {1, 2})}},
        {"no names", {Numbers("quantita", 1, 2, {1, 2})}},
    };
    for (const Case& c : volumes) {
        ContourLineLP lp(Use(c.params));
        VF_List<CalculationVolume> list;
        // A volume already in the list shows whether a refused read cleared or extended it; a
        // successful read would have replaced it.
        list.AddData(Volume(5, 6, u"kept", u"kept"), -1);
        EXPECT_FALSE(lp.Volumes(list, 0)) << c.what;
        ASSERT_EQ(list.GetCount(), 1) << c.what;
        EXPECT_EQ(list[0].cutVolume, 5) << c.what;
    }

    // Depth colours: twelve values are needed.
    for (int n : {0, 1, 11}) {
        std::vector<double> values(static_cast<std::size_t>(n), 0.5);
        // For 0 the parameter is a plain number instead of an array, which must be refused like an
        // array that is too short.
        ContourLineLP lp(Use({n == 0 ? Number("rgb_colore", 0.5) : Numbers("rgb_colore", 1, n, values)}));
        // The colours start at 1 while the parameter holds 0.5, so a component taken over before
        // the refusal would show.
        API_RGBColor c[4] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
        EXPECT_FALSE(lp.rgbcolore(c[0], c[1], c[2], c[3], 0)) << n;
        EXPECT_EQ(c[3].f_blue, 1) << n;
    }
    {
        std::vector<double> twelve;
        for (int k = 0; k < 12; ++k)
            twelve.push_back(k / 12.0);
        // The twelve values lie row by row, one colour a row: value 3 is the red of colour 1, and
        // value 11 = 3 * 3 + 2 is the blue of colour 3.
        ContourLineLP lp(Use({Numbers("rgb_colore", 4, 3, twelve)}));
        API_RGBColor c[4] = {};
        ASSERT_TRUE(lp.rgbcolore(c[0], c[1], c[2], c[3], 0));
        EXPECT_EQ(c[1].f_red, 3 / 12.0);
        EXPECT_EQ(c[3].f_blue, 11 / 12.0);
    }

    // Marked points: three values a point.
    for (int n : {2, 4, 7}) {
        // None of these counts is a multiple of three. 4 and 7 do contain whole points, but those
        // are not taken over either.
        MarkerPtLP lp(Use({Numbers("coordinates", 1, n, std::vector<double>(static_cast<std::size_t>(n), 1.0))}));
        VF_List<API_Coord3D> points;
        points.AddData(API_Coord3D{9, 9, 9}, -1);
        EXPECT_FALSE(lp.coordinates(points, 0)) << n;
        EXPECT_EQ(points.GetCount(), 1) << n;
    }
    {
        MarkerPtLP lp(Use({Numbers("coordinates", 2, 3, {1, 2, 3, 4, 5, 6})}));
        VF_List<API_Coord3D> points;
        points.AddData(API_Coord3D{9, 9, 9}, -1);
        ASSERT_TRUE(lp.coordinates(points, 0));
        // Reading points adds to the list, unlike reading volumes: the one already there and the
        // two read make three.
        ASSERT_EQ(points.GetCount(), 3);
        EXPECT_EQ(points[2].z, 6);
    }

    // The level grid: its counts must match what the list holds.
    {
        MarkerLP lp(Use({Numbers("livello", 2, 3, {1, 2, 3, 4, 5, 6})}));
        VF_List<double> levels;
        levels.AddData(0.5, -1);
        long rows = 0, cols = 0;
        ASSERT_TRUE(lp.livello(levels, rows, cols, 0));
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(cols, 3);
        // The levels are appended too, 1 + 6 = 7, while the counts describe only the 2 by 3 grid
        // that was read.
        EXPECT_EQ(levels.GetCount(), 7);
        // Writing a grid the list does not fill, or overfills, changes nothing.
        for (long r : {3L, 1L}) {
            // With seven levels in the list, 3 * 3 = 9 asks for too many and 1 * 3 = 3 for too
            // few.
            long c = 3;
            EXPECT_FALSE(lp.livello(levels, r, c, 1)) << r;
        }
        // The product of -1 and -7 is 7 and would match the list, so the counts must be checked
        // for their sign as well.
        long r = -1, c = -7;
        EXPECT_FALSE(lp.livello(levels, r, c, 1));
        EXPECT_EQ(Values(Rec(blocks_.back(), "livello")), (std::vector<double>{1, 2, 3, 4, 5, 6}));
        VF_List<double> seven = levels;
        // One row of seven uses up the list exactly, so the array may change its shape from 2 by
        // 3.
        r = 1;
        c = 7;
        ASSERT_TRUE(lp.livello(seven, r, c, 1));
        EXPECT_EQ(Rec(blocks_.back(), "livello").dim2, 7);
    }
    {
        MarkerLP lp(Use({Text("livello", u"x")}));
        VF_List<double> levels;
        // The counts start at 5 to show that a parameter of the wrong type leaves them alone.
        long rows = 5, cols = 5;
        EXPECT_FALSE(lp.livello(levels, rows, cols, 0));
        EXPECT_EQ(rows, 5);
        EXPECT_EQ(levels.GetCount(), 0);
    }
}

TEST_F(TerrainLPListsTest, SlopeMaskPadsShortPolygons)
{
    API_AddParType** b =
        Use({Numbers("XYZ_mask", 1, 1, {0}), Numbers("indici", 1, 1, {0}), Numbers("slopes", 1, 1, {0})});
    SlopeRangeLP lp(b);
    VF_List<VF_Poly3D> polys;
    VF_Poly3D three, five;
    for (int k = 0; k < 3; ++k)
        three.AddData(API_Coord3D{1.0 + k, 2.0, 3.0}, -1);
    for (int k = 0; k < 5; ++k)
        five.AddData(API_Coord3D{10.0 + k, 20.0, 30.0}, -1);
    polys.AddData(three, -1);
    polys.AddData(five, -1);
    ASSERT_TRUE(lp.XYZmask(polys));
    const API_AddParType& mask = Rec(b, "XYZ_mask");
    // The longest polygon sets the number of rows, and every polygon takes three columns, so
    // polygons of 3 and 5 points need 5 rows of 6.
    EXPECT_EQ(mask.dim1, 5);
    EXPECT_EQ(mask.dim2, 6);
    const std::vector<double> v = Values(mask);
    // The shorter polygon ends after row 2; its columns 0 to 2 are filled with zeros in the rows
    // below.
    for (int row : {3, 4})
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(v[static_cast<std::size_t>(row * 6 + col)], 0) << row << " " << col;
    // Row 4, column 3 is the x of the longer polygon's last point, 10 + 4 = 14; row 2, column 0 is
    // the x of the shorter one's last, 1 + 2 = 3.
    EXPECT_EQ(v[6 * 4 + 3], 14);
    EXPECT_EQ(v[6 * 2 + 0], 3);
    // The rows asked for follow what the list held; longer polygons are cut.
    VF_List<double> out;
    out.AddData(7.0, -1);
    SlopeRangeLP::PgonsToDouble(polys, 2, out);
    std::vector<double> two;
    for (long i = 0; i < out.GetCount(); ++i)
        two.push_back(out[i]);
    // The values follow the 7 already in the list. Each of the two rows takes one point from every
    // polygon, so 1 + 2 * 6 = 13 values result and the later points are left out.
    EXPECT_EQ(two, (std::vector<double>{7, 1, 2, 3, 10, 20, 30, 2, 2, 3, 11, 20, 30}));

    VF_List<long> indices;
    indices.AddData(4, -1);
    indices.AddData(7, -1);
    VF_List<double> slopes;
    slopes.AddData(0.25, -1);
    slopes.AddData(1.5, -1);
    ASSERT_TRUE(lp.indici(indices));
    ASSERT_TRUE(lp.slopes(slopes));
    // Plain lists are written as a column, one value a row.
    EXPECT_EQ(Rec(b, "indici").dim1, 2);
    EXPECT_EQ(Rec(b, "indici").dim2, 1);
    EXPECT_EQ(Values(Rec(b, "slopes")), (std::vector<double>{0.25, 1.5}));
}

TEST_F(TerrainLPListsTest, BoxAndReferencePoint)
{
    API_AddParType** b = Use({Numbers("BB_coor", 1, 1, {0}), Numbers("point_ref", 1, 1, {0})});
    ContourLineLP contour(b);
    VF_Box3D box{1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(contour.BBcoor(box));
    EXPECT_EQ(Rec(b, "BB_coor").dim1, 2);
    // The box is stored in plan only: two rows of x and y, without the 3 and the 6.
    EXPECT_EQ(Values(Rec(b, "BB_coor")), (std::vector<double>{1, 2, 4, 5}));
    MarkerLP marker(b);
    API_Coord p{7, -8};
    // Mode 1 writes and mode 0 reads. This adapter shares the block with the contour adapter, each
    // finding its own parameters by name.
    ASSERT_TRUE(marker.pointref(p, 1));
    API_Coord q{};
    ASSERT_TRUE(marker.pointref(q, 0));
    EXPECT_EQ(q.y, -8);
}

// The settings-free parameters move from one contour object to another; the
// settings, the box and the volumes' arrays (unless asked) do not.
TEST_F(TerrainLPListsTest, DataNotSetCopiesOnlyWhatTheSettingsLeave)
{
    // Every value in a part is the same v or text, so each parameter tells which part it came
    // from: 1 and ger for the source, 2 and ita for the target.
    auto part = [&](double v, const char16_t* text) {
        return Use({Numbers("A", 1, 1, {v}), Number("passo", v), Number("scarpate", v), Number("contour_line", v),
                    Number("gradiente", v), Number("auto_update", v), Text("language", text),
                    Numbers("BB_coor", 2, 2, {v, v, v, v}), Numbers("quantita", 1, 2, {v, v}),
                    Texts("identificatori", 1, 2, {text, text}), Texts("extra_names", 1, 2, {text, u"x"})});
    };
    API_AddParType** from = part(1, u"ger");
    API_AddParType** to = part(2, u"ita");
    ContourLineLP source(from), target(to);
    // The flag leaves the volumes' arrays out; with false, further down, they are copied too and
    // quantita turns from 2 to 1.
    ASSERT_TRUE(source.DataNotSet(target, true));
    VF_Params view(to);
    for (const char* n : {"scarpate", "contour_line", "gradiente", "auto_update"})
        EXPECT_EQ(view.GetRealParam(n), 1) << n;
    EXPECT_EQ(S(view.GetTextParam(U(u"language"))), u"ger");
    EXPECT_EQ(Strings(Rec(to, "extra_names")), (std::vector<std::u16string>{u"ger", u"x"}));
    // From here on come the parameters that must keep the target's 2: a setting, the box, the size
    // A and the volumes.
    EXPECT_EQ(view.GetRealParam("passo"), 2);
    EXPECT_EQ(Values(Rec(to, "BB_coor")), (std::vector<double>{2, 2, 2, 2}));
    EXPECT_EQ(Values(Rec(to, "A")), std::vector<double>{2});
    EXPECT_EQ(Values(Rec(to, "quantita")), (std::vector<double>{2, 2}));

    ASSERT_TRUE(source.DataNotSet(target, false));
    EXPECT_EQ(Values(Rec(to, "quantita")), (std::vector<double>{1, 1}));

    // A target lacking one of the copied parameters stops the copy.
    API_AddParType** bare = Use({Number("scarpate", 5)});
    ContourLineLP lacking(bare);
    EXPECT_FALSE(source.DataNotSet(lacking, true));
}

}  // namespace
