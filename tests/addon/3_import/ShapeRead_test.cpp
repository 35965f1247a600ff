// The shapefile reader against the shared sample files, with shapelib's own
// dump tool and pyshp as the independent readings, and hand-built files for
// the malformed cases none of the samples has.
#include "addon/3_import/shape/ShapeRead.hpp"
#include "tests/addon/3_import/ShapeOracle.hpp"

#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ShapeOracle;

TEST(ShapeReadOracle, EverySampleAgreesWithShpdump)
{
    if (!HaveTool("shpdump"))
        ORACLE_MISSING("shpdump", "shapelib");
    const auto files = SampleFiles(".shp");
    ASSERT_FALSE(files.empty());
    const std::regex shapeLine(R"(Shape:(\d+) \(([^)]*)\)\s+nVertices=(\d+), nParts=(\d+))");
    int compared = 0;
    for (const auto& p : files) {
        SCOPED_TRACE(p.string());
        const std::string dump = Shell("shpdump -validate '" + p.string() + "' 2>&1");
        GISCls gis;
        const auto bytes = Bytes(p);
        const SHPReadResult res = gis.ReadSHPBytes(bytes.data(), bytes.size());
        if (dump.find("Unable to open") != std::string::npos || dump.find("read failed") != std::string::npos ||
            dump.find("rror") != std::string::npos)
            continue;  // shapelib refuses it (no index, damaged): covered by the hand cases
        std::vector<std::pair<int, int>> expected;  // vertices, parts per shape
        for (std::sregex_iterator it(dump.begin(), dump.end(), shapeLine), end; it != end; ++it)
            expected.emplace_back(std::stoi((*it)[3]), std::stoi((*it)[4]));
        if (expected.empty()) {
            EXPECT_EQ(res, SHPReadResult::NoShapes);
            continue;
        }
        ASSERT_EQ(res, SHPReadResult::Ok);
        EXPECT_FALSE(gis.truncated);
        // 3dpoints.shx states 8 shapes, yet the main file holds 22 sound records,
        // as many as its table has rows: the reader follows the main file.
        if (p.filename() == "3dpoints.shp") {
            EXPECT_EQ(gis.RecordCount(), 22u);
            continue;
        }
        ASSERT_EQ(gis.RecordCount(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const GISRecord r = gis.Record(i);
            EXPECT_EQ(int(gis.Points(r).size()), expected[i].first) << "shape " << i;
            EXPECT_EQ(int(gis.PartStarts(r).size()), expected[i].second) << "shape " << i;
            if (SHPTypeHasZ(r.shapeType)) {
                EXPECT_EQ(gis.Z(r).size(), gis.Points(r).size());
            }
        }
        ++compared;
    }
    EXPECT_GE(compared, 30);
}

TEST(ShapeReadOracle, NamedSamples)
{
    struct Case {
        const char* file;
        std::size_t records;
        std::size_t nulls;
        std::size_t points;
    };
    const Case cases[] = {
        // Z points without their optional measures: the last one must not be lost.
        {"shapelib/masspntz.shp", 815, 0, 815},
        {"shapelib/csah.shp", 124, 24, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = Bytes(kShp / c.file);
        if (bytes.empty())
            GTEST_SKIP() << "sample data missing";
        GISCls gis;
        ASSERT_EQ(gis.ReadSHPBytes(bytes.data(), bytes.size()), SHPReadResult::Ok);
        EXPECT_EQ(gis.RecordCount(), c.records);
        std::size_t nulls = 0, points = 0;
        for (std::size_t i = 0; i < gis.RecordCount(); ++i) {
            // Null shapes keep their place, so a record's number stays its table row + 1.
            EXPECT_EQ(gis.Record(i).recordNumber, int(i) + 1);
            nulls += gis.Record(i).shapeType == 0;
            points += gis.Record(i).shapeType == 11 ? 1 : 0;
        }
        EXPECT_EQ(nulls, c.nulls);
        if (c.points) {
            EXPECT_EQ(points, c.points);
        }
    }
}

TEST(ShapeReadOracle, PyshpOddities)
{
    const auto header = Bytes(kShp / "pyshp/root/shapetype.shp");
    const auto tooLong = Bytes(kShp / "pyshp/root/corrupt_too_long.shp");
    if (header.empty() || tooLong.empty())
        GTEST_SKIP() << "sample data missing";
    GISCls gis;
    EXPECT_EQ(gis.ReadSHPBytes(header.data(), header.size()), SHPReadResult::NoShapes);
    // Ends in a partial record header: the records before it are all read.
    ASSERT_EQ(gis.ReadSHPBytes(tooLong.data(), tooLong.size()), SHPReadResult::Ok);
    EXPECT_NE(gis.RecordCount(), 0u);
    if (!Oracles::PythonHas("shapefile"))
        ORACLE_MISSING("pyshp", "python3-pyshp");
    // pyshp also reads the main files shapelib refuses for want of their index:
    // shape by shape, its type and its counts of points and parts.
    const char* files[] = {"pyshp/root/corrupt_too_long.shp", "pyshp/root/latin1.shp", "pyshp/test/latin1.shp"};
    std::string command = Oracles::kPython + " -c 'import shapefile, sys\nfor f in sys.argv[1:]:\n"
                                             "  print(\"@\")\n"
                                             "  for s in shapefile.Reader(f).shapes(): print(s.shapeType, len(s.points), len(s.parts))'";
    for (const char* f : files)
        command += " '" + (kShp / f).string() + "'";
    std::istringstream py(Shell(command + " 2>/dev/null"));
    std::vector<std::vector<std::array<std::size_t, 3>>> theirs;
    for (std::string line; std::getline(py, line);) {
        std::array<std::size_t, 3> shape{};
        if (line == "@")
            theirs.emplace_back();
        else if (!theirs.empty() && std::istringstream(line) >> shape[0] >> shape[1] >> shape[2])
            theirs.back().push_back(shape);
    }
    ASSERT_EQ(theirs.size(), std::size(files)) << "pyshp could not read the files";
    for (std::size_t k = 0; k < theirs.size(); ++k) {
        SCOPED_TRACE(files[k]);
        const auto bytes = Bytes(kShp / files[k]);
        ASSERT_EQ(gis.ReadSHPBytes(bytes.data(), bytes.size()), SHPReadResult::Ok);
        ASSERT_EQ(gis.RecordCount(), theirs[k].size());
        for (std::size_t i = 0; i < theirs[k].size(); ++i) {
            const GISRecord r = gis.Record(i);
            EXPECT_EQ(std::size_t(r.shapeType), theirs[k][i][0]) << "shape " << i;
            EXPECT_EQ(gis.Points(r).size(), theirs[k][i][1]) << "shape " << i;
            EXPECT_EQ(gis.PartStarts(r).size(), theirs[k][i][2]) << "shape " << i;
        }
    }
}

// --- Hand-built main files for the malformed cases ---

std::vector<std::uint8_t> Header() { return MainHeader(1); }
void Point(std::vector<std::uint8_t>& b, int number, double x)
{
    PutBE(b, number);
    PutBE(b, 10);
    PutLE(b, 1);
    PutD(b, x);
    PutD(b, 2);
}
// A polyline record with the given counts and starts and as many points as fit.
void Line(std::vector<std::uint8_t>& b, int number, std::int32_t parts, std::int32_t points,
          const std::vector<std::int32_t>& starts, int storedPoints)
{
    Ring xy;
    for (int i = 0; i < storedPoints; ++i)
        xy.emplace_back(i, i);
    PolyRecord(b, number, 3, parts, points, starts, xy);
}

TEST(ShapeReadMalformed, RecordsAreBoundedAndReadingMovesOn)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::size_t records;
        std::int64_t skipped;
        bool truncated;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, auto build, std::size_t records, std::int64_t skipped, bool truncated) {
        auto b = Header();
        build(b);
        cases.push_back({what, b, records, skipped, truncated});
    };
    add("negative content length", [](auto& b) { Point(b, 1, 1); PutBE(b, 2); PutBE(b, -4); Point(b, 3, 3); }, 1, 0, true);
    add("huge content length", [](auto& b) { Point(b, 1, 1); PutBE(b, 2); PutBE(b, 0x7fffffff); }, 1, 0, true);
    add("zero content length is a null shape", [](auto& b) { PutBE(b, 1); PutBE(b, 0); Point(b, 2, 2); }, 2, 0, false);
    add("partial trailing header", [](auto& b) { Point(b, 1, 1); PutBE(b, 2); }, 1, 0, false);
    add("last record cut short", [](auto& b) { Point(b, 1, 1); Point(b, 2, 2); b.resize(b.size() - 3); }, 1, 0, true);
    add("points beyond the record", [](auto& b) { Line(b, 1, 1, 1000000, {0}, 2); Point(b, 2, 2); }, 1, 1, false);
    add("negative counts", [](auto& b) { Line(b, 1, -1, 2, {}, 2); Line(b, 2, 1, -2, {0}, 0); }, 0, 2, false);
    add("part start past the points", [](auto& b) { Line(b, 1, 2, 2, {0, 5}, 2); }, 0, 1, false);
    add("part starts falling", [](auto& b) { Line(b, 1, 3, 3, {0, 2, 1}, 3); }, 0, 1, false);
    add("first part start not 0", [](auto& b) { Line(b, 1, 1, 3, {1}, 3); }, 0, 1, false);
    add("two sound parts", [](auto& b) { Line(b, 1, 2, 4, {0, 2}, 4); }, 1, 0, false);
    add("unknown shape type", [](auto& b) { PutBE(b, 1); PutBE(b, 2); PutLE(b, 99); Point(b, 2, 2); }, 1, 1, false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GISCls gis;
        EXPECT_EQ(gis.ReadSHPBytes(c.file.data(), c.file.size()),
                  c.records || c.skipped || c.truncated ? SHPReadResult::Ok : SHPReadResult::NoShapes);
        EXPECT_EQ(gis.RecordCount(), c.records);
        EXPECT_EQ(gis.skippedRecords, c.skipped);
        EXPECT_EQ(gis.truncated, c.truncated);
    }
    GISCls gis;
    auto shortFile = Header();
    shortFile.resize(60);
    EXPECT_EQ(gis.ReadSHPBytes(shortFile.data(), shortFile.size()), SHPReadResult::Unreadable);
}

// Every record's points lie in one list shared by the file: z must stay beside
// the points when records with and without z mix, around a refused record.
TEST(ShapeReadMalformed, SharedListsStayInStep)
{
    auto b = Header();
    Point(b, 1, 5);
    Line(b, 2, 3, 3, {0, 2, 1}, 3);  // read whole, then refused for its part starts
    PutBE(b, 3);                     // a z point with its measure
    PutBE(b, 18);
    PutLE(b, 11);
    for (double v : {7.0, 8.0, 9.0, 10.0})
        PutD(b, v);
    Line(b, 4, 1, 2, {0}, 2);
    GISCls gis;
    ASSERT_EQ(gis.ReadSHPBytes(b.data(), b.size()), SHPReadResult::Ok);
    ASSERT_EQ(gis.RecordCount(), 3u);
    EXPECT_EQ(gis.skippedRecords, 1);
    const GISRecord z = gis.Record(1);
    ASSERT_EQ(gis.Points(z).size(), 1u);
    EXPECT_EQ(gis.Points(z)[0].x, 7.0);
    EXPECT_EQ(gis.Points(z)[0].y, 8.0);
    ASSERT_EQ(gis.Z(z).size(), 1u);
    EXPECT_EQ(gis.Z(z)[0], 9.0);
    EXPECT_TRUE(gis.Z(gis.Record(0)).empty());
    EXPECT_TRUE(gis.Z(gis.Record(2)).empty());
    const auto line = gis.Points(gis.Record(2));
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[1].x, 1.0);
    EXPECT_EQ(gis.PartStarts(gis.Record(2)).size(), 1u);
}

}  // namespace
