// The DXF group-code reader and its entity records: faults at the boundary,
// and the shared drawings against ezdxf.
#include "addon/3_import/dxf/DXFPairs.hpp"

#define LLVMFuzzerTestOneInput DxfPairsFuzzOneInput
#include "tests/fuzz/dxf_pairs_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

#include <gtest/gtest.h>

#include "tests/addon/3_import/ImportOracle.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <tuple>

namespace {

namespace fs = std::filesystem;

using ImportOracle::kData;
using ImportOracle::Slurp;

std::string Entities(const std::string& body) { return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n"; }

TEST(DXFPairs, ReadsPairsWithEitherLineEnd)
{
    for (const std::string& file : {std::string("  0\r\nSECTION\r\n  2\r\nENTITIES\r\n"), std::string("0\nSECTION\n2\nENTITIES\n")}) {
        DXFFile::PairReader reader(file, "a.dxf");
        DXFFile::Pair p;
        ASSERT_TRUE(reader.Next(p));
        EXPECT_EQ(p.code, 0);
        EXPECT_EQ(p.value, "SECTION");
        ASSERT_TRUE(reader.Next(p));
        EXPECT_EQ(p.code, 2);
        EXPECT_EQ(p.value, "ENTITIES");
        EXPECT_EQ(p.line, 3);
        EXPECT_FALSE(reader.Next(p));
        EXPECT_FALSE(reader.Failed());
    }
}

TEST(DXFPairs, ReadsTheTerrainEntities)
{
    std::vector<DXFFile::Entity> es;
    std::string error;
    ASSERT_TRUE(DXFFile::ReadEntities(Slurp(LANTOVA_SOURCE_DIR "/tests/fuzz/corpus/dxf_pairs/mixed.dxf"), "m.dxf", es, error)) << error;
    ASSERT_EQ(es.size(), 3u);
    // LWPOLYLINE at its elevation; an explicit +Z extrusion keeps it.
    EXPECT_EQ(es[0].type, "LWPOLYLINE");
    EXPECT_TRUE(es[0].closed);
    EXPECT_EQ(es[0].layer, "0");
    EXPECT_EQ(es[0].points, (std::vector<std::array<double, 3>>{{1, 2, 5}, {3, 4, 5}}));
    // A 2D polyline at the POLYLINE's elevation; the face record is no vertex.
    EXPECT_EQ(es[1].type, "POLYLINE");
    EXPECT_EQ(es[1].points, (std::vector<std::array<double, 3>>{{1, 1, 7}}));
    // A three-cornered face repeats its third corner.
    EXPECT_EQ(es[2].points[3], (std::array<double, 3>{1, 1, 2}));
    // Another extrusion drops the LWPOLYLINE; paper space is left out.
    ASSERT_TRUE(DXFFile::ReadEntities(Entities("0\nLWPOLYLINE\n10\n1\n20\n1\n230\n-1\n0\nPOINT\n67\n1\n10\n1\n20\n1\n"), "e.dxf", es, error));
    EXPECT_TRUE(es.empty());
}

TEST(DXFPairs, FaultsAreNamedWithTheFile)
{
    const struct {
        std::string file;
        std::string fault;
    } cases[] = {
        {Entities("0\nPOINT\nx10\n1\n"), "line 7: group code 'x10' is not a number"},
        {Entities("0\nPOINT\n-1\n1\n"), "group code '-1' is not a number"},
        {"0\nSECTION\n2\nENTITIES\n0\nPOINT\n10", "line 7: group code 10 has no value"},
        {Entities("0\nPOINT\n10\n1e308\n20\n0\n"), "line 8: value '1e308' of group code 10 is not a coordinate"},
        {Entities("0\nPOINT\n10\n0\n20\nnan\n"), "value 'nan' of group code 20 is not a coordinate"},
        {Entities("0\nLINE\n31\ninf\n"), "value 'inf' of group code 31 is not a coordinate"},
        {"0\nSECTION\n2\nBLOCKS\n0\nENDSEC\n0\nEOF\n", "no ENTITIES section"},
        {"", "no ENTITIES section"},
    };
    for (const auto& c : cases) {
        std::vector<DXFFile::Entity> es;
        std::string error;
        EXPECT_FALSE(DXFFile::ReadEntities(c.file, "bad.dxf", es, error)) << c.file;
        EXPECT_EQ(error.rfind("bad.dxf: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << "expected '" << c.fault << "', got '" << error << "'";
    }
}

// Coordinates are read to the same double the library's correctly rounded
// parse gives, whatever their digits: the short forms a drawing holds, long
// runs that are read eight digits at a time, leading zeros, signs, and the
// forms that leave the short path (exponents, 16 and more digits, 23 and
// more decimals).
TEST(DXFPairs, CoordinatesReadAsTheLibraryParsesThem)
{
    const char* const values[] = {
        "0", "-0", "0.0", "-0.0", ".5", "5.", "-.5", "+1.25", " 12.5\t", "500012345.6", "6000012345.6",
        "-6000012345.678", "123456789012345", "1234567890123456", "12345678901234567890", "0.1", "0.3",
        "0.000000001234567", "00000000000001.5", "0.0000000000000000000001", "0.00000000000000000000001",
        "9007199254740993", "900719925474099.3", "1.7976931348623157", "12345678.12345678", "1e3", "-2.5E-3",
        "1000000000000000", "999999999999999.9", "3.14159265358979",
    };
    for (const char* text : values) {
        std::string_view v(text);
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t'))
            v.remove_prefix(1);
        while (!v.empty() && (v.back() == ' ' || v.back() == '\t'))
            v.remove_suffix(1);
        if (!v.empty() && v.front() == '+')
            v.remove_prefix(1);
        double expected = 0;
        std::string digits(v);
        // from_chars takes no leading mark before a bare fraction: ".5" is "0.5".
        if (!digits.empty() && digits[0] == '.')
            digits.insert(0, "0");
        else if (digits.size() > 1 && digits[0] == '-' && digits[1] == '.')
            digits.insert(1, "0");
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), expected);
        ASSERT_TRUE(ec == std::errc() && end == digits.data() + digits.size()) << text;
        double got = 0;
        ASSERT_EQ(DXFFile::ParseCoordinate(text, got), std::fabs(expected) <= DXFFile::kMaxCoordinate) << text;
        if (std::fabs(expected) <= DXFFile::kMaxCoordinate)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected)) << text;
    }
    for (const char* bad : {"", "-", ".", "-.", "1.2.3", "12a", "1234567890x", "12345678.1234567x", "--1", "1 2"}) {
        double got = 0;
        EXPECT_FALSE(DXFFile::ParseCoordinate(bad, got)) << bad;
    }
}

// The drawing reads its coordinates through an inline path of its own for
// the plain forms: every text, plain or not, gives the bits ParseCoordinate
// gives (or the same fault), around the edges of that path: 8 and 16 digits,
// 2^53, the largest coordinate, marks at either end, runs of zeros.
TEST(DXFPairs, DrawingCoordinatesReadAsParseCoordinate)
{
    std::vector<std::string> texts = {"0", "-0", "5.", ".5", "-.5", "12345678", "123456789", "1234567.8",
                                      "12345678.9", "1234567812345678", "12345678123456789", "9007199254740992",
                                      "9007199254740993", "1000000000000000", "1000000000000001", "999999999999999.9",
                                      "-999999999999999.9", "0.1234567812345678", "00000000.00000001", "500020438.6",
                                      "6000000764.3", "+1.5", "1e3", "12 ", "1.2.3", "-", "."};
    std::mt19937_64 random(11);
    for (int k = 0; k < 20000; ++k) {
        const std::uint64_t bits = random();
        std::string t = (bits & 1) ? "-" : "";
        const int digits = 1 + static_cast<int>((bits >> 1) % 19);
        const int mark = static_cast<int>((bits >> 6) % (digits + 2));  // digits + 1: none
        for (int d = 0; d < digits; ++d) {
            if (d == mark)
                t += '.';
            t += static_cast<char>('0' + (random() % ((bits >> 11) % 4 == 0 ? 2 : 10)));
        }
        if (mark == digits)
            t += '.';
        texts.push_back(t);
    }
    // Each text a drawing of its own: a drawing fails at its first bad coordinate.
    for (const std::string& t : texts) {
        double expected = 0;
        const bool parsed = DXFFile::ParseCoordinate(t, expected);
        DXFFile::Drawing drawing;
        std::string error;
        const bool read = DXFFile::ReadDrawing(Entities("0\nPOINT\n10\n" + t + "\n20\n" + t + "\n"), "c.dxf", drawing, error);
        ASSERT_EQ(read, parsed) << t << ": " << error;
        if (read) {
            ASSERT_EQ(drawing.plan.size(), 1u) << t;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(drawing.plan[0][0]), std::bit_cast<std::uint64_t>(expected)) << t;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(drawing.plan[0][1]), std::bit_cast<std::uint64_t>(expected)) << t;
        } else {
            EXPECT_NE(error.find("is not a coordinate"), std::string::npos) << t << ": " << error;
        }
    }
}

// The points of the entities (a list's vertices, a POINT, a LINE's start,
// a VERTEX) are read two pairs at once where they come as most writers put
// them; every other form pair by pair. Each drawing below reads as it does
// byte by byte (where no two pairs are ever at hand at once): the same
// points, heights and lines, or the same fault.
TEST(DXFPairs, VerticesReadAsPairByPair)
{
    const std::string open = "0\nLWPOLYLINE\n8\nL\n90\n3\n38\n7.5\n";
    const std::string spline = "0\nSPLINE\n8\nS\n70\n8\n";
    const std::vector<std::string> bodies = {
        open + "10\n1.5\n20\n-2.25\n10\n500020438.6\n20\n6000000764.3\n10\n-0\n20\n0.\n",
        open + " 10\r\n1\r\n 20\r\n2\r\n  10\r\n.5\r\n  20\r\n-.5\r\n",   // blanks before codes, CR LF
        open + "10\n1e3\n20\n2\n10\n+4\n20\n 5\n10\n6 \n20\n7\t\n",         // forms the quick reading leaves
        open + "10\n1\n10\n2\n20\n3\n20\n4\n",                                  // x twice, y twice
        open + "20\n1\n10\n2\n20\n3\n",                                           // y before the first x
        open + "10\t\n1\n20\n2\n010\n3\n20\n4\n10 \n5\n20\n6\n",               // codes with tabs, zeros, blanks after
        open + "10\n12345678901234567\n20\n1\n10\n1234567890123456\n20\n9007199254740993\n",
        open + "10\n1000000000000000\n20\n1\n10\n1000000000000001\n20\n1\n",   // the largest coordinate and past it
        open + "10\n1\n20\n2\r\r\n10\n3\n20\n4\n",                               // a value ending in two CRs
        open + "10\n1\n20\nx\n",                                                   // a fault in the second pair
        spline + "10\n1\n20\n2\n30\n3\n10\n4\n20\n5\n30\n6\n11\n7\n21\n8\n",
        "0\nPOINT\n8\nP\n10\n1.25\n20\n-2\n30\n3\n0\nPOINT\n8\nP\n 10\r\n4\r\n 20\r\n5\r\n",  // no height: 0
        "0\nLINE\n8\nL\n10\n1\n20\n2\n30\n3\n11\n4\n21\n5\n31\n6\n",
        "0\n3DFACE\n8\nF\n10\n0\n20\n0\n30\n1\n11\n1\n21\n0\n31\n2\n12\n1\n22\n1\n32\n3\n",
        "0\nPOLYLINE\n8\nC\n66\n1\n70\n8\n10\n0\n20\n0\n30\n0\n0\nVERTEX\n8\nC\n10\n1\n20\n2\n30\n3\n70\n32\n"
        "0\nVERTEX\n8\nC\n10\n4\n20\n5\n10\n6\n20\n7\n30\n8\n70\n32\n0\nSEQEND\n",
        open + "10\n1\n20\n2\n10\n3\n20\n4",                                      // the last line without its end
    };
    const auto read = [](const std::string& bytes, std::size_t block, DXFFile::Drawing& d, std::string& error) {
        if (block == 0)
            return DXFFile::ReadDrawing(bytes, "v.dxf", d, error);
        std::size_t at = 0;
        return DXFFile::ReadDrawing(
            [&](char* into, std::size_t room, std::size_t& got, std::string&) {
                got = std::min({room, block, bytes.size() - at});
                std::copy_n(bytes.data() + at, got, into);
                at += got;
                return true;
            },
            bytes.size(), "v.dxf", d, error);
    };
    // A comment first: the reader's first look at the file (64 bytes) must
    // not reach the vertices, or the bytewise reading would find them at hand.
    const std::string comment = "999\n" + std::string(80, '-') + "\n";
    for (const std::string& body : bodies) {
        // The last body runs to the end of the file: no section end after it.
        const std::string bytes = comment + (body.back() == '\n' ? Entities(body) : "0\nSECTION\n2\nENTITIES\n" + body);
        DXFFile::Drawing whole, bytewise;
        std::string wholeError, bytewiseError;
        const bool wholeRead = read(bytes, 0, whole, wholeError);
        ASSERT_EQ(wholeRead, read(bytes, 1, bytewise, bytewiseError)) << body;
        EXPECT_EQ(wholeError, bytewiseError) << body;
        ASSERT_EQ(whole.plan.size(), bytewise.plan.size()) << body;
        for (std::size_t k = 0; k < whole.plan.size(); ++k)
            for (int axis = 0; axis < 2; ++axis)
                EXPECT_EQ(std::bit_cast<std::uint64_t>(whole.plan[k][axis]), std::bit_cast<std::uint64_t>(bytewise.plan[k][axis]))
                    << body << " vertex " << k;
        EXPECT_TRUE(std::equal(whole.heights.begin(), whole.heights.end(), bytewise.heights.begin(), bytewise.heights.end()))
            << body;
        ASSERT_EQ(whole.entities.size(), bytewise.entities.size()) << body;
        for (std::size_t k = 0; k < whole.entities.size(); ++k)
            EXPECT_EQ(whole.entities[k].count, bytewise.entities[k].count) << body;
    }
    // The plain form read as written, signs and zeros kept.
    DXFFile::Drawing d;
    std::string error;
    ASSERT_TRUE(read(Entities(bodies[0]), 0, d, error)) << error;
    ASSERT_EQ(d.plan.size(), 3u);
    EXPECT_EQ(d.plan[1][0], 500020438.6);
    EXPECT_EQ(d.plan[1][1], 6000000764.3);
    EXPECT_TRUE(std::signbit(d.plan[2][0]));
    EXPECT_EQ(d.Point(d.entities[0], 0)[2], 7.5);
}

// Group codes of up to four digits and longer or signed ones read alike.
TEST(DXFPairs, GroupCodesReadWithLeadingZerosAndBlanks)
{
    const std::string file = "  10\n1\n0010\n2\n001071\n3\n 0 \nEOF\n";
    DXFFile::PairReader reader(file, "c.dxf");
    DXFFile::Pair p;
    for (const int code : {10, 10, 1071, 0}) {
        ASSERT_TRUE(reader.Next(p));
        EXPECT_EQ(p.code, code);
    }
    for (const char* bad : {"1072\n1\n", "+10\n1\n", "1 0\n1\n", "99999\n1\n"}) {
        DXFFile::PairReader r(bad, "c.dxf");
        EXPECT_FALSE(r.Next(p)) << bad;
        EXPECT_TRUE(r.Failed()) << bad;
    }
}

// The pairs, their lines and the fault, read from the bytes whole or through
// blocks of a few bytes, where most lines run past the bytes at hand: the
// reading of a pair that lies whole in the buffer and the reading that
// gathers its lines block by block must agree everywhere.
TEST(DXFPairs, WholeAndBlockReadingsAgree)
{
    struct Read {
        std::vector<std::tuple<int, std::string, long long>> pairs;
        std::string error;
        bool operator==(const Read&) const = default;
    };
    const auto readAll = [](DXFFile::PairReader& reader) {
        Read r;
        DXFFile::Pair p;
        while (reader.Next(p))
            r.pairs.emplace_back(p.code, std::string(p.value), p.line);
        r.error = reader.Failed() ? reader.Error() : "";
        return r;
    };
    std::vector<std::string> files = {
        "  0\r\nSECTION\r\n\t2 \r\nENTITIES\r\n0\nEOF\n\n\n",
        "10\n1.5\r\r\n0010\n2\n1071\nx\n1072\ny\n",
        "10\n1\n\n2\n",       // a blank code before the end
        "-0\nA\n+5\nB\n",        // codes the library's parse decides
        "10\n1\n20\nno end",    // the last value without its line end
        "10\n",                 // a code without its value
        "\xEF\xBB\xBF" "0\nSECTION\n",
    };
    for (const auto& entry : fs::directory_iterator(LANTOVA_SOURCE_DIR "/tests/fuzz/corpus/dxf_pairs"))
        files.push_back(Slurp(entry.path().string()));
    for (const std::string& file : files) {
        DXFFile::PairReader whole(file, "w.dxf");
        const Read expected = readAll(whole);
        for (const std::size_t block : {1, 2, 3, 7, 64}) {
            std::size_t at = 0;
            DXFFile::PairReader blocks(
                [&](char* into, std::size_t room, std::size_t& got, std::string&) {
                    got = std::min({room, block, file.size() - at});
                    std::copy_n(file.data() + at, got, into);
                    at += got;
                    return true;
                },
                "w.dxf", block);
            EXPECT_TRUE(readAll(blocks) == expected) << "block " << block << " of " << file.substr(0, 40);
        }
    }
}

// A drawing read in blocks: a failing read ends it with the reader's reason.
TEST(DXFPairs, AFailedBlockReadEndsTheDrawingWithItsReason)
{
    const std::string whole = Slurp(LANTOVA_SOURCE_DIR "/tests/fuzz/corpus/dxf_pairs/mixed.dxf");
    std::size_t at = 0;
    DXFFile::Drawing d;
    std::string error;
    EXPECT_FALSE(DXFFile::ReadDrawing(
        [&](char* into, std::size_t room, std::size_t& got, std::string& reason) {
            if (at >= whole.size() / 2) {
                reason = "m.dxf: reading failed after " + std::to_string(at) + " bytes";
                return false;
            }
            got = std::min<std::size_t>(room, 5);
            std::copy_n(whole.data() + at, got, into);
            at += got;
            return true;
        },
        whole.size(), "m.dxf", d, error));
    EXPECT_EQ(error.rfind("m.dxf: reading failed after ", 0), 0u) << error;
    EXPECT_TRUE(d.entities.empty());
}

TEST(DXFPairs, SharedBadDrawingsGiveTheirReason)
{
    const struct {
        const char* path;
        const char* fault;  // empty: read, with nothing a terrain uses
    } cases[] = {
        {"dxf/ezdxf/bin_dxf_r12.dxf", "binary DXF is not read"},
        {"dxf/ezdxf/bin_dxf_r2000.dxf", "binary DXF is not read"},
        {"dxf/dxf-parser/blocks.dxf", "no ENTITIES section"},
        {"dxf/ezdxf/Minimal_DXF_AC1009.dxf", ""},
        {"dxf/librecad/tux.dxf", ""},
    };
    for (const auto& c : cases) {
        std::vector<DXFFile::Entity> es;
        std::string error;
        const bool read = DXFFile::ReadEntities(Slurp(kData / c.path), c.path, es, error);
        EXPECT_EQ(read, *c.fault == 0) << c.path << ": " << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        EXPECT_TRUE(es.empty()) << c.path;
    }
}

TEST(DXFPairs, HostileInputStaysBoundedByTheFile)
{
    // A 50 MB value line without an end is a view into the file, never a copy.
    std::string file = Entities("0\nPOINT\n8\n");
    file.resize(file.size() - 15);
    file.append(50u << 20, 'L');
    std::vector<DXFFile::Entity> es;
    std::string error;
    ASSERT_TRUE(DXFFile::ReadEntities(file, "big.dxf", es, error)) << error;
    ASSERT_EQ(es.size(), 1u);
    EXPECT_EQ(es[0].layer.size(), 50u << 20);
    // A valid drawing cut at every byte: records or an error, never a crash.
    const std::string whole = Slurp(LANTOVA_SOURCE_DIR "/tests/fuzz/corpus/dxf_pairs/mixed.dxf");
    for (std::size_t n = 0; n <= whole.size(); ++n)
        DxfPairsFuzzOneInput(reinterpret_cast<const std::uint8_t*>(whole.data()), n);
}

TEST(DXFPairs, SeedCorpusReadsCleanly)
{
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(LANTOVA_SOURCE_DIR) / "tests/fuzz/corpus/dxf_pairs")) {
        const std::string bytes = Slurp(entry.path());
        EXPECT_EQ(DxfPairsFuzzOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
        ++files;
    }
    EXPECT_GE(files, 5);
}

// ezdxf's dump: "#TYPE layer=L n=N closed=B" then one "x y z" line per point.
TEST(DXFPairs, SharedDrawingsMatchEzdxf)
{
    if (!Oracles::PythonHas("ezdxf"))
        ORACLE_MISSING("ezdxf", "python3-ezdxf");
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(kData / "dxf/derived-gdal"))
        if (entry.path().extension() == ".dxf")
            files.push_back(entry.path().string());
    for (const char* f : {"dxf/ezdxf/Leica_Disto_S910.dxf", "dxf/ezdxf/3dface.dxf", "dxf/ezdxf/POLI-ALL210_12.DXF",
                          "dxf/ezdxf/usa.dxf", "dxf/ezdxf/small_r13.dxf", "dxf/dxf-parser/polylines.dxf",
                          "dxf/dxf-parser/splines.dxf", "dxf/ezdxf/uncommon.dxf"})
        if (fs::exists(kData / f))
            files.push_back((kData / f).string());
        else if (fs::exists(kData / fs::path(f).parent_path().parent_path() / "dxf-parser" / fs::path(f).filename()))
            files.push_back((kData / "dxf/dxf-parser" / fs::path(f).filename()).string());
    ASSERT_EQ(files.size(), 12u);
    int status = 0;
    std::istringstream dump(ImportOracle::EzdxfDump(files, status));
    ASSERT_EQ(status, 0);
    std::map<std::string, std::vector<DXFFile::Entity>> oracle;
    std::string line, current;
    while (std::getline(dump, line)) {
        if (line.rfind("@@", 0) == 0) {
            current = line.substr(2);
            oracle[current];
        } else if (line.rfind('#', 0) == 0) {
            DXFFile::Entity e;
            std::istringstream head(line.substr(1));
            std::string layer, n, closed;
            head >> e.type >> layer >> n >> closed;
            e.layer = layer.substr(6);
            e.closed = closed == "closed=True";
            oracle[current].push_back(e);
        } else if (!current.empty() && !oracle[current].empty()) {
            std::array<double, 3> p{};
            std::istringstream(line) >> p[0] >> p[1] >> p[2];
            oracle[current].back().points.push_back(p);
        }
    }
    for (const auto& f : files) {
        SCOPED_TRACE(f);
        std::vector<DXFFile::Entity> ours;
        std::string error;
        ASSERT_TRUE(DXFFile::ReadEntities(Slurp(f), f, ours, error)) << error;
        ASSERT_EQ(oracle.count(f), 1u) << "ezdxf gave no dump";
        const auto& theirs = oracle[f];
        // Known difference: this drawing has no layer table, and ezdxf puts
        // its entities on layer "0"; we keep the layer each entity names.
        const bool layersDiffer = fs::path(f).filename() == "splines.dxf";
        ASSERT_EQ(ours.size(), theirs.size());
        int bad = 0;
        for (std::size_t i = 0; i < ours.size() && bad < 3; ++i) {
            const auto& a = ours[i];
            const auto& b = theirs[i];
            bool same = a.type == b.type && (layersDiffer || a.layer == b.layer) && a.closed == b.closed && a.points.size() == b.points.size();
            for (std::size_t k = 0; same && k < a.points.size(); ++k)
                for (int d = 0; d < 3; ++d)
                    same = same && std::fabs(a.points[k][d] - b.points[k][d]) <= 1e-3 + 1e-9 * std::fabs(b.points[k][d]);
            if (!same) {
                ++bad;
                ADD_FAILURE() << "entity " << i << ": ours " << a.type << " " << a.layer << " n=" << a.points.size()
                              << " closed=" << a.closed << ", ezdxf " << b.type << " " << b.layer << " n=" << b.points.size()
                              << " closed=" << b.closed;
            }
        }
    }
}

}  // namespace
