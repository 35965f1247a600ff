/*
 * Checks how VF_LibPartSection holds its content, either as text or as a raw handle, and that
 * copies share neither. Sections are built from lines, from bytes or from both, then copied, moved
 * inside a list and cleared, with GetText as the common way to look at the result.
 */
#include "framework/core/VF_LibPartSection.hpp"
#include "host/script/SimHost.hpp"

#include <gtest/gtest.h>

#include <cstring>


namespace {

VF_String S(const char* text) { return VF_String(text, VF_String::EncPlatform); }

std::string U8(VF_String const& s)
{
    // A null string gets a mark of its own so that it cannot pass for an empty one.
    if (s.IsNull())
        return "<null>";
    VF_CString c = s.ToCStr(VF_String::EncUTF8);
    return c.Get() ? std::string(c.Get()) : std::string();
}

using LibPartSection = ::testing::Test;

TEST_F(LibPartSection, LinesAreJoinedWithoutSeparators)
{
    VF_List<VF_String> lines;
    lines.AddData(S("a"), -1);
    lines.AddData(S("b\n"), -1);
    VF_LibPartSection s('2DSC', lines, 1.0, 2.0, 3, 4);
    EXPECT_EQ(s.header.sectType, '2DSC');
    EXPECT_EQ(s.header.subIdent, 3);
    EXPECT_EQ(s.header.version, 4);
    EXPECT_EQ(s.a, 1.0);
    EXPECT_EQ(U8(s.GetText()), "ab\n");
    // A section built from lines keeps them as text and has no data handle.
    EXPECT_EQ(s.data, nullptr);

    // An empty list still gives a text, though one of no length; a default section has a null
    // text.
    VF_List<VF_String> none;
    VF_LibPartSection empty('2DSC', none, 0, 0, 0, 0);
    ASSERT_NE(empty.text, nullptr);
    EXPECT_TRUE(empty.GetText().IsEmpty());
    EXPECT_TRUE(VF_LibPartSection().GetText().IsNull());
}

TEST_F(LibPartSection, CopiesAreDeepAndSurviveAMoveInsideAList)
{
    GSHandle bytes = BMAllocateHandle(3, ALLCLEAR, 0);
    std::memcpy(*bytes, "xyz", 3);
    VF_LibPartSection bin;
    ASSERT_TRUE(bin.Set_BinData('PICT', bytes, 0, 0, 0, 0));
    // Killing the source handle at once proves that the section took its own copy of the bytes.
    BMKillHandle(bytes);
    EXPECT_EQ(U8(bin.GetText()), "xyz");  // data without text reads as platform text

    VF_List<VF_LibPartSection> list;
    for (int i = 0; i < 5; ++i)
        list.AddData(bin, 0);  // every insertion moves the earlier ones as raw bytes
    list.DeleteData(2);
    ASSERT_EQ(list.GetCount(), 4);
    for (long i = 0; i < list.GetCount(); ++i) {
        EXPECT_NE(list[i].data, bin.data);
        EXPECT_EQ(U8(list[i].GetText()), "xyz");
    }
    // Assignment to itself must not release the handle before copying from it.
    VF_LibPartSection& self = list[0];
    self = list[0];
    EXPECT_EQ(U8(self.GetText()), "xyz");
    char** dup = bin.GetDataCopy();
    ASSERT_NE(dup, nullptr);
    EXPECT_NE(dup, bin.data);
    // GetDataCopy hands over a new handle that the caller has to release.
    BMKillHandle(dup);

    GS::UniString text("text");
    API_LibPartSection head{'3DSC', 0, 0};
    // When both are present, GetText prefers the text to the data.
    VF_LibPartSection both(head, bin.data, &text, 0, 0);
    VF_LibPartSection copy(both);
    EXPECT_EQ(U8(copy.GetText()), "text");
    copy.ClearData();
    EXPECT_EQ(copy.data, nullptr);
    EXPECT_EQ(copy.text, nullptr);
    EXPECT_EQ(U8(both.GetText()), "text");
}

}  // namespace
