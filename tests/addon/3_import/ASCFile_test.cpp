// The grid importer: points from the header and the values, units, swap,
// no-data as a real, the near filter, every shared grid against GDAL, the
// grid and its XYZ export agreeing, and the command with its dialog.
#include "addon/3_import/asc/ASCFile.hpp"

#include "addon/3_import/text/TextFile.hpp"
#include "host/types/Report.hpp"
#include "tests/addon/3_import/ImportFixture.hpp"
#include "tests/addon/3_import/ImportOracle.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>

using namespace HostScript;
using namespace ImportOracle;

namespace {

// Three columns and two rows with the lower-left corner at (100, 200). The values start with the
// upper row, so 1 2 3 lie at y = 210 and 4 and 6 at y = 200; the no-data cell leaves five points.
const char* const kSmall = "ncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\ncellsize 10\nNODATA_value -9999\n1 2 3\n4 -9999 6\n";

// The importer's other settings, such as unit and swapXY, must be set before this call, while
// nearDistance is overwritten by the argument. A failed ASSERT leaves only this helper; the
// calling test goes on.
void Read(ASCFile::ASCFileCls& a, const std::string& bytes, double near = 0.0)
{
    a.nearDistance = near;
    std::string error;
    ASSERT_TRUE(a.ReadBytes(bytes, {}, error)) << error;
}

// The points as the importer hands them to be made, in runs of `room`.
std::vector<ImportPoint> Made(const ASCFile::ASCFileCls& a, std::size_t room = 7)
{
    std::vector<ImportPoint> all;
    std::vector<ImportPoint> space(room);
    const PointRuns runs = a.Runs();
    // An empty run ends the loop. Each run is copied out before the next call, because the same
    // space is handed over again.
    for (std::span<const ImportPoint> run; !(run = runs(space)).empty();)
        all.insert(all.end(), run.begin(), run.end());
    // EXPECT rather than ASSERT, since a function that returns a value cannot use the fatal form.
    EXPECT_EQ(all.size(), a.PointCount());
    return all;
}

TEST(ASCFile, PointsFromHeaderAndValuesWithUnitAndSwap)
{
    ASCFile::ASCFileCls a;
    Read(a, kSmall);
    // Room for two points makes the five arrive in at least three runs, so a run also has to
    // resume in the middle of a grid row.
    const auto points = Made(a, 2);
    ASSERT_EQ(points.size(), 5u);
    const std::array<double, 3> expected[] = {{100, 210, 1}, {110, 210, 2}, {120, 210, 3}, {100, 200, 4}, {120, 200, 6}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(points[i].x, expected[i][0]);
        EXPECT_EQ(points[i].y, expected[i][1]);
        EXPECT_EQ(points[i].z, expected[i][2]);
    }
    // The no-data cell is not counted as read: six cells, five points.
    EXPECT_EQ(a.pointsRead, 5);
    EXPECT_EQ(a.pointsRetained, 5);
    // The extent is ordered smallest X, smallest Y, largest X, largest Y.
    EXPECT_EQ(a.extent[0], 100);
    EXPECT_EQ(a.extent[1], 200);
    EXPECT_EQ(a.extent[2], 120);
    EXPECT_EQ(a.extent[3], 210);
    ASCFile::ASCFileCls cm;
    // Unit 1 divides by 100, heights included: 100, 210, 1 becomes 1, 2.1, 0.01.
    cm.unit = 1;
    Read(cm, kSmall);
    EXPECT_DOUBLE_EQ(Made(cm)[0].x, 1);
    EXPECT_DOUBLE_EQ(Made(cm)[0].y, 2.1);
    EXPECT_DOUBLE_EQ(Made(cm)[0].z, 0.01);
    ASCFile::ASCFileCls sw;
    sw.swapXY = true;
    Read(sw, kSmall);
    EXPECT_EQ(Made(sw)[0].x, 210);
    EXPECT_EQ(Made(sw)[0].y, 100);
    // The extent follows the swapped axes: its smallest X is the file's lowest Y, 200, and its
    // largest Y the file's highest X, 120.
    EXPECT_EQ(sw.extent[0], 200);
    EXPECT_EQ(sw.extent[3], 120);
}

TEST(ASCFile, KeptCellsGiveThePointsOfTheFilterAndSurviveARead)
{
    // Rows of 70 cells with no-data scattered over word boundaries: the
    // cells kept without a filter give, to the bit, what the near filter's
    // whole points hold when it drops nothing (which sorts them by X, in
    // file order among equal X). Read again, the importer holds only the
    // new grid.
    std::string grid = "ncols 70\nnrows 3\nxllcorner 0.1\nyllcorner -7.3\ncellsize 0.3\nnodata_value -1\n";
    // 210 cells less the 30 with n % 7 == 3 and the three named ones leave 177. Cells 63 and 64
    // lie on either side of a 64-bit word boundary, and 209 is the very last cell.
    for (int n = 0; n < 210; ++n)
        grid += (n % 7 == 3 || n == 63 || n == 64 || n == 209) ? "-1 " : std::to_string(n) + ".25 ";
    for (bool swap : {false, true}) {
        ASCFile::ASCFileCls kept, whole;
        kept.swapXY = whole.swapXY = swap;
        kept.unit = whole.unit = 3;
        Read(kept, grid, 0.0);
        // A near distance above zero makes the importer store whole points. At 1e-6 it is far
        // below the cell spacing, so nothing is merged.
        Read(whole, grid, 1e-6);
        // Without a filter the points list stays empty; the points are produced only while the
        // runs are drawn.
        EXPECT_TRUE(kept.points.empty());
        ASSERT_EQ(whole.points.size(), 177u);
        // One point at a time, one word's worth, and more room than the 177 points need.
        for (std::size_t room : {1, 64, 256}) {
            auto made = Made(kept, room);
            ASSERT_EQ(made.size(), 177u);
            // The sort has to be stable: cells of one column share their X, or cells of one row
            // when swapped, and must stay in file order to match the filter's list.
            std::stable_sort(made.begin(), made.end(), [](const ImportPoint& p, const ImportPoint& q) { return p.x < q.x; });
            for (std::size_t i = 0; i < made.size(); ++i)
                ASSERT_EQ(std::memcmp(&made[i], &whole.points[i], sizeof(ImportPoint)), 0) << i;
        }
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(kept.extent[k], whole.extent[k]);
        // Read again without a Reset in between: a leftover of the 177 cells would show in the
        // count.
        Read(kept, kSmall, 0.0);
        EXPECT_EQ(Made(kept).size(), 5u);
        kept.Reset();
        EXPECT_EQ(kept.PointCount(), 0u);
        EXPECT_TRUE(Made(kept).empty());
    }
}

TEST(ASCFile, TheExtentIsWhatEveryPointWidensItTo)
{
    // The extent, to the bit, as every point made widens it in turn: with
    // rows that start and end in no-data, swapped, in feet, and a row in
    // centimetres whose X run from the least negative number through two
    // -0 to +0, where the first -0 is the largest X.
    std::string gaps = "ncols 5\nnrows 3\nxllcorner 10.5\nyllcorner -20.25\ncellsize 0.7\nnodata_value -1\n"
                       "-1 1 2 3 -1\n-1 -1 4 -1 -1\n5 6 7 8 9\n";
    // In steps of the smallest subnormal double, about 4.94e-324, the corner is -60 and the cell
    // size rounds to 20, so X runs -60, -40, -20, 0. Divided by 100, -0.6 rounds to -1 step, -0.4
    // and -0.2 round to -0, and the last is +0.
    const std::string zeros = "ncols 4\nnrows 1\nxllcorner -2.9644e-322\nyllcorner 0\ncellsize 1e-322\n1 2 3 4\n";
    const struct {
        const std::string& grid;
        short unit;
        bool swap;
    } cases[] = {{gaps, 0, false}, {gaps, 3, true}, {zeros, 1, false}, {zeros, 1, true}};
    for (const auto& c : cases) {
        ASCFile::ASCFileCls a, each;
        a.unit = c.unit;
        a.swapXY = c.swap;
        Read(a, c.grid);
        // This importer reads no grid; it only gathers the extent point by point as the reference.
        each.ResetExtent();
        for (const ImportPoint& p : Made(a))
            each.Widen(p.x, p.y);
        // Bytes are compared because == takes -0 and +0 as equal and would hide a difference in
        // sign.
        EXPECT_EQ(std::memcmp(a.extent, each.extent, sizeof a.extent), 0)
            << c.unit << c.swap << ": " << a.extent[0] << " " << a.extent[1] << " " << a.extent[2] << " " << a.extent[3];
    }
    ASCFile::ASCFileCls z;
    z.unit = 1;
    Read(z, zeros);
    ASSERT_EQ(Made(z).size(), 4u);
    EXPECT_TRUE(std::signbit(Made(z)[1].x) && Made(z)[1].x == 0 && !std::signbit(Made(z)[3].x));
    // +0 is not greater than -0, so the later +0 must not replace the first -0 as the largest X.
    EXPECT_TRUE(std::signbit(z.extent[2]) && z.extent[2] == 0);
}

TEST(ASCFile, NoDataIsARealAndCentreHeadersLandLikeCornerOnes)
{
    // -9999 is a height here, because only -9999.5 means no data; a marker cut to a whole number
    // would drop the wrong cell. The centre 105 less half a cell of 10 gives the corner 100.
    ASCFile::ASCFileCls a;
    Read(a, "ncols 2\nnrows 1\nxllcenter 105\nyllcenter 205\ncellsize 10\nnodata_value -9999.5\n-9999 -9999.5\n");
    const auto points = Made(a);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].z, -9999);
    EXPECT_EQ(points[0].x, 100);
    EXPECT_EQ(points[0].y, 200);
    // Semicolons with a decimal comma, and a typed separator.
    ASCFile::ASCFileCls b;
    // With the comma as decimal mark the row holds two values, 1.5 and 2.5; taken as a separator
    // it would give four and the grid would be too long.
    b.decimalMark = 2;
    Read(b, "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1,5;2,5\n");
    ASSERT_EQ(Made(b).size(), 2u);
    EXPECT_EQ(Made(b)[1].z, 2.5);
    ASCFile::ASCFileCls c;
    c.separatorMode = 4;
    c.separator = '|';
    Read(c, "ncols 2\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n7|8\n");
    EXPECT_EQ(Made(c).size(), 2u);
}

TEST(ASCFile, NearDistanceOfOneCellMergesNeighbours)
{
    std::string grid = "ncols 4\nnrows 4\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
    for (int r = 0; r < 4; ++r)
        grid += "1 2 3 4\n";
    ASCFile::ASCFileCls a;
    // Neighbours exactly 1 apart count as near. Diagonal ones, about 1.41 apart, must go too:
    // dropping only those within a straight-line distance of 1 would leave a checkerboard of 8.
    Read(a, grid, 1.0);
    EXPECT_EQ(Made(a).size(), 4u);  // every other cell both ways
    // The count of points read is taken before the filter drops any.
    EXPECT_EQ(a.pointsRead, 16);
    ASCFile::ASCFileCls b;
    Read(b, grid, 0.0);
    EXPECT_EQ(Made(b).size(), 16u);
}

TEST(ASCFile, MalformedGridsAreRefusedWithTheirReason)
{
    // Each fault is a piece of text the error must contain. The second grid asks for 10^10 cells
    // but brings one value, so its size must be reported rather than its shortness.
    const struct {
        const char* bytes;
        const char* fault;
    } cases[] = {
        {"ncols 3\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 0\n1 2 3\n", "cellsize"},
        {"ncols 100000\nnrows 100000\nxllcorner 0\nyllcorner 0\ncellsize 1\n1\n", "2^31"},
        {"ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2 3\n", "short grid"},
        {"ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n", "long grid"},
        {"ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\nnan\n", "nan"}, {"ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n1e999\n", "not a number"},
    };
    for (const auto& c : cases) {
        ASCFile::ASCFileCls a;
        std::string error;
        EXPECT_FALSE(a.ReadBytes(c.bytes, {}, error));
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
        EXPECT_EQ(a.PointCount(), 0u);
    }
}

std::vector<std::array<double, 3>> GdalXYZ(const fs::path& file)
{
    int status = 0;
    // The quiet flag keeps progress text out of the output, which is parsed as bare numbers.
    const std::string out = Run("gdal_translate -q -of XYZ '" + file.string() + "' /vsistdout/", status);
    std::vector<std::array<double, 3>> v;
    for (const char* p = out.c_str();;) {
        std::array<double, 3> a;
        char* end = nullptr;
        int k = 0;
        for (; k < 3; ++k, p = end) {
            a[k] = std::strtod(p, &end);
            // strtod leaves end at p when it finds no number, which is how the end of the output
            // is noticed; an incomplete triple is then dropped.
            if (end == p)
                break;
        }
        if (k < 3)
            break;
        v.push_back(a);
    }
    return v;
}

TEST(ASCFile, EverySharedGridMatchesGdal)
{
    if (!fs::exists("/usr/bin/gdal_translate"))
        ORACLE_MISSING("gdal_translate", "gdal-bin");
    // The process number keeps test processes running side by side out of each other's folder.
    const fs::path tmp = fs::temp_directory_path() / ("asc_import_" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    int grids = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kData / "asc")) {
        if (entry.path().extension() != ".asc")
            continue;
        SCOPED_TRACE(entry.path().string());
        const fs::path copy = tmp / entry.path().filename();
        // GDAL works on the copy, so anything it might write beside its input stays out of the
        // shared data. Files of the same name from different folders overwrite each other here.
        fs::copy_file(entry.path(), copy, fs::copy_options::overwrite_existing);
        ASCFile::ASCFileCls a;
        Read(a, Slurp(copy));
        const auto gdal = GdalXYZ(copy);
        // GDAL lists no-data cells as well, so its count is that of the whole grid; they are taken
        // out below before points are compared.
        ASSERT_EQ(static_cast<std::int64_t>(gdal.size()), a.columns * a.rows);
        std::vector<std::array<double, 3>> valid;
        for (const auto& g : gdal)
            if (!a.hasNoData || std::fabs(g[2] - a.noData) > 1e-6 * std::max(1.0, std::fabs(a.noData)))
                valid.push_back(g);
        const auto points = Made(a, 256);
        ASSERT_EQ(points.size(), valid.size());
        const double half = a.cellSize / 2;
        const double tol = 1e-6 * std::max({1.0, std::fabs(a.lowerLeftX), std::fabs(a.lowerLeftY)});
        // Points are paired by index, which relies on both sides listing cells row by row from the
        // top.
        for (std::size_t i = 0; i < valid.size(); ++i) {
            const ImportPoint& p = points[i];
            // Points sit at the cells' lower-left corners; GDAL names centres.
            ASSERT_NEAR(p.x + half, valid[i][0], tol);
            ASSERT_NEAR(p.y + half, valid[i][1], tol);
            ASSERT_NEAR(p.z, valid[i][2], std::max(1e-3, 1e-6 * std::fabs(p.z)));
        }
        ++grids;
    }
    fs::remove_all(tmp);
    // Without a lower limit an empty data folder would pass with nothing compared.
    EXPECT_GE(grids, 15);
}

TEST(ASCFile, GridAndItsXYZExportGiveTheSamePoints)
{
    ASCFile::ASCFileCls a;
    Read(a, Slurp(kData / "asc/landlab/hugo_site.asc"));
    TextFileCls t;
    t.layout = 3;
    t.separatorMode = 3;
    t.blankCount = 1;
    // No near filter, so the text points keep their file order and can be paired with the grid's
    // by index.
    t.nearDistance = 0;
    t.ReadBytes(Slurp(kData / "xyz/derived-gdal/hugo_site_space.xyz"), {});
    std::vector<ImportPoint> xyz;
    for (const auto& p : t.points)
        if (p.z != -9999)
            xyz.push_back(p);
    const auto points = Made(a, 256);
    ASSERT_EQ(points.size(), xyz.size());
    for (std::size_t i = 0; i < xyz.size(); ++i) {
        // The export names cell centres, half a 10-unit cell from the corner. Equality is exact,
        // with no tolerance.
        ASSERT_EQ(points[i].x + 5, xyz[i].x);
        ASSERT_EQ(points[i].y + 5, xyz[i].y);
        ASSERT_EQ(points[i].z, xyz[i].z);
    }
}

class ASCImportTest : public ImportFixture {};

TEST_F(ASCImportTest, ImportsThroughTheDialogWithItsGuessAndPreview)
{
    const std::string file = Scratch("small.asc", kSmall);
    // Files, dialogs and their actions are queued first, since the import command plays them while
    // it runs.
    ExpectFiles({file});
    ExpectDialog(32577, {Act::Run([](short d) {
                             EXPECT_EQ(DGPopUpGetSelected(d, 15), 3);
                             EXPECT_TRUE(DGIsItemVisible(d, 16));
                             // The preview shows the first point of each grid row, not the first
                             // two points: its second line has height 4, not 2.
                             EXPECT_EQ(DGListGetItemCount(d, 6), 2);
                             EXPECT_EQ(DGListGetTabItemText(d, 6, 1, 2).ToCStr(GS::CC_UTF8), std::string("210"));
                             EXPECT_EQ(DGListGetTabItemText(d, 6, 2, 3).ToCStr(GS::CC_UTF8), std::string("4"));
                         }),
                         Act::ChoosePopup(11, 3),
                         Act::Run([](short d) {
                             // Changing the unit must redraw the preview at once: height 1 now
                             // reads 0.001. The next step puts the unit back before the import.
                             EXPECT_EQ(DGListGetTabItemText(d, 6, 1, 3).ToCStr(GS::CC_UTF8), std::string("0.001"));
                         }),
                         Act::ChoosePopup(11, 1), Act::TypeReal(19, 0), Act::Click(1)});
    ExpectDialog(32569, {Act::Run([](short d) { EXPECT_EQ(AddonFixture::ItemText(d, 9), "5"); }), Act::Click(1)});
    gMain.ImportASC();
    EXPECT_EQ(Points().size(), 5u);
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(ASCImportTest, AMalformedGridShowsError8AndCreatesNothing)
{
    // All six values are present, so the zero cell size is the only fault.
    const std::string file = Scratch("bad.asc", "ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 0\n1 2 3\n4 5 6\n");
    ExpectFiles({file});
    ExpectDialog(32577, {Act::Click(1)});
    ExpectAlert(1);
    // A known offset set beforehand shows that a refused import leaves it alone.
    gOffset = {3, 4};
    gMain.ImportASC();
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].large, "The import file could not be read.");
    EXPECT_TRUE(Points().empty());
    EXPECT_DOUBLE_EQ(gOffset.x, 3);
}

}  // namespace
