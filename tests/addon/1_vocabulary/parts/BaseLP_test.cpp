/*
 * Checks how BaseLP and BaseIDLP read and write parameters, by table index or by name, in an
 * in-memory block of API_AddParType records. The fixture owns one block at a time: a test builds
 * it, binds a view to it, calls the accessors, then inspects either the output variables or the
 * records themselves. A mode argument selects the direction, 1 for writing and 0 for reading.
 * Refused calls are checked with outputs preset to recognisable values, which must survive.
 */
#include "addon/1_vocabulary/parts/BaseLP.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "tests/framework/core/CoreFixture.hpp"
#include "tests/framework/core/ParamBlock.hpp"
#include "tests/framework/core/TextHelpers.hpp"

#include <string>
#include <vector>

using namespace TestParams;

namespace {

class BaseLPTest : public CoreFixture {
protected:
    void TearDown() override
    {
        // Runs with block_ still null when a test never built a block, as in the reset view test.
        Free(block_);
        CoreFixture::TearDown();
    }
    // Replaces the fixture's block and binds the view to the new one. The old block is freed
    // first, so a view bound by an earlier call must be bound again before further use.
    void Use(BaseLP& lp, std::initializer_list<ParamDef> defs)
    {
        Free(block_);
        block_ = Make(defs);
        lp.params.SetHandle(block_);
    }
    // Finds a record by exact name, reading the block directly so that a write is not verified
    // through the accessors under test. The reference points into the block and dies with it. A
    // missing name records a failure and yields the first record, so the block must not be empty.
    const API_AddParType& Rec(const char* name)
    {
        // The record count comes from the handle's byte size, at 1600 bytes per record.
        for (long k = 0; k < static_cast<long>(BMGetHandleSize(reinterpret_cast<GSHandle>(block_)) / 1600); ++k)
            if (std::string((*block_)[k].name) == name)
                return (*block_)[k];
        ADD_FAILURE() << "no parameter " << name;
        return (*block_)[0];
    }
    API_AddParType** block_ = nullptr;
};

// Copies a list, in order, into a vector that EXPECT_EQ can compare and print.
template <typename T>
std::vector<T> Items(const VF_List<T>& list)
{
    std::vector<T> out;
    for (long k = 0; k < list.GetCount(); ++k)
        out.push_back(list[k]);
    return out;
}

TEST_F(BaseLPTest, BaseNamesTheSizeParametersAndNothingElse)
{
    BaseLP lp;
    EXPECT_STREQ(lp.ParamName(0), "A");
    EXPECT_STREQ(lp.ParamName(1), "B");
    EXPECT_STREQ(lp.ParamName(2), "ZZYZX");
    EXPECT_STREQ(lp.ParamName(3), "???");
    EXPECT_STREQ(lp.ParamName(-1), "???");

    // An index outside the table names no parameter: every access fails untouched.
    Use(lp, {Number("A", 1), Number("ZZYZX", 2.5), Text("t", u"x")});
    double d = 7;
    // Index 2 refers to the name table, not to the block: ZZYZX is the second record here, and B
    // is absent.
    EXPECT_TRUE(lp.DblPar(d, 2, 0));
    EXPECT_DOUBLE_EQ(d, 2.5);
    for (long index : {3L, -1L}) {
        d = 7;
        short s = 7;
        VF_String text = U(u"keep");
        VF_List<double> values;
        // Position -1 appends.
        values.AddData(9, -1);
        long rows = 5, cols = 6;
        EXPECT_FALSE(lp.DblPar(d, index, 0));
        EXPECT_FALSE(lp.ShrtPar(s, index, 1));
        EXPECT_FALSE(lp.StrPar(text, index, 0));
        EXPECT_FALSE(lp.DblMatrixPar(values, rows, cols, index, 0));
        EXPECT_EQ(d, 7);
        EXPECT_EQ(s, 7);
        EXPECT_EQ(S(text), u"keep");
        EXPECT_EQ(Items(values), std::vector<double>{9});
        EXPECT_EQ(rows, 5);
        EXPECT_EQ(cols, 6);
    }
}

TEST_F(BaseLPTest, ScalarModesAndTruncation)
{
    BaseLP lp;
    // The fractions show that integer reads cut toward zero: -2.9 must give -2, where rounding
    // down would give -3.
    Use(lp, {Number("A", 2.9), Number("B", -2.9), Number("ZZYZX", 1)});
    short s = 0;
    EXPECT_TRUE(lp.ShrtPar(s, 0, 2));  // any mode but 1 reads
    EXPECT_EQ(s, 2);
    EXPECT_TRUE(lp.ShrtPar(s, 1, 0));
    EXPECT_EQ(s, -2);
    long l = 0;
    int i = 0;
    // Even a negative mode reads here, unlike the matrix accessors, which refuse modes other than
    // 0 and 1.
    EXPECT_TRUE(lp.LngPar(l, 0, -5));
    EXPECT_EQ(l, 2);
    EXPECT_TRUE(lp.LngPar(i, 1, 0));
    EXPECT_EQ(i, -2);

    double d = 4.25;
    EXPECT_TRUE(lp.DblPar(d, 2, 1));
    EXPECT_DOUBLE_EQ(Rec("ZZYZX").value.real, 4.25);
    VF_String name = U(u"ZZYZX");
    double back = 0;
    // Reading by name must reach the same record that was just written by index.
    EXPECT_TRUE(lp.DblParName(back, name, 0));
    EXPECT_DOUBLE_EQ(back, 4.25);
    int attr = 12;
    EXPECT_TRUE(lp.AttributeIndexPar(attr, 0, 1));
    EXPECT_DOUBLE_EQ(Rec("A").value.real, 12);
}

TEST_F(BaseLPTest, TextsByIndexAndByName)
{
    BaseIDLP lp;
    Use(lp, {Text("macro_name", u"old"), Number("IDterrain", 3)});
    VF_String text = U(u"Strada 道路");
    EXPECT_TRUE(lp.StrPar(text, BaseIDLP::kMacroName, 1));
    VF_String back;
    VF_String name = U(u"macro_name");
    EXPECT_TRUE(lp.StrParName(back, name, 0));
    EXPECT_EQ(S(back), u"Strada 道路");
    // A number is not a text: refused, the value kept.
    VF_String keep = U(u"keep");
    EXPECT_FALSE(lp.StrPar(keep, BaseIDLP::kIDterrain, 0));
    EXPECT_EQ(S(keep), u"keep");
}

TEST_F(BaseLPTest, MatrixModesEmptyWritesAndAppendingReads)
{
    BaseLP lp;
    Use(lp, {Numbers("A", 2, 2, {1, 2, 3, 4}), Numbers("B", 1, 1, {0}), Texts("ZZYZX", 1, 2, {u"a", u"b"})});
    VF_List<double> values;
    values.AddData(-1, -1);
    long rows = 9, cols = 9;
    // Mode 2 is neither read nor write: nothing happens.
    EXPECT_FALSE(lp.DblMatrixPar(values, rows, cols, 0, 2));
    EXPECT_EQ(Items(values), std::vector<double>{-1});
    EXPECT_EQ(rows, 9);
    EXPECT_EQ(cols, 9);
    // Reading appends.
    EXPECT_TRUE(lp.DblMatrixPar(values, rows, cols, 0, 0));
    EXPECT_EQ(Items(values), (std::vector<double>{-1, 1, 2, 3, 4}));
    // The dimensions describe the stored 2 x 2 array, not the list, which now holds five items
    // because of the leading -1.
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(cols, 2);

    // An empty list writes a 1 x 1 array holding 0.
    VF_List<double> empty;
    // The 3 x 3 passed in must be ignored, since there are no items to fill it.
    rows = 3;
    cols = 3;
    EXPECT_TRUE(lp.DblMatrixPar(empty, rows, cols, 0, 1));
    EXPECT_EQ(Rec("A").dim1, 1);
    EXPECT_EQ(Rec("A").dim2, 1);
    EXPECT_EQ(Values(Rec("A")), std::vector<double>{0});

    // Integer forms write reals and read them truncated.
    VF_List<long> longs;
    longs.AddData(5, -1);
    longs.AddData(-6, -1);
    // Two rows by one column match the two items; B starts as 1 x 1, so the write must also
    // reshape it.
    rows = 2;
    cols = 1;
    EXPECT_TRUE(lp.LngMatrixPar(longs, rows, cols, 1, 1));
    VF_List<short> shorts;
    VF_List<int> ints;
    EXPECT_TRUE(lp.ShrtMatrixPar(shorts, rows, cols, 1, 0));
    EXPECT_TRUE(lp.ShrtMatrixPar(ints, rows, cols, 1, 0));
    EXPECT_EQ(Items(shorts), (std::vector<short>{5, -6}));
    EXPECT_EQ(Items(ints), (std::vector<int>{5, -6}));
    EXPECT_FALSE(lp.LngMatrixPar(longs, rows, cols, 1, 3));
    EXPECT_FALSE(lp.ShrtMatrixPar(ints, rows, cols, 1, -1));

    VF_List<VF_String> texts;
    EXPECT_TRUE(lp.StrMatrixPar(texts, rows, cols, 2, 0));
    ASSERT_EQ(texts.GetCount(), 2);
    EXPECT_EQ(S(texts[1]), u"b");
    VF_String name = U(u"ZZYZX");
    EXPECT_FALSE(lp.StrMatrixParName(texts, rows, cols, name, 2));
    // A read would have appended two more texts, making four.
    EXPECT_EQ(texts.GetCount(), 2);
}

TEST_F(BaseLPTest, EveryAccessFailsOnAResetView)
{
    // No handle is set on this view, so reads and writes alike must fail and leave d and s at 1.
    BaseIDLP lp;
    double d = 1;
    short s = 1;
    VF_String t = U(u"x");
    VF_String name = U(u"A");
    VF_List<double> values;
    long rows = 0, cols = 0;
    EXPECT_FALSE(lp.DblPar(d, 0, 0));
    EXPECT_FALSE(lp.ShrtPar(s, BaseIDLP::kChangeLevel, 1));
    EXPECT_FALSE(lp.StrPar(t, BaseIDLP::kMacroName, 0));
    EXPECT_FALSE(lp.DblParName(d, name, 0));
    EXPECT_FALSE(lp.DblMatrixPar(values, rows, cols, BaseIDLP::kOstacolo, 0));
    EXPECT_EQ(d, 1);
    EXPECT_EQ(s, 1);
}

// The shared name table, as the site parts' scripts know it.
TEST_F(BaseLPTest, SharedSitePartNames)
{
    // Order matters: entry k must sit at index k + 3, after the three names from BaseLP.
    // IDterrain, at k = 3, is index 6, and the forty names end at index 42.
    const std::vector<const char*> names = {
        "IDresult", "IDcut", "IDfill", "IDterrain", "operatore", "penna3D", "mesh_skirt_material",
        "mesh_skirt", "mesh_min_level", "mesh_max_level", "nodi_ostacoli", "ostacolo", "cuts_enne",
        "cuts_node", "change_level", "slope_inc_fill", "slope_inc_cut", "cancella_obs",
        "perimetro_base_SX", "perimetro_base_DX", "level_material", "cut_material", "fill_material",
        "show_2d", "perimetro_base", "quota_minima", "quota_massima", "macro_name", "penna_fill",
        "penna_bkg_fill", "penna_2D", "resol_arco", "tlinea_obs", "penna_obs", "show_2D_obs",
        "original_mesh_level", "kv_curb_node", "material_cut_surf", "onlyFloorPlan", "onlyCut"};
    BaseIDLP lp;
    for (long k = 0; k < static_cast<long>(names.size()); ++k)
        EXPECT_STREQ(lp.ParamName(k + 3), names[k]) << "index " << k + 3;
    EXPECT_STREQ(lp.ParamName(2), "ZZYZX");
    EXPECT_STREQ(lp.ParamName(43), "???");
    EXPECT_STREQ(lp.ParamName(-7), "???");

    // Every scalar of the table round-trips through a block holding it.
    std::vector<ParamDef> defs;
    for (const char* n : names)
        defs.push_back(Number(n, 0));
    // Done by hand because Use takes an initializer list, which cannot be made from a vector
    // filled at run time.
    Free(block_);
    block_ = Make(defs);
    lp.params.SetHandle(block_);
    // Each index gets its own value, and all are written before any is read. Two indices sharing a
    // record would therefore show up, as the later write would replace the earlier value.
    for (long index = 3; index <= 42; ++index) {
        double v = index + 0.5;
        ASSERT_TRUE(lp.DblPar(v, index, 1)) << index;
    }
    for (long index = 3; index <= 42; ++index) {
        long v = 0;
        ASSERT_TRUE(lp.LngPar(v, index, 0)) << index;
        // The added half is cut off on reading: index 3 stores 3.5 and reads back 3.
        EXPECT_EQ(v, index);
    }
}

}  // namespace
