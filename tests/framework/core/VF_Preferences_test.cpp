/*
 * Checks that a typed list of preferences survives the way to its binary file and back, that
 * damaged files are refused with a line in the report, and that the list can be exchanged with a
 * parameter handle. An item's type decides which of its fields counts: 1 integer, 2 real, 3 text,
 * 4 to 6 the arrays of these, and 0 no value at all. The first fixture has helpers that spell out
 * file bytes independently of the code under test, and the second adds a parameter handle built by
 * hand. Files are put at the default location, where loading and saving look for them.
 */
#include "FilesFixture.hpp"
#include "host/script/SimHost.hpp"

#include "framework/core/VF_Preferences.hpp"

#include <cstdio>
#include <cstring>

namespace {

class PreferencesTest : public FilesFixture {
protected:
    // The first test ties this path to GetDefaultPrefLoc; the others rely on it when they put
    // bytes there directly.
    std::string Path() const { return Settings("LantovaPlus_30.prf"); }
    // Sets only type and name. The caller fills in the value that belongs to the type, and for
    // arrays both dimensions too.
    static VF_Preferences::VF_Pref_Elem Item(int type, const char* name)
    {
        VF_Preferences::VF_Pref_Elem e;
        e.type = type;
        e.name = S(name);
        return e;
    }
    // Numbers are stored with the highest byte first, so 7 becomes 00 00 00 07. The braces build
    // the string from single characters, which keeps the zero bytes.
    static std::string U32(std::uint32_t v)
    {
        return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    }
    // A text in the file is its length in bytes followed by the bytes, without a terminator: "ab"
    // becomes 00 00 00 02 61 62.
    static std::string Str(const std::string& s) { return U32(static_cast<std::uint32_t>(s.size())) + s; }
};

// Fixes the file format down to the byte, since files already on disk must stay readable. Changing
// the writer and the reader together would pass a plain round trip but fails here.
TEST_F(PreferencesTest, FileLayoutByteForByte)
{
    EXPECT_EQ(U8(VF_Preferences::GetDefaultPrefLoc()), Path());
    VF_Preferences p;
    VF_Preferences::VF_Pref_Elem i = Item(1, "n");
    i.integer = 1;
    VF_Preferences::VF_Pref_Elem r = Item(2, "r");
    r.real = 1.5;
    VF_Preferences::VF_Pref_Elem t = Item(3, "t");
    t.text = S("ab");
    VF_Preferences::VF_Pref_Elem ia = Item(4, "ia");
    ia.dim1 = 1;
    ia.dim2 = 2;
    ia.integers.AddData(-1, -1);
    ia.integers.AddData(2, -1);
    VF_Preferences::VF_Pref_Elem ra = Item(5, "ra");
    ra.dim1 = 1;
    ra.dim2 = 1;
    ra.reals.AddData(-2.0, -1);
    VF_Preferences::VF_Pref_Elem ta = Item(6, "ta");
    ta.dim1 = 2;
    ta.dim2 = 3;
    for (const char* s : {"a", "b", "c", "d", "e", "f"})
        ta.texts.AddData(S(s), -1);
    for (auto* e : {&i, &r, &t, &ia, &ra, &ta})
        p.items.AddData(*e, -1);
    // An item of type 0 has only its type byte and name in the file. It still counts, which makes
    // seven items.
    p.items.AddData(Item(0, "none"), -1);
    ASSERT_TRUE(p.SavePreferences(VF_Preferences::GetDefaultPrefLoc()));

    // The file starts with a mark and the item count. Each item follows as a type byte, its name
    // and its value; arrays put both dimensions before the elements. Reals are 8-byte IEEE
    // doubles, highest byte first, so 1.5 is 3F F8 and six zero bytes. Those literals need an
    // explicit length, or they would end at their first zero byte.
    const std::string expected = "VFPF" + U32(7) +                                            //
                                 "\x01" + Str("n") + U32(1) +                                 //
                                 "\x02" + Str("r") + std::string("\x3F\xF8\0\0\0\0\0\0", 8) +  //
                                 "\x03" + Str("t") + Str("ab") +                              //
                                 "\x04" + Str("ia") + U32(1) + U32(2) + U32(0xFFFFFFFF) + U32(2) +
                                 "\x05" + Str("ra") + U32(1) + U32(1) + std::string("\xC0\0\0\0\0\0\0\0", 8) +
                                 "\x06" + Str("ta") + U32(2) + U32(3) + Str("a") + Str("b") + Str("c") + Str("d") +
                                 Str("e") + Str("f") + std::string(1, '\0') + Str("none");
    EXPECT_EQ(Contents(Path()), expected);

    // Loaded into a new object, so nothing can be left over from the list that was saved.
    VF_Preferences back;
    ASSERT_TRUE(back.LoadPreferences(VF_Preferences::GetDefaultPrefLoc(), true));
    ASSERT_EQ(back.items.GetCount(), 7);
    EXPECT_EQ(back.items[0].integer, 1);
    EXPECT_EQ(back.items[1].real, 1.5);
    EXPECT_EQ(U8(back.items[2].text), "ab");
    EXPECT_EQ(back.items[3].integers[0], -1);
    EXPECT_EQ(back.items[4].reals[0], -2.0);
    ASSERT_EQ(back.items[5].texts.GetCount(), 6);
    EXPECT_EQ(U8(back.items[5].texts[5]), "f");
    EXPECT_EQ(back.items[6].type, 0);
    EXPECT_EQ(U8(back.items[6].name), "none");
}

// Saving overwrites the start of an existing file without shortening it. The item count in the
// header keeps a later load from reading the remains.
TEST_F(PreferencesTest, EmptyListOverALongerOldFile)
{
    // This file has 20 bytes, and saving an empty list replaces only the first 8.
    Put(Path(), "VFPF" + U32(1) + "\x01" + Str("old") + U32(9));
    VF_Preferences p;
    ASSERT_TRUE(p.SavePreferences(VF_Preferences::GetDefaultPrefLoc()));
    EXPECT_EQ(Contents(Path()).substr(0, 8), "VFPF" + U32(0));  // the old tail stays, unread
    p.items.AddData(Item(3, "x"), -1);
    // The second argument says whether the list is emptied first. With false the item "x" stays,
    // with true it goes even though the file supplies none.
    ASSERT_TRUE(p.LoadPreferences(VF_Preferences::GetDefaultPrefLoc(), false));
    EXPECT_EQ(p.items.GetCount(), 1);  // appended nothing
    ASSERT_TRUE(p.LoadPreferences(VF_Preferences::GetDefaultPrefLoc(), true));
    EXPECT_EQ(p.items.GetCount(), 0);
}

TEST_F(PreferencesTest, DamagedFilesLoadAsFalseWithAReportLine)
{
    // Each case gives the file's bytes, a piece of the expected report and the number of items
    // left in the list. An item is kept once its name has been read, even if its value is damaged:
    // in the last case "a" is whole and "b" breaks off in its real, which makes two.
    const struct {
        std::string bytes;
        const char* why;
        long itemsKept;
    } cases[] = {
        {"VFPf" + U32(0), "not a preferences file", 0},
        {"VFP", "ends inside", 0},
        {"VFPF" + U32(0x7FFFFFFF), "item count", 0},
        {"VFPF" + U32(1) + "\x03" + Str("t") + U32(0xFFFFFFFF) + "abc", "length runs past", 1},
        {"VFPF" + U32(1) + "\x05" + Str("ra") + U32(0x10000) + U32(0x10000), "array is larger", 1},
        {"VFPF" + U32(1) + "\x06" + Str("ta") + U32(0x7FFFFFFF) + U32(0x7FFFFFFF), "array is larger", 1},
        {"VFPF" + U32(2) + "\x01" + Str("a") + U32(5) + "\x02" + Str("b") + "\x3F", "ends inside", 2},
    };
    for (const auto& c : cases) {
        Put(Path(), c.bytes);
        // Otherwise a message from the case before could satisfy the search.
        SimHost::ClearReport();
        VF_Preferences p;
        EXPECT_FALSE(p.LoadPreferences(VF_Preferences::GetDefaultPrefLoc(), true)) << c.why;
        EXPECT_EQ(p.items.GetCount(), c.itemsKept) << c.why;
        EXPECT_NE(ReportText().find(c.why), std::string::npos) << ReportText();
    }
    // A product of dimensions that is not positive reads no values.
    Put(Path(), "VFPF" + U32(1) + "\x04" + Str("ia") + U32(0xFFFFFFFF) + U32(3));
    VF_Preferences p;
    // The first dimension reads as -1, and -1 * 3 = -3. The load succeeds and the item has no
    // values.
    ASSERT_TRUE(p.LoadPreferences(VF_Preferences::GetDefaultPrefLoc(), true));
    EXPECT_EQ(p.items[0].integers.GetCount(), 0);
    // A location that was never set is refused for loading as well as for saving.
    VF_Location none;
    EXPECT_FALSE(p.LoadPreferences(none, true));
    EXPECT_FALSE(p.SavePreferences(none));
}

// A preferences file mirrors one part's parameters, a few kilobytes; a far
// larger one is refused before a byte of it is read.
TEST_F(PreferencesTest, OversizedFileIsRefusedWithoutReadingIt)
{
    // The header itself is valid, so the refusal below has to come from the file's size.
    Put(Path(), "VFPF" + U32(1000000));
    std::filesystem::resize_file(Path(), kMaxPreferencesFileSize + 1);  // sparse
    VF_Preferences p;
    // Put in before the load, to see whether a refused file still empties the list.
    p.items.AddData(Item(1, "kept"), -1);
    EXPECT_FALSE(p.LoadPreferences(VF_Preferences::GetDefaultPrefLoc(), true));
    EXPECT_NE(ReportText().find("too large"), std::string::npos) << ReportText();
    EXPECT_EQ(p.items.GetCount(), 0);  // emptied as for any other refused file
    EXPECT_EQ(std::filesystem::file_size(Path()), kMaxPreferencesFileSize + 1);

    // at the cap it is read as any other file
    std::filesystem::resize_file(Path(), kMaxPreferencesFileSize);
    SimHost::ClearReport();
    // The load still fails on what the file contains, but the size is no longer the reason given.
    EXPECT_FALSE(p.LoadPreferences(VF_Preferences::GetDefaultPrefLoc(), true));
    EXPECT_EQ(ReportText().find("too large"), std::string::npos) << ReportText();
}

}  // namespace

namespace {

// A parameter handle built by hand: a real "Width", a text "label", a real
// array "h" of 2 x 1 and a text array "names" of 1 x 2.
class PreferencesParamsTest : public PreferencesTest {
protected:
    // Covers a scalar and an array of both reals and texts. The arrays are separate handles hung
    // into the records.
    void SetUp() override
    {
        PreferencesTest::SetUp();
        // ALLCLEAR sets the records to zero, so fields not filled in below, such as typeMod of the
        // two scalars, start at 0.
        params_ = reinterpret_cast<API_AddParType**>(BMAllocateHandle(4 * sizeof(API_AddParType), ALLCLEAR, 0));
        API_AddParType* p = *params_;
        Name(p[0], "Width", APIParT_Length);
        p[0].value.real = 2.5;
        Name(p[1], "label", APIParT_CString);
        const char16_t label[] = u"road";
        // sizeof includes the terminator, so the text is complete in the record.
        std::memcpy(p[1].value.uStr, label, sizeof label);
        Name(p[2], "h", APIParT_RealNum);
        p[2].typeMod = API_ParArray;
        p[2].dim1 = 2;
        p[2].dim2 = 1;
        // Two doubles of 8 bytes each.
        p[2].value.array = BMAllocateHandle(16, ALLCLEAR, 0);
        const double h[2] = {1.0, -3.0};
        std::memcpy(*p[2].value.array, h, 16);
        Name(p[3], "names", APIParT_CString);
        p[3].typeMod = API_ParArray;
        p[3].dim1 = 1;
        p[3].dim2 = 2;
        // Two strings packed as in a real text array: "ab", its terminator, "c" and the terminator
        // the literal adds. That is 5 units, or 10 bytes.
        const char16_t names[] = u"ab\0c";
        p[3].value.array = BMAllocateHandle(10, ALLCLEAR, 0);
        std::memcpy(*p[3].value.array, names, 10);
    }
    void TearDown() override
    {
        // Frees the array handles along with the records.
        ACAPI_DisposeAddParHdl(&params_);
        PreferencesTest::TearDown();
    }
    // Cuts a name that is too long for the field and still terminates it.
    static void Name(API_AddParType& rec, const char* name, API_AddParID type)
    {
        std::snprintf(rec.name, sizeof rec.name, "%s", name);
        rec.typeID = type;
    }
    API_AddParType** params_ = nullptr;
};

// Both the length and the plain real number arrive as reals; the finer parameter type is not kept
// in the item.
TEST_F(PreferencesParamsTest, ImportReadsEveryParameterByKind)
{
    VF_Preferences p;
    p.items.AddData(Item(1, "old"), -1);
    p.ImportFromParams(params_, true);
    ASSERT_EQ(p.items.GetCount(), 4);
    EXPECT_EQ(p.items[0].type, 2);
    EXPECT_EQ(p.items[0].real, 2.5);
    EXPECT_EQ(p.items[1].type, 3);
    EXPECT_EQ(U8(p.items[1].text), "road");
    EXPECT_EQ(p.items[2].type, 5);
    ASSERT_EQ(p.items[2].reals.GetCount(), 2);
    EXPECT_EQ(p.items[2].reals[1], -3.0);
    EXPECT_EQ(p.items[3].type, 6);
    ASSERT_EQ(p.items[3].texts.GetCount(), 2);
    EXPECT_EQ(U8(p.items[3].texts[0]), "ab");
    EXPECT_EQ(U8(p.items[3].texts[1]), "c");
    // A null handle supplies no items, but the list is emptied first all the same.
    p.ImportFromParams(nullptr, true);
    EXPECT_EQ(p.items.GetCount(), 0);
}

// Items find their parameter by name, and arrays are resized to the item's dimensions. Export goes
// through the list in order and ends at the first item it cannot place.
TEST_F(PreferencesParamsTest, ExportWritesByNameAndStopsAtAMismatch)
{
    VF_Preferences p;
    // An integer item may go to a real parameter, where 7 becomes 7.0.
    VF_Preferences::VF_Pref_Elem w = Item(1, "Width");
    w.integer = 7;
    VF_Preferences::VF_Pref_Elem h = Item(5, "h");
    h.dim1 = 3;
    h.dim2 = 1;
    for (double d : {4.0, 5.0, 6.0, 99.0})  // one value more than the array holds
        h.reals.AddData(d, -1);
    // Three strings are called for but only one is supplied, so the other two become empty. In
    // units that is 2 + 1 + 1 = 4, or 8 bytes.
    VF_Preferences::VF_Pref_Elem names = Item(6, "names");
    names.dim1 = 3;
    names.dim2 = 1;
    names.texts.AddData(S("x"), -1);
    p.items.AddData(w, -1);
    p.items.AddData(h, -1);
    p.items.AddData(names, -1);
    ASSERT_TRUE(p.ExportToParams(params_));
    API_AddParType* rec = *params_;
    EXPECT_EQ(rec[0].value.real, 7.0);
    EXPECT_EQ(rec[2].dim1, 3);
    // The array grows from two to three doubles, 24 bytes. The fourth value, 99, has no place and
    // is ignored.
    ASSERT_EQ(BMGetHandleSize(rec[2].value.array), 24);
    double values[3];
    std::memcpy(values, *rec[2].value.array, 24);
    EXPECT_EQ(values[2], 6.0);
    EXPECT_EQ(BMGetHandleSize(rec[3].value.array), 8);  // "x", "", ""

    // The first item fits and the second does not, which shows that nothing is rolled back.
    VF_Preferences wrong;
    VF_Preferences::VF_Pref_Elem first = Item(2, "Width");
    first.real = 1.25;
    wrong.items.AddData(first, -1);
    wrong.items.AddData(Item(2, "label"), -1);  // a real onto a text
    EXPECT_FALSE(wrong.ExportToParams(params_));
    EXPECT_EQ(rec[0].value.real, 1.25);  // the item before it stays written
    // Names are compared with case, so "width" does not find "Width".
    VF_Preferences cased;
    cased.items.AddData(Item(2, "width"), -1);
    EXPECT_FALSE(cased.ExportToParams(params_));
    // An empty list has nothing to place and counts as a success.
    EXPECT_TRUE(VF_Preferences().ExportToParams(params_));
}

}  // namespace

namespace {

// Every cut of a valid file loads as false without reading past its end;
// every single-byte change either loads or fails cleanly.
TEST_F(PreferencesTest, EveryTruncationAndByteChangeIsHandled)
{
    // Text and real arrays together bring name lengths, text lengths, dimensions and raw doubles
    // into the file, so the loops below hit each of these fields.
    VF_Preferences p;
    VF_Preferences::VF_Pref_Elem t = Item(6, "ta");
    t.dim1 = 1;
    t.dim2 = 2;
    t.texts.AddData(S("x"), -1);
    t.texts.AddData(S("yz"), -1);
    VF_Preferences::VF_Pref_Elem r = Item(5, "ra");
    r.dim1 = 2;
    r.dim2 = 1;
    r.reals.AddData(1.0, -1);
    r.reals.AddData(2.0, -1);
    p.items.AddData(t, -1);
    p.items.AddData(r, -1);
    ASSERT_TRUE(p.SavePreferences(VF_Preferences::GetDefaultPrefLoc()));
    const std::string good = Contents(Path());
    // Starts with the empty file and stops one byte short of the whole one, which would load.
    for (std::size_t n = 0; n < good.size(); ++n) {
        Put(Path(), good.substr(0, n));
        VF_Preferences q;
        EXPECT_FALSE(q.LoadPreferences(VF_Preferences::GetDefaultPrefLoc(), true)) << n;
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        // Zero, the largest positive signed byte, the sign bit alone and all bits set. In the
        // first byte of a length or dimension these give huge or negative numbers.
        for (unsigned char v : {0x00, 0x7F, 0x80, 0xFF}) {
            std::string bad = good;
            bad[i] = static_cast<char>(v);
            Put(Path(), bad);
            VF_Preferences q;
            // The result is not checked, because some changes leave a valid file, for example one
            // inside a name. The test is that the load returns at all.
            q.LoadPreferences(VF_Preferences::GetDefaultPrefLoc(), true);
        }
    }
}

}  // namespace

namespace {

TEST_F(PreferencesTest, WithoutTheSettingsFolderNothingIsReadOrWritten)
{
    // The failure stays on, since the calls below ask for the settings folder again and again.
    SimHost::InjectFileFailure(SimHost::FileOp::SpecialLocation, "", IO::ErrAccessDenied, 0, -1);
    EXPECT_TRUE(VF_Preferences::GetDefaultPrefLoc().IsNull());
    VF_Preferences p;
    // The default location is null now, so saving is refused just as with a location that was
    // never set.
    EXPECT_FALSE(p.SavePreferences(VF_Preferences::GetDefaultPrefLoc()));
    VF_Location loc;
    // The host's error code is passed on unchanged, and the location stays null.
    EXPECT_EQ(VF_AddonSettings_GetLocation(0, loc), IO::ErrAccessDenied);
    EXPECT_TRUE(loc.IsNull());
    EXPECT_FALSE(VF_AddonSettings_Load(0, false));
    EXPECT_FALSE(VF_AddonSettings_Save(0));
}

}  // namespace
