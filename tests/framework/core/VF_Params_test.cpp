/*
 * Exercises VF_Params, which reads and writes the records of a host parameter handle by name. A
 * test builds its handle from ParamDef values with View, calls the accessors, then checks the
 * return value, the error field and the raw records through Rec, Values or Strings. The VF_Params
 * and the fixture share one handle, so a write through the accessor is visible in the record at
 * once. Tests that need further handles build them with Make and free them themselves. Failed
 * allocations are provoked through SimHost, to show that the old contents survive.
 */
#include "framework/core/VF_Params.hpp"
#include "host/script/SimHost.hpp"
#include "tests/framework/core/CoreFixture.hpp"
#include "tests/framework/core/ParamBlock.hpp"
#include "tests/framework/core/TextHelpers.hpp"

#include <cmath>
#include <string>
#include <vector>

using namespace TestParams;

namespace {

class VFParamsTest : public CoreFixture {
protected:
    // The handle goes first, while the base fixture is still set up.
    void TearDown() override
    {
        Free(block_);
        CoreFixture::TearDown();
    }
    // Only one handle is alive at a time: a new call frees the previous one, so a VF_Params from
    // an earlier call must not be used afterwards. The first call passes a null handle to Free.
    VF_Params View(std::initializer_list<ParamDef> defs)
    {
        Free(block_);
        block_ = Make(defs);
        return VF_Params(block_);
    }
    // Goes through the handle on each call, so it shows the record as the last accessor left it.
    // The index is zero-based and not checked.
    API_AddParType& Rec(long k) { return (*block_)[k]; }
    // Owned by the fixture and null until the first View.
    API_AddParType** block_ = nullptr;
};

// "Width" is record 1 and "width" record 2, so one name tells the two modes apart: the exact match
// gives 2, the match without case stops at 1.
TEST_F(VFParamsTest, LookupFollowsCaseSensitivityAndActiveIndex)
{
    VF_Params p = View({Number("A", 1), Number("Width", 2), Number("width", 3)});
    EXPECT_EQ(p.GetParIndex(U(u"width")), 2);
    EXPECT_EQ(p.GetParIndex(U(u"WIDTH")), -1);
    EXPECT_EQ(p.error, VF_Params::kErrNoName);
    p.caseSensitive = false;
    EXPECT_EQ(p.GetParIndex(U(u"WIDTH")), 1);  // the first equal name wins

    // A null name means the active parameter, which must be in range.
    EXPECT_EQ(p.GetParIndex(VF_String()), -1);
    EXPECT_EQ(p.error, VF_Params::kErrIndex);
    // Makes record 0 active. The null name in the next call then reads "A", whose value is 1, and
    // the earlier index error is gone.
    EXPECT_EQ(p.SetActParam("A"), 0);
    EXPECT_DOUBLE_EQ(p.GetRealParam(nullptr), 1);
    EXPECT_EQ(p.error, 0);

    // A VF_Params without a handle reports its own error code, not the one for an unknown name.
    VF_Params empty;
    EXPECT_EQ(empty.GetParIndex(U(u"A")), -1);
    EXPECT_EQ(empty.error, VF_Params::kErrEmpty);
    EXPECT_EQ(empty.count, 0);
}

// Each accessor has its own failure value: 0 for a real, -1 for an index or a dimension, a null
// string for a text. Since 0 is also a legal real, only the error field tells a refused read from
// a stored zero.
TEST_F(VFParamsTest, KindMismatchesAreRefusedWithErrorFour)
{
    VF_Params p = View({Text("t", u"x"), Numbers("arr", 1, 2, {1, 2}), Number("n", 5)});
    EXPECT_EQ(p.GetRealParam("t"), 0);
    EXPECT_EQ(p.error, VF_Params::kErrKind);
    EXPECT_EQ(p.SetRealParam("arr", 1), -1);
    EXPECT_EQ(p.error, VF_Params::kErrKind);
    EXPECT_TRUE(p.GetTextParam(U(u"n")).IsNull());
    EXPECT_EQ(p.error, VF_Params::kErrKind);
    EXPECT_EQ(p.GetArrayParamDim1(U(u"n")), -1);
    EXPECT_EQ(p.error, VF_Params::kErrKind);
    // The kind is right here, so the null string gets a separate code. An empty text is a
    // different thing and can be stored.
    EXPECT_EQ(p.SetTextParam(U(u"t"), VF_String()), -1);
    EXPECT_EQ(p.error, VF_Params::kErrNullText);
    // A success clears the error; without clearing, an older error fails a read.
    EXPECT_EQ(p.SetRealParam("n", 6), 2);
    EXPECT_EQ(p.error, 0);
    p.error = VF_Params::kErrKind;
    p.clearOnSuccess = false;
    double v = 0;
    EXPECT_FALSE(p.GetSetDoubleParam(v, U(u"n"), 0));
}

// The text field of a record holds 256 units including the terminator. Longer texts are cut rather
// than refused.
TEST_F(VFParamsTest, ScalarTextsRoundTripAndStopAtTheField)
{
    VF_Params p = View({Text("name", u"old")});
    EXPECT_EQ(p.SetTextParam(U(u"name"), U(u"Дорога 道路")), 0);
    EXPECT_EQ(S(p.GetTextParam(U(u"name"))), u"Дорога 道路");
    // Of the 300 units 255 are kept; unit 255 of the field must be the terminator, or a read would
    // run on past the field.
    const std::u16string longText(300, u'x');
    EXPECT_EQ(p.SetTextParam(U(u"name"), U(longText.c_str())), 0);
    EXPECT_EQ(S(p.GetTextParam(U(u"name"))), std::u16string(255, u'x'));
    EXPECT_EQ(Rec(0).value.uStr[255], 0);
    VF_String s;
    EXPECT_TRUE(p.GetSetStringParam(s, U(u"name"), 0));
    EXPECT_EQ(s.GetLength(), 255u);
}

// The last argument of the GetSet accessors gives the direction: 0 copies the parameter into the
// variable, 1 copies the variable into the parameter. Parameters are stored as doubles, so a read
// has to narrow them.
TEST_F(VFParamsTest, IntegerAccessorsTruncateTowardZeroInTheirWidth)
{
    VF_Params p = View({Number("a", -2.7), Number("b", 70000), Number("c", std::nan(""))});
    long l = 0;
    EXPECT_TRUE(p.GetSetLongParam(l, U(u"a"), 0));
    EXPECT_EQ(l, -2);
    // 70000 does not fit 16 bits and keeps its low half: 70000 - 65536 = 4464. The call still
    // counts as a success.
    short s = 0;
    EXPECT_TRUE(p.GetSetShortParam(s, U(u"b"), 0));
    EXPECT_EQ(s, 4464);
    // Starts at 1 so that the 0 a NaN turns into is seen to be written.
    int i = 1;
    EXPECT_TRUE(p.GetSetAttributeIndexParam(i, U(u"c"), 0));
    EXPECT_EQ(i, 0);
    // The long accessor takes an int variable as well. Writing 42 replaces the -2.7 in the record.
    int w = 42;
    EXPECT_TRUE(p.GetSetLongParam(w, U(u"a"), 1));
    EXPECT_DOUBLE_EQ(Rec(0).value.real, 42);
    EXPECT_FALSE(p.GetSetLongParam(w, U(u"missing"), 1));
}

// A column of -1 makes the first index a flat one; otherwise the element is row * dim2 + column.
// In this 2 x 3 array (1, 2) is 1 * 3 + 2 = 5 and (1, 0) is 3.
TEST_F(VFParamsTest, ArrayIndexesAreCheckedFlatAndByRowAndColumn)
{
    VF_Params p = View({Numbers("m", 2, 3, {0, 1, 2, 3, 4, 5})});
    struct Case {
        long i, j;
        bool ok;
        long flat;
    };
    // The pair (0, 3) would land on flat index 3, which exists, but it is refused because column 3
    // is outside the row. Rows and columns are therefore checked one by one, not just their
    // product.
    const Case cases[] = {{5, -1, true, 5}, {6, -1, false, 0}, {-1, -1, false, 0}, {1, 2, true, 5},
                          {2, 0, false, 0}, {0, 3, false, 0},  {1, 0, true, 3}};
    for (const Case& c : cases) {
        // Cleared by hand so that an error seen below belongs to this case and not to the one
        // before.
        p.error = 0;
        EXPECT_EQ(p.SetRealArrayParam(U(u"m"), c.i, c.j, 9.5) == 0, c.ok) << c.i << "," << c.j;
        if (c.ok)
            EXPECT_DOUBLE_EQ(Values(Rec(0))[c.flat], 9.5);
        else
            EXPECT_EQ(p.error, VF_Params::kErrArrayIndex);
    }
    // The accepted writes above touched only flat indexes 5 and 3, so element 1 still has its
    // first value.
    EXPECT_DOUBLE_EQ(p.GetRealArrayParam(U(u"m"), 0, 1), 1);
}

// A text array is one handle with the strings packed one after another, each with its terminator.
// Replacing a string by one of another length moves the strings behind it and resizes the handle.
TEST_F(VFParamsTest, TextArrayStringsAreRewrittenInPlaceOrResized)
{
    VF_Params p = View({Texts("t", 1, 3, {u"ab", u"cd", u"ef"})});
    // Kept to prove that a text of equal length does not replace the handle.
    GSHandle before = Rec(0).value.array;
    EXPECT_EQ(p.SetTextArrayParam(U(u"t"), 0, 1, U(u"XY")), 0);
    EXPECT_EQ(Rec(0).value.array, before);  // same length: in place
    // This form takes one flat index, so 2 is the third string. "ef" becomes "long" and the array
    // grows from 9 units to 3 + 3 + 5 = 11, which is 22 bytes.
    EXPECT_EQ(p.SetTextArrayParam("t", 2, U(u"long")), 0);
    EXPECT_EQ(Strings(Rec(0)), (std::vector<std::u16string>{u"ab", u"XY", u"long"}));
    EXPECT_EQ(BMGetHandleSize(Rec(0).value.array), (3 + 3 + 5) * 2);
    // An empty text still takes one unit, its terminator. Without it the strings behind would
    // shift down by one index.
    EXPECT_EQ(p.SetTextArrayParam(U(u"t"), 0, 0, U(u"")), 0);
    EXPECT_EQ(Strings(Rec(0)), (std::vector<std::u16string>{u"", u"XY", u"long"}));
    EXPECT_EQ(S(p.GetTextArrayParam(U(u"t"), 0, 2)), u"long");
    EXPECT_EQ(S(p.GetTextArrayParam(U(u"t"), 0, 0)), u"");

    // "longer" needs a bigger array than "XY", so the write has to allocate. When that fails, all
    // three strings must still be as they were.
    SimHost::FailNthAllocation(1);
    EXPECT_EQ(p.SetTextArrayParam(U(u"t"), 0, 1, U(u"longer")), -1);
    EXPECT_EQ(p.error, VF_Params::kErrMemory);
    EXPECT_EQ(Strings(Rec(0)), (std::vector<std::u16string>{u"", u"XY", u"long"}));
}

// The list has to supply exactly dim1 x dim2 texts, here 2 x 1 = 2. Three are refused, and after
// the last is dropped the same list is accepted.
TEST_F(VFParamsTest, FullTextArrayReplacementNeedsTheElementCount)
{
    VF_Params p = View({Texts("t", 2, 1, {u"a", u"b"})});
    VF_List<VF_String> three;
    three.AddData(U(u"x"), -1);
    // A null string in the list is stored as an empty text, although a null text is refused for a
    // scalar.
    three.AddData(VF_String(), -1);
    three.AddData(U(u"z"), -1);
    EXPECT_EQ(p.SetTextFullArrayParam(U(u"t"), three), -1);
    three.DeleteLast();
    EXPECT_EQ(p.SetTextFullArrayParam(U(u"t"), three), 0);
    EXPECT_EQ(Strings(Rec(0)), (std::vector<std::u16string>{u"x", u""}));
}

// Elements keep their flat index, not their row and column. New places are filled with empty texts
// or zeros, and surplus elements are dropped from the end.
TEST_F(VFParamsTest, ReDimKeepsFlatOrder)
{
    VF_Params p = View({Texts("t", 2, 3, {u"a", u"b", u"c", u"d", u"e", u"f"}), Numbers("n", 2, 2, {1, 2, 3, 4}),
                        Number("s", 0)});
    EXPECT_EQ(p.ReDimArrayParam(U(u"t"), 3, 3, false), 0);
    EXPECT_EQ(Strings(Rec(0)), (std::vector<std::u16string>{u"a", u"b", u"c", u"d", u"e", u"f", u"", u"", u""}));
    EXPECT_EQ(p.ReDimArrayParam(U(u"t"), 1, 2, false), 0);
    EXPECT_EQ(Strings(Rec(0)), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(Rec(0).dim1, 1);
    EXPECT_EQ(Rec(0).dim2, 2);

    // From 2 x 2 to 1 x 3 the value 3 moves from row 1, column 0 to row 0, column 2, since its
    // flat index stays 2. The 4 is dropped. The result 1 is the record's index.
    EXPECT_EQ(p.ReDimArrayParam(U(u"n"), 1, 3, false), 1);
    EXPECT_EQ(Values(Rec(1)), (std::vector<double>{1, 2, 3}));
    // With the last argument true the old values are not carried over, so all four elements are
    // zero.
    EXPECT_EQ(p.ReDimArrayParam(U(u"n"), 2, 2, true), 1);
    EXPECT_EQ(Values(Rec(1)), (std::vector<double>{0, 0, 0, 0}));

    // A dimension of 0 is refused, and a scalar cannot be turned into an array this way.
    EXPECT_EQ(p.ReDimArrayParam(U(u"n"), 0, 2, false), -1);
    EXPECT_EQ(p.error, VF_Params::kErrDimension);
    EXPECT_EQ(p.ReDimArrayParam(U(u"s"), 1, 1, false), -1);
    EXPECT_EQ(p.error, VF_Params::kErrKind);
}

// A long text is stored as a text array of one column, with a row for each line.
TEST_F(VFParamsTest, LongTextIsCutIntoLines)
{
    struct Case {
        const char16_t* text;
        // The greatest number of units in one line.
        long length;
        bool wrap;
        std::vector<std::u16string> lines;
    };
    // With wrap on, a line ends at a line break, which is not stored, or after the last blank that
    // fits; a word longer than the line is cut. CR, LF and CR LF each count as one break. With
    // wrap off the text is cut purely by length and a line break is an ordinary unit, as in
    // "a\nbc". When the last piece fills its line exactly, an empty line follows: "abcdefgh" at 4
    // gives "abcd", "efgh" and "".
    const Case cases[] = {
        {u"ab cdef", 4, true, {u"ab ", u"cdef", u""}},
        {u"ab\ncd", 4, true, {u"ab", u"cd"}},
        {u"ab\r\ncd\re", 4, true, {u"ab", u"cd", u"e"}},
        {u"abcdefgh", 4, true, {u"abcd", u"efgh", u""}},
        {u"ab  cd", 3, true, {u"ab ", u" cd", u""}},  // a blank follows: break after the unit
        {u"abcdefgh", 4, false, {u"abcd", u"efgh", u""}},
        {u"a\nbcdef", 4, false, {u"a\nbc", u"def"}},
        {u"", 4, false, {u""}},
    };
    for (const Case& c : cases) {
        // Starts as a 1 x 1 array, so each case also shows that the array is given its new number
        // of rows.
        VF_Params p = View({Texts("memo", 1, 1, {u"old"})});
        EXPECT_EQ(p.SetLongTextParam(U(u"memo"), c.length, U(c.text), c.wrap), 0);
        EXPECT_EQ(Strings(Rec(0)), c.lines) << "case of " << std::char_traits<char16_t>::length(c.text) << " units";
        EXPECT_EQ(Rec(0).dim1, static_cast<int>(c.lines.size()));
        EXPECT_EQ(Rec(0).dim2, 1);
    }
    VF_Params p = View({Texts("memo", 1, 1, {u"old"})});
    // A line length of 0 could never use up the text. It is refused before the old array is
    // touched.
    EXPECT_EQ(p.SetLongTextParam(U(u"memo"), 0, U(u"abc"), true), -1);
    EXPECT_EQ(Strings(Rec(0)), std::vector<std::u16string>{u"old"});
}

// Every unit used to be narrowed to one byte, which turned Japanese and
// Russian texts into question marks.
TEST_F(VFParamsTest, LongTextReadKeepsNonLatinUnits)
{
    VF_Params p = View({Texts("memo", 2, 1, {u"道路の", u"Дорога"}), Number("n", 1)});
    // The flag adds a line break after each element, the last one included. Without it the
    // elements are joined with nothing between them.
    EXPECT_EQ(S(p.GetLongTextParam(U(u"memo"), false)), u"道路のДорога");
    EXPECT_EQ(S(p.GetLongTextParam(U(u"memo"), true)), u"道路の\nДорога\n");
    EXPECT_TRUE(p.GetLongTextParam(U(u"n"), true).IsNull());
    EXPECT_EQ(p.error, VF_Params::kErrKind);
}

// The matrix accessors move a whole array to or from a list in flat order. A read appends to the
// list and sets both dimensions; a write takes the dimensions from the caller and resizes the
// parameter to them.
TEST_F(VFParamsTest, MatricesReadByAppendingAndWriteRowByRow)
{
    VF_Params p = View({Numbers("m", 2, 2, {1.5, -2.5, 70000, 4}), Texts("t", 1, 2, {u"a", u"b"})});
    VF_List<double> d;
    // Present before the read, so the four matrix values follow at indexes 1 to 4.
    d.AddData(99, -1);
    long d1 = 0, d2 = 0;
    EXPECT_TRUE(p.GetSetMatrixDoubleParam(d, d1, d2, U(u"m"), 0));
    ASSERT_EQ(d.GetCount(), 5);
    EXPECT_EQ(d[0], 99);
    EXPECT_EQ(d[4], 4);
    EXPECT_EQ(d1, 2);
    EXPECT_EQ(d2, 2);

    char name[] = "m";
    // The list holds ints, but the values still pass through 16 bits: 70000 arrives as 4464, and
    // 1.5 and -2.5 lose their fractions toward zero.
    VF_List<int> ints;
    EXPECT_TRUE(p.GetSetMatrixShortParam(ints, d1, d2, name, 0));
    EXPECT_EQ(ints[0], 1);
    EXPECT_EQ(ints[1], -2);
    EXPECT_EQ(ints[2], 4464);

    // Writing: a list shorter than d1 x d2 is refused before anything changes.
    VF_List<long> longs;
    longs.AddData(7, -1);
    long w1 = 1, w2 = 2;
    EXPECT_FALSE(p.GetSetMatrixLongParam(longs, w1, w2, name, 1));
    EXPECT_EQ(Values(Rec(0)), (std::vector<double>{1.5, -2.5, 70000, 4}));
    longs.AddData(8, -1);
    EXPECT_TRUE(p.GetSetMatrixLongParam(longs, w1, w2, name, 1));
    EXPECT_EQ(Rec(0).dim1, 1);
    EXPECT_EQ(Values(Rec(0)), (std::vector<double>{7, 8}));
    // An empty list is not treated as too short. It leaves a single element of 0, whatever
    // dimensions the caller passed.
    longs.Reset();
    EXPECT_TRUE(p.GetSetMatrixLongParam(longs, w1, w2, name, 1));
    EXPECT_EQ(Values(Rec(0)), (std::vector<double>{0}));
    EXPECT_EQ(w2, 2);  // the caller's dimensions are left alone
    // A direction other than 0 or 1 is refused.
    EXPECT_FALSE(p.GetSetMatrixLongParam(longs, w1, w2, name, 2));

    VF_List<VF_String> texts;
    texts.AddData(U(u"x"), -1);
    texts.AddData(VF_String(), -1);
    texts.AddData(U(u"zz"), -1);
    // The parameter was 1 x 2 and becomes 3 x 1. The null text in the middle is stored as an empty
    // string, so "zz" keeps index 2.
    long t1 = 3, t2 = 1;
    EXPECT_TRUE(p.GetSetMatrixStringParam(texts, t1, t2, U(u"t"), 1));
    EXPECT_EQ(Strings(Rec(1)), (std::vector<std::u16string>{u"x", u"", u"zz"}));
    VF_List<VF_String> back;
    EXPECT_TRUE(p.GetSetMatrixStringParam(back, t1, t2, U(u"t"), 0));
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(S(back[2]), u"zz");
}

// The first flag demands equal dimensions. The second keeps the destination's size and copies only
// as many elements as both arrays have. With both off, the destination takes over the size of the
// source.
TEST_F(VFParamsTest, CopyParamToCopiesValuesAndDimensions)
{
    VF_Params src = View({Number("n", 3), Text("t", u"txt"), Numbers("a", 1, 3, {1, 2, 3}),
                          Texts("s", 3, 1, {u"p", u"q", u"r"}), Number("len", 1, APIParT_Length)});
    API_AddParType** other = Make({Number("n", 0), Text("t", u""), Numbers("a", 2, 1, {9, 9}),
                                   Texts("s", 2, 1, {u"x", u"y"}), Texts("s3", 1, 4, {u"1", u"2", u"3", u"4"})});
    VF_Params dst(other);
    EXPECT_TRUE(src.CopyParamTo(dst, U(u"n"), U(u"n"), false, false));
    EXPECT_TRUE(src.CopyParamTo(dst, U(u"t"), U(u"t"), false, false));
    EXPECT_DOUBLE_EQ((*other)[0].value.real, 3);
    EXPECT_EQ(S(dst.GetTextParam(U(u"t"))), u"txt");

    EXPECT_FALSE(src.CopyParamTo(dst, U(u"a"), U(u"a"), true, false));  // other dimensions
    // The source has three values and the destination two places, so 1 and 2 are copied and 3 is
    // left out.
    EXPECT_TRUE(src.CopyParamTo(dst, U(u"a"), U(u"a"), false, true));
    EXPECT_EQ(Values((*other)[2]), (std::vector<double>{1, 2}));
    EXPECT_TRUE(src.CopyParamTo(dst, U(u"a"), U(u"a"), false, false));
    EXPECT_EQ(Values((*other)[2]), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ((*other)[2].dim1, 1);
    EXPECT_EQ((*other)[2].dim2, 3);

    // The other way round: three strings go into four places, and the last place keeps its "4".
    EXPECT_TRUE(src.CopyParamTo(dst, U(u"s"), U(u"s3"), false, true));
    EXPECT_EQ(Strings((*other)[4]), (std::vector<std::u16string>{u"p", u"q", u"r", u"4"}));
    // Both records are scalars that hold a real, yet the type must match too.
    EXPECT_FALSE(src.CopyParamTo(dst, U(u"len"), U(u"n"), false, false));  // another type
    EXPECT_FALSE(src.CopyParamTo(dst, U(u"n"), U(u"a"), false, false));    // scalar to array

    // The error is set on the source, which runs the copy. The destination's old strings stay in
    // place because the new array could not be made.
    SimHost::FailNthAllocation(1);
    EXPECT_FALSE(src.CopyParamTo(dst, U(u"s"), U(u"s"), false, false));
    EXPECT_EQ(src.error, VF_Params::kErrMemory);
    EXPECT_EQ(Strings((*other)[3]), (std::vector<std::u16string>{u"x", u"y"}));
    // The fixture does not own this handle.
    Free(other);
}

// A deep copy has its own handle for each array and value description, so freeing it must leave
// the source usable.
TEST_F(VFParamsTest, DeepCopyIsIndependentAndLeavesNothingOnFailure)
{
    VF_Params p = View({Numbers("a", 1, 2, {1, 2}), Texts("s", 1, 1, {u"x"}), Number("n", 4)});
    // Attached by hand, with one marked byte to recognize its contents in the copy.
    Rec(2).valueDescs = BMAllocateHandle(12, ALLCLEAR, 0);
    (*Rec(2).valueDescs)[3] = 7;
    API_AddParType** copy = p.CopyParams();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE((*copy)[0].value.array, Rec(0).value.array);
    EXPECT_EQ(Values((*copy)[0]), Values(Rec(0)));
    EXPECT_EQ(Strings((*copy)[1]), std::vector<std::u16string>{u"x"});
    ASSERT_NE((*copy)[2].valueDescs, nullptr);
    EXPECT_EQ((*(*copy)[2].valueDescs)[3], 7);
    Free(copy);

    // Every allocation of the copy can fail; each failure leaves no handle behind.
    const std::size_t live = SimHost::LiveHandles();
    // The copy consists of four handles: the record block, the values of "a", the strings of "s"
    // and the description of "n". Each pass lets another allocation fail, and the count of live
    // handles must return to where it was.
    for (long n = 1; n <= 4; ++n) {
        SimHost::FailNthAllocation(n);
        EXPECT_EQ(p.CopyParams(), nullptr) << n;
        EXPECT_EQ(p.error, VF_Params::kErrMemory);
        EXPECT_EQ(SimHost::LiveHandles(), live);
    }
    // Takes the injected failure back so that it cannot reach a later allocation.
    SimHost::ResetAllocationHooks();
}

// The merge compares before with after, and carries what changed over to a third handle with the
// same records. Arrays are compared element by element, so values the target holds on its own
// survive next to a changed one.
TEST_F(VFParamsTest, MergeAppliesOnlyChangedValues)
{
    // Gives the three handles one layout. sRows must equal the number of strings passed.
    auto make = [](double n, const char16_t* t, std::vector<double> a, std::vector<std::u16string> s, int sRows) {
        return Make({Number("n", n), Text("t", t), Numbers("a", 1, 3, std::move(a)), Texts("s", sRows, 1, std::move(s))});
    };
    API_AddParType** before = make(1, u"x", {1, 2, 3}, {u"p", u"q"}, 2);
    API_AddParType** after = make(1, u"y", {1, 5, 3}, {u"p", u"Q"}, 2);
    API_AddParType** target = make(7, u"z", {7, 7, 7}, {u"a", u"b"}, 2);
    // Only a[1], s[1] and the text differ between before and after. The target's {7, 7, 7} thus
    // becomes {7, 5, 7}, and its "a" stays while "b" becomes "Q".
    EXPECT_TRUE(VF_Params::SetElementParams(before, after, target, false));
    EXPECT_DOUBLE_EQ((*target)[0].value.real, 7);  // unchanged between before and after
    // The merge is static and needs no VF_Params, so the text is read straight from the record.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>((*target)[1].value.uStr)), u"y");
    EXPECT_EQ(Values((*target)[2]), (std::vector<double>{7, 5, 7}));
    EXPECT_EQ(Strings((*target)[3]), (std::vector<std::u16string>{u"a", u"Q"}));

    // With the flag on, unchanged values are applied too, and both arrays end up equal to those of
    // after.
    EXPECT_TRUE(VF_Params::SetElementParams(before, after, target, true));
    EXPECT_EQ(Values((*target)[2]), (std::vector<double>{1, 5, 3}));
    EXPECT_EQ(Strings((*target)[3]), (std::vector<std::u16string>{u"p", u"Q"}));
    Free(target);

    // A target whose text array differs in size from before takes it whole.
    target = make(7, u"z", {7, 7, 7}, {u"a", u"b", u"c"}, 3);
    EXPECT_TRUE(VF_Params::SetElementParams(before, after, target, false));
    EXPECT_EQ(Strings((*target)[3]), (std::vector<std::u16string>{u"p", u"Q"}));
    Free(target);

    // A number array the target holds shorter than before: the change that
    // has no place in it makes the merge report failure, the rest still applies.
    target = Make({Number("n", 7), Text("t", u"z"), Numbers("a", 1, 1, {7}), Texts("s", 2, 1, {u"a", u"b"})});
    // The change is at index 1 of "a", but the target has only index 0. Its 7 stays, and the text
    // and string changes still go through.
    EXPECT_FALSE(VF_Params::SetElementParams(before, after, target, false));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>((*target)[1].value.uStr)), u"y");
    EXPECT_EQ(Values((*target)[2]), (std::vector<double>{7}));
    EXPECT_EQ(Strings((*target)[3]), (std::vector<std::u16string>{u"a", u"Q"}));
    Free(target);

    // The target has one record where before and after have four, so the merge reports failure.
    API_AddParType** shorter = Make({Number("n", 3)});
    EXPECT_FALSE(VF_Params::SetElementParams(before, after, shorter, false));
    EXPECT_DOUBLE_EQ((*shorter)[0].value.real, 3);
    Free(shorter);
    Free(before);
    Free(after);
}

}  // namespace
