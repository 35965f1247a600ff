#include "host/gsroot/TextEncoding.hpp"
#include "host/gsroot/UniString.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using OS::TextEncoding;

TEST(TextEncoding, EncodeStopsAtTheFirstMissingCharacterOrReplacesIt)
{
    const std::u16string text = u"a\u00E9b\u4E00c";
    std::string out;
    EXPECT_FALSE(OS::EncodeText(TextEncoding::Latin1, text, out));
    const OS::EncodeResult stop = OS::EncodeText(TextEncoding::Latin1, text.data(), text.size(), nullptr, 0);
    EXPECT_FALSE(stop.ok);
    EXPECT_EQ(stop.unitsConverted, 3u);
    ASSERT_TRUE(OS::EncodeText(TextEncoding::Latin1, text, out, '?'));
    EXPECT_EQ(out, "a\xE9" "b?c");
    // A lone surrogate and a pair without a form each become one loss byte.
    ASSERT_TRUE(OS::EncodeText(TextEncoding::ASCII, std::u16string(u"x\xD800y\U0001F600z"), out, '?'));
    EXPECT_EQ(out, "x?y?z");
}

TEST(TextEncoding, BufferStopsBeforeACharacterThatDoesNotFit)
{
    const std::u16string text = u"\u00E9\u00E9\u00E9";  // two UTF-8 bytes each
    char buffer[5];
    const OS::EncodeResult r = OS::EncodeText(TextEncoding::UTF8, text.data(), text.size(), buffer, sizeof buffer);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.unitsConverted, 2u);
    EXPECT_EQ(r.bytes, 4u);
}

TEST(TextEncoding, MeasuringAgreesWithWritingAndUtf7RoundTrips)
{
    std::u16string text;
    for (int i = 0; i < 3000; ++i)  // longer than one scratch area
        text += (i % 7 == 0) ? u'\u00F8' : static_cast<char16_t>(u'a' + i % 26);
    text += u"\u4E00+";
    for (TextEncoding e : {TextEncoding::UTF8, TextEncoding::UTF7, TextEncoding::CP1252}) {
        const OS::EncodeResult measure = OS::EncodeText(e, text.data(), text.size(), nullptr, 0, '?');
        std::string bytes(measure.bytes, '\0');
        const OS::EncodeResult done = OS::EncodeText(e, text.data(), text.size(), bytes.data(), bytes.size(), '?');
        EXPECT_TRUE(done.ok);
        EXPECT_EQ(done.unitsConverted, text.size());
        EXPECT_EQ(done.bytes, measure.bytes);
        if (e != TextEncoding::CP1252) {
            std::u16string back;
            ASSERT_TRUE(OS::DecodeText(e, bytes, back));
            EXPECT_EQ(back, text);
        }
    }
}

}  // namespace

// Plain ASCII in UTF-8 (every byte, NUL too) decodes and encodes as the
// converter does for Latin-1, where it means the same; one byte beyond
// ASCII anywhere still goes through the converter, and a broken sequence
// still fails.
TEST(TextEncoding, AsciiInUtf8ReadsAsTheConverterReadsIt)
{
    std::string ascii;
    for (int c = 0; c < 0x80; ++c)
        ascii.push_back(static_cast<char>(c));
    const std::string cases[] = {ascii, ascii + "\xC3\xA9", "\xC3\xA9" + ascii, std::string(1, '\0')};
    for (const std::string& bytes : cases) {
        std::u16string viaUtf8, viaLatin1;
        ASSERT_TRUE(OS::DecodeText(TextEncoding::UTF8, bytes, viaUtf8));
        std::string back;
        ASSERT_TRUE(OS::EncodeText(TextEncoding::UTF8, viaUtf8, back));
        EXPECT_EQ(back, bytes);
        if (bytes.size() > 1 && static_cast<unsigned char>(bytes.back()) < 0x80 &&
            static_cast<unsigned char>(bytes.front()) < 0x80) {
            ASSERT_TRUE(OS::DecodeText(TextEncoding::Latin1, bytes, viaLatin1));
            EXPECT_EQ(viaUtf8, viaLatin1);
        }
    }
    std::u16string kept = u"kept";
    EXPECT_FALSE(OS::DecodeText(TextEncoding::UTF8, ascii + "\xC3", kept));
    EXPECT_EQ(kept, u"kept");
}

// A text made a UniString from UTF-8 is widened in place while it is plain
// ASCII, a block at a time: a character beyond ASCII in a later block, or a
// broken sequence there, still reads as the converter reads it.
TEST(TextEncoding, UniStringFromUtf8ReadsAsTheConverterReadsIt)
{
    std::string ascii;
    for (std::size_t i = 0; i < 10000; ++i)
        ascii.push_back(static_cast<char>(i % 0x80));
    const std::string cases[] = {ascii, ascii.substr(0, 9000) + "\xC3\xA9" + ascii.substr(9000),
                                 "\xC3\xA9" + ascii, ascii + "\xC3", std::string()};
    for (const std::string& bytes : cases) {
        std::u16string expected;
        if (!OS::DecodeText(TextEncoding::UTF8, bytes, expected))
            expected.clear();  // a text that does not decode makes an empty string
        const GS::UniString text(bytes.data(), static_cast<GS::USize>(bytes.size()), GS::CC_UTF8);
        EXPECT_EQ(text.GetLength(), expected.size()) << bytes.size();
        EXPECT_TRUE(text.ToUTF16() == expected) << bytes.size();
    }
}
