#include "addon/1_vocabulary/UserData.hpp"
#include "tests/addon/StoreFixture.hpp"

#include "host/api/Selectors.hpp"
#include "host/gsroot/Guid.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/types/ApiDatabase.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

VF_String Text(const char* utf8) { return VF_String(utf8, VF_String::EncUTF8); }

std::string Utf8(const VF_String& s)
{
    if (s.IsEmpty())
        return {};
    const VF_CString c = s.ToCStr(VF_String::EncUTF8);
    return c.Get() != nullptr ? c.Get() : "";
}

std::string GuidString(const API_Guid& g)
{
    char text[37] = {};
    APIGuid2GSGuid(g).ConvertToString(text);
    return text;
}

bool SameUnits(const VF_String& a, const VF_String& b)
{
    return a.IsNull() == b.IsNull() && a.GetLength() == b.GetLength() &&
           (a.GetLength() == 0 || std::memcmp(a.GetBuffer(), b.GetBuffer(), a.GetLength() * sizeof(unsigned short)) == 0);
}

// Every link member set to a text of its own, so a misplaced field shows.
UserData Linked()
{
    UserData ud;
    ud.resultID = Text("R-result");
    ud.fillID = Text("F-fill");
    ud.cutID = Text("C-cut");
    ud.attachTerrainID = Text("T-attach");
    ud.objectID = Text("O-object");
    ud.railwayID = Text("W-railway");
    ud.curbID = Text("K-curb");
    ud.ditchID = Text("D-ditch");
    ud.contourLineID = Text("L-contour");
    ud.paintID = Text("P-paint");
    return ud;
}

class UserDataTest : public StoreFixture {
protected:
    API_Guid Object() { return host.AddLine({0, 0}, {1, 1}); }
};

struct KindRow {
    Entities kind;
    std::vector<std::pair<std::size_t, std::string>> bytes;  // code character included
};

// Offsets and codes transcribed from the record's table, not from the writer.
const std::vector<KindRow> kRows = {
    {EntConstraint, {{0, "2"}}},
    {EntOutline, {{0, "3"}}},
    {EntContourLine, {{0, "4"}, {103, "L-contour"}, {353, "T-attach"}}},
    {EntRoad, {{0, "C"}, {203, "R-result"}, {253, "F-fill"}, {303, "C-cut"}, {353, "T-attach"}, {403, "O-object"}}},
    {EntDigging, {{0, "D"}, {203, "R-result"}, {253, "F-fill"}, {303, "C-cut"}, {353, "T-attach"}}},
    {EntPaint, {{0, "6"}, {153, "P-paint"}, {353, "T-attach"}}},
    {EntBuilding, {{0, "7"}, {353, "T-attach"}}},
    {EntWall, {{0, "8"}, {353, "T-attach"}}},
    {EntSideWalk, {{0, "B"}, {203, "R-result"}, {253, "F-fill"}, {303, "C-cut"}, {353, "T-attach"}}},
    {EntBasin, {{0, "9"}, {353, "T-attach"}}},
    {EntLevelMarker, {{0, "E"}, {353, "T-attach"}}},
    {EntPointMarker, {{0, "F"}}},
    {EntObstacle, {{0, "G"}, {353, "T-attach"}}},
    {EntSection, {{0, "H"}, {403, "O-object"}}},
    {EntNoKind, {}},
    {EntSlopeRange, {{0, "I"}, {353, "T-attach"}}},
    {EntBand19, {{0, "M"}, {203, "R-result"}, {253, "F-fill"}, {303, "C-cut"}, {353, "T-attach"}}},
    {EntBridge, {{0, "N"}, {353, "T-attach"}}},
    {EntRailway,
     {{0, "O"}, {203, "R-result"}, {253, "F-fill"}, {303, "C-cut"}, {353, "T-attach"}, {453, "W-railway"}}},
    {EntDitch, {{0, "P"}, {203, "R-result"}, {303, "C-cut"}, {353, "T-attach"}, {403, "D-ditch"}}},
    {EntCurb, {{0, "R"}, {203, "K-curb"}, {353, "T-attach"}}},
    {EntGradient, {{0, "S"}, {353, "T-attach"}}},
};

TEST_F(UserDataTest, EachKindWritesItsFieldsAtTheirOffsetsAndZerosElsewhere)
{
    InStep([&] {
        for (const KindRow& row : kRows) {
            SCOPED_TRACE(row.kind);
            const API_Guid g = Object();
            API_Element e = Element(g);
            UserData ud = Linked();
            ASSERT_TRUE(ud.LinkEntity(row.kind, e.header));
            const HostModel::UserDataRec* rec = Stored(g);
            ASSERT_NE(rec, nullptr);
            EXPECT_EQ(rec->Version(), 2);
            EXPECT_EQ(rec->PlatformSign(), 0x6D6D);
            EXPECT_EQ(rec->Flags(), 0);
            std::vector<char> golden(750, 0);
            for (const auto& [offset, text] : row.bytes)
                std::memcpy(golden.data() + offset, text.data(), text.size());
            EXPECT_EQ(rec->Bytes(), golden);
        }
    });
}

TEST_F(UserDataTest, ReadersGiveBackWhatEachKindStores)
{
    InStep([&] {
        for (const KindRow& row : kRows) {
            if (row.kind == EntNoKind)
                continue;
            SCOPED_TRACE(row.kind);
            API_Element e = Element(Object());
            UserData w = Linked();
            ASSERT_TRUE(w.LinkEntity(row.kind, e.header));
            std::vector<std::string> stored;
            for (const auto& [offset, text] : row.bytes)
                if (offset != 0)
                    stored.push_back(text);
            std::sort(stored.begin(), stored.end());
            // What either reader fills is exactly the stored texts, each in its
            // member: the terrain link above all, which the terrain's
            // notifications follow (a curb that lost it stayed behind).
            auto filled = [](const UserData& r) {
                std::vector<std::string> nonEmpty;
                for (const VF_String* m : {&r.resultID, &r.fillID, &r.cutID, &r.attachTerrainID, &r.objectID,
                                           &r.railwayID, &r.curbID, &r.ditchID, &r.contourLineID, &r.paintID})
                    if (!m->IsEmpty())
                        nonEmpty.push_back(Utf8(*m));
                std::sort(nonEmpty.begin(), nonEmpty.end());
                return nonEmpty;
            };
            UserData from;
            ASSERT_TRUE(from.FromEntity(row.kind, e.header, false));
            EXPECT_EQ(filled(from), stored) << "FromEntity";
            UserData r;
            ASSERT_TRUE(r.IsEntity(row.kind, e.header, false));
            EXPECT_EQ(filled(r), stored) << "IsEntity";
            // No other kind recognises the record.
            for (int k = 1; k <= 24; ++k)
                if (k != row.kind) {
                    EXPECT_FALSE(r.IsEntity(static_cast<Entities>(k), e.header, false)) << k;
                }
        }
        // The ditch's identifier comes back as the road-identifier member.
        API_Element e = Element(Object());
        UserData w = Linked();
        ASSERT_TRUE(w.LinkEntity(EntDitch, e.header));
        UserData r;
        ASSERT_TRUE(r.IsEntity(EntDitch, e.header, false));
        EXPECT_EQ(Utf8(r.objectID), "D-ditch");
        EXPECT_TRUE(r.ditchID.IsEmpty());
    });
}

TEST_F(UserDataTest, SurveyPointComposedNameLevelAndComment)
{
    InStep([&] {
        API_Element e = Element(host.AddHotspot(1, 2));
        UserData w;
        w.name = Text("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        w.number = 123456;
        w.composeName = true;
        w.level = 6543217.5;  // six digits would store 6.54322e+06, 2.5 m off
        w.comment = Text("north corner");
        ASSERT_TRUE(w.LinkEntity(EntPoint, e.header));
        EXPECT_EQ(StoredBytes(e.header.guid),
                  Golden(750, {{0, "1"}, {1, "6543217.5"}, {27, "ABCDEFGHIJKLMNOPQRST12345"}, {603, "north corner"}}));

        UserData r;
        ASSERT_TRUE(r.FromEntity(EntPoint, e.header, false));
        EXPECT_EQ(Utf8(r.name), "ABCDEFGHIJKLMNOPQRST");
        EXPECT_EQ(r.number, 12345);
        EXPECT_EQ(r.level, 6543217.5);
        EXPECT_EQ(Utf8(r.comment), "north corner");
        EXPECT_FALSE(r.composeName);
        ASSERT_TRUE(r.IsEntity(EntPoint, e.header, false));
        EXPECT_EQ(Utf8(r.name), "ABCDEFGHIJKLMNOPQRST12345");
    });
}

TEST_F(UserDataTest, PointNameSplitsIntoPrefixAndNumberOnlyWhenReadByFromEntity)
{
    InStep([&] {
        struct Case {
            const char* stored;
            const char* prefix;
            std::int64_t number;
        } cases[] = {{"P12", "P", 12}, {"Point", "Point", 0}, {"007", "", 7}, {"", "", 0}, {"A1B22", "A1B", 22}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.stored);
            API_Element e = Element(host.AddHotspot(0, 0));
            UserData w;
            w.name = Text(c.stored);
            ASSERT_TRUE(w.LinkEntity(EntPoint, e.header));
            UserData r;
            ASSERT_TRUE(r.FromEntity(EntPoint, e.header, false));
            EXPECT_EQ(Utf8(r.name), c.prefix);
            EXPECT_EQ(r.number, c.number);
            ASSERT_TRUE(r.IsEntity(EntPoint, e.header, false));
            EXPECT_EQ(Utf8(r.name), c.stored);
        }
    });
}

TEST_F(UserDataTest, LevelsAreStoredShortestExact)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {{123.456789, "123.456789"}, {0, "0"}, {-2.5, "-2.5"}, {1e6, "1000000"}, {0.1, "0.1"},
                 {6543217.5, "6543217.5"}, {1.0 / 3, "0.3333333333333333"},
                 // whole levels as plain digits, never "1e+02" or "1.66e+03"
                 {100, "100"}, {1660, "1660"}, {6543220, "6543220"}, {-700, "-700"},
                 // few decimals, at the edges of the short way of writing them
                 {0.05, "0.05"}, {-0.0001, "-0.0001"}, {0.00001, "0.00001"}, {-0.0, "-0"},
                 {999999999.9999, "999999999.9999"}, {1e9 + 0.5, "1000000000.5"}, {12.34567, "12.34567"},
                 // beyond plain digits of the field: the exponent form
                 {1e30, "1e+30"}};
    for (const Case& c : cases) {
        char out[26];
        UserData::FormatNumber(c.value, out, sizeof out);
        EXPECT_STREQ(out, c.text);
        EXPECT_EQ(VF_String::ToDouble(out), c.value);
    }
    // A value whose exact text does not fit a 20-byte field keeps the most digits that fit.
    char out[20];
    UserData::FormatNumber(-1.0 / 3 * 1e-300, out, sizeof out);
    EXPECT_LT(std::strlen(out), 20u);
    EXPECT_NEAR(VF_String::ToDouble(out), -1.0 / 3 * 1e-300, 1e-312);
}

// Levels read from files with a few decimals take a short way to their text:
// it must be the general shortest text (the standard library's) every time,
// for those values and for their neighbours one step away, which the short
// way must leave to the general one.
TEST_F(UserDataTest, FewDecimalLevelsAreTheGeneralShortestText)
{
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> u(-1.1e9, 1.1e9);
    const double scale[] = {1, 10, 100, 1000, 10000, 100000};
    for (int i = 0; i < 200000; ++i) {
        const double s = scale[i % 6];
        // wide, survey-sized and small values, rounded to 0 to 5 decimals
        const double raw = i % 3 == 0 ? u(rng) : u(rng) * (i % 3 == 1 ? 1e-6 : 1e-9);
        double value = std::round(raw * s) / s;
        if (i % 7 == 0)
            value = std::nextafter(value, i % 2 == 0 ? 2e9 : -2e9);
        else if (i % 11 == 0)
            value = std::round(raw) * 1000 / s;  // integers ending in zeros
        else if (i % 13 == 0)
            value = (i % 2 == 0 ? 1e9 : -1e9) - static_cast<double>(rng() % 100000) / s;  // near the bound
        char expected[26];
        const auto r = std::to_chars(expected, expected + sizeof expected - 1, value, std::chars_format::fixed);
        if (r.ec != std::errc() && value != 0 && std::fabs(value) < 1e-6)
            continue;  // the step away from a zero: too many digits for the field
        ASSERT_EQ(r.ec, std::errc()) << i;
        *r.ptr = 0;
        char out[26];
        UserData::FormatNumber(value, out, sizeof out);
        ASSERT_STREQ(out, expected) << i;
    }
}

// Levels of full precision (a shapefile's) take an exact way of their own to
// the shortest text: it must be the general one to the byte, in the record
// and from FormatNumber, for any mantissa and binary exponent of its range
// and beyond its ends, for values of short decimal or binary expansions,
// powers of two, and in fields too narrow for the plain digits.
TEST_F(UserDataTest, FullPrecisionLevelsAreTheGeneralShortestText)
{
    std::mt19937_64 rng(17);
    const auto fromBits = [](std::uint64_t bits) {
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    };
    std::vector<double> values = {0.1 + 0.2, 1.0 / 3, 2.0 / 3, 0.00390625, 0.0039062500000000004, 0.0039, 1.0e9 - 1.0 / 3,
                                  1073741823.9999999, 1073741824.5, 536870911.99999994, 0.03125, 1.5, 4503599627370495.5};
    for (int i = 0; i < 120000; ++i) {
        const std::uint64_t sign = (rng() & 1) << 63;
        const std::uint64_t exponent = 1010 + rng() % 48;  // from below 2^-8 to above 2^30
        std::uint64_t fraction = rng() & ((std::uint64_t{1} << 52) - 1);
        switch (i % 5) {
        case 1: fraction &= ~((std::uint64_t{1} << (rng() % 52)) - 1); break;  // few binary digits
        case 2: fraction = i % 10 == 2 ? 0 : (std::uint64_t{1} << 52) - 1 - rng() % 4; break;  // around powers of two
        case 3: {  // decimal texts of 1 to 17 digits, and their neighbours
            const int digits = 1 + static_cast<int>(rng() % 17);
            std::string text = std::to_string(rng() % 1000000000) + "." + std::to_string(rng());
            text = text.substr(0, static_cast<std::size_t>(digits) + 1);
            double v = 0;
            std::from_chars(text.data(), text.data() + text.size(), v);
            v = std::ldexp(v, static_cast<int>(rng() % 40) - 20);
            values.push_back(i % 2 == 0 ? v : std::nextafter(v, 1e300));
            continue;
        }
        default: break;
        }
        values.push_back(fromBits(sign | (exponent << 52) | fraction));
    }
    for (const double value : values)
        for (const std::size_t size : {std::size_t{26}, std::size_t{20}, std::size_t{12}}) {
            char expected[32];
            if (!VF_String::ShortestDecimal(value, expected, size))
                continue;
            char out[32];
            UserData::FormatNumber(value, out, size);
            ASSERT_STREQ(out, expected) << value << " in " << size;
            if (size != 26)
                continue;
            std::vector<char> record(UserData::kSize, 0);
            UserData::WritePointRecord(record.data(), value, "", false, 0, "");
            ASSERT_STREQ(record.data() + 1, expected) << value;
            ASSERT_TRUE(std::all_of(record.begin() + 2 + static_cast<long>(std::strlen(expected)), record.end(),
                                    [](char c) { return c == 0; }));
        }
}

// The level field read alone, for large sites, must give exactly what the
// general number reader gives for the same text, plain decimals or not.
TEST_F(UserDataTest, PointLevelReadsEveryTextAsTheGeneralReader)
{
    auto levelOf = [](const std::string& text, double& level) {
        std::vector<char> bytes(UserData::kSize, 0);
        bytes[0] = UserData::CodeChar(EntPoint);
        std::memcpy(bytes.data() + 1, text.data(), std::min<std::size_t>(text.size(), 26));
        API_UserData record{};
        record.dataHdl = BMAllocateHandle(static_cast<GSSize>(bytes.size()), 0, 0);
        std::memcpy(*record.dataHdl, bytes.data(), bytes.size());
        const bool read = UserData::ReadPointLevel(record, level);
        BMKillHandle(record.dataHdl);
        return read;
    };
    auto general = [](const std::string& text) {
        // The field as the reader sees it: at most 26 bytes, up to the first zero.
        return VF_String::ToDouble(text.substr(0, std::min<std::size_t>(text.find('\0'), 26)).c_str());
    };
    const std::vector<std::string> texts = {
        "0", "-0", "-0.0", "12.5", "-2.5", "6543217.5", "0.30000000000000004", "123456789012345678901234",
        "1.0000000000000000000000001", "00012.50", "5.", ".5", "-.5", "-", "", "1e+06", "1.5e-07", " 12", "12 ",
        "1,5", "abc", "12.5x", "--5", "9007199254740993", "2.2250738585072011e-308", std::string(26, '9'),
        std::string("12\0" "99", 5)};
    for (const std::string& text : texts) {
        double level = -1;
        ASSERT_TRUE(levelOf(text, level)) << text;
        const double expected = general(text);
        EXPECT_EQ(std::memcmp(&level, &expected, sizeof level), 0) << "'" << text << "': " << level << " vs " << expected;
    }
    // Short decimals as surveys give them, and the lengths around where the
    // quick reading gives way to the full one (15 and 16 significant digits,
    // 22 and 23 after the point): bit for bit what std::from_chars reads.
    std::vector<std::string> shortTexts = {"0.0000000000000000000001", "0.00000000000000000000001",
                                           "123456789012345", "1234567890123456", "999999999999999",
                                           "9999999999999999", "0.999999999999999", "-0.1000000000000001",
                                           "100000000000000000000000", "-00000.000000000000000000"};
    std::mt19937_64 pick(5);
    // A plain decimal of `least` to `least + spread - 1` digits, the point
    // anywhere, a minus now and then; `lead` keeps its first digit off zero.
    const auto randomText = [&pick](int least, int spread, bool lead) {
        const int digits = least + static_cast<int>(pick() % spread), point = static_cast<int>(pick() % (digits + 1));
        std::string text = pick() % 4 == 0 ? "-" : "";
        for (int k = 0; k < digits; ++k) {
            if (k == point && k > 0)
                text += '.';
            text += static_cast<char>('0' + (lead && k == 0 ? 1 + pick() % 9 : pick() % 10));
        }
        return text;
    };
    for (int i = 0; i < 200000; ++i)
        shortTexts.push_back(randomText(1, 17, false));
    // Long decimals, 16 to 20 significant digits: the shortest texts of any
    // level, integers whose value lies exactly halfway between two doubles
    // (ties go to the even one), and texts a last digit below and above the
    // exact midpoint of two neighbouring levels.
    for (int i = 0; i < 100000; ++i)
        shortTexts.push_back(randomText(16, 5, true));
    for (std::uint64_t v : {9007199254740993ull, 9007199254740995ull, 18014398509481986ull, 18014398509481990ull,
                            9223372036854775296ull, 9223372036854776832ull, 9999999999999999999ull})
        shortTexts.push_back(std::to_string(v));
    std::uniform_real_distribution<double> wide(-2e6, 2e6);
    for (int i = 0; i < 20000; ++i) {
        const double a = i % 3 == 0 ? wide(pick) : i % 3 == 1 ? wide(pick) / 1e4 : std::round(wide(pick)) * 1e9;
        char shortest[32];
        const auto written = std::to_chars(shortest, shortest + sizeof shortest, a, std::chars_format::fixed);
        if (written.ptr - shortest <= 26)
            shortTexts.emplace_back(shortest, written.ptr);
        // The midpoint of a and the next level up is exact in 64 bits.
        const long double mid = (static_cast<long double>(a) + std::nextafter(a, INFINITY)) / 2;
        char exact[96];
        std::snprintf(exact, sizeof exact, "%.40Lf", mid);
        std::string cut;
        int significant = 0;
        for (const char* c = exact; *c != 0 && significant < 19; ++c) {
            cut += *c;
            significant += *c >= '0' && *c <= '9' && (significant > 0 || *c != '0');
        }
        if (cut.back() == '.')
            cut.pop_back();
        shortTexts.push_back(cut);
        if (cut.back() >= '0' && cut.back() < '9') {
            ++cut.back();
            shortTexts.push_back(cut);
        }
    }
    for (const std::string& text : shortTexts) {
        double level = -1, expected = 0;
        ASSERT_TRUE(levelOf(text, level)) << text;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
        ASSERT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
        ASSERT_EQ(std::memcmp(&level, &expected, sizeof level), 0) << "'" << text << "': " << level << " vs " << expected;
    }
    // Every level the writer stores reads back exactly.
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> u(-1e7, 1e7);
    for (int i = 0; i < 2000; ++i) {
        const double value = i % 2 == 0 ? u(rng) : std::round(u(rng) * 1000) / 1000;
        char text[26];
        UserData::FormatNumber(value, text, sizeof text);
        double level = 0;
        ASSERT_TRUE(levelOf(text, level));
        EXPECT_EQ(level, value) << text;
    }
}

TEST_F(UserDataTest, TerrainIdentifierIsGuidUnderscoreAndLastThreeStampDigits)
{
    InStep([&] {
        API_Element e = Element(host.AddLine({0, 0}, {2, 0}));
        UserData w;
        w.terrainGuid = e.header.guid;
        w.terrainStamp = 0xFFFFFFFF00000000ull + 1234567;  // only the low 32 bits count
        w.offsetX = 6543217.5;
        w.offsetY = -12.25;
        w.terrainLevel = 123.456789;
        ASSERT_TRUE(w.LinkEntity(EntTerrain, e.header));
        const std::string guid = GuidString(e.header.guid);
        EXPECT_EQ(StoredBytes(e.header.guid), Golden(750, {{0, "5"},
                                                           {53, guid + "_567"},
                                                           {653, "6543217.5"},
                                                           {673, "-12.25"},
                                                           {693, "123.456789"}}));
        UserData r;
        ASSERT_TRUE(r.IsEntity(EntTerrain, e.header, false));
        EXPECT_EQ(Utf8(r.terrainID), guid + "_567");
        EXPECT_EQ(Utf8(r.GetTerrainIDID()), guid);
        EXPECT_EQ(Utf8(r.GetTerrainIDTime()), "567");
        EXPECT_EQ(Utf8(r.GetTerrainIDNoSep()), guid + "567");
        EXPECT_EQ(r.offsetX, 6543217.5);
        EXPECT_EQ(r.terrainLevel, 123.456789);

        // A stamp of fewer than three digits leaves the identifier ending at the underscore.
        w.terrainStamp = 42;
        ASSERT_TRUE(w.LinkEntity(EntTerrain, e.header));
        ASSERT_TRUE(r.IsEntity(EntTerrain, e.header, false));
        EXPECT_EQ(Utf8(r.terrainID), guid + "_");
        // Texts without an underscore come back whole.
        r.terrainID = Text("GUID");
        r.paintID = Text("P_77_8");
        EXPECT_EQ(Utf8(r.GetTerrainIDTime()), "GUID");
        EXPECT_EQ(Utf8(r.GetTerrainIDNoSep()), "GUID");
        EXPECT_EQ(Utf8(r.GetPaintIDTime()), "77_8");
    });
}

TEST_F(UserDataTest, TextsAreStoredInThePlatformEncodingAndCutWithoutSplittingACharacter)
{
    InStep([&] {
        API_Element e = Element(host.AddHotspot(0, 0));
        UserData w;
        w.name = Text("Café");
        ASSERT_TRUE(w.LinkEntity(EntPoint, e.header));
        EXPECT_EQ(StoredBytes(e.header.guid), Golden(750, {{0, "1"}, {1, "0"}, {27, "Caf\x8E"}}));  // Mac Roman é

        OS::SetApplicationEncoding(OS::TextEncoding::UTF8);
        w.name = Text("ЖЖЖЖЖЖЖЖЖЖЖЖЖ");  // 13 letters, 26 bytes: one byte too many for the field
        ASSERT_TRUE(w.LinkEntity(EntPoint, e.header));
        EXPECT_EQ(StoredBytes(e.header.guid), Golden(750, {{0, "1"}, {1, "0"}, {27, "ЖЖЖЖЖЖЖЖЖЖЖЖ"}}));
        UserData r;
        ASSERT_TRUE(r.IsEntity(EntPoint, e.header, false));
        EXPECT_EQ(Utf8(r.name), "ЖЖЖЖЖЖЖЖЖЖЖЖ");
    });
}

// Importers write a point's record from a file's bytes: it must be the record
// of those bytes read into strings, in every application encoding, whether
// the texts pass as they are (plain ASCII) or not; and what is read back
// must be the stored bytes decoded.
TEST_F(UserDataTest, PointRecordFromFileBytesIsTheRecordOfTheTextsReadIn)
{
    std::string ascii;
    for (int c = 1; c < 128; ++c)
        ascii += static_cast<char>(c);
    const std::string names[] = {"",
                                 "P17",
                                 "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",  // longer than the field and the prefix
                                 ascii,
                                 "A+B-C",                          // shifts in UTF-7
                                 "Caf\xE9",                        // one byte above 127
                                 "\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96"
                                 "\xD0\x96\xD0\x96\xD0\x96",
                                 std::string("AB\0CD", 5)};         // a zero ends the text
    const std::int64_t numbers[] = {0,     7,     9,      10,     99, 100, 999, 1000, 9999, 10000, 10203, 99999, 100000,
                                    123456, -5, (std::int64_t{1} << 40) + 7, INT64_MIN};
    const OS::TextEncoding encodings[] = {OS::TextEncoding::MacRoman, OS::TextEncoding::UTF8, OS::TextEncoding::CP1252,
                                          OS::TextEncoding::Latin1, OS::TextEncoding::ASCII, OS::TextEncoding::UTF7};
    const auto platform = [](const std::string& bytes) {
        return bytes.empty() ? VF_String()
                             : VF_String(bytes.data(), static_cast<unsigned>(bytes.size()), VF_String::EncPlatform);
    };
    for (OS::TextEncoding encoding : encodings) {
        OS::SetApplicationEncoding(encoding);
        for (const std::string& name : names)
            for (const std::string& comment : {std::string(), std::string("pt"), ascii, name})
                for (bool compose : {false, true})
                    for (std::int64_t number : numbers) {
                        if (!compose && number != 0)
                            continue;
                        UserData general;
                        general.name = platform(name);
                        general.comment = platform(comment);
                        general.level = -1234.5678;
                        general.composeName = compose;
                        general.number = number;
                        std::vector<char> want(UserData::kSize, 0), got(UserData::kSize, 0);
                        general.WriteRecord(EntPoint, want.data());
                        UserData::WritePointRecord(got.data(), -1234.5678, name, compose, number, comment);
                        const std::string what = "encoding " + std::to_string(static_cast<int>(encoding)) + ", name " +
                                                 std::to_string(&name - names) + ", comment of " +
                                                 std::to_string(comment.size()) + ", number " + std::to_string(number);
                        ASSERT_EQ(got, want) << what;
                        UserData r;
                        ASSERT_TRUE(r.ReadRecord(EntPoint, got.data(), got.size())) << what;
                        const auto decoded = [&](std::size_t at) { return platform(std::string(got.data() + at)); };
                        EXPECT_TRUE(SameUnits(r.name, decoded(27))) << what;
                        EXPECT_TRUE(SameUnits(r.comment, decoded(603))) << what;
                        EXPECT_EQ(r.level, -1234.5678) << what;
                    }
    }
}

TEST_F(UserDataTest, NoKindStoresAnAllZeroRecordThatOnlyFromEntityAccepts)
{
    InStep([&] {
        API_Element e = Element(Object());
        UserData w = Linked();
        ASSERT_TRUE(w.LinkEntity(EntNoKind, e.header));
        EXPECT_EQ(StoredBytes(e.header.guid), std::vector<char>(750, 0));
        UserData r;
        for (int k = -1; k <= 26; ++k)
            EXPECT_FALSE(r.IsEntity(static_cast<Entities>(k), e.header, false)) << k;
        EXPECT_TRUE(r.FromEntity(EntRoad, e.header, false));
        // Without user data at all FromEntity fails.
        API_Element bare = Element(Object());
        EXPECT_FALSE(r.FromEntity(EntRoad, bare.header, false));
    });
}

TEST_F(UserDataTest, ThreeDWindowWritesInThePlanAndComesBack)
{
    InStep([&] {
        API_Element e = Element(host.AddHotspot(0, 0));
        host.SetWindow(API_WindowType_3D);
        UserData w;
        w.level = 1.5;
        ASSERT_TRUE(w.LinkEntity(EntPoint, e.header));
        API_WindowInfo db{};
        ASSERT_EQ(ACAPI_Database('GDAT', &db), NoError);
        EXPECT_EQ(db.typeID, API_WindowType_3D);
        UserData r;
        ASSERT_TRUE(r.IsEntity(EntPoint, e.header, true));
        EXPECT_EQ(r.level, 1.5);
        ASSERT_EQ(ACAPI_Database('GDAT', &db), NoError);
        EXPECT_EQ(db.typeID, API_WindowType_3D);
        // A failing switch to the plan writes nothing.
        HostCalls::InjectFailure("ACAPI_Database 'CDAT'", APIERR_GENERAL);
        w.level = 9;
        EXPECT_FALSE(w.LinkEntity(EntPoint, e.header));
        ASSERT_TRUE(r.IsEntity(EntPoint, e.header, true));
        EXPECT_EQ(r.level, 1.5);
        // Nor does a refused read of the window, in the 3D window or the plan:
        // it is not taken for the floor plan.
        for (const API_WindowTypeID window : {API_WindowType_3D, API_WindowType_FloorPlan}) {
            host.SetWindow(window);
            HostCalls::InjectFailure("ACAPI_Database 'GWIN'", APIERR_GENERAL);
            EXPECT_FALSE(w.LinkEntity(EntPoint, e.header));
            ASSERT_TRUE(r.IsEntity(EntPoint, e.header, true));
            EXPECT_EQ(r.level, 1.5);
        }
    });
}

TEST_F(UserDataTest, UnlinkedRecordIsRecognisedByNoKind)
{
    InStep([&] {
        API_Element e = Element(Object());
        UserData w = Linked();
        ASSERT_TRUE(w.LinkEntity(EntRoad, e.header));
        ASSERT_TRUE(w.UnlinkEntity(e.header));
        std::vector<char> golden = StoredBytes(e.header.guid);
        ASSERT_EQ(golden.size(), 750u);
        EXPECT_EQ(golden[0], '0');
        for (std::size_t start : {203, 253, 303, 353, 403})
            EXPECT_EQ(golden[start], 0) << start;
        UserData r;
        EXPECT_FALSE(r.IsEntity(EntRoad, e.header, false));
    });
}

TEST_F(UserDataTest, UnlinkingAnOldRecordStaysWithinItsLength)
{
    InStep([&] {
        API_Element e = Element(host.AddHotspot(0, 0));
        host.SetUserData(e.header.guid, Golden(54, {{0, "1"}, {2, "12.5"}, {28, "P7"}}), 1);
        UserData w;
        ASSERT_TRUE(w.UnlinkEntity(e.header));
        EXPECT_EQ(StoredBytes(e.header.guid), Golden(54, {{0, "0"}, {2, "12.5"}, {28, "P7"}}));
    });
}

TEST_F(UserDataTest, OldFormRoundTripThroughConversionGivesTheCurrentForm)
{
    InStep([&] {
        API_Element p = Element(host.AddHotspot(0, 0));
        UserData w;
        w.level = 12.5;
        w.name = Text("P7");
        w.comment = Text("lost in the old form");
        ASSERT_TRUE(w.LinkEntityOld(EntPoint, p));
        EXPECT_TRUE(w.comment.IsEmpty());
        const HostModel::UserDataRec* rec = Stored(p.header.guid);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->Version(), 1);
        EXPECT_EQ(rec->PlatformSign(), 0x6D6D);
        EXPECT_EQ(rec->Bytes(), Golden(54, {{0, "1"}, {2, "12.5"}, {28, "P7"}}));

        UserData r;
        ASSERT_TRUE(r.IsEntityOld(EntPoint, p));
        EXPECT_EQ(r.level, 12.5);
        EXPECT_EQ(Utf8(r.name), "P7");
        ASSERT_TRUE(r.LinkEntityNew(EntPoint, p));
        rec = Stored(p.header.guid);
        EXPECT_EQ(rec->Version(), 2);
        EXPECT_EQ(rec->Bytes(), Golden(750, {{0, "1"}, {1, "12.5"}, {27, "P7"}}));

        API_Element t = Element(Object());
        const std::string tid = "0A1B2C3D-0000-4000-8000-000000000001_567";
        host.SetUserData(t.header.guid, Golden(54, {{0, "5"}, {28, tid.substr(0, 25)}}), 1);
        ASSERT_TRUE(r.IsEntityOld(EntTerrain, t));
        ASSERT_TRUE(r.LinkEntityNew(EntTerrain, t));
        EXPECT_EQ(StoredBytes(t.header.guid),
                  Golden(750, {{0, "5"}, {53, tid.substr(0, 25)}, {653, "0"}, {673, "0"}, {693, "0"}}));

        API_Element c = Element(Object());
        host.SetUserData(c.header.guid, Golden(54, {{0, "4"}, {28, "CL_12"}}), 1);
        ASSERT_TRUE(r.IsEntityOld(EntContourLine, c));
        EXPECT_EQ(Utf8(r.GetContourLineIDTime()), "12");
        ASSERT_TRUE(r.LinkEntityNew(EntContourLine, c));
        EXPECT_EQ(StoredBytes(c.header.guid), Golden(750, {{0, "4"}, {103, "CL_12"}}));

        // Kinds the old form never carried.
        for (Entities k : {EntSection, EntNoKind, EntCurb, static_cast<Entities>(0), static_cast<Entities>(25)})
            EXPECT_FALSE(r.IsEntityOld(k, c)) << k;
    });
}

TEST_F(UserDataTest, AFailedRewriteLeavesTheOldRecordInPlace)
{
    InStep([&] {
        API_Element e = Element(Object());
        UserData w = Linked();
        ASSERT_TRUE(w.LinkEntity(EntBuilding, e.header));
        const std::vector<char> before = StoredBytes(e.header.guid);
        for (const char* call : {"ACAPI_Element_SetUserData"}) {
            HostCalls::InjectFailure(call, APIERR_GENERAL);
            EXPECT_FALSE(w.DetachEntity(EntBuilding, e));
            HostCalls::InjectFailure(call, APIERR_GENERAL);
            EXPECT_FALSE(w.LinkEntityNew(EntBuilding, e));
            HostCalls::InjectFailure(call, APIERR_GENERAL);
            EXPECT_FALSE(w.LinkEntityOld(EntBuilding, e));
            EXPECT_EQ(StoredBytes(e.header.guid), before);
        }
        EXPECT_TRUE(HostCalls::CallsNamed("ACAPI_Element_DeleteUserData").empty());
    });
}

TEST_F(UserDataTest, BandAndCurbAndDitchWritersLinkThePartsByGuidText)
{
    InStep([&] {
        API_Element cut = Element(Object()), fill = Element(Object()), result = Element(Object());
        API_Element terrain = Element(host.AddHotspot(5, 5));
        UserData w;
        ASSERT_TRUE(w.LinkEntities(EntRoad, cut, fill, result, terrain, Text("ROAD-7"), true));
        const auto golden = Golden(750, {{0, "C"},
                                         {203, GuidString(result.header.guid)},
                                         {253, GuidString(fill.header.guid)},
                                         {303, GuidString(cut.header.guid)},
                                         {353, GuidString(terrain.header.guid)},
                                         {403, "ROAD-7"}});
        for (const API_Element* part : {&cut, &fill, &result})
            EXPECT_EQ(StoredBytes(part->header.guid), golden);
        EXPECT_TRUE(StoredBytes(terrain.header.guid).empty());

        ASSERT_TRUE(w.DetachEntity(EntRoad, result));
        const std::string null = "00000000-0000-0000-0000-000000000000";
        EXPECT_EQ(StoredBytes(result.header.guid),
                  Golden(750, {{0, "C"}, {203, null}, {253, null}, {303, null}, {353, null}}));

        API_Element curb = Element(Object());
        ASSERT_TRUE(w.LinkCurbEntities(EntCurb, curb, terrain, Text("CURB"), true));
        EXPECT_EQ(StoredBytes(curb.header.guid),
                  Golden(750, {{0, "R"}, {203, "CURB"}, {353, GuidString(terrain.header.guid)}}));

        API_Element dcut = Element(Object()), dres = Element(Object());
        ASSERT_TRUE(w.LinkDitchEntities(EntDitch, dcut, dres, terrain, Text("DITCH"), false));
        const auto dg = Golden(750, {{0, "P"},
                                     {203, GuidString(dres.header.guid)},
                                     {303, GuidString(dcut.header.guid)},
                                     {353, GuidString(terrain.header.guid)},
                                     {403, "DITCH"}});
        EXPECT_EQ(StoredBytes(dcut.header.guid), dg);
        EXPECT_EQ(StoredBytes(dres.header.guid), dg);
    });
}

// Records come from project files: any length, any bytes, no terminators.
TEST_F(UserDataTest, ReadersStayInsideRecordsOfAnyLength)
{
    InStep([&] {
        std::mt19937 rng(7);
        for (std::size_t size = 0; size <= 1000; ++size) {
            std::vector<char>* bytes = new std::vector<char>(size);  // exact size: ASan sees one byte past
            for (char& b : *bytes)
                b = static_cast<char>(rng() % 4 == 0 ? "1C5P"[rng() % 4] : rng());
            if (size > 0)
                (*bytes)[0] = "12345CDBGHIMNOPRS0"[size % 18];
            for (int k = -1; k <= 25; ++k) {
                UserData r;
                r.ReadRecord(static_cast<Entities>(k), bytes->data(), size);
                r.ReadFromRecord(static_cast<Entities>(k), bytes->data(), size);
                r.ReadOldRecord(static_cast<Entities>(k), bytes->data(), size);
            }
            delete bytes;
        }
        // And through the host, with unlinking too.
        API_Element e = Element(Object());
        for (std::size_t size : {0, 1, 53, 54, 55, 402, 713, 714, 749, 750, 751, 1000}) {
            std::vector<char> bytes(size, 'x');
            if (size > 0)
                bytes[0] = 'C';
            host.SetUserData(e.header.guid, bytes);
            UserData r;
            r.IsEntity(EntRoad, e.header, false);
            r.FromEntity(EntPoint, e.header, false);
            r.IsEntityOld(EntPoint, e);
            EXPECT_TRUE(r.UnlinkEntity(e.header));
            EXPECT_EQ(StoredBytes(e.header.guid).size(), size);
        }
    });
}

// Level markers, slope maps and curbs written before their records named
// their terrain (the code alone, or a curb's own link alone) are still
// theirs: recognised as their kind, with no terrain link and nothing else
// made up.
TEST_F(UserDataTest, MarkerSlopeMapAndCurbRecordsWithoutTheirTerrainStillRead)
{
    InStep([&] {
        struct Case {
            Entities kind;
            std::vector<std::pair<std::size_t, std::string>> bytes;
            const char* ownLink;  // a curb's own link, read back into curbID
        } const cases[] = {
            {EntLevelMarker, {{0, "E"}}, nullptr},
            {EntSlopeRange, {{0, "I"}}, nullptr},
            {EntCurb, {{0, "R"}}, nullptr},
            {EntCurb, {{0, "R"}, {203, "K-curb"}}, "K-curb"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.kind);
            const API_Guid g = Object();
            std::vector<char> bytes(UserData::kSize, 0);
            for (const auto& [at, text] : c.bytes)
                std::memcpy(bytes.data() + at, text.data(), text.size());
            host.SetUserData(g, bytes);
            API_Element e = Element(g);
            UserData r = Linked();
            ASSERT_TRUE(r.IsEntity(c.kind, e.header, false));
            EXPECT_TRUE(r.attachTerrainID.IsEmpty());
            EXPECT_EQ(Utf8(r.curbID), c.ownLink != nullptr ? c.ownLink : "");
            UserData f = Linked();
            ASSERT_TRUE(f.FromEntity(c.kind, e.header, false));
            EXPECT_TRUE(f.attachTerrainID.IsEmpty());
        }
    });
}

}  // namespace
