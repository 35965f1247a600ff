/*
 * Exercises VF_String as a value: null against empty, ownership of the buffer, comparison,
 * searching, slicing, replacing, trimming, splitting and storage in VF_List. Str builds the inputs
 * from UTF-16 literals, and Checked turns results into OptText, in which kNull and u"" differ, so
 * a method that confuses the two fails. Calls that take a char go through the application
 * encoding, which the fixture therefore resets to Mac Roman around a test.
 */
#include "framework/core/VF_String.hpp"

#include "tests/framework/core/CoreFixture.hpp"
#include "tests/framework/core/StringTestSupport.hpp"

#include <vector>

namespace {

// PlatformCharactersConvertThroughTheApplicationEncoding leaves Latin-1 set, so the reset in
// TearDown is needed as well as the one in SetUp.
class StringTest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        OS::SetApplicationEncoding(OS::TextEncoding::MacRoman);
    }
    void TearDown() override
    {
        OS::SetApplicationEncoding(OS::TextEncoding::MacRoman);
        CoreFixture::TearDown();
    }
};

// Puts the elements through Checked one by one, so a null item shows as kNull and not as an empty
// text.
std::vector<OptText> Items(VF_List<VF_String> const& list)
{
    std::vector<OptText> out;
    for (long i = 0; i < list.GetCount(); ++i)
        out.push_back(Checked(list[i]));
    return out;
}

TEST_F(StringTest, NullAndEmptyAreDistinct)
{
    const VF_String null;
    const VF_String empty("", VF_String::EncUTF8);
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_EQ(Checked(empty), u"");
    EXPECT_TRUE(VF_String(static_cast<char const*>(nullptr), VF_String::EncPlatform).IsNull());
    EXPECT_TRUE(VF_String(static_cast<unsigned short const*>(nullptr)).IsNull());
    // A zero count gives an empty string from Substring, but a null one from the constructor on
    // the next line.
    EXPECT_TRUE(Str(u"abc").Substring(0, 0).GetLength() == 0 && !Str(u"abc").Substring(0, 0).IsNull());
    EXPECT_TRUE(VF_String(reinterpret_cast<unsigned short const*>(u"abc"), 0).IsNull());
    // Two null sides stay null, while one side that is merely empty makes the result empty.
    EXPECT_TRUE((null + null).IsNull());
    EXPECT_EQ(Checked(null + empty), u"") << "a null side counts as empty";
    EXPECT_EQ(Checked(VF_String(reinterpret_cast<unsigned short const*>(u"abcdef"), 3)), u"abc");
}

TEST_F(StringTest, ConstructionFromBytesFailsToTheNullString)
{
    EXPECT_EQ(Checked(VF_String("caf\xC3\xA9", VF_String::EncUTF8)), u"café");
    // The count is in bytes, not characters: "caf" and C3 A9 make 5.
    EXPECT_EQ(Checked(VF_String("caf\xC3\xA9 au lait", 5, VF_String::EncUTF8)), u"café");
    EXPECT_EQ(Checked(VF_String("\xC3", VF_String::EncUTF8)), kNull) << "a cut UTF-8 sequence does not decode";
    EXPECT_EQ(Checked(VF_String("abc", VF_String::EncNone)), kNull);

    // Malformed bytes return false and leave the string as it was. A null source is no error: it
    // returns true and makes the string null.
    VF_String s = Str(u"keep");
    EXPECT_FALSE(s.Set("\xFF", 0, VF_String::EncUTF8));
    EXPECT_EQ(Checked(s), u"keep") << "a failed Set leaves the string";
    EXPECT_TRUE(s.Set(nullptr, 0, VF_String::EncUTF8));
    EXPECT_EQ(Checked(s), kNull);
    EXPECT_FALSE(s.THIS_Append("\xFF", 0, VF_String::EncUTF8));
}

TEST_F(StringTest, BytesWithAZeroInsideEndTheTextThere)
{
    const char bytes[] = {'a', 'b', 0, 'c'};
    // Four bytes are passed, yet the length stops at the zero, so GetLength and the terminator
    // agree.
    EXPECT_EQ(Checked(VF_String(bytes, 4, VF_String::EncPlatform)), u"ab");
    VF_String s = Str(u"xyz");
    // Writing a zero unit shortens the string, and the length has to follow.
    s.SetUCharAt(1, 0);
    EXPECT_EQ(Checked(s), u"x");
}

TEST_F(StringTest, CopiesOwnTheirBuffersAndTakeOverEmptiesTheSource)
{
    VF_String a = Str(u"abc");
    VF_String b(a);
    // Writing through the copy would show in the original if both shared a buffer.
    b.SetUCharAt(0, u'X');
    EXPECT_EQ(Checked(a), u"abc");
    // Self-assignment must not release the buffer it is about to read.
    a = a;
    EXPECT_EQ(Checked(a), u"abc");
    // The constructor that takes a pointer moves the text out of its source, which becomes null.
    VF_String taken(&a);
    EXPECT_EQ(Checked(taken), u"abc");
    EXPECT_EQ(Checked(a), kNull);
    a = "plain";
    EXPECT_EQ(Checked(a), u"plain");
    a = static_cast<char const*>(nullptr);
    EXPECT_EQ(Checked(a), kNull);
}

TEST_F(StringTest, AppendingToItself)
{
    VF_String s = Str(u"abc");
    // The source is the string's own buffer, and six units do not fit in it. The old buffer must
    // stay alive until the text has been copied out of it.
    s += s;
    EXPECT_EQ(Checked(s), u"abcabc");
    // Gives spare room, so the next append can work in place while its source, "bc" at offset 1,
    // lies in the same buffer.
    s.SetSize(20, true);
    s.THIS_Append(s.GetBuffer() + 1, 2);  // source inside the buffer, room enough
    EXPECT_EQ(Checked(s), u"abcabcbc");
    s += "!";
    EXPECT_EQ(Checked("<" + s + ">"), u"<abcabcbc!>");
}

TEST_F(StringTest, GrowthIsExactAndSetSizeReplacesTheBuffer)
{
    VF_String s = Str(u"ab");
    // Capacity includes the terminator, so two units need 3 and four need 5; no reserve is added
    // on growth.
    EXPECT_EQ(s.GetCapacity(), 3u);
    s += Str(u"cd");
    EXPECT_EQ(s.GetCapacity(), 5u);
    // With true the text is kept as far as it fits, here two units and the terminator. With false
    // it is dropped and the string is empty, not null.
    s.SetSize(3, true);
    EXPECT_EQ(Checked(s), u"ab");
    EXPECT_EQ(s.GetCapacity(), 3u);
    s.SetSize(10, false);
    EXPECT_EQ(Checked(s), u"");
    EXPECT_EQ(s.GetCapacity(), 10u);
}

TEST_F(StringTest, SetCat)
{
    VF_String s = Str(u"old");
    // The arguments are pairs of text and count. 1 takes "a", null adds nothing, and a count of 0
    // takes the whole "cd".
    s.SetCat("ab", 1, nullptr, 0, "cd", 0);
    EXPECT_EQ(Checked(s), u"acd");
    // Joining nothing but empty parts gives a null string, not an empty one.
    s.SetCat("", 0, "", 0, "", 0);
    EXPECT_EQ(Checked(s), kNull);
    s.SetCat(nullptr, 0, nullptr, 0, nullptr, 0);
    EXPECT_EQ(Checked(s), kNull);
}

TEST_F(StringTest, CompareUnitsAndNullOrdering)
{
    // sa and sb are the starting positions in a and b. n limits the units compared, and 0 means no
    // limit.
    struct Case {
        char16_t const* a;
        unsigned int sa;
        char16_t const* b;
        unsigned int sb;
        unsigned int n;
        int exact;
        int ignoringCase;
    };
    // Null sorts before empty, and empty before other text. "B" (42) comes before "a" (61)
    // exactly, but after it when case is ignored. From position 1, "xabc" matches "abd" for two
    // units and differs at the third.
    const Case cases[] = {
        {nullptr, 0, u"", 0, 0, -1, -1},
        {nullptr, 0, nullptr, 0, 0, 0, 0},
        {u"", 0, nullptr, 0, 0, 1, 1},
        {u"ab", 0, u"abc", 0, 0, -1, -1},
        {u"B", 0, u"a", 0, 0, -1, 1},
        {u"abX", 0, u"abY", 0, 2, 0, 0},
        {u"xabc", 1, u"abd", 0, 2, 0, 0},
        {u"xabc", 1, u"abd", 0, 3, -1, -1},
        {u"\u00E9", 0, u"z", 0, 0, 1, 1},  // units compare unsigned
        {u"\uFFFF", 0, u"a", 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VF_String::Compare(Str(c.a), c.sa, Str(c.b), c.sb, c.n), c.exact) << Show(Text(Str(c.a)));
        EXPECT_EQ(VF_String::CompareIgnoreCase(Str(c.a), c.sa, Str(c.b), c.sb, c.n), c.ignoringCase)
            << Show(Text(Str(c.a)));
    }
    EXPECT_TRUE(VF_String() < Str(u""));
    EXPECT_TRUE(Str(u"b") >= Str(u"a"));
    EXPECT_TRUE(Str(u"a") <= Str(u"a"));
}

TEST_F(StringTest, CTextComparisons)
{
    EXPECT_EQ(VF_String::Compare("\xE9", "a"), -1) << "bytes compare as signed chars";
    // -10 reports a null argument, apart from the ordering results -1, 0 and 1. Equals treats null
    // as unequal, even to another null.
    EXPECT_EQ(VF_String::Compare(nullptr, "a"), -10);
    EXPECT_EQ(VF_String::CompareIgnoreCase("a", nullptr), -10);
    EXPECT_EQ(VF_String::CompareIgnoreCase("ABC", "abd"), -1);
    EXPECT_EQ(VF_String::Compare("abc", "abc"), 0);
    // For Equals a limit of 0 means the whole text, otherwise these two would match.
    // EqualsIgnoreCase with 0 is false even for "ABC" and "abc", so leave the argument out there
    // to compare in full.
    EXPECT_FALSE(VF_String::Equals("ab", "abc", 0));
    EXPECT_TRUE(VF_String::Equals("abX", "abY", 2));
    EXPECT_FALSE(VF_String::Equals(nullptr, nullptr));
    EXPECT_TRUE(VF_String::EqualsIgnoreCase("ABC", "abc"));
    EXPECT_FALSE(VF_String::EqualsIgnoreCase("ABC", "abc", 0));
    EXPECT_TRUE(VF_String::EqualsIgnoreCase("ABx", "aby", 2));
    EXPECT_EQ(VF_String::Length("abc"), 3u);
}

TEST_F(StringTest, Searches)
{
    const VF_String banana = Str(u"banana");
    // The start position is included in a forward search. For LastIndexOf it is the highest
    // position where a match may begin.
    EXPECT_EQ(banana.IndexOf(Str(u"a"), 2), 3);
    EXPECT_EQ(banana.IndexOf(Str(u"na")), 2);
    EXPECT_EQ(banana.LastIndexOf(Str(u"an"), 2), 1);
    EXPECT_EQ(banana.LastIndexOf(Str(u"an")), 3);
    EXPECT_EQ(banana.LastIndexOf(Str(u"nan"), 2), 2) << "a match may run past the start";
    // An empty or null pattern is not found, and StartsWith and EndsWith refuse an empty one too.
    // Code that expects an empty prefix to match has to test for it first.
    EXPECT_EQ(banana.IndexOf(Str(u"")), -1);
    EXPECT_EQ(banana.IndexOf(VF_String()), -1);
    EXPECT_EQ(banana.IndexOf(Str(u"a"), 6), -1);
    EXPECT_EQ(banana.IndexOf(Str(u"nas")), -1);
    EXPECT_EQ(Str(u"BaNaNa").IndexOfIgnoreCase(Str(u"nAn"), 0), 2);
    EXPECT_EQ(banana.IndexOf('n', 3), 4);
    EXPECT_EQ(banana.LastIndexOf('b'), 0);
    EXPECT_EQ(banana.LastIndexOf('n', 3), 2);
    // The terminator does not count as content, so searching for a zero character fails.
    EXPECT_EQ(banana.IndexOf('\0', 0), -1);
    EXPECT_EQ(VF_String().IndexOf('a', 0), -1);
    EXPECT_EQ(VF_String().LastIndexOf(Str(u"a")), -1);

    EXPECT_TRUE(banana.StartsWith(Str(u"ban")));
    EXPECT_TRUE(banana.StartsWith(Str(u"nan"), 2));
    EXPECT_FALSE(banana.StartsWith(Str(u"")));
    EXPECT_FALSE(banana.StartsWith(Str(u"a"), 6));
    EXPECT_TRUE(banana.EndsWith(Str(u"ana")));
    EXPECT_FALSE(banana.EndsWith(Str(u"")));
    EXPECT_FALSE(Str(u"na").EndsWith(banana));
}

TEST_F(StringTest, PlatformCharactersConvertThroughTheApplicationEncoding)
{
    const VF_String s = Str(u"caf\u00E9\u4E00");
    // Two different results mark what has no platform byte: '?' for a character Mac Roman lacks,
    // and 0 for a position past the end.
    EXPECT_EQ(s.CharAt(3), static_cast<char>(0x8E)) << "e acute in Mac Roman";
    EXPECT_EQ(s.CharAt(4), '?');
    EXPECT_EQ(s.CharAt(9), 0);
    // The char is converted to a UTF-16 unit before the search, so 8E finds the stored 00E9.
    EXPECT_EQ(s.IndexOf(static_cast<char>(0x8E), 0), 3);
    EXPECT_EQ(s.UCharAt(4), 0x4E00);
    EXPECT_EQ(s.UCharAt(5), 0);

    OS::SetApplicationEncoding(OS::TextEncoding::Latin1);
    // The stored unit is still 00E9; just its platform byte changes with the application encoding.
    EXPECT_EQ(s.CharAt(3), static_cast<char>(0xE9));
    VF_String t = s;
    t.SetCharAt(0, static_cast<char>(0xC7));
    EXPECT_EQ(Checked(t), u"\u00C7af\u00E9\u4E00");
    EXPECT_EQ(Checked(t.Replace(static_cast<char>(0xE9), 'e')), u"\u00C7afe\u4E00");
}

TEST_F(StringTest, Parts)
{
    struct Case {
        unsigned int start;
        unsigned int n;  // ~0u: the one-argument form
        OptText expected;
    };
    // A start equal to the length gives an empty string and one beyond it gives null. A count
    // running past the end is cut to what is left.
    const Case cases[] = {
        {2, ~0u, u"c"}, {3, ~0u, u""}, {4, ~0u, kNull}, {1, 0, u""}, {1, 10, u"bc"}, {0, 2, u"ab"},
    };
    for (const Case& c : cases) {
        const VF_String s = Str(u"abc");
        EXPECT_EQ(Checked(c.n == ~0u ? s.Substring(c.start) : s.Substring(c.start, c.n)), c.expected)
            << c.start << "," << c.n;
    }
    EXPECT_EQ(Checked(VF_String().Substring(0)), kNull);

    const VF_String s = Str(u"abcdef");
    // The first argument is how many units to take and the second how many to leave off the end:
    // (3, 1) drops "f" and takes "cde". Asking for more than there is gives null, not a shorter
    // text.
    EXPECT_EQ(Checked(s.EndSubstring(3, 0)), u"def");
    EXPECT_EQ(Checked(s.EndSubstring(3, 1)), u"cde");
    EXPECT_EQ(Checked(s.EndSubstring(10, 0)), kNull);
    EXPECT_EQ(Checked(s.EndSubstring(0, 7)), kNull);
    // In 32 bits FFFFFFFF + 2 is 1, which would pass a check against the length.
    EXPECT_EQ(Checked(s.EndSubstring(0xFFFFFFFFu, 2)), kNull) << "n + m must not wrap";
}

TEST_F(StringTest, CaseMapping)
{
    EXPECT_EQ(Checked(Str(u"AbC\u00C9z").ToLowerCase()), u"abc\u00C9z") << "the C locale maps A-Z only";
    EXPECT_EQ(Checked(Str(u"AbC").ToUpperCase()), u"ABC");
    EXPECT_EQ(Checked(VF_String().ToUpperCase()), kNull);
    EXPECT_EQ(VF_String::VF_CharToLowerCase(u'Q'), u'q');
    EXPECT_EQ(VF_String::VF_CharToUpperCase(0x4E00), 0x4E00);
}

TEST_F(StringTest, ReplaceOccurrences)
{
    struct Case {
        char16_t const* text;
        char16_t const* from;
        char16_t const* to;
        OptText expected;
    };
    // Matches are taken from the left without overlap, so "aaa" gives one replacement and a
    // leftover "a". An empty pattern changes nothing, while null as text, pattern or replacement
    // makes the result null.
    const Case cases[] = {
        {u"aaa", u"aa", u"b", u"ba"},
        {u"a.b.c", u".", u"::", u"a::b::c"},
        {u"abc", u"", u"x", u"abc"},
        {u"abc", u"b", u"", u"ac"},
        {u"abc", nullptr, u"x", kNull},
        {u"abc", u"b", nullptr, kNull},
        {nullptr, u"b", u"x", kNull},
        {u"", u"b", u"x", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Checked(Str(c.text).Replace(Str(c.from), Str(c.to))), c.expected) << Show(Text(Str(c.text)));
    EXPECT_EQ(Checked(Str(u"a-b").Replace("-", "+")), u"a+b");
}

TEST_F(StringTest, ReplaceRangeInPlace)
{
    struct Case {
        unsigned int first;
        unsigned int last;
        char16_t const* with;
        bool ok;
        char16_t const* expected;
    };
    // Positions count from 1 and the last one is included: 2 to 3 of "abcd" is "bc". A last
    // position past the end is cut back, and a null replacement deletes. Position 0, a reversed
    // range or a start past the end returns false and leaves the text alone.
    const Case cases[] = {
        {2, 3, u"XY", true, u"aXYd"},
        {2, 9, u"", true, u"a"},
        {2, 2, nullptr, true, u"acd"},
        {1, 1, u"longer text", true, u"longer textbcd"},
        {0, 2, u"X", false, u"abcd"},
        {3, 2, u"X", false, u"abcd"},
        {5, 6, u"X", false, u"abcd"},
        {3, 0, u"!", true, u"ab!"},  // a last position of 0 runs to the end
    };
    for (const Case& c : cases) {
        VF_String s = Str(u"abcd");
        EXPECT_EQ(s.Replace(c.first, c.last, Str(c.with)), c.ok) << c.first << ".." << c.last;
        EXPECT_EQ(Checked(s), c.expected) << c.first << ".." << c.last;
    }
    VF_String s = Str(u"abc");
    // The replacement is the string being changed, so its text must be read before it is
    // overwritten: "a" + "abc" + "c".
    EXPECT_TRUE(s.Replace(2, 2, s));
    EXPECT_EQ(Checked(s), u"aabcc");
}

TEST_F(StringTest, Trim)
{
    struct Case {
        char16_t const* text;
        bool left, right, tabs;
        OptText expected;
    };
    // The third flag adds tabs to what is trimmed; line ends stay in either case. Text made of
    // blanks alone becomes empty, not null.
    const Case cases[] = {
        {u"  a b  ", true, true, false, u"a b"},
        {u"   ", true, true, false, u""},
        {u" \t", false, true, true, u""},
        {u"  a\t ", false, true, true, u"  a"},
        {u"\ta\t", true, true, false, u"\ta\t"},
        {u"\n a \r", true, true, true, u"\n a \r"},
        {u"", true, true, true, u""},
        {nullptr, true, true, true, kNull},
    };
    for (const Case& c : cases) {
        const VF_String r = Str(c.text).THIS_Trim(c.left, c.right, c.tabs);
        EXPECT_EQ(Checked(r), c.expected) << Show(Text(Str(c.text)));
        if (!r.IsNull()) {
            // The result carries no spare room, just the text and its terminator.
            EXPECT_EQ(r.GetCapacity(), r.GetLength() + 1);
        }
    }
}

TEST_F(StringTest, RepeatedSequence)
{
    EXPECT_EQ(Checked(VF_String::RepeatedSequence(Str(u"ab"), 3)), u"ababab");
    // Zero repetitions give an empty string, whereas a negative count or a null source gives null.
    EXPECT_EQ(Checked(VF_String::RepeatedSequence(Str(u"ab"), 0)), u"");
    EXPECT_EQ(Checked(VF_String::RepeatedSequence(Str(u""), 4)), u"");
    EXPECT_EQ(Checked(VF_String::RepeatedSequence(Str(u"ab"), -1)), kNull);
    EXPECT_EQ(Checked(VF_String::RepeatedSequence(VF_String(), 2)), kNull);
}

TEST_F(StringTest, Splitting)
{
    VF_List<VF_String> list;
    // An empty piece is stored as a null string, including the one after a trailing separator, so
    // n separators give n + 1 items. The list is cleared first, and a null source still yields one
    // null item.
    Str(u"a,,b").Split(list, ',');
    EXPECT_EQ(Items(list), (std::vector<OptText>{u"a", kNull, u"b"}));
    Str(u"a,").Split(list, ',');
    EXPECT_EQ(Items(list), (std::vector<OptText>{u"a", kNull}));
    VF_String().Split(list, ',');
    EXPECT_EQ(Items(list), (std::vector<OptText>{kNull}));

    // A run of blanks, tabs included, separates once, unlike the commas above. A run at either
    // edge still leaves a null item there.
    Str(u"a  b").SplitBySpaces(list);
    EXPECT_EQ(Items(list), (std::vector<OptText>{u"a", u"b"}));
    Str(u" a").SplitBySpaces(list);
    EXPECT_EQ(Items(list), (std::vector<OptText>{kNull, u"a"}));
    Str(u"a \t").SplitBySpaces(list);
    EXPECT_EQ(Items(list), (std::vector<OptText>{u"a", kNull}));

    // The first flag strips the line ends and the second clears the list. CR LF counts as one line
    // end, and a text closing with a line end gives a final null item.
    Str(u"a\r\nb\rc\n").SplitLines(list, true, true);
    EXPECT_EQ(Items(list), (std::vector<OptText>{u"a", u"b", u"c", kNull}));
    Str(u"a\r\nb\rc\n").SplitLines(list, false, true);
    EXPECT_EQ(Items(list), (std::vector<OptText>{u"a\r\n", u"b\r", u"c\n", kNull}));
    Str(u"d").SplitLines(list, true, false);
    EXPECT_EQ(list.GetCount(), 5) << "without the reset flag lines are added";
}

TEST_F(StringTest, ToData)
{
    VF_List<VF_String> list;
    VF_String text = Str(u" x , ,y ");
    // Pieces are trimmed, and a blank one is dropped. With the first flag set it is kept instead,
    // as an empty string and not as null as Split does.
    VF_String::ToData(text, list, ',', false, false, false);
    EXPECT_EQ(Items(list), (std::vector<OptText>{u"x", u"y"}));
    VF_String::ToData(text, list, ',', true, false, false);
    EXPECT_EQ(Items(list), (std::vector<OptText>{u"x", u"", u"y"}));

    VF_String lines = Str(u"a\r\nb\rc\vd");
    // CR LF, CR and VT all become LF before the split. The text is taken by reference, so pass a
    // copy if the original is still needed.
    VF_String::ToData(lines, list, '\n', false, true, false);
    EXPECT_EQ(Items(list), (std::vector<OptText>{u"a", u"b", u"c", u"d"}));
    EXPECT_EQ(Checked(lines), u"a\nb\nc\nd") << "normalising rewrites the caller's text";

    VF_String tabbed = Str(u"\t1 \t 2\t");
    // The last flag makes a tab separate as well as the given blank.
    VF_String::ToData(tabbed, list, ' ', false, false, true);
    EXPECT_EQ(Items(list), (std::vector<OptText>{u"1", u"2"}));

    VF_String empty;
    // A null source gives no items even with blank pieces kept, where Split gives one.
    VF_String::ToData(empty, list, ' ', true, false, false);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(StringTest, StringsInListsAreDestroyedExactlyOnce)
{
    // Leak detection and ASan's double-free check are the oracle here.
    VF_List<VF_String> list;
    for (char16_t const* t : {u"one", u"two", u"three", u"four"})
        list.AddData(Str(t), -1);
    // The inserted value is itself an element of the list being changed. The list goes from one,
    // two, three, four to one, two, one, three, four; deleting index 1 and cutting to three leaves
    // one, one, three.
    list.AddData(list[0], 2);
    list.DeleteData(1);
    list.SetSize(3, true);
    // Copying, reversing and assigning back make both lists hold the same texts. Elements shared
    // between them would be destroyed twice.
    VF_List<VF_String> other = list;
    other.Reverse();
    list = other;
    // The comparator gets element addresses as char pointers and must cast them back to the stored
    // type.
    list.Sort([](char* a, char* b, void*) { return *reinterpret_cast<VF_String*>(a) < *reinterpret_cast<VF_String*>(b); });
    EXPECT_EQ(Items(list), (std::vector<OptText>{u"one", u"one", u"three"}));
    other.Reset();
    // With false the old elements are destroyed and the new ones start as null strings, not as raw
    // memory.
    list.SetSize(2, false);
    EXPECT_EQ(Items(list), (std::vector<OptText>{kNull, kNull}));
}

}  // namespace
