#include "host/library/PartFile.hpp"

#include "host/gsroot/UniString.hpp"

#include <gtest/gtest.h>

#include <random>

using namespace HostLibrary;

namespace {

const char* kPart =
    "LIBPART 1\n"
    "Own-ID: {6F1C0A2E-1111-4222-8333-444455556666}-{00000000-0000-0000-0000-000000000000}\n"
    "Parent-ID: {F938E33A-329D-4A36-BE3E-85E126820996}-{00000000-0000-0000-0000-000000000000}\n"
    "Placeable: 1\n"
    "Template: 0\n"
    "Stored: 7 -3\n"
    "--- PARD 0 0\n"
    "A          length  0    -    1.5          \"Width\"\n"
    "operatore  text    0    -    \"res\\\"ult\"  \"Role\"\n"
    "ostacolo   real    128  1x3  0 2.5 -1e-3  \"Obstacle lines\"\n"
    "--- 2DSC 0 0 noeol\n"
    "\\--- not a section\n"
    "\\\\back\r\n"
    "last\n"
    "--- PICT 0 0 base64\n"
    "AAEC/w==\n"
    "--- END\n";

}  // namespace

TEST(PartFile, ReadsHeaderSectionsAndParameters)
{
    PartFile p;
    std::string error;
    ASSERT_TRUE(ParsePartFile(kPart, p, error)) << error;
    EXPECT_TRUE(p.placeable);
    EXPECT_FALSE(p.templ);
    EXPECT_EQ(p.stored32, 7);
    EXPECT_EQ(p.stored16, -3);
    ASSERT_EQ(p.sections.size(), 3u);
    EXPECT_EQ(p.sections[1].bytes, "--- not a section\n\\back\r\nlast");
    EXPECT_EQ(p.sections[2].bytes, std::string("\x00\x01\x02\xff", 4));

    std::vector<ParamDef> params;
    ASSERT_TRUE(ParseParamSection(p.sections[0].bytes, params, error)) << error;
    ASSERT_EQ(params.size(), 3u);
    EXPECT_EQ(params[0].numbers, std::vector<double>{1.5});
    EXPECT_EQ(params[1].texts[0], "res\"ult");
    EXPECT_EQ(params[2].flags, 0x80);
    EXPECT_EQ(params[2].dim1, 1);
    EXPECT_EQ(params[2].dim2, 3);
    EXPECT_EQ(params[2].numbers, (std::vector<double>{0, 2.5, -1e-3}));
    EXPECT_EQ(params[2].description, "Obstacle lines");
}

TEST(PartFile, WriteThenReadGivesTheSamePart)
{
    PartFile p;
    std::string error;
    ASSERT_TRUE(ParsePartFile(kPart, p, error));
    // The file read is written back byte for byte.
    EXPECT_EQ(WritePartFile(p), kPart);
    PartFile q;
    ASSERT_TRUE(ParsePartFile(WritePartFile(p), q, error)) << error;
    EXPECT_EQ(q, p);
    EXPECT_EQ(q.ownId, p.ownId);
    EXPECT_EQ(q.parentId, p.parentId);
    ASSERT_EQ(q.sections.size(), p.sections.size());
    for (std::size_t i = 0; i < p.sections.size(); ++i) {
        EXPECT_EQ(q.sections[i].type, p.sections[i].type);
        EXPECT_EQ(q.sections[i].bytes, p.sections[i].bytes);
    }
    std::vector<ParamDef> a, b;
    ASSERT_TRUE(ParseParamSection(p.sections[0].bytes, a, error));
    ASSERT_TRUE(ParseParamSection(WriteParamSection(a), b, error)) << error;
    ASSERT_EQ(b.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(b[i].numbers, a[i].numbers);
        EXPECT_EQ(b[i].texts, a[i].texts);
    }
}

// The writer tells whether a part's text reads back as the same part, so the
// library may take a part it wrote as it stands: it must agree with the
// reader on every case, including text that spans the pieces the text is
// written in and the cases the reader refuses.
TEST(PartFile, WriterKnowsWhetherAPartReadsBackWhole)
{
    PartFile good;
    std::string error;
    ASSERT_TRUE(ParsePartFile(kPart, good, error)) << error;
    // A body longer than a piece, with lines the reader would take for a
    // section or an escape at and across the piece boundaries.
    std::string body;
    const std::string longLine(4000, 'v');
    for (int k = 0; body.size() < (1u << 20) + 8192; ++k)
        body += (k % 3 == 0 ? "--- " : k % 3 == 1 ? "\\" : "") + longLine + "\n";
    std::string binary(1u << 16, '\0');
    for (std::size_t i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 131 % 251);
    auto with = [&](auto change) {
        PartFile p = good;
        change(p);
        return p;
    };
    const struct {
        const char* what;
        PartFile part;
        bool readsBack;
    } cases[] = {
        {"a part read", good, true},
        {"large text and binary sections", with([&](PartFile& p) {
             p.sections.push_back({kSectBody, 1, 0, body});
             p.sections.push_back({SectionCode("GIFF"), 0, 0, binary});
             p.sections.push_back({kSect3D, 0, 0, "no line end"});
             p.sections.push_back({kSect3D, 1, 0, ""});
         }), true},
        {"no ids", with([](PartFile& p) { p.ownId.clear(), p.parentId.clear(); }), true},
        {"malformed own id", with([](PartFile& p) { p.ownId = "{1234}-{5678}"; }), false},
        {"line end in the parent id", with([](PartFile& p) { p.parentId += "\nPlaceable: 0"; }), false},
        {"section type with a space", with([](PartFile& p) { p.sections[1].type = SectionCode("2D C"); }), false},
        {"section type with a zero byte", with([](PartFile& p) { p.sections[1].type &= 0xFFFFFF00u; }), false},
        {"a section twice", with([](PartFile& p) { p.sections.push_back(p.sections[1]); }), false},
        {"same type, other sub-ident", with([](PartFile& p) { p.sections.push_back(p.sections[1]), p.sections.back().subIdent = -2; }), true},
        {"parameters that do not parse", with([](PartFile& p) { p.sections[0].bytes += "x wobble 0 - 1 \"d\"\n"; }), false},
        {"too many sections", with([](PartFile& p) {
             for (std::int16_t k = 0; p.sections.size() <= kMaxSections; ++k)
                 p.sections.push_back({kSect3D, static_cast<std::int16_t>(k + 1), 0, "x\n"});
         }), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadsBackWhole(c.part), c.readsBack) << c.what;
        const std::string text = WritePartFile(c.part);
        std::string pieces;
        ASSERT_TRUE(WritePartFile(c.part, [&](std::string_view piece) {
            pieces.append(piece);
            return true;
        }));
        EXPECT_EQ(pieces, text) << c.what;
        PartFile back;
        const bool read = ParsePartFile(text, back, error);
        EXPECT_EQ(read && back == c.part, c.readsBack) << c.what << ": " << error;
    }
    // A sink that refuses stops the writing.
    std::size_t calls = 0;
    EXPECT_FALSE(WritePartFile(cases[1].part, [&](std::string_view) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2u);
}

TEST(PartFile, RefusesMalformedFilesWithAReason)
{
    struct Case {
        const char* what;
        std::string text;
    };
    const std::string head = "LIBPART 1\n";
    const Case cases[] = {
        {"no magic", "LIBPART 2\n--- END\n"},
        {"truncated", head + "--- 2DSC 0 0\nLINE2 0,0,1,1\n"},
        {"bad unique id", head + "Own-ID: {1234}-{5678}\n--- END\n"},
        {"bad flag", head + "Placeable: yes\n--- END\n"},
        {"short section line", head + "--- PARD 0\n--- END\n"},
        {"twice", head + "--- 2DSC 0 0\n--- 2DSC 0 0\n--- END\n"},
        {"bad base64", head + "--- PICT 0 0 base64\nA=B=\n--- END\n"},
        {"count above values", head + "--- PARD 0 0\nx real 0 1000000x1000000 1 \"d\"\n--- END\n"},
        {"bad number", head + "--- PARD 0 0\nx real 0 - nan \"d\"\n--- END\n"},
        {"unknown type", head + "--- PARD 0 0\nx wobble 0 - 1 \"d\"\n--- END\n"},
        {"long name", head + "--- PARD 0 0\nabcdefghijabcdefghijabcdefghij_xx real 0 - 1 \"d\"\n--- END\n"},
        {"open quote", head + "--- PARD 0 0\nx text 0 - \"abc \"d\n--- END\n"},
        {"text after end", head + "--- END\nmore\n"},
    };
    for (const Case& c : cases) {
        PartFile p;
        std::string error;
        EXPECT_FALSE(ParsePartFile(c.text, p, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// Truncated and garbled copies of a good file: each is read or refused, never a crash.
TEST(PartFile, SurvivesTruncatedAndGarbledFiles)
{
    const std::string good = kPart;
    std::mt19937 rng(7);
    for (std::size_t n = 0; n <= good.size(); ++n) {
        PartFile p;
        std::string error;
        ParsePartFile(good.substr(0, n), p, error);
    }
    for (int round = 0; round < 3000; ++round) {
        std::string bad = good;
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int k = 0; k < flips; ++k)
            bad[rng() % bad.size()] = static_cast<char>(rng() % 256);
        PartFile p;
        std::string error;
        if (ParsePartFile(bad, p, error)) {
            for (const Section& s : p.sections)
                if (s.type == kSectParams) {
                    std::vector<ParamDef> params;
                    EXPECT_TRUE(ParseParamSection(s.bytes, params, error));
                }
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(PartFile, UniqueIdsSplitIntoMainAndRevision)
{
    std::string m, r;
    EXPECT_TRUE(SplitUniqueId("{6f1c0a2e-1111-4222-8333-444455556666}-{00000000-0000-0000-0000-000000000001}", m, r));
    EXPECT_EQ(m, "6F1C0A2E-1111-4222-8333-444455556666");
    EXPECT_EQ(r, "00000000-0000-0000-0000-000000000001");
    EXPECT_FALSE(SplitUniqueId("{6F1C0A2E-1111-4222-8333-444455556666}", m, r));
    EXPECT_FALSE(SplitUniqueId("", m, r));
}

// Texts the host's records cannot carry: a NUL would cut the text, and UTF-8
// the host's decoder refuses would leave it empty. The file is refused, naming
// the line and the parameter.
TEST(PartFile, RefusesTextsTheRecordsCannotCarry)
{
    struct Case {
        const char* what;
        std::string value;  // the bytes between the quotes, as written in the file
        std::string decoded;  // what the value stands for, for the decoder check; empty: a NUL case
    };
    const Case cases[] = {
        {"raw NUL", std::string("a\0b", 3), ""},
        {"escaped NUL", "a\\x00b", ""},
        {"F7 lead byte", "\xF7\xBF\xBF\xBF", "\xF7\xBF\xBF\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
        {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
        {"escaped surrogate", "\\xED\\xB0\\x80", "\xED\xB0\x80"},
        {"overlong slash", "\xC0\xAF", "\xC0\xAF"},
        {"overlong three bytes", "\xE0\x80\xAF", "\xE0\x80\xAF"},
        {"overlong four bytes", "\xF0\x80\x80\xAF", "\xF0\x80\x80\xAF"},
    };
    const std::string head = "LIBPART 1\n--- PARD 0 0\nA length 0 - 1 \"Width\"\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.decoded.empty()) {
            // the host's own decoder refuses the same bytes
            const GS::UniString s(c.decoded.data(), static_cast<GS::USize>(c.decoded.size()), GS::CC_UTF8);
            EXPECT_TRUE(s.IsEmpty());
        }
        const std::string lines[] = {
            "txt text 0 - \"" + c.value + "\" \"Role\"\n",
            "txt text 0 - \"ok\" \"" + c.value + "\"\n",
            "txt text 0 1x2 \"ok\" \"" + c.value + "\" \"Role\"\n",
        };
        for (const std::string& line : lines) {
            PartFile p;
            std::string error;
            EXPECT_FALSE(ParsePartFile(head + line + "--- END\n", p, error));
            EXPECT_NE(error.find("line 4"), std::string::npos) << error;
            EXPECT_NE(error.find("'txt'"), std::string::npos) << error;
            std::vector<ParamDef> params;
            EXPECT_FALSE(ParseParamSection(line, params, error));
            EXPECT_NE(error.find("'txt'"), std::string::npos) << error;
        }
    }
    // the same places take any valid character, four-byte ones included
    PartFile p;
    std::string error;
    EXPECT_TRUE(ParsePartFile(head + "txt text 0 - \"\xF0\x9F\x98\x80 \xC3\xA6\" \"\xE2\x82\xAC\"\n--- END\n", p, error))
        << error;
}

TEST(PartFile, DuplicateNamesAreFoundAmongManyParameters)
{
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "p" + std::to_string(i) + " real 0 - 1 \"\"\n";
    std::vector<ParamDef> params;
    std::string error;
    ASSERT_TRUE(ParseParamSection(text, params, error)) << error;
    EXPECT_EQ(params.size(), 20000u);
    EXPECT_FALSE(ParseParamSection(text + "p12345 real 0 - 1 \"\"\n", params, error));
    EXPECT_EQ(error, "parameter line 20001: duplicate name 'p12345'");
    EXPECT_TRUE(params.empty());
    // names differ by case: two parameters
    EXPECT_TRUE(ParseParamSection("ab real 0 - 1 \"\"\nAB real 0 - 1 \"\"\n", params, error)) << error;
}
