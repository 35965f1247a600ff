/*
 * Checks the conversion of byte text in a named encoding to UTF-16 strings and back, and the
 * recognition of an encoding from a leading mark or from the bytes themselves. Two tests take
 * iconv as an independent oracle, while the others state lengths, error codes and text directly.
 * EncPlatform resolves through the application encoding, which is process-wide state, so the
 * fixture sets it to Mac Roman before and after a test. The last test sends seeded random blocks
 * through the decoder and the number parsers, where finishing with a sound string is the whole
 * expectation.
 */
#include "framework/core/VF_String.hpp"
#include "framework/core/VF_StringEncoding.hpp"

#include "tests/framework/core/CoreFixture.hpp"
#include "tests/framework/core/StringTestSupport.hpp"

#include <iconv.h>

#include <random>

#include <string>
#include <vector>

namespace {

// Resetting on both sides lets a test change the application encoding, or leave early through a
// failed ASSERT, without altering what EncPlatform means to the next one.
class EncodingTest : public CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        OS::SetApplicationEncoding(OS::TextEncoding::MacRoman);
    }
    void TearDown() override
    {
        // PlatformEncodingFollowsTheApplication ends in Latin-1 and relies on this reset.
        OS::SetApplicationEncoding(OS::TextEncoding::MacRoman);
        CoreFixture::TearDown();
    }
};

using E = VF_String;

// Takes ints so that values above 0x7F, such as 0x8E, need no cast at the call. Appending byte by
// byte also keeps zeros, which a string built from a literal would stop at.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

// Copies by stored length, so zeros inside the text and the terminator stay visible: "é" in Mac
// Roman comes out as the two bytes 8E 00. A null pointer has to be caught first, as std::string
// may not be built from one.
std::string Of(VF_CString const& c) { return c.Get() == nullptr ? std::string() : std::string(c.Get(), c.GetLength()); }

// iconv directly, as an oracle independent of the framework's own paths.
bool Iconv(char const* to, char const* from, std::string const& in, std::string& out)
{
    // iconv_open takes the target encoding before the source and reports failure as -1 cast to its
    // handle type, not as null.
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // Four output bytes per input byte covers the widest growth used here, ASCII to UTF-32. The
    // extra 16 leave room for a closing shift sequence, even when the input is empty.
    std::string buf(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = buf.data();
    std::size_t dstLeft = buf.size();
    // The second call, with a null source, flushes pending shift state; UTF-7 needs it to finish
    // an open base64 run. It is skipped when the conversion itself failed.
    const bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1) &&
                    iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    // iconv lowers dstLeft as it writes, so the difference is the length produced. After a failure
    // this is a partial text, hence callers test the result before using out.
    out.assign(buf.data(), buf.size() - dstLeft);
    return ok;
}

std::string Utf16(std::u16string const& s) { return std::string(reinterpret_cast<char const*>(s.data()), s.size() * 2); }

// The encodings said to keep ASCII are exactly those in which the C
// library's converter reads every byte 1 to 127 as that character.
TEST_F(EncodingTest, AsciiCompatibleEncodingsAreThoseTheConverterKeepsAsciiIn)
{
    // Zero is left out of the range. Character c is expected as the four bytes c 0 0 0, so the 127
    // input bytes must give exactly 508.
    std::string ascii, expected;
    for (int c = 1; c < 128; ++c) {
        ascii += static_cast<char>(c);
        expected += Bytes({c, 0, 0, 0});
    }
    using T = OS::TextEncoding;
    for (T t : {T::UTF7, T::UTF8, T::UTF16LE, T::UTF16BE, T::UTF32LE, T::UTF32BE, T::ASCII, T::MacRoman, T::CP1252,
                T::Latin1}) {
        // A refused conversion counts as not keeping ASCII. That settles UTF-16 and UTF-32, since
        // 127 bytes do not divide into whole two-byte or four-byte units; UTF-7 drops out because
        // '+' opens a shifted run.
        std::string out;
        const bool kept = Iconv("UTF-32LE", OS::IconvName(t), ascii, out) && out == expected;
        EXPECT_EQ(VF_AsciiCompatible(t), kept) << OS::IconvName(t);
    }
}

TEST_F(EncodingTest, ConvertChangeEncodingErrors)
{
    // Filled with 'x' so that the clearing done by the failing call can be seen.
    char target[4] = {'x', 'x', 'x', 'x'};
    // A null source is told apart by -3, an unusable source encoding by -4 and an unusable target
    // encoding by -5. A null target with size 0 asks for the size alone.
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncUTF8, nullptr, 0, E::EncUTF16, target, 4, true, true), -3);
    EXPECT_EQ(target[0], 0) << "a null source clears the target";
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncNone, "a", 0, E::EncUTF8, nullptr, 0, false, true), -4);
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncUnsupported, "a", 0, E::EncUTF8, nullptr, 0, false, true), -4);
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncUTF8, "a", 0, E::EncUnsupported, nullptr, 0, false, true), -5);
    // The terminator is as wide as a unit of the target encoding, so even empty text needs 2 bytes
    // in UTF-16, and one byte is too few. In UTF-32 it needs 4, which fits exactly.
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncUTF8, "", 0, E::EncUTF16, target, 1, true, true), -2);
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncUTF8, "", 0, E::EncUTF32, target, 4, true, true), 4);
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncUTF8, "", 0, E::EncUTF32, nullptr, 0, false, true), 0);
    // C3 must be followed by a continuation byte and '(' is not one. The lossy flag does not
    // excuse this: it covers characters the target lacks, not malformed source bytes.
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncUTF8, "\xC3(", 0, E::EncUTF16, nullptr, 0, true, true), -1);
}

TEST_F(EncodingTest, ConvertChangeEncodingSizesAndLoss)
{
    // Sizes are in bytes, and a length of 0 means reading up to the zero byte. With the
    // terminator, "abc" takes 3 * 2 + 2 = 8 bytes in UTF-16; without it, 3 in UTF-8.
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncPlatform, "abc", 0, E::EncUTF16, nullptr, 0, true, true), 8);
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncPlatform, "abc", 0, E::EncUTF8, nullptr, 0, false, true), 3);

    const std::string ae = Utf16(u"a\u00E9");
    char out[16] = {};
    // ASCII has no é, so the lossy call writes '?' for it. Without lossy the result is -2 when 'a'
    // comes before it and -1 when é comes first, so a caller should test for a negative result,
    // not for one code.
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncUTF16, ae.data(), 4, E::EncASCII, out, sizeof out, false, true), 2);
    EXPECT_EQ(std::string(out, 2), "a?");
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncUTF16, ae.data(), 4, E::EncASCII, out, sizeof out, false, false), -2);
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncUTF16, ae.data() + 2, 2, E::EncASCII, out, sizeof out, false, false), -1);
    // Measuring without lossy must not report the size of a partial text.
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncUTF16, ae.data(), 4, E::EncASCII, nullptr, 0, false, false), -2);

    EXPECT_EQ(E::ConvertChangeEncoding(E::EncPlatform, "abcd", 0, E::EncUTF8, out, 3, false, true), -2) << "too small";
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncPlatform, "abc", 0, E::EncUTF8, out, 3, true, true), -2)
        << "no room for the terminator";
    // A target of exactly the needed size is accepted. The comparison covers the big-endian byte
    // order and both terminator bytes.
    EXPECT_EQ(E::ConvertChangeEncoding(E::EncPlatform, "abc", 0, E::EncUTF16BE, out, 8, true, true), 8);
    EXPECT_EQ(std::string(out, 8), Bytes({0, 'a', 0, 'b', 0, 'c', 0, 0}));
}

// Every concrete encoding against iconv, both ways, over text in its repertoire.
TEST_F(EncodingTest, RoundTripsAgreeWithIconv)
{
    // iconvName has to spell out the byte order: the plain names "UTF-16" and "UTF-32" would let
    // iconv add a byte order mark, and the bytes would no longer compare equal.
    struct Case {
        VF_String::Encoding encoding;
        char const* iconvName;
        std::u16string text;
    };
    // latin keeps to characters that Mac Roman, CP1252 and Latin-1 share. wide adds U+1F600, which
    // needs a surrogate pair in UTF-16 and four bytes in UTF-8.
    const std::u16string latin = u"Gr\u00FC\u00DFe, caf\u00E9 \u00A9";
    const std::u16string wide = u"Terreng \u00F8st \u20AC \U0001F600 \u4E00";
    // A text may hold just what its encoding can express, since a '?' put in for a missing
    // character would break the way back. That is why the euro sign is added for CP1252 but not
    // for Latin-1.
    const Case cases[] = {
        {E::EncUTF7, "UTF-7", wide},
        {E::EncUTF8, "UTF-8", wide},
        {E::EncUTF16, "UTF-16LE", wide},
        {E::EncUTF16BE, "UTF-16BE", wide},
        {E::EncUTF32, "UTF-32LE", wide},
        {E::EncUTF32BE, "UTF-32BE", wide},
        {E::EncASCII, "ASCII", u"plain text 123"},
        {E::EncMacRoman, "MACINTOSH", latin},
        {E::EncWindowsLatin1, "CP1252", latin + u" \u20AC"},
        {E::EncISOLatin1, "ISO-8859-1", latin},
    };
    for (const Case& c : cases) {
        std::string expected;
        ASSERT_TRUE(Iconv(c.iconvName, "UTF-16LE", Utf16(c.text), expected)) << c.iconvName;
        const VF_String s(reinterpret_cast<unsigned short const*>(c.text.c_str()));

        const VF_CString bytes = s.ToCStr(c.encoding);
        const std::string got = Of(bytes);
        // ToCStr includes the terminator in its length, whereas iconv's output has none. It is
        // split off here and checked separately.
        const std::size_t term = VF_String::TerminatorSize(c.encoding);
        // Guards the unsigned subtraction below, which would wrap if the result were shorter than
        // its terminator.
        ASSERT_GE(got.size(), term) << c.iconvName;
        const std::string body = got.substr(0, got.size() - term);
        EXPECT_EQ(got.substr(body.size()), std::string(term, '\0')) << c.iconvName;
        // Start 0 and count 0 select the whole string, and the length reported leaves the
        // terminator out.
        EXPECT_EQ(VF_String::VF_StringToCStringLenBytes(c.encoding, s, 0, 0), static_cast<long>(body.size()))
            << c.iconvName;
        if (c.encoding != E::EncUTF7) {  // UTF-7 has several valid spellings
            EXPECT_EQ(body, expected) << c.iconvName;
        }

        // Decoding iconv's bytes, counted and terminated, gives the text back.
        EXPECT_EQ(Checked(VF_String(expected.data(), static_cast<unsigned int>(expected.size()), c.encoding)), c.text)
            << c.iconvName;
        // The uncounted constructor needs a full-width terminator. The single zero that
        // std::string keeps after its data would not end UTF-16 or UTF-32 text.
        const std::string terminated = expected + std::string(term, '\0');
        EXPECT_EQ(Checked(VF_String(terminated.data(), c.encoding)), c.text) << c.iconvName;
        std::string back;
        // Here the framework's own bytes are read by iconv. For UTF-7 this is the check on the
        // encoder, as its spelling was not compared above.
        ASSERT_TRUE(Iconv("UTF-16LE", c.iconvName, body, back)) << c.iconvName;
        EXPECT_EQ(back, Utf16(c.text)) << c.iconvName;
    }
}

TEST_F(EncodingTest, PlatformEncodingFollowsTheApplication)
{
    // One unchanged string gives 8E under Mac Roman and E9 under Latin-1, so EncPlatform is
    // resolved at the time of the conversion and not when the string is made.
    const VF_String s = Str(u"\u00E9");
    EXPECT_EQ(Of(s.ToCStr(E::EncPlatform)), Bytes({0x8E, 0}));
    OS::SetApplicationEncoding(OS::TextEncoding::Latin1);
    EXPECT_EQ(Of(s.ToCStr(E::EncPlatform)), Bytes({0xE9, 0}));
    // EncNone and a value outside the enumeration both fall back to the current application
    // encoding, while a concrete encoding ignores it.
    EXPECT_EQ(VF_StringEncodingToMacStringEncoding(E::EncNone), OS::TextEncoding::Latin1);
    EXPECT_EQ(VF_StringEncodingToMacStringEncoding(static_cast<E::Encoding>(77)), OS::TextEncoding::Latin1);
    EXPECT_EQ(VF_StringEncodingToMacStringEncoding(E::EncWindowsLatin1), OS::TextEncoding::CP1252);
}

TEST_F(EncodingTest, ToCStrOfNullAndUnencodable)
{
    // A null string converts to an empty but terminated text, one zero byte here and two in
    // UTF-16, so Get() can be read as a C string.
    const VF_CString a = VF_String().ToCStr(E::EncPlatform);
    EXPECT_EQ(a.GetLength(), 1u);
    EXPECT_EQ(a.Get()[0], 0);
    EXPECT_EQ(a.GetEncoding(), E::EncPlatform);
    EXPECT_EQ(Of(VF_String().ToCStr(E::EncUTF16)), std::string(2, '\0'));
    EXPECT_EQ(Of(Str(u"x\u4E00y").ToCStr(E::EncISOLatin1)), "x?y" + std::string(1, '\0')) << "lossy";

    // Converting into a VF_CString that already holds text replaces both text and encoding: '2'
    // and the terminator are two bytes wide, with nothing left of "first".
    VF_CString reused = Str(u"first").ToCStr(E::EncUTF8);
    Str(u"2").ToCStr(reused, E::EncUTF16);
    EXPECT_EQ(Of(reused), Bytes({'2', 0, 0, 0}));
    VF_CString copy = reused;
    EXPECT_EQ(Of(copy), Of(reused));

    // Both outputs start with values a failing call would have to overwrite, which proves that
    // they are cleared on failure too.
    char* out = reinterpret_cast<char*>(1);
    unsigned int count = 99;
    EXPECT_FALSE(VF_String::VF_StringToCString(&out, count, E::EncNone, Str(u"a"), 0, 0));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(count, 0u);
    // Start 2 and count 3 select "cde"; the returned count is 4, as it includes the terminator.
    EXPECT_TRUE(VF_String::VF_StringToCString(&out, count, E::EncUTF8, Str(u"abcdef"), 2, 3));
    EXPECT_EQ(std::string(out, count), Bytes({'c', 'd', 'e', 0}));
    // A successful call hands the buffer to the caller, who must release it with delete[].
    delete[] out;
}

TEST_F(EncodingTest, CStringToVF_StringAppendsOrReplaces)
{
    VF_String s = Str(u"ab");
    // The last argument chooses between appending (true) and replacing (false). C3 A9 is one
    // character, so "ab" grows by two units.
    EXPECT_TRUE(VF_String::CStringToVF_String(s, "c\xC3\xA9", 0, E::EncUTF8, true));
    EXPECT_EQ(Checked(s), u"abc\u00E9");
    // Appending null succeeds and changes nothing. In replacing mode below, null makes the string
    // null, while "" makes it empty.
    EXPECT_TRUE(VF_String::CStringToVF_String(s, nullptr, 0, E::EncUTF8, true));
    EXPECT_EQ(Checked(s), u"abc\u00E9");
    // Even in replacing mode the old text survives malformed input, so a caller can keep using the
    // string after a false result.
    EXPECT_FALSE(VF_String::CStringToVF_String(s, "\xC3", 1, E::EncUTF8, false));
    EXPECT_EQ(Checked(s), u"abc\u00E9");
    EXPECT_TRUE(VF_String::CStringToVF_String(s, "", 0, E::EncUTF8, false));
    EXPECT_EQ(Checked(s), u"");
    EXPECT_TRUE(VF_String::CStringToVF_String(s, nullptr, 0, E::EncUTF8, false));
    EXPECT_EQ(Checked(s), kNull);
    VF_String t;
    EXPECT_TRUE(VF_String::CStringToVF_String(t, "xyz", 0, E::EncASCII, true));
    EXPECT_EQ(Checked(t), u"xyz");
}

TEST_F(EncodingTest, SingleCharacterConversions)
{
    // A byte converts if it is a complete character by itself; otherwise the result is 0. E9 in
    // UTF-8 announces more bytes, and one byte is half a UTF-16 unit.
    EXPECT_EQ(VF_String::CharToVF_Char('A', E::EncPlatform), u'A');
    EXPECT_EQ(VF_String::CharToVF_Char(static_cast<char>(0x8E), E::EncMacRoman), 0x00E9);
    EXPECT_EQ(VF_String::CharToVF_Char(static_cast<char>(0xE9), E::EncUTF8), 0) << "a lone lead byte";
    EXPECT_EQ(VF_String::CharToVF_Char(static_cast<char>(0x80), E::EncWindowsLatin1), 0x20AC);
    EXPECT_EQ(VF_String::CharToVF_Char('A', E::EncUTF16), 0);
    // The other way, the character must fit in one byte, or '?' is returned. The cast matters
    // where char is signed: a plain 0x80 is 128 and would not equal the char value -128.
    EXPECT_EQ(VF_String::VF_CharToChar(0x20AC, E::EncWindowsLatin1), static_cast<char>(0x80));
    EXPECT_EQ(VF_String::VF_CharToChar(0x00E9, E::EncUTF8), '?') << "needs two bytes";
    EXPECT_EQ(VF_String::VF_CharToChar(0x4E00, E::EncISOLatin1), '?');
    EXPECT_EQ(VF_String::VF_CharToChar(u'z', E::EncASCII), 'z');
    EXPECT_EQ(VF_String::VF_CharToChar(0x00E9, E::EncASCII), '?');
}

TEST_F(EncodingTest, ByteOrderMarks)
{
    // length is the size of the mark alone, not of data: the number of bytes a reader has to skip.
    struct Case {
        std::string data;
        unsigned int length;
        VF_String::Encoding encoding;
    };
    // Shows whether DetectBOM wrote to its output; when it finds no mark the value must still be
    // there.
    const E::Encoding unchanged = static_cast<E::Encoding>(-7);
    // Longer marks win over their own beginnings: FF FE 00 00 is UTF-32 with length 4, although FF
    // FE alone is UTF-16. After 2B 2F 76 38 a following 2D belongs to the mark and makes it 5
    // bytes, but after 2B 2F 76 39 it does not. Marks of encodings that cannot be decoded still
    // report their length, with EncUnsupported.
    const Case cases[] = {
        {Bytes({0xEF, 0xBB, 0xBF, 0x41}), 3, E::EncUTF8},
        {Bytes({0xFF, 0xFE, 0x41, 0x00}), 2, E::EncUTF16},
        {Bytes({0xFF, 0xFE, 0x00, 0x00}), 4, E::EncUTF32},
        {Bytes({0xFF, 0xFE}), 2, E::EncUTF16},
        {Bytes({0xFE, 0xFF, 0x00, 0x41}), 2, E::EncUTF16BE},
        {Bytes({0x00, 0x00, 0xFE, 0xFF}), 4, E::EncUTF32BE},
        {Bytes({0x2B, 0x2F, 0x76, 0x38, 0x2D}), 5, E::EncUTF7},
        {Bytes({0x2B, 0x2F, 0x76, 0x38}), 4, E::EncUTF7},
        {Bytes({0x2B, 0x2F, 0x76, 0x39, 0x2D}), 4, E::EncUTF7},
        {Bytes({0x2B, 0x2F, 0x76, 0x41}), 0, unchanged},
        {Bytes({0x84, 0x31, 0x95, 0x33}), 4, E::EncUnsupported},
        {Bytes({0xDD, 0x73, 0x66, 0x73}), 4, E::EncUnsupported},
        {Bytes({0x0E, 0xFE, 0xFF}), 3, E::EncUnsupported},
        {Bytes({0xF7, 0x64, 0x4C}), 3, E::EncUnsupported},
        {Bytes({0xFB, 0xEE, 0x28}), 3, E::EncUnsupported},
        {Bytes({0xEF, 0xBB}), 0, unchanged},
        {Bytes({0x41, 0x42}), 0, unchanged},
        {Bytes({0x41}), 0, unchanged},
    };
    for (const Case& c : cases) {
        E::Encoding found = unchanged;
        EXPECT_EQ(VF_String::DetectBOM(c.data.data(), static_cast<unsigned int>(c.data.size()), found), c.length)
            << Show(std::u16string(c.data.begin(), c.data.end()));
        EXPECT_EQ(found, c.encoding) << Show(std::u16string(c.data.begin(), c.data.end()));
    }
    E::Encoding found = unchanged;
    EXPECT_EQ(VF_String::DetectBOM(nullptr, 4, found), 0u);

    // Every mark GetBOM writes is recognised as its own encoding.
    for (E::Encoding e : {E::EncUTF8, E::EncUTF16, E::EncUTF16BE, E::EncUTF32, E::EncUTF32BE}) {
        const VF_CString mark = VF_String::GetBOM(e);
        ASSERT_GT(mark.GetLength(), 0u);
        E::Encoding back = unchanged;
        EXPECT_EQ(VF_String::DetectBOM(mark.Get(), mark.GetLength(), back), mark.GetLength());
        EXPECT_EQ(back, e);
    }
    for (E::Encoding e : {E::EncUTF7, E::EncPlatform, E::EncASCII, E::EncNone}) {
        // GetBOM gives no bytes for UTF-7, although DetectBOM recognises marks for it, so the
        // round trip above leaves that encoding out.
        const VF_CString none = VF_String::GetBOM(e);
        EXPECT_EQ(none.GetLength(), 0u);
        EXPECT_EQ(none.Get(), nullptr);
    }
}

TEST_F(EncodingTest, TextToStringDetectsAndGuesses)
{
    // given is the encoding the caller names, and result is the one TextToString reports having
    // used. OptText lets a null string differ from an empty one.
    struct Case {
        std::string data;
        bool guess;
        VF_String::Encoding given;
        VF_String::Encoding result;
        OptText text;
    };
    // A mark wins over the caller's encoding even with guessing off, as in the ASCII row. Without
    // a mark the guess follows the bytes: 'A' 0 'B' 0 reads as UTF-16, and 00 F6 01 00 as the
    // UTF-32 value 1F600. An unsupported mark is skipped and the remaining "x" is still decoded.
    const Case cases[] = {
        {Bytes({'A', 0, 'B', 0}), true, E::EncPlatform, E::EncUTF16, u"AB"},
        {Bytes({0, 'A', 0, 'B'}), true, E::EncPlatform, E::EncUTF16BE, u"AB"},
        {"abcd", true, E::EncPlatform, E::EncUTF8, u"abcd"},
        {"", true, E::EncPlatform, E::EncUTF32, u""},
        {Bytes({0xEF, 0xBB, 0xBF}), true, E::EncPlatform, E::EncUTF8, u""},
        {Bytes({0xEF, 0xBB, 0xBF, 0xC3, 0xA9}), false, E::EncASCII, E::EncUTF8, u"\u00E9"},
        {Bytes({0x41, 0, 0, 0, 0x00, 0xF6, 0x01, 0}), true, E::EncPlatform, E::EncUTF32, u"A\U0001F600"},
        {Bytes({0, 0, 0, 0x41, 0, 0x01, 0xF6, 0}), true, E::EncPlatform, E::EncUTF32BE, u"A\U0001F600"},
        {"h\xC3\xA9llo", true, E::EncPlatform, E::EncUTF8, u"h\u00E9llo"},
        {"plain", false, E::EncISOLatin1, E::EncISOLatin1, u"plain"},
        {Bytes({0x84, 0x31, 0x95, 0x33, 'x'}), true, E::EncPlatform, E::EncUnsupported, u"x"},
    };
    for (const Case& c : cases) {
        // The old content shows that the text is replaced and not appended to.
        VF_String s = Str(u"stale");
        const E::Encoding taken =
            VF_String::TextToString(s, c.data.data(), static_cast<unsigned int>(c.data.size()), c.guess, c.given);
        EXPECT_EQ(taken, c.result) << Show(std::u16string(c.data.begin(), c.data.end()));
        EXPECT_EQ(Checked(s), c.text) << Show(std::u16string(c.data.begin(), c.data.end()));
    }
    // Neither UTF form fits, so the guess falls back to the platform encoding (Mac Roman here).
    VF_String s;
    // 8E cannot start a UTF-8 sequence, and five bytes are not whole UTF-16 units. EncNone does
    // not mean failure here, for the text is decoded all the same.
    EXPECT_EQ(VF_String::TextToString(s, "caf\x8E!", 5, true, E::EncPlatform), E::EncNone);
    EXPECT_EQ(Checked(s), u"caf\u00E9!");
}

TEST_F(EncodingTest, IsUTF8)
{
    // plain and multi are the results with the flag off and on. Switched on, it also demands at
    // least one multi-byte sequence, so "ascii" and "" fail.
    struct Case {
        std::string text;
        bool plain;
        bool multi;
    };
    // C0 AF would spell 2F in two bytes and E0 80 80 would spell 0 in three; ED A0 80 is D800 and
    // F4 90 80 80 is 110000. Such values are refused although their bit patterns are well formed.
    const Case cases[] = {
        {"\xC3\xA9", true, true},
        {"\xC0\xAF", false, false},          // overlong
        {"\xED\xA0\x80", false, false},      // surrogate
        {"\xF4\x90\x80\x80", false, false},  // above U+10FFFF
        {"\xF0\x9F\x98\x80", true, true},
        {"\xE0\x80\x80", false, false},
        {"\xE2\x82", false, false},  // cut short
        {"\xBF", false, false},
        {"ascii", true, false},
        {"", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VF_String::IsUTF8(c.text.c_str(), false), c.plain) << Show(std::u16string(c.text.begin(), c.text.end()));
        EXPECT_EQ(VF_String::IsUTF8(c.text.c_str(), true), c.multi) << Show(std::u16string(c.text.begin(), c.text.end()));
        EXPECT_EQ(VF_String::IsUTF8(c.text.data(), static_cast<unsigned int>(c.text.size()), false), c.plain);
    }
    EXPECT_FALSE(VF_String::IsUTF8(nullptr, false));
    EXPECT_FALSE(VF_String::IsUTF8("\xE2\x82\0\xAC", 4, false)) << "a 0 byte breaks a sequence";
    // In the counted form a zero byte is an ordinary character and does not end the check.
    EXPECT_TRUE(VF_String::IsUTF8("a\0b", 3, false));
}

TEST_F(EncodingTest, UTF32toUTF16)
{
    // 1F600 becomes the pair D83D DE00, the lone surrogate and the value above 10FFFF become FFFD,
    // and 41 stays: 2 + 1 + 1 + 1 = 5 units.
    unsigned int points[] = {0x1F600, 0xD800, 0x110000, 0x41, 0};
    unsigned short out[8] = {};
    // A null output counts without writing, and a count of 0 reads up to the zero value. The next
    // call names four values explicitly and must arrive at the same number.
    EXPECT_EQ(UTF32toUTF16(points, nullptr, false, 0, false), 5) << "counting stops at the 0 value";
    EXPECT_EQ(UTF32toUTF16(points, out, false, 4, false), 5);
    EXPECT_EQ(std::vector<unsigned short>(out, out + 5), (std::vector<unsigned short>{0xD83D, 0xDE00, 0xFFFD, 0xFFFD, 0x41}));
    // The last argument swaps the bytes of a value before converting it, so 41000000 is read as
    // 41.
    unsigned int swapped[] = {0x41000000u};
    EXPECT_EQ(UTF32toUTF16(swapped, out, false, 1, true), 1);
    EXPECT_EQ(out[0], 0x41);
}

TEST_F(EncodingTest, CopiesIntoHostFieldsAreBounded)
{
    // Room for five units and the terminator. The calls below pass no size, yet fields of 6 and 8
    // units are cut differently, so the bound comes from the array type; pass the array itself,
    // not a pointer.
    unsigned short field[6];
    VF_String::CopyCStrToUStr(field, "caf\x8E");
    EXPECT_EQ(Text(VF_String(field)), u"caf\u00E9");
    VF_String::CopyCStrToUStr(field, "much too long");
    EXPECT_EQ(Text(VF_String(field)), u"much ");

    const VF_String smile = Str(u"abcd\U0001F600");
    // The text has six units, but the field takes five. The fifth place would hold half of the
    // pair, so it is given up; the eight-unit field below holds the whole text.
    VF_String::CopyVF_StringToUStr(field, smile);
    EXPECT_EQ(Text(VF_String(field)), u"abcd") << "the pair is not split";
    unsigned short wide[8];
    VF_String::CopyVF_StringToUStr(wide, smile);
    EXPECT_EQ(Text(VF_String(wide)), u"abcd\U0001F600");
    VF_String::CopyVF_StringToUStr(wide, VF_String());
    EXPECT_EQ(wide[0], 0);
    // A size given explicitly counts the terminator, so 1 leaves room for no text.
    VF_String::CopyVF_StringToUStr(wide, smile, 1);
    EXPECT_EQ(wide[0], 0);
}

// File contents are hostile: random blocks, with and without marks, must
// decode to a sound string or leave it alone, and the parsers must end.
TEST_F(EncodingTest, RandomBlocksDecodeSafely)
{
    // A fixed seed makes a failing round repeatable.
    std::mt19937 rng(2026);
    const std::string marks[] = {"", Bytes({0xEF, 0xBB, 0xBF}), Bytes({0xFF, 0xFE}), Bytes({0xFE, 0xFF}),
                                 Bytes({0x00, 0x00, 0xFE, 0xFF}), Bytes({0x2B, 0x2F, 0x76, 0x38, 0x2D})};
    // The remainders by 2 and by 3 are independent, so six successive rounds pair both given
    // encodings with guessing on and off.
    for (int round = 0; round < 1500; ++round) {
        std::string block = marks[rng() % 6];
        const std::size_t n = rng() % 40;
        // About a quarter of the bytes are forced to zero, as ASCII text in UTF-16 or UTF-32 has
        // many of them. Plain random bytes would rarely resemble those forms.
        for (std::size_t i = 0; i < n; ++i)
            block += static_cast<char>(rng() % 4 == 0 ? 0 : rng() % 256);
        VF_String s;
        const E::Encoding given = (round % 2 == 0) ? E::EncPlatform : E::EncUTF8;
        VF_String::TextToString(s, block.data(), static_cast<unsigned int>(block.size()), round % 3 != 0, given);
        // Random input has no expected text to compare with, so the call is made for its own
        // checks and the result is dropped.
        Checked(s);
        VF_String::IsUTF8(block.data(), static_cast<unsigned int>(block.size()), true);
        // The parsers take zero-terminated text. Without a zero in the block, find gives npos and
        // substr keeps the whole block.
        const std::string text = block.substr(0, block.find('\0'));
        VF_String::ToDouble(text.c_str());
        VF_String::ToLong(text.c_str());
        VF_String::IsNumber(text.c_str());
    }
}

}  // namespace
