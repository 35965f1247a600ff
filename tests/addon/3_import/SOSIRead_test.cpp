// The SOSI reader against libfyba's reading (through its small dumper), GDAL's
// surfaces, sosijs where libfyba refuses a file, iconv for the character sets,
// and hand-written files for what no sample holds.
#include "addon/3_import/sosi/SOSIRead.hpp"
#include "tests/addon/3_import/FybaDump.hpp"
#include "tests/support/Oracles.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <numbers>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Fyba::Group;
using Fyba::ParseDump;

const fs::path kSosi = fs::path(LANTOVA_SHARED_DIR) / "data/sosi/sosi.js";
const fs::path kOracles = fs::path(LANTOVA_SHARED_DIR) / "data/oracles";

std::string Slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Shell(const std::string& cmd)
{
    std::string out;
    FILE* f = popen(cmd.c_str(), "r");
    if (!f)
        return out;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    pclose(f);
    return out;
}

bool Have(const char* tool)
{
    return !Shell(std::string("command -v ") + tool + " 2>/dev/null").empty();
}

fs::path Scratch()
{
    const fs::path p = fs::temp_directory_path() / ("lantova-sosi-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
}

SOSIReader ReadText(const std::string& text, int mode = 2)
{
    SOSIReader r;
    r.mode = mode;
    r.AddFile("test.sos", reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return r;
}

SOSIReader ReadPath(const fs::path& p)
{
    const std::string bytes = Slurp(p);
    SOSIReader r;
    r.AddFile(p.filename().string(), reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return r;
}

const SOSIPrim* PrimOf(const SOSIFileData& f, const std::string& number, std::size_t& index)
{
    for (std::size_t i = 0; i < f.prims.size(); ++i)
        if (f.prims[i].number == number) {
            index = i;
            return &f.prims[i];
        }
    return nullptr;
}

bool IsUTF8File(const std::string& bytes)
{
    return IsValidUTF8(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// libfyba and GDAL refuse UTF-8: such files go through the shared script first.
fs::path ForFyba(const fs::path& p)
{
    if (!IsUTF8File(Slurp(p)))
        return p;
    const fs::path out = Scratch() / p.filename();
    Shell("sh '" + (kOracles / "sosi_to_iso8859_10.sh").string() + "' '" + p.string() + "' '" + out.string() + "'");
    return out;
}

#ifdef LANTOVA_FYBA_DUMP
const char* const kFybaDump = LANTOVA_FYBA_DUMP;
#else
const char* const kFybaDump = nullptr;
#endif

// Files libfyba refuses (no end row, a header it does not accept).
const std::set<std::string> kFybaRefuses = {"buer.sos", "fastmerke.sos", "testfile_issue4.sos"};

// Where libfyba reads a row we do not take for a coordinate.
const std::set<std::pair<std::string, std::string>> kFybaLenient = {
    {"punktcoordinate.sos", "1"},  // it reads the "..HREF 13692" row after the point as a second point
    {"testfile1.sos", "223"},      // it reads the third number of a "..NØ" row as the next point's north
};

TEST(SOSIReadOracle, PointsAndCurvesAgreeWithFyba)
{
    if (!kFybaDump || !fs::exists(kFybaDump))
        ORACLE_MISSING("libfyba's dumper fyba_dump (built when libfyba is installed)", "libfyba-dev");
    int groups = 0;
    for (const auto& e : fs::directory_iterator(kSosi)) {
        const std::string name = e.path().filename().string();
        if (kFybaRefuses.count(name))
            continue;
        SCOPED_TRACE(name);
        const auto dump = ParseDump(Shell(std::string(kFybaDump) + " '" + ForFyba(e.path()).string() + "' 2>/dev/null"));
        SOSIReader r = ReadPath(e.path());
        for (const auto& [number, g] : dump) {
            if (g.keyword != ".PUNKT" && g.keyword != ".KURVE")
                continue;
            if (kFybaLenient.count(std::make_pair(name, number)))
                continue;
            SCOPED_TRACE(g.header);
            std::size_t index = 0;
            const SOSIPrim* prim = PrimOf(r.files[0], number, index);
            ASSERT_NE(prim, nullptr);
            EXPECT_EQ(prim->keyword, g.keyword);
            const auto ours = r.PrimCoords(0, index);
            ASSERT_EQ(ours.size(), g.points.size());
            // libfyba leaves points under "..HØYDE" without height; its dump
            // shows the value on the group line.
            const auto h = g.header.find("hoyde=");
            const std::string hoyde = h == std::string::npos ? "-" : g.header.substr(h + 6);
            for (std::size_t i = 0; i < ours.size(); ++i) {
                EXPECT_NEAR(ours[i].x, std::stod(g.points[i][0]), 0.001);
                EXPECT_NEAR(ours[i].y, std::stod(g.points[i][1]), 0.001);
                if (g.points[i].size() > 2 && g.points[i][2] != "NA") {
                    EXPECT_NEAR(ours[i].z, std::stod(g.points[i][2]), 0.001);
                } else if (hoyde != "-") {
                    EXPECT_NEAR(ours[i].z, std::stod(hoyde), 0.001);
                }
            }
            ++groups;
        }
    }
    EXPECT_GT(groups, 150);
}

// A BUEP's arc starts and ends at libfyba's first and last point and passes
// through its middle one.
void ExpectArcThrough(const SOSIArc& arc, const std::vector<std::array<double, 2>>& pts)
{
    ASSERT_TRUE(arc.Valid());
    const auto ends = arc.Points(1);
    EXPECT_NEAR(ends.front().x, pts.front()[0], 0.001);
    EXPECT_NEAR(ends.front().y, pts.front()[1], 0.001);
    EXPECT_NEAR(ends.back().x, pts.back()[0], 0.001);
    EXPECT_NEAR(ends.back().y, pts.back()[1], 0.001);
    for (const auto& p : pts) {
        EXPECT_NEAR(std::hypot(p[0] - arc.cx, p[1] - arc.cy), arc.r, 0.001);
        double a = std::atan2(p[1] - arc.cy, p[0] - arc.cx) - arc.start;
        // The angle from the start, the way the arc runs, lies within the sweep.
        const double twoPi = 2.0 * std::numbers::pi;
        if (arc.sweep > 0)
            a = std::fmod(std::fmod(a, twoPi) + twoPi, twoPi);
        else
            a = -std::fmod(std::fmod(-a, twoPi) + twoPi, twoPi);
        const double slack = 0.001 / arc.r;
        EXPECT_TRUE(std::fabs(a) <= std::fabs(arc.sweep) + slack || twoPi - std::fabs(a) < slack)
            << "point off the arc's run";
    }
}

TEST(SOSIReadOracle, BuepArcsPassThroughFybasThreePoints)
{
    if (!kFybaDump || !fs::exists(kFybaDump))
        ORACLE_MISSING("libfyba's dumper fyba_dump (built when libfyba is installed)", "libfyba-dev");
    int arcs = 0;
    for (const char* name : {"buep.sos", "testfile1.sos"}) {
        SCOPED_TRACE(name);
        const auto dump = ParseDump(Shell(std::string(kFybaDump) + " '" + ForFyba(kSosi / name).string() + "' 2>/dev/null"));
        SOSIReader r = ReadPath(kSosi / name);
        for (const auto& [number, g] : dump) {
            if (g.keyword != ".BUEP")
                continue;
            std::size_t index = 0;
            ASSERT_NE(PrimOf(r.files[0], number, index), nullptr);
            SOSIData rec;
            rec.typeCode = kSOSIBueP;
            rec.coords = r.PrimCoords(0, index);
            ASSERT_EQ(rec.coords.size(), 3u);
            SOSIArc arc;
            ASSERT_TRUE(SOSIReader::ArcFromBUE(rec, arc));
            std::vector<std::array<double, 2>> pts;
            for (const auto& p : g.points)
                pts.push_back(std::array<double, 2>{std::stod(p[0]), std::stod(p[1])});
            ExpectArcThrough(arc, pts);
            ++arcs;
        }
    }
    EXPECT_GE(arcs, 2);
}

// Surfaces: each of GDAL's polygons has the vertex set of one of our surfaces
// (rings assembled from the referenced curves), islands included.
TEST(SOSIReadOracle, SurfaceRingsAgreeWithGdal)
{
    if (!Oracles::PythonHas("osgeo"))
        ORACLE_MISSING("GDAL's Python module", "python3-gdal");
    for (const char* name : {"flate_oy.sos", "flatetest.sos", "flatetest2.sos", "naturvernomraade.sos",
                             "Regplan.sos", "issue5.SOS"}) {
        SCOPED_TRACE(name);
        const std::string dump =
            Shell(Oracles::kPython + " '" + (kOracles / "gdal_vec_dump.py").string() + "' '" +
                ForFyba(kSosi / name).string() + "' 2>/dev/null");
        // GDAL's polygons as vertex sets at 1 mm.
        std::vector<std::set<std::pair<long long, long long>>> polys;
        std::istringstream in(dump);
        std::string line;
        bool inPoly = false;
        while (std::getline(in, line)) {
            if (line.rfind("#", 0) == 0) {
                inPoly = line.find("POLYGON") != std::string::npos;
                if (inPoly)
                    polys.emplace_back();
                continue;
            }
            if (!inPoly)
                continue;
            double x = 0, y = 0;
            if (std::sscanf(line.c_str(), "%lf %lf", &x, &y) == 2)
                polys.back().insert({std::llround(x * 1000), std::llround(y * 1000)});
        }
        ASSERT_FALSE(polys.empty());
        SOSIReader r = ReadPath(kSosi / name);
        r.mode = 2;
        r.lineDistance = 0.0;
        r.IncludeAll();
        r.ImportData();
        std::vector<std::set<std::pair<long long, long long>>> ours;
        std::size_t rings = 0;
        for (const auto& d : r.data) {
            if (d.typeCode != kSOSIFlate || d.rings.empty())
                continue;
            std::set<std::pair<long long, long long>> s;
            for (const auto& ring : d.rings) {
                ++rings;
                // The first point of a ring is moved a ten-thousandth to tell
                // the ends apart; the others are as read.
                for (std::size_t i = 1; i + 1 < ring.size(); ++i)
                    s.insert({std::llround(ring[i].x * 1000), std::llround(ring[i].y * 1000)});
            }
            ours.push_back(s);
        }
        EXPECT_EQ(ours.size(), polys.size());
        for (const auto& s : ours) {
            bool found = false;
            for (const auto& p : polys)
                if (std::includes(p.begin(), p.end(), s.begin(), s.end()) && p.size() <= s.size() + 2 * rings)
                    found = true;
            EXPECT_TRUE(found) << "a surface of " << s.size() << " vertices matches no GDAL polygon";
        }
    }
}

// sosijs, where libfyba refuses: curves vertex for vertex, and its sampled
// BUEP arcs on our arcs.
TEST(SOSIReadOracle, FilesFybaRefusesAgreeWithSosijs)
{
    if (!Have("node") || !Have("npm"))
        ORACLE_MISSING("node or npm (for sosijs)", "nodejs npm");
    const fs::path dir = fs::path(LANTOVA_BUILD_DIR) / "sosijs";
    if (!fs::exists(dir / "node_modules/sosijs")) {
        fs::create_directories(dir);
        fs::copy(kOracles / "sosijs", dir, fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        Shell("cd '" + dir.string() + "' && npm install --no-audit --no-fund --silent >/dev/null 2>&1");
        if (!fs::exists(dir / "node_modules/sosijs"))
            GTEST_SKIP() << "npm could not install sosijs (no registry access?)";
    }
    for (const char* name : {"buer.sos", "fastmerke.sos"}) {
        SCOPED_TRACE(name);
        const auto dump = ParseDump(Shell("node '" + (dir / "sosijs_dump.js").string() + "' '" +
                                        (kSosi / name).string() + "' 2>/dev/null"));
        ASSERT_FALSE(dump.empty());
        SOSIReader r = ReadPath(kSosi / name);
        for (const auto& [number, g] : dump) {
            SCOPED_TRACE(g.header);
            std::size_t index = 0;
            const SOSIPrim* prim = PrimOf(r.files[0], number, index);
            ASSERT_NE(prim, nullptr);
            const auto ours = r.PrimCoords(0, index);
            if (prim->typeCode == kSOSIBueP) {
                SOSIData rec;
                rec.typeCode = kSOSIBueP;
                rec.coords = ours;
                SOSIArc arc;
                ASSERT_TRUE(SOSIReader::ArcFromBUE(rec, arc));
                std::vector<std::array<double, 2>> pts;
                for (const auto& p : g.points)
                    pts.push_back(std::array<double, 2>{std::stod(p[0]), std::stod(p[1])});
                ExpectArcThrough(arc, pts);
                continue;
            }
            ASSERT_EQ(ours.size(), g.points.size());
            for (std::size_t i = 0; i < ours.size(); ++i) {
                EXPECT_NEAR(ours[i].x, std::stod(g.points[i][0]), 0.001);
                EXPECT_NEAR(ours[i].y, std::stod(g.points[i][1]), 0.001);
                if (g.points[i].size() > 2) {
                    EXPECT_NEAR(ours[i].z, std::stod(g.points[i][2]), 0.001);
                }
            }
        }
    }
}

// Rows as iconv decodes the file's true character set.
TEST(SOSIReadOracle, RowsEqualIconvOfTheTrueCharacterSet)
{
    if (!Have("iconv"))
        ORACLE_MISSING("iconv", "libc-bin");
    struct Case {
        const char* file;
        const char* set;
        SOSICharset expected;
    };
    const Case cases[] = {
        {"Regplan.sos", "ISO-8859-1", SOSICharset::ISO8859_1},
        {"valgkretser_ISO8859-10.SOS", "ISO-8859-10", SOSICharset::ISO8859_10},
        {"valgkretserdos8.SOS", "CP865", SOSICharset::CP865},
        {"issue5.SOS", "CP1252", SOSICharset::CP1252},
        {"buep.sos", "UTF-8", SOSICharset::UTF8},             // labelled ISO8859-10
        {"punktcoordinate.sos", "UTF-8", SOSICharset::UTF8},  // labelled ISO8859-1
        {"testfile_issue4.sos", "UTF-8", SOSICharset::UTF8},
        {"buer.sos", "UTF-8", SOSICharset::UTF8},       // with a byte-order mark
        {"fastmerke.sos", "UTF-8", SOSICharset::UTF8},  // with a byte-order mark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string text = Shell(std::string("iconv -f ") + c.set + " -t UTF-8 '" + (kSosi / c.file).string() + "'");
        if (text.rfind("\xEF\xBB\xBF", 0) == 0)
            text.erase(0, 3);
        // Split and trim as the format asks: LF, CR, CR LF; blanks only.
        std::vector<std::string> rows;
        std::string row;
        auto flush = [&] {
            const auto b = row.find_first_not_of(' ');
            const auto e = row.find_last_not_of(' ');
            const std::string t = b == std::string::npos ? "" : row.substr(b, e - b + 1);
            if (UTF8Length(t) >= 2)
                rows.push_back(t);
            row.clear();
        };
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                flush();
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
            } else {
                row += text[i];
            }
        }
        if (!row.empty())
            flush();
        SOSIReader r = ReadPath(kSosi / c.file);
        EXPECT_EQ(r.files[0].charset, c.expected);
        ASSERT_EQ(r.files[0].rows.size(), rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            ASSERT_EQ(r.files[0].rows[i], rows[i]) << "row " << i;
        EXPECT_TRUE(r.report.empty());
    }
    // The Æ of fastmerke.sos (C3 86 in UTF-8; a byte mapping first would break it).
    SOSIReader f = ReadPath(kSosi / "fastmerke.sos");
    bool ae = false;
    for (const auto& row : f.files[0].rows)
        ae |= row.find("\xC3\x86") != std::string::npos;
    EXPECT_TRUE(ae);
}

// Every upper byte of each labelled set, one per row, as iconv decodes it.
TEST(SOSIReadOracle, EveryUpperByteDecodesAsIconvDoes)
{
    if (!Have("iconv"))
        ORACLE_MISSING("iconv", "libc-bin");
    const std::pair<const char*, const char*> sets[] = {
        {"ISO8859-1", "ISO-8859-1"}, {"ISO8859-10", "ISO-8859-10"}, {"ANSI", "CP1252"}, {"DOSN8", "CP865"}};
    for (const auto& [label, set] : sets) {
        SCOPED_TRACE(label);
        std::string bytes;
        for (int b = 0x80; b <= 0xFF; ++b)
            bytes += std::string("..X ") + char(b) + "\n";
        const fs::path file = Scratch() / "upper.sos";
        std::ofstream(file, std::ios::binary) << bytes;
        // Bytes the set leaves undefined come back without their character.
        const std::string decoded = Shell(std::string("iconv -c -f ") + set + " -t UTF-8 '" + file.string() + "'");
        const std::string text = std::string(".HODE\n..TEGNSETT ") + label + "\n" + bytes;
        const SOSIReader r = ReadText(text);
        ASSERT_EQ(r.files[0].rows.size(), 2u + 128u);
        std::size_t at = 0;
        for (int b = 0x80; b <= 0xFF; ++b) {
            const std::size_t end = decoded.find('\n', at);
            ASSERT_NE(end, std::string::npos);
            const std::string want = decoded.substr(at, end - at);
            at = end + 1;
            if (want != "..X ")
                EXPECT_EQ(r.files[0].rows[std::size_t(b - 0x80 + 2)], want) << "byte " << b;
        }
    }
}

TEST(SOSIRead, OriginUnitAndCoordinatesOnTheFormatRow)
{
    SOSIReader r = ReadPath(kSosi / "punktcoordinate.sos");
    const SOSIFileData& f = r.files[0];
    EXPECT_DOUBLE_EQ(f.originX, 10000.0);
    EXPECT_DOUBLE_EQ(f.originY, 100000.0);
    EXPECT_DOUBLE_EQ(f.unit, 0.01);
    EXPECT_DOUBLE_EQ(f.minX, 569351.0);
    EXPECT_DOUBLE_EQ(f.maxY, 7034406.0);
    r.IncludeAll();
    r.ImportData();
    ASSERT_EQ(r.data.size(), 2u);
    // "..NØH 2980 11668 995" on one row is the point.
    ASSERT_EQ(r.data[0].coords.size(), 1u);
    EXPECT_NEAR(r.data[0].coords[0].x, 10116.68, 1e-9);
    EXPECT_NEAR(r.data[0].coords[0].y, 100029.80, 1e-9);
    EXPECT_NEAR(r.data[0].coords[0].z, 9.95, 1e-9);
}

TEST(SOSIRead, LastObjectWithoutEndRowIsRead)
{
    SOSIReader r = ReadPath(kSosi / "testfile_issue4.sos");
    r.IncludeAll();
    r.lineDistance = 0.0;
    r.ImportData();
    // The surface's single plain reference removes curve 119 as a curve of its
    // own; the surface keeps it as its ring.
    ASSERT_EQ(r.data.size(), 1u);
    EXPECT_EQ(r.data[0].keyword, ".FLATE");
    ASSERT_EQ(r.data[0].rings.size(), 1u);
    EXPECT_EQ(r.data[0].rings[0].size(), 16u);  // 15 points and the copy closing the moved first one
    EXPECT_NEAR(r.data[0].rings[0][5].x, 437381.94, 1e-6);
    EXPECT_NEAR(r.data[0].rings[0][5].y, 6438590.72, 1e-6);
}

// ---- hand-written files ----

std::string Sosi(const std::string& body, const std::string& header = "...ORIGO-NØ 0 0\n...ENHET 0.01\n")
{
    return ".HODE\n..TEGNSETT UTF-8\n..TRANSPAR\n" + header + body + ".SLUTT\n";
}

TEST(SOSIRead, RowsLineEndsAndWords)
{
    const std::string lf = ".HODE\n..OBJTYPE\nx\n.PUNKT 1:\n..NØ\n1 2\n\n";
    std::string crlf, cr;
    for (char c : lf) {
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        cr += c == '\n' ? '\r' : c;
    }
    const auto a = DecodeSOSIBytes(reinterpret_cast<const std::uint8_t*>(lf.data()), lf.size()).rows;
    EXPECT_EQ(a, DecodeSOSIBytes(reinterpret_cast<const std::uint8_t*>(crlf.data()), crlf.size()).rows);
    EXPECT_EQ(a, DecodeSOSIBytes(reinterpret_cast<const std::uint8_t*>(cr.data()), cr.size()).rows);
    EXPECT_EQ(a.size(), 5u);  // "x" and the empty rows are dropped
    EXPECT_EQ(a[4], "1 2");
    const auto w = SOSIWords("  ..NØ   1\t2  3 ");
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[1], "1\t2");
}

// The file is read in blocks: rows, characters, CR LF pairs, the byte-order
// mark and the label cut anywhere by a block's end decode as from one block.
TEST(SOSIRead, BlockEndsCutNothing)
{
    auto same = [](const std::string& bytes, std::size_t block) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
        const SOSIText whole = DecodeSOSIBytes(p, bytes.size());
        const SOSIText cut = DecodeSOSIBytes(p, bytes.size(), block);
        EXPECT_EQ(cut.charset, whole.charset) << "block " << block;
        EXPECT_EQ(cut.notes, whole.notes) << "block " << block;
        EXPECT_TRUE(cut.rows == whole.rows) << "block " << block;
    };
    const std::string small[] = {
        // UTF-8 letters of two, three and four bytes; CR LF, CR and LF.
        ".HODE\r\n..TEGNSETT ISO8859-10\r\n.PUNKT 1:\r\n..OBJTYPE HøydeÆ€𝄞kurve\r\n..NØ\r1 2\n\n.SLUTT",
        // Not UTF-8: the label decides; it sits across several blocks.
        ".HODE\r\n   ..TEGNSETT     ISO8859-10   \r\n.PUNKT 1:\r\n..OBJTYPE H\xF8ydekurve\r\n..N\xD8\r\n1 2\r\n",
        // A byte-order mark, a false label and an unknown one.
        "\xEF\xBB\xBF.HODE\n..TEGNSETT ISO8859-1\n..OBJTYPE \xC3\x86\xE2\x82\xAC\n",
        "\xEF\xBB\xBF.HODE\n..TEGNSETT UTF-8\n..OBJTYPE \xF8\xC3\n",
        ".HODE\n..TEGNSETT EBCDIC\n..OBJTYPE \x9B\x86 \xE6\n",
        // A letter cut short by the end of the file; a CR as the last byte.
        ".HODE\n..OBJTYPE abc\xE2\x82",
        ".HODE\n..OBJTYPE abc\r",
    };
    for (const std::string& bytes : small) {
        SCOPED_TRACE(bytes);
        for (std::size_t block = 16; block <= bytes.size() + 1; ++block)
            same(bytes, block);
    }
    // Every sample file, with a row longer than many blocks in one of them.
    for (const auto& entry : fs::directory_iterator(kSosi)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".sos" && ext != ".SOS")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        const std::string bytes = Slurp(entry.path());
        for (std::size_t block : {16, 17, 61, 4096})
            same(bytes, block);
    }
    same(".HODE\n..STRENG \"" + std::string(5000, '\xE6') + "\"\n.SLUTT\n", 16);
}

// Lists of points share large chunks: blocks never overlap, keep their points
// while others come and go, and a chunk is reused once all of it is given back.
TEST(SOSIRead, PointListsKeepTheirPointsInSharedChunks)
{
    std::vector<SOSICoords> lists;
    auto fill = [](SOSICoords& c, std::size_t n, double tag) {
        c.clear();
        for (std::size_t i = 0; i < n; ++i)
            c.push_back({tag, double(i), -tag});
    };
    auto intact = [](const SOSICoords& c, double tag) {
        for (std::size_t i = 0; i < c.size(); ++i)
            if (c[i].x != tag || c[i].y != double(i) || c[i].z != -tag)
                return false;
        return true;
    };
    // Sizes below, inside and above the pooled range (24 bytes a point).
    const std::size_t sizes[] = {3, 171, 1000, 5000, 21845, 30000, 200};
    for (int round = 0; round < 3; ++round) {
        for (std::size_t k = 0; k < 120; ++k) {
            lists.emplace_back();
            lists.back().reserve(sizes[k % 7]);
            fill(lists.back(), sizes[k % 7], double(lists.size()));
        }
        // Every other list goes, the rest grow past their room.
        std::vector<SOSICoords> kept;
        for (std::size_t k = 0; k < lists.size(); ++k)
            if (k % 2 == 0)
                kept.push_back(std::move(lists[k]));
        lists = std::move(kept);
        for (std::size_t k = 0; k < lists.size(); ++k) {
            const double tag = lists[k].empty() ? 0.0 : lists[k][0].x;
            lists[k].push_back({tag, double(lists[k].size()), -tag});
            ASSERT_TRUE(intact(lists[k], tag)) << "round " << round << " list " << k;
        }
    }
    lists.clear();
    SOSICoords again;
    fill(again, 1000, 7.0);
    EXPECT_TRUE(intact(again, 7.0));
}

// A reader gone holds no chunk of the pool: a list that outlives it keeps its
// points and its chunk until it goes too, and a reader that goes while another
// still reads leaves the other's lists whole.
TEST(SOSIRead, ReadersGiveTheirChunksBack)
{
    // Three curves of 400 points, 10 m apart in a zigzag, so no filter thins them
    // and each list is cut from a chunk.
    std::string body;
    for (int c = 1; c <= 3; ++c) {
        body += ".KURVE " + std::to_string(c) + ":\n..OBJTYPE Linje\n..NØ\n";
        for (int i = 0; i < 400; ++i)
            body += std::to_string(100000 * c + 1000 * (i % 2)) + " " + std::to_string(1000 * i) + "\n";
    }
    const std::string text = Sosi(body);
    auto read = [&] {
        SOSIReader r = ReadText(text);
        r.IncludeAll();
        r.ImportData();
        return r;
    };
    auto plain = [](const SOSICoords& c) {
        std::vector<std::array<double, 3>> out;
        for (const SOSIPoint3& p : c)
            out.push_back({p.x, p.y, p.z});
        return out;
    };
    SOSIMemory::LetGo();
    const std::size_t before = SOSIMemory::ChunkBytes();

    SOSICoords kept;
    std::vector<std::array<double, 3>> keptPoints;
    {
        const SOSIReader r = read();
        ASSERT_EQ(r.data.size(), 3u);
        ASSERT_EQ(r.data[1].coords.size(), 400u);
        EXPECT_GT(SOSIMemory::ChunkBytes(), before);
        kept = r.data[1].coords;
        keptPoints = plain(kept);
    }
    EXPECT_GT(SOSIMemory::ChunkBytes(), before);
    EXPECT_EQ(plain(kept), keptPoints);
    SOSICoords().swap(kept);
    EXPECT_EQ(SOSIMemory::ChunkBytes(), before);

    {
        SOSIReader a = read();
        const auto first = plain(a.data[0].coords);
        read();  // a second reader comes and goes
        EXPECT_EQ(plain(a.data[0].coords), first);
        for (int i = 0; i < 2000; ++i)
            a.data[2].coords.push_back({double(i), 1.0, 2.0});
        EXPECT_EQ(plain(a.data[0].coords), first);
        EXPECT_EQ(a.data[2].coords[2399].x, 1999.0);
    }
    EXPECT_EQ(SOSIMemory::ChunkBytes(), before);
}

TEST(SOSIRead, HeaderValuesFirstOccurrenceCounts)
{
    SOSIReader r = ReadText(Sosi("", "...ORIGO-ØN 300 600\n...ENHET 0.01\n...ENHET 5\n...ENHET-H 0.001\n"
                                     "...MIN-NØ 1 2\n...MAX-NØ 3 4\n...ORIGO-NØ 9 9\n"));
    const auto& f = r.files[0];
    EXPECT_DOUBLE_EQ(f.originX, 300);
    EXPECT_DOUBLE_EQ(f.originY, 600);
    EXPECT_DOUBLE_EQ(f.unit, 0.01);
    EXPECT_DOUBLE_EQ(f.minX, 2);
    EXPECT_DOUBLE_EQ(f.maxY, 3);
}

TEST(SOSIRead, PrimitiveRowsAndTypes)
{
    struct Case {
        const char* keyword;
        short type;
    } cases[] = {{".PUNKT", 0}, {".SVERM", 1}, {".LINJE", 2}, {".KURVE", 3}, {".BUE", 4},
                 {".BUEP", 5},  {".SIRKEL", 6}, {".SIRKELP", 7}, {".BEZIER", 8}, {".TEKST", 9},
                 {".FLATE", 10}, {".SLUTT", -1}, {".SYMBOL", -1}, {".TESTPUNKT", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SOSITypeOfKeyword(c.keyword), c.type) << c.keyword;

    SOSIReader r = ReadText(Sosi(".KURVE 12:\n..NØ\n1 2\n..KURVE 13:\n.PUNKT 5:\n..OBJTYPE Bygning\n..NØ\n1 2\n"));
    const auto& p = r.files[0].prims;
    ASSERT_EQ(p.size(), 3u);  // the two-dot row is no primitive; .SLUTT is
    EXPECT_EQ(p[0].keyword, ".KURVE");
    EXPECT_EQ(p[0].number, "12");
    EXPECT_EQ(p[0].typeCode, 3);
    // No object type of its own: it does not take the next primitive's.
    EXPECT_EQ(p[0].objType, "");
    EXPECT_EQ(p[1].objType, "Bygning");
    EXPECT_EQ(p[2].typeCode, -1);
    EXPECT_EQ(p[0].lastRow + 1, p[1].firstRow);
}

TEST(SOSIRead, TerrainTypesWhateverTheLetterBecame)
{
    for (const char* t : {"Høydekurve", "H\xC3\xB8ydekurve", "H?ydekurve", "Hoydekurve", "ElvBekk", "Innsjøkant",
                          "VegkantAvkjørsel", "Veggrøftåpen"})
        EXPECT_TRUE(SOSIIsTerrainType(t)) << t;
    for (const char* t : {"høydekurve", "Bygning", "ydekurve", "Elvbekk"})
        EXPECT_FALSE(SOSIIsTerrainType(t)) << t;
}

TEST(SOSIRead, CharacterSetsWithoutAndAgainstTheirLabels)
{
    struct Case {
        std::string bytes;
        std::string row;  // the decoded object-type row
        bool note;
    };
    const Case cases[] = {
        // DOS Nordic bytes without a label: the ten-byte mapping.
        {".HODE\n.PUNKT 1:\n..OBJTYPE H\x9B" "ydekurve\x86\n", "..OBJTYPE Høydekurveå", false},
        // ISO 8859-1 with an æ (not mapped): the row is no UTF-8, so the platform set.
        {".HODE\n.PUNKT 1:\n..OBJTYPE \xE6\xF8\n", "..OBJTYPE æø", false},
        // DOSN8 labelled: the whole code page.
        {".HODE\n..TEGNSETT DOSN8\n.PUNKT 1:\n..OBJTYPE \x91\x92\x9B\x9D\x86\x8F\x81\n", "..OBJTYPE æÆøØåÅü", false},
        // ISO 8859-10 labelled.
        {".HODE\n..TEGNSETT ISO8859-10\n.PUNKT 1:\n..OBJTYPE \xE6\xF8\xBF\n", "..OBJTYPE æøŋ", false},
        // ANSI labelled.
        {".HODE\n..TEGNSETT ANSI\n.PUNKT 1:\n..OBJTYPE \x80\xE6\n", "..OBJTYPE €æ", false},
        // An unknown label: guessed, with a report line.
        {".HODE\n..TEGNSETT EBCDIC\n.PUNKT 1:\n..OBJTYPE \xF8\n", "..OBJTYPE ø", true},
        // Invalid bytes under a UTF-8 label: guessed, with a report line.
        {".HODE\n..TEGNSETT UTF-8\n.PUNKT 1:\n..OBJTYPE \xF8\xC3\n", "..OBJTYPE øÃ", true},
        // A byte-order mark wins over the label.
        {"\xEF\xBB\xBF.HODE\n..TEGNSETT ISO8859-1\n.PUNKT 1:\n..OBJTYPE \xC3\x86\n", "..OBJTYPE Æ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        SOSIReader r = ReadText(c.bytes);
        const auto& rows = r.files[0].rows;
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[rows.size() - 1], c.row);
        EXPECT_EQ(!r.report.empty(), c.note);
    }
}

TEST(SOSIRead, CoordinatesUnitsAndHeights)
{
    SOSIReader r = ReadText(Sosi(".PUNKT 1:\n..OBJTYPE A\n..NØH\n6600 3000 1234\n"
                                 ".KURVE 2:\n..OBJTYPE A\n..HØYDE 12.5\n..NØ\n6600 3000\n6700 3100 ...KP 1\n"
                                 ".KURVE 3:\n..OBJTYPE A\n...ENHET 1\n..NØ\n10 20\nx 1\n.. 4 5\n30 40 !note\n"));
    r.IncludeAll();
    r.lineDistance = 0.0;
    r.ImportData();
    ASSERT_EQ(r.data.size(), 3u);
    EXPECT_NEAR(r.data[0].coords[0].x, 30, 1e-9);
    EXPECT_NEAR(r.data[0].coords[0].y, 66, 1e-9);
    EXPECT_NEAR(r.data[0].coords[0].z, 12.34, 1e-9);
    ASSERT_EQ(r.data[1].coords.size(), 2u);
    EXPECT_NEAR(r.data[1].coords[1].x, 31, 1e-9);
    EXPECT_DOUBLE_EQ(r.data[1].coords[1].z, 12.5);
    // The object's own unit; rows that are no numbers give nothing.
    ASSERT_EQ(r.data[2].coords.size(), 2u);
    EXPECT_DOUBLE_EQ(r.data[2].coords[1].x, 40);
}

TEST(SOSIRead, HeightsOnlyDropsFlatAndDegenerate)
{
    SOSIReader r = ReadText(Sosi(".KURVE 1:\n..OBJTYPE Høydekurve\n..NØ\n1 2\n3 4\n"
                                 ".KURVE 2:\n..OBJTYPE Høydekurve\n..NØH\n1 2 300\n1 2 300\n"
                                 ".KURVE 3:\n..OBJTYPE Høydekurve\n..HØYDE 40\n..NØ\n100 200\n300 400\n"),
                            0);
    r.heightsOnly = true;
    r.lineDistance = 0.0;
    r.IncludeAll();
    r.ImportData();
    ASSERT_EQ(r.data.size(), 1u);
    EXPECT_EQ(r.data[0].number, "3");
    EXPECT_DOUBLE_EQ(r.data[0].coords[0].z, 40);
}

TEST(SOSIRead, ContourLevelFilter)
{
    std::string body;
    for (int z : {100, 102, 105, 110, 111}) {
        const std::string n = std::to_string(z);
        body += ".KURVE " + n + ":\n..OBJTYPE Høydekurve\n..HØYDE " + n + "\n..NØ\n" + n + "00 0\n" + n + "00 900\n";
    }
    struct Case {
        double low, high, step;
        std::vector<std::string> kept;
    } cases[] = {
        {100, 110, 5, {"100", "105", "110"}},
        {100, 110, -5, {"100", "105", "110"}},  // a negative step counts by its size
        {100, 110, 1e-300, {"100", "102", "105", "110"}},  // no step: the range
        {100, 111, 0, {"100", "102", "105", "110", "111"}},  // the data's own range: nothing goes
        {112, 100, 5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        SOSIReader r = ReadText(Sosi(body), 0);
        r.heightsOnly = true;
        r.IncludeAll();
        r.ImportData();
        r.ComputeBox();
        EXPECT_EQ(r.constantCurves, 5);
        EXPECT_DOUBLE_EQ(r.lowestLevel, 100);
        EXPECT_DOUBLE_EQ(r.highestLevel, 111);
        r.contourFilterOn = true;
        r.lowestLevel = c.low;
        r.highestLevel = c.high;
        r.levelStep = c.step;
        r.FilterKurve();
        std::vector<std::string> kept;
        for (const auto& d : r.data)
            kept.push_back(d.number);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST(SOSIRead, PolylineAndRingThinning)
{
    using P = SOSIPoint3;
    SOSICoords line = {{0, 0, 0}, {10, 0, 0}, {10.05, 0, 0}, {20.05, 0, 0}};
    EXPECT_TRUE(SOSIReader::FilterPolyline(line, 0.1));
    ASSERT_EQ(line.size(), 3u);
    EXPECT_DOUBLE_EQ(line[1].x, 10.05);  // B goes
    SOSICoords first = {{0, 0, 0}, {0.05, 0, 0}, {10, 0, 0}, {20, 0, 0}};
    SOSIReader::FilterPolyline(first, 0.1);
    EXPECT_DOUBLE_EQ(first[0].x, 0.05);  // an open line's first point can go
    SOSICoords ring = {{0, 0, 0}, {0.05, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}};
    SOSIReader::FilterPolyline(ring, 0.1);
    ASSERT_EQ(ring.size(), 4u);
    EXPECT_DOUBLE_EQ(ring[0].x, 0);  // a ring keeps its first point
    EXPECT_DOUBLE_EQ(ring[1].x, 10);
    SOSICoords tiny = {{0, 0, 0}, {0.01, 0, 0}};
    EXPECT_TRUE(SOSIReader::FilterPolyline(tiny, 0.1));  // the last point always stays
    SOSICoords one = {{0, 0, 0}};
    EXPECT_FALSE(SOSIReader::FilterPolyline(one, 0.1));
}

TEST(SOSIRead, SwarmAndPointFilters)
{
    const std::string body = ".SVERM 1:\n..OBJTYPE S\n..NØ\n0 0\n0 5\n500 0\n";
    for (double d : {0.1, 0.0}) {
        SOSIReader r = ReadText(Sosi(body));
        r.pointDistance = d;
        r.IncludeAll();
        r.ImportData();
        ASSERT_EQ(r.data.size(), 1u);
        EXPECT_EQ(r.data[0].coords.size(), d > 0 ? 2u : 3u);
    }
    // Points closer than the distance to a stored point go, later swarm points too.
    SOSIReader r = ReadText(Sosi(".PUNKT 1:\n..OBJTYPE P\n..NØ\n0 0\n.PUNKT 2:\n..OBJTYPE P\n..NØ\n5 5\n"
                                 ".SVERM 3:\n..OBJTYPE P\n..NØ\n0 3\n900 900\n"));
    r.pointDistance = 0.1;
    r.IncludeAll();
    r.ImportData();
    ASSERT_EQ(r.data.size(), 2u);
    EXPECT_EQ(r.data[1].coords.size(), 1u);
}

// The spline filter as first written: the chain padded with its ends, the
// shortest chord between anchors (1, 4, 7 ...) found by a scan each time and
// its first anchor erased with the points beside it.
SOSICoords SplineFilteredByScans(SOSICoords cos, double d)
{
    SOSICoords p{cos.front()};
    p.insert(p.end(), cos.begin(), cos.end());
    p.push_back(cos.back());
    while (p.size() > 8) {
        double best = std::numeric_limits<double>::infinity();
        std::size_t at = 0;
        for (std::size_t i = 1; i + 3 < p.size(); i += 3) {
            const double dx = p[i + 3].x - p[i].x, dy = p[i + 3].y - p[i].y;
            const double len = std::sqrt(dx * dx + dy * dy);
            if (len < best) {
                best = len;
                at = i;
            }
        }
        if (!(best < d))
            break;
        p.erase(p.begin() + long(at) - 1, p.begin() + long(at) + 2);
    }
    return SOSICoords(p.begin() + 1, p.end() - 1);
}

TEST(SOSIRead, SplineFilterInOnePassAgreesWithRepeatedScans)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        const std::size_t n = 1 + rng() % 40;
        SOSICoords c;
        for (std::size_t k = 0; k < n; ++k)  // few distinct lengths: ties are common
            c.push_back({double(rng() % 5), double(rng() % 5), double(k)});
        if (round % 7 == 0)
            c[rng() % n].x = std::numeric_limits<double>::quiet_NaN();
        const double d = round % 11 == 0 ? 0.0 : 0.5 + double(rng() % 8);
        SOSICoords fast = c;
        const bool kept = SOSIReader::FilterSpline(fast, d);
        const SOSICoords slow = SplineFilteredByScans(c, d);
        ASSERT_EQ(fast.size(), slow.size()) << round;
        for (std::size_t k = 0; k < fast.size(); ++k)
            ASSERT_EQ(fast[k].z, slow[k].z) << round << " at " << k;
        EXPECT_EQ(kept, slow.size() > 3);
    }
    // Long chains whose chords spread over several orders of magnitude and
    // double back now and then: the queue's order must hold across all the
    // bits of a length, not only among a few small integers.
    for (int round = 0; round < 6; ++round) {
        const std::size_t n = 500 + rng() % 2500;
        std::uniform_real_distribution<double> step(-1.0, 1.0), scale(-3.0, 3.0);
        SOSICoords c;
        double x = 0.0, y = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            const double s = std::pow(10.0, scale(rng));
            x += s * (round % 2 == 0 ? std::fabs(step(rng)) : step(rng));
            y += s * step(rng);
            c.push_back({x, y, double(k)});
        }
        const double d = round % 3 == 0 ? 1e9 : std::pow(10.0, scale(rng));
        SOSICoords fast = c;
        const bool kept = SOSIReader::FilterSpline(fast, d);
        const SOSICoords slow = SplineFilteredByScans(c, d);
        ASSERT_EQ(fast.size(), slow.size()) << round;
        for (std::size_t k = 0; k < fast.size(); ++k)
            ASSERT_EQ(fast[k].z, slow[k].z) << round << " at " << k;
        EXPECT_EQ(kept, slow.size() > 3);
    }
}

TEST(SOSIRead, ArcsFromRadiusAndThreePoints)
{
    auto bue = [](double r) {
        SOSIData d;
        d.typeCode = kSOSIBue;
        d.coords = {{0, 0, 0}, {2, 0, 0}};
        d.radius = r;
        return d;
    };
    SOSIArc arc;
    ASSERT_TRUE(SOSIReader::ArcFromBUE(bue(1), arc));
    EXPECT_NEAR(arc.cx, 1, 1e-12);
    EXPECT_NEAR(arc.cy, 0, 1e-12);
    ASSERT_TRUE(SOSIReader::ArcFromBUE(bue(-2), arc));
    EXPECT_NEAR(arc.cx, 1, 1e-12);
    EXPECT_NEAR(arc.cy, -std::sqrt(3.0), 1e-12);
    // The drawn arc and the sampled one are the same: it ends where the data ends.
    for (double r : {2.0, -2.0, 1.0, -1.0, 5.0}) {
        ASSERT_TRUE(SOSIReader::ArcFromBUE(bue(r), arc));
        const auto pts = arc.Points(36);
        EXPECT_NEAR(pts.front().x, 0, 1e-9);
        EXPECT_NEAR(pts.back().x, 2, 1e-9);
        EXPECT_NEAR(pts.back().y, 0, 1e-9);
        EXPECT_LE(std::fabs(arc.sweep), std::numbers::pi + 1e-12);
        // +R and -R bulge to opposite sides.
        EXPECT_EQ(pts[18].y < 0, r > 0) << r;
    }
    // A radius that cannot reach both ends is refused.
    EXPECT_FALSE(SOSIReader::ArcFromBUE(bue(0.5), arc));
    EXPECT_FALSE(SOSIReader::ArcFromBUE(bue(0), arc));
    // A BUEP that runs across angle 0 stays the arc through its middle point.
    SOSIData p;
    p.typeCode = kSOSIBueP;
    p.coords = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}};
    ASSERT_TRUE(SOSIReader::ArcFromBUE(p, arc));
    EXPECT_NEAR(arc.sweep, std::numbers::pi, 1e-12);
    const auto pts = arc.Points(2);
    EXPECT_NEAR(pts[1].x, 1, 1e-12);
    // Through the file: a BUE short of its chord is not stored, and counted.
    SOSIReader r = ReadText(Sosi(".BUE 1:\n..OBJTYPE B\n..RADIUS 0.5\n..NØ\n0 0\n0 200\n"
                                 ".BUE 2:\n..OBJTYPE B\n..RADIUS -1\n..NØ\n0 0\n0 200\n"));
    r.IncludeAll();
    r.ImportData();
    EXPECT_EQ(r.data.size(), 1u);
    EXPECT_EQ(r.rejectedArcs, 1);
}

TEST(SOSIRead, CirclesSplinesAndTexts)
{
    SOSIReader r = ReadText(Sosi(".SIRKEL 1:\n..OBJTYPE C\n..RADIUS 5\n..NØ\n1000 2000\n"
                                 ".SIRKELP 2:\n..OBJTYPE C\n..NØ\n0 100\n100 0\n0 -100\n"
                                 ".BEZIER 3:\n..OBJTYPE C\n..NØ\n0 0\n0 100\n100 100\n100 0\n"
                                 ".TEKST 4:\n..OBJTYPE T\n..STRENG \"Valbjørg- \"\n..STRENG  andre linje\n..NØ\n5 5\n"
                                 ".SIRKELP 5:\n..OBJTYPE C\n..NØ\n0 100\n100 0\n"),
                            2);
    r.IncludeAll();
    r.ImportData();
    ASSERT_EQ(r.data.size(), 4u);  // the SIRKELP of two points is dropped
    SOSIArc arc;
    ASSERT_TRUE(SOSIReader::CircleOf(r.data[0], arc));
    EXPECT_DOUBLE_EQ(arc.r, 5);
    EXPECT_DOUBLE_EQ(arc.cx, 20);
    EXPECT_DOUBLE_EQ(arc.cy, 10);
    ASSERT_TRUE(SOSIReader::CircleOf(r.data[1], arc));
    EXPECT_NEAR(arc.r, 1.0, 1e-12);
    EXPECT_NEAR(arc.cx, 0, 1e-12);
    // The one-segment Bezier from (0,0) by (1,0), (1,1) to (0,1): symmetric, by arc length.
    const auto s = SOSIReader::SplineCosByNSubs(r.data[2], 2);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_NEAR(s[1].x, 0.75, 1e-3);
    EXPECT_NEAR(s[1].y, 0.5, 1e-3);
    SOSICoords anchors;
    std::vector<SOSIBezierDir> dirs;
    SOSIReader::SplineFromBEZIER(r.data[2], anchors, dirs);
    ASSERT_EQ(anchors.size(), 2u);
    EXPECT_DOUBLE_EQ(dirs[0].outX, 1);
    EXPECT_DOUBLE_EQ(dirs[1].inY, 1);
    ASSERT_EQ(r.data[3].texts.size(), 2u);
    EXPECT_EQ(r.data[3].texts[0], "Valbjørg-");
    EXPECT_EQ(r.data[3].texts[1], "andre linje");
    r.ComputeBox();
    EXPECT_NEAR(r.box[0], -1, 1e-9);
    EXPECT_NEAR(r.box[2], 25, 1e-9);
}

TEST(SOSIRead, SurfacesFromReferences)
{
    const std::string unit1 = "...ORIGO-NØ 0 0\n...ENHET 1\n";
    const std::string curves = ".KURVE 1:\n..OBJTYPE K\n..NØH\n0 0 5\n0 100 6\n"
                               ".KURVE 2:\n..OBJTYPE K\n..NØH\n0 100 6\n100 100 0\n0 0 5\n"
                               ".KURVE 3:\n..OBJTYPE K\n..NØ\n10 10\n10 20\n20 20\n10 10\n";
    {
        SOSIReader r = ReadText(Sosi(curves + ".FLATE 9:\n..OBJTYPE F\n..REF :1 :2 (:-3)\n..NØ\n5 5\n", unit1));
        r.lineDistance = 0.0;
        r.IncludeAll();
        r.ImportData();
        ASSERT_EQ(r.data.size(), 4u);  // curves stay: no plain group at the end
        const SOSIData& f = r.data[3];
        ASSERT_EQ(f.rings.size(), 2u);
        ASSERT_EQ(f.rings[0].size(), 5u);  // the moved first point is closed by its copy
        // A height of 0 on the outer ring takes the lowest height.
        EXPECT_DOUBLE_EQ(f.rings[0][2].z, 5);
        // The ends are told apart: the higher one moves a ten-thousandth of its segment.
        EXPECT_NE(f.rings[0].front().x, 0.0);
        // The island is curve 3 reversed.
        EXPECT_DOUBLE_EQ(f.rings[1][1].x, 20);
        EXPECT_DOUBLE_EQ(f.rings[1][1].y, 20);
    }
    {
        SOSIReader r = ReadText(Sosi(curves + ".FLATE 9:\n..OBJTYPE F\n..REF :1\n:2 :77\n..NØ\n5 5\n"));
        r.IncludeAll();
        r.ImportData();
        ASSERT_EQ(r.data.size(), 2u);  // curves 1 and 2 are the plain boundary; 77 does not exist
        EXPECT_EQ(r.data[1].rings.size(), 1u);
    }
    {
        // Plain references remove only the same file's curves.
        SOSIReader r;
        const std::string a = Sosi(curves);
        const std::string b = Sosi(".FLATE 9:\n..OBJTYPE F\n..REF :1 :2\n..NØ\n5 5\n");
        r.AddFile("a.sos", reinterpret_cast<const std::uint8_t*>(a.data()), a.size());
        r.AddFile("b.sos", reinterpret_cast<const std::uint8_t*>(b.data()), b.size());
        r.IncludeAll();
        r.ImportData();
        EXPECT_EQ(r.data.size(), 4u);
    }
}

TEST(SOSIRead, ObjectModeJoinsCurvesAndKeepsSeparatorsThroughTheOrigin)
{
    SOSIReader r = ReadText(Sosi(".KURVE 1:\n..OBJTYPE K\n..NØ\n0 0\n0 100\n"
                                 ".KURVE 2:\n..OBJTYPE K\n..NØ\n0 100\n0 200\n"
                                 ".KURVE 3:\n..OBJTYPE K\n..NØ\n900 900\n900 1000\n",
                                 "...ORIGO-NØ 600 500\n...ENHET 0.01\n"),
                            1);
    r.lineDistance = 0.0;
    r.IncludeAll();
    r.ImportData();
    ASSERT_EQ(r.data.size(), 2u);
    ASSERT_EQ(r.data[0].coords.size(), 5u);
    EXPECT_TRUE(IsSOSISeparator(r.data[0].coords[2]));
    EXPECT_DOUBLE_EQ(r.data[0].coords[0].x, 500);
    EXPECT_DOUBLE_EQ(r.data[0].coords[4].x, 502);
}

// Curves whose east coordinate passes 1.2e8 (millimetre cells past 1.2e11)
// joined in object mode: the joining's cell hash is mixed without a signed
// overflow.
TEST(SOSIRead, FarCurvesJoinWithDefinedCellHashes)
{
    SOSIReader r = ReadText(".KURVE 1:\n..N\xD8\n0 200000000\n0 0\n.KURVE 2:\n..N\xD8\n0 200000000\n5 5\n", 1);
    r.lineDistance = 0.0;
    r.IncludeAll();
    r.ImportData();
    ASSERT_EQ(r.data.size(), 1u);
    EXPECT_EQ(r.data[0].coords.size(), 5u);  // curve 2 after the separator
}

TEST(SOSIRead, HostileInputStaysBounded)
{
    // A 50 MB row, a reference to itself, missing numbers, huge and odd numbers.
    std::string big = Sosi(".KURVE 1:\n..OBJTYPE K\n..NØ\n1 2\n3 4\n");
    big.insert(big.find(".KURVE"), "..X " + std::string(50u << 20, 'a') + "\n");
    SOSIReader r = ReadText(big);
    r.IncludeAll();
    r.ImportData();
    EXPECT_EQ(r.data.size(), 1u);
    SOSIReader q = ReadText(Sosi(".FLATE 1:\n..OBJTYPE F\n..REF :1 :1 (:2)\n..NØ\n1 1\n"
                                 ".FLATE 2:\n..OBJTYPE F\n..REF :1 (:\n..NØ\n1e999 nan\ninf 1\n1e300 1e300\n"));
    q.IncludeAll();
    q.ImportData();
    for (const auto& d : q.data)
        EXPECT_TRUE(d.rings.empty());
    double v = 0;
    EXPECT_FALSE(SOSINumber("nan", v));
    EXPECT_FALSE(SOSINumber("1e999", v));
    EXPECT_TRUE(SOSINumber("1,5", v));
    EXPECT_DOUBLE_EQ(v, 1.5);
}

// Whole numbers are read straight, the rest by the general reading: both give
// the same, and a coordinate row reads alike whichever way its words go.
TEST(SOSIRead, NumbersWholeOrNot)
{
    const std::pair<const char*, double> numbers[] = {
        {"660000123", 660000123.0}, {"-42", -42.0},  {"007", 7.0},
        {"123456789012345", 123456789012345.0},  // 15 digits
        {"12345678901234567", 12345678901234567.0}, {"+5", 5.0}, {"2.50", 2.5}, {"-3,25", -3.25}};
    for (const auto& [word, want] : numbers) {
        double v = 0;
        EXPECT_TRUE(SOSINumber(word, v)) << word;
        EXPECT_EQ(v, want) << word;
    }
    double v = 0;
    EXPECT_TRUE(SOSINumber("-0", v));
    EXPECT_TRUE(std::signbit(v));
    for (const char* word : {"", "-", " 5", "5 ", "12a", "1-2", "--5"})
        EXPECT_FALSE(SOSINumber(word, v)) << "'" << word << "'";
    SOSIReader r = ReadText(Sosi(".KURVE 1:\n..OBJTYPE A\n..NØH\n100 200 300\n100 200 3.5\n1.5 200 300 ...KP 1\n"
                                 "100 200\n100\t200 300\n-100 -200 -300\n"));
    r.IncludeAll();
    r.lineDistance = 0.0;
    r.ImportData();
    ASSERT_EQ(r.data.size(), 1u);
    const auto& c = r.data[0].coords;
    ASSERT_EQ(c.size(), 4u);  // the row without its height and the one with a tab give nothing
    EXPECT_DOUBLE_EQ(c[0].z, 3.0);
    EXPECT_DOUBLE_EQ(c[1].z, 0.035);
    EXPECT_DOUBLE_EQ(c[2].y, 0.015);
    EXPECT_DOUBLE_EQ(c[3].x, -2.0);
}

}  // namespace
