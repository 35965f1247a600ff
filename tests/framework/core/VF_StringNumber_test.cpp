/*
 * Pins how numbers are read out of text, how a text is judged to be a number, and how numbers are
 * written. Reading is lenient and looks past leading text for a number, while IsNumber judges the
 * text as a whole. Expected output comes from snprintf and std::to_chars where literals would be
 * long or easy to get wrong. NumberTest is the plain CoreFixture, so a test that switches the
 * application encoding must restore it by itself.
 */
#include "framework/core/VF_String.hpp"

#include "tests/framework/core/CoreFixture.hpp"
#include "tests/framework/core/StringTestSupport.hpp"

#include <cfloat>
#include <charconv>
#include <cstring>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using NumberTest = CoreFixture;

// Widens char by char, which is right for ASCII alone; the number texts from snprintf are ASCII.
std::u16string U(std::string const& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST_F(NumberTest, ToLong)
{
    struct Case {
        char const* text;
        long expected;
    };
    // The first sign or digit starts the number, and a sign without a digit right after it gives
    // 0, as in "a-b5" and "--3". Text with no start at all gives LONG_MAX, the same value as
    // overflow, so the two cannot be told apart. Empty and null give 0.
    const Case cases[] = {
        {"42", 42}, {"x=-17;", -17}, {"a-b5", 0}, {"abc", LONG_MAX}, {"+5", 5}, {"", 0}, {nullptr, 0},
        {"007", 7}, {"12abc", 12}, {"--3", 0}, {"-", 0},
        // Long digit runs saturate instead of overflowing.
        {"9223372036854775807", LONG_MAX}, {"9223372036854775808", LONG_MAX},
        {"123456789012345678901234567890", LONG_MAX}, {"-9223372036854775808", LONG_MIN},
        {"-99999999999999999999999", LONG_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VF_String::ToLong(c.text), c.expected) << (c.text ? c.text : "<null>");
}

TEST_F(NumberTest, ToULong)
{
    // The '-' is skipped like other leading text. ULONG_MAX stands for no digits, for overflow and
    // for the largest value itself.
    EXPECT_EQ(VF_String::ToULong("x-12"), 12ul) << "no sign handling";
    EXPECT_EQ(VF_String::ToULong("none"), ULONG_MAX);
    EXPECT_EQ(VF_String::ToULong(""), 0ul);
    EXPECT_EQ(VF_String::ToULong("18446744073709551615"), ULONG_MAX);
    EXPECT_EQ(VF_String::ToULong("99999999999999999999999"), ULONG_MAX);
}

TEST_F(NumberTest, ToDouble)
{
    struct Case {
        char const* text;
        double expected;
    };
    // Comma and point both separate decimals. An exponent needs a lower-case e and a sign, so
    // "1e5" reads as 1 and "2E+3" as 2. DBL_MAX marks text without a usable number, such as "abc"
    // or "7.", and 1e+309 overflows to HUGE_VAL. The last row shows that a large exponent may
    // still meet a tiny mantissa: 1e-32 times 1e40 is 1e8.
    const Case cases[] = {
        {"3,25", 3.25}, {"x: .5", 0.5}, {"-2.5e+2", -250}, {"1e5", 1}, {"2E+3", 2}, {"7.", DBL_MAX},
        {"abc", DBL_MAX}, {"", 0}, {nullptr, 0}, {"12.5 m", 12.5}, {"1.5e-3", 0.0015}, {"x=-0.25", -0.25},
        {"6543210.123", 6543210.123}, {"1e+0", 1}, {"1e-", 1}, {"4e+x", HUGE_VAL},
        {"0.1", 0.1}, {"1e+308", 1e308}, {"1e+309", HUGE_VAL}, {"-1e+400", -HUGE_VAL}, {"1e-400", 0},
        // Exponents far beyond the range end at once.
        {"1e+9223372036854775807", HUGE_VAL}, {"1e-9223372036854775807", 0}, {"0e+99999999999", 0},
        {"0.00000000000000000000000000000001e+40", 1e8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VF_String::ToDouble(c.text), c.expected) << (c.text ? c.text : "<null>");
    // The sign is kept though no digits follow. Since -0.0 equals 0.0, signbit is needed to see
    // it.
    const double negZero = VF_String::ToDouble("-abc");
    EXPECT_EQ(negZero, 0.0);
    EXPECT_TRUE(std::signbit(negZero));

    // 5000 nines exceed the double range; after "0." the same digits round to exactly 1.
    std::string longRun(5000, '9');
    EXPECT_EQ(VF_String::ToDouble(longRun.c_str()), HUGE_VAL);
    EXPECT_EQ(VF_String::ToDouble(("0." + longRun).c_str()), 1.0);
}

TEST_F(NumberTest, IsNumberAndIsIntegerNumber)
{
    struct Case {
        char const* text;
        int number;
        bool integer;
    };
    // 1 means an integer, 2 a number with a decimal separator and 0 no number. Spaces may come
    // before the sign or after it, but not at the end, and a tab is refused. ".5" passes, while
    // "1." lacks the digit that must follow the separator.
    const Case cases[] = {
        {" - 12", 1, true}, {"1,5", 2, false}, {".5", 2, false}, {"1.", 0, false}, {"1.2.3", 0, false},
        {"12 ", 0, false}, {"+7", 1, true}, {"", 0, false}, {"  ", 0, false}, {"-", 0, false},
        {"1e5", 0, false}, {"\t5", 0, false}, {"--5", 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VF_String::IsNumber(c.text), c.number) << c.text;
        EXPECT_EQ(VF_String::IsIntegerNumber(c.text), c.integer) << c.text;
        // The string overloads must agree with the C text ones.
        const VF_String s(c.text, VF_String::EncPlatform);
        EXPECT_EQ(VF_String::IsNumber(s), c.number) << c.text;
        EXPECT_EQ(VF_String::IsIntegerNumber(s), c.integer) << c.text;
    }
    EXPECT_EQ(VF_String::IsNumber(static_cast<char const*>(nullptr)), 0);
    EXPECT_FALSE(VF_String::IsIntegerNumber(VF_String()));
}

TEST_F(NumberTest, Formatting)
{
    // The second argument is a minimum width, padded on the left: 42 in width 5 gets three spaces.
    EXPECT_EQ(Text(VF_String::LongToString(42, 5)), u"   42");
    EXPECT_EQ(Text(VF_String::LongToString(-42, 0)), u"-42");
    // With three arguments the order is width, then decimals, and 0 decimals means the general
    // form. With two, the second argument is the decimals: 0 rounds to a whole number and -1 asks
    // for the general form.
    EXPECT_EQ(Text(VF_String::DoubleToString(2.5, 0, 0)), u"2.5");
    EXPECT_EQ(Text(VF_String::DoubleToString(2.5, 0, 2)), u"2.50");
    EXPECT_EQ(Text(VF_String::DoubleToString(2.5, 6, 2)), u"  2.50");
    EXPECT_EQ(Text(VF_String::DoubleToString(2.4, 0)), u"2");
    EXPECT_EQ(Text(VF_String::DoubleToString(2.4, -1)), u"2.4");
    EXPECT_EQ(Text(VF_String::Format("%s=%d", "n", 3)), u"n=3");
}

// Without chosen decimals a number is shown as "%g" shows it (six
// significant digits: a level of 85.85786437626905 reads 85.8579 in a
// dialog); the exact text, for files and records, is the shortest one that
// reads back as the same double, which std::to_chars also writes.
TEST_F(NumberTest, GeneralFormForReadersExactFormForFiles)
{
    // Includes negative zero, the smallest positive double and the largest, where digit counts and
    // signs are easiest to lose.
    const double values[] = {85.85786437626905, 1234567.0, 100, 6543217.5, 0.1, 0.30000000000000004, -0.0,
                             1e300, -1e-300, 2.5, 123456.5, 1e-5, -42, 5e-324, DBL_MAX};
    for (const double v : values) {
        char general[64], padded[64];
        std::snprintf(general, sizeof general, "%g", v);
        std::snprintf(padded, sizeof padded, "%14g", v);
        EXPECT_EQ(Text(VF_String::DoubleToString(v, 0u, 0u)), U(general)) << v;
        EXPECT_EQ(Text(VF_String::DoubleToString(v, -1)), U(general)) << v;
        EXPECT_EQ(Text(VF_String::DoubleToString(v, 14u, 0u)), U(padded)) << v;

        const VF_String exact = VF_String::ExactDecimal(v);
        const VF_CString bytes = exact.ToCStr(VF_String::EncASCII);
        double back = 0;
        const std::string text = bytes.Get();
        // end must reach the end of the text, otherwise a number followed by stray characters
        // would pass.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;  // the sign of zero too
        // No shorter text reads back: as long as the shortest of to_chars' forms.
        char fixed[400], shortest[64];
        // 400 characters hold the longest fixed form here, 5e-324 with 326.
        const std::size_t f = static_cast<std::size_t>(std::to_chars(fixed, fixed + sizeof fixed, v, std::chars_format::fixed).ptr - fixed);
        const std::size_t g = static_cast<std::size_t>(std::to_chars(shortest, shortest + sizeof shortest, v).ptr - shortest);
        // The fixed form is expected below 32 characters even if it is longer: 1e-5 is "0.00001",
        // not "1e-05". 1e300 would take 301 digits, so the exponent form is used.
        EXPECT_EQ(text.size(), f < 32 ? f : g) << text;
    }
    EXPECT_EQ(Text(VF_String::ExactDecimal(85.85786437626905)), u"85.85786437626905");
    EXPECT_EQ(Text(VF_String::ExactDecimal(100)), u"100");
    EXPECT_EQ(Text(VF_String::ExactDecimal(1e300)), u"1e+300");
    // Too small a buffer for any exact text: false and empty, never cut short.
    char out[4] = "xyz";
    EXPECT_FALSE(VF_String::ShortestDecimal(1234.5, out, sizeof out));
    EXPECT_STREQ(out, "");
    // Three digits and the terminator fill the four bytes exactly.
    EXPECT_TRUE(VF_String::ShortestDecimal(123, out, sizeof out));
    EXPECT_STREQ(out, "123");
}

// Texts longer than the formatter's 208-byte work area come out whole.
TEST_F(NumberTest, LongNumberTextsAreNotCutOrOverrun)
{
    // 1e300 with two decimals takes 304 characters and -DBL_MAX with three takes 314.
    char expected[512];
    std::snprintf(expected, sizeof expected, "%.2f", 1e300);
    EXPECT_EQ(Text(VF_String::DoubleToString(1e300, 0, 2)), U(expected));
    std::snprintf(expected, sizeof expected, "%.3f", -DBL_MAX);
    EXPECT_EQ(Text(VF_String::DoubleToString(-DBL_MAX, 3)), U(expected));
    // Padding must pass the same limit, here with a short number and a large width.
    EXPECT_EQ(VF_String::LongToString(7, 300).GetLength(), 300u);
    EXPECT_EQ(VF_String::DoubleToString(1.0, 250, 1).GetLength(), 250u);
}

TEST_F(NumberTest, FormatCutsAt2047BytesOnAWholeCharacter)
{
    const std::string big(3000, 'x');
    EXPECT_EQ(VF_String::Format("%s", big.c_str()).GetLength(), 2047u);
    OS::SetApplicationEncoding(OS::TextEncoding::UTF8);
    // 2048 bytes in all, so the cut at 2047 falls between C3 and A9. UTF-8 has to be the
    // application encoding for those two bytes to be one character.
    const std::string utf8 = std::string(2046, 'x') + "\xC3\xA9";
    const VF_String cut = VF_String::Format("%s", utf8.c_str());
    // Restored before the check, because NumberTest adds no reset of its own.
    OS::SetApplicationEncoding(OS::TextEncoding::MacRoman);
    EXPECT_EQ(cut.GetLength(), 2046u) << "the split character is dropped, not the whole text";
    EXPECT_TRUE(VF_String::Format(nullptr).IsNull());
}

}  // namespace
