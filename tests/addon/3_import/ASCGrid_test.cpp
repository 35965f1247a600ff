// The ESRI ASCII grid reader: header faults, the centre header, and every grid
// of the shared data against GDAL's reader and an independent numpy one.
#include "addon/3_import/asc/ASCGrid.hpp"

// Renaming the entry point that libFuzzer looks for turns the harness into an ordinary function,
// AscGridFuzzOneInput, which two tests below call with a pointer and a length. The rename must
// stand before the include of the harness source and ends right after it, so that no later header
// is touched.
#define LLVMFuzzerTestOneInput AscGridFuzzOneInput
#include "tests/fuzz/asc_grid_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

#include <gtest/gtest.h>

#include "tests/addon/3_import/ImportOracle.hpp"
#include "tests/addon/3_import/RandomDecimal.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

using ImportOracle::Slurp;


using ImportOracle::kData;

TEST(ASCGrid, ReadsCornerHeaderAndSkipsNoData)
{
    // The first data row ends in a carriage return and a line feed while the header lines end in a
    // line feed alone, so both endings have to work within one file.
    const std::string file = "ncols 3\nnrows 2\nxllcorner 100\nyllcorner 200\ncellsize 10\nNODATA_value -9999\n"
                             "1 2 3\r\n4 -9999 6\r\n";
    ASCFile::Grid grid;
    std::string error;
    ASSERT_TRUE(ASCFile::ReadGrid(file, "g.asc", grid, error)) << error;
    EXPECT_EQ(grid.ncols, 3);
    EXPECT_EQ(grid.nrows, 2);
    EXPECT_EQ(grid.xllCorner, 100.0);
    EXPECT_EQ(grid.yllCorner, 200.0);
    // Only valid values become cells: 3 x 2 = 6 values less one no-data value leaves 5. An index
    // into cells is therefore not row * ncols + col; the last cell, index 4, is the 6 at row 1,
    // column 2, because column 1 was skipped.
    ASSERT_EQ(grid.cells.size(), 5u);
    EXPECT_EQ(grid.cells[3].row, 1);
    EXPECT_EQ(grid.cells[3].col, 0);
    EXPECT_EQ(grid.cells[3].z, 4.0);
    EXPECT_EQ(grid.cells[4].col, 2);
}

// The corner is the centre less half a cell: 100 - 10 / 2 = 95 and 200 - 10 / 2 = 195, the very
// numbers of the first header. The second header also mixes upper and lower case and puts its keys
// in another order, neither of which may matter.
TEST(ASCGrid, CentreHeaderPlacesTheGridLikeACornerHeader)
{
    ASCFile::Grid corner, centre;
    std::string error;
    ASSERT_TRUE(ASCFile::ReadGrid("ncols 2\nnrows 1\nxllcorner 95\nyllcorner 195\ncellsize 10\n1 2\n", "a.asc", corner, error));
    ASSERT_TRUE(ASCFile::ReadGrid("NROWS 1\ncellSize 10\nYLLCENTER 200\nnCols 2\nxllcenter 100\n1 2\n", "b.asc", centre, error)) << error;
    EXPECT_EQ(centre.xllCorner, corner.xllCorner);
    EXPECT_EQ(centre.yllCorner, corner.yllCorner);
    // Without a no-data line in the header no value is special; hasNoData has to be asked before
    // noData is used, as the GDAL comparison below does.
    EXPECT_FALSE(centre.hasNoData);
}

// The marker -9999.5 has a fraction, so a reader that cut it to a whole number would drop the
// -9999 beside it. The value -3.4e38 is data too, because the header does not name it.
TEST(ASCGrid, NoDataIsReadAsAReal)
{
    ASCFile::Grid grid;
    std::string error;
    ASSERT_TRUE(ASCFile::ReadGrid("ncols 3\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\nnodata_value -9999.5\n"
                                  "-9999.5 -9999 -3.4e38\n", "g.asc", grid, error)) << error;
    ASSERT_EQ(grid.cells.size(), 2u);
    EXPECT_EQ(grid.cells[0].z, -9999.0);
    EXPECT_EQ(grid.cells[1].z, -3.4e38);
}

TEST(ASCGrid, KeepsEveryNonEmptyGridLine)
{
    // A one-column grid of one-digit values, wrapped rows and blank lines.
    ASCFile::Grid grid;
    std::string error;
    // The blank line between 5 and 6 takes no row, and the 7 is read although no line end follows
    // it.
    ASSERT_TRUE(ASCFile::ReadGrid("ncols 1\nnrows 3\nxllcorner 0\nyllcorner 0\ncellsize 1\n5\n\n6\n7", "g.asc", grid, error)) << error;
    ASSERT_EQ(grid.cells.size(), 3u);
    EXPECT_EQ(grid.cells[2].row, 2);
    // Cells are placed by counting values, not lines: the value 4 has index 3, so it stands at row
    // 3 / 3 = 1, column 3 % 3 = 0, though it is the second on its line. The grid still holds the
    // cells of the read before; had the new ones been appended, index 3 would be at row 0.
    ASSERT_TRUE(ASCFile::ReadGrid("ncols 3\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n3 4 5 6\n", "g.asc", grid, error)) << error;
    EXPECT_EQ(grid.cells[3].row, 1);
    EXPECT_EQ(grid.cells[3].col, 0);
}

TEST(ASCGrid, FaultsAreNamedWithTheFile)
{
    const std::string head = "xllcorner 0\nyllcorner 0\n";
    const struct {
        std::string file;
        std::string fault;
    } cases[] = {
        {"", "header has no ncols"},
        {"ncols 2\nnrows 2\n" + head + "1 2\n3 4\n", "header has no cellsize"},
        {"ncols 2\nnrows 2\ncellsize 0\n" + head + "1 2\n3 4\n", "cellsize must be greater than 0"},
        {"ncols 2\nnrows 2\ncellsize -1\n" + head + "1 2\n3 4\n", "cellsize must be greater than 0"},
        {"ncols 65536\nnrows 65537\ncellsize 1\n" + head + "1\n", "beyond 2^31"},
        {"ncols 1e300\nnrows 1\ncellsize 1\n" + head + "1\n", "ncols must be a whole number"},
        {"ncols 2.5\nnrows 1\ncellsize 1\n" + head + "1\n", "ncols must be a whole number"},
        {"ncols 0\nnrows 1\ncellsize 1\n" + head + "1\n", "ncols must be a whole number"},
        {"ncols nan\nnrows 1\ncellsize 1\n" + head + "1\n", "has no single number"},
        {"ncols 2\nncols 2\n", "given twice"},
        {"ncols 2\nbogus 2\n", "unknown header key 'bogus'"},
        {"ncols 2\nnrows 2\ncellsize 1\n" + head + "1 2\n3\n", "short grid: 3 values of ncols x nrows = 4"},
        {"ncols 2\nnrows 2\ncellsize 1\n" + head + "1 2\n3 4\n5\n", "line 8: long grid"},
        {"ncols 2\nnrows 1\ncellsize 1\n" + head + "1 nan\n", "line 6: value 'nan' is not a number"},
        {"ncols 2\nnrows 1\ncellsize 1\n" + head + "1 1e999\n", "value '1e999' is not a number"},
        {"ncols 2\nnrows 1\ncellsize 1\n" + head + "1 2x\n", "value '2x' is not a number"},
    };
    for (const auto& c : cases) {
        ASCFile::Grid grid;
        std::string error;
        EXPECT_FALSE(ASCFile::ReadGrid(c.file, "bad.asc", grid, error)) << c.file;
        // Searching backwards from position 0 can match only at the start, so this asks for the
        // file name as a prefix.
        EXPECT_EQ(error.rfind("bad.asc: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << "expected '" << c.fault << "', got '" << error << "'";
        // A refused file leaves no cells behind, even where good values came before the fault, as
        // the three of the short grid do.
        EXPECT_TRUE(grid.cells.empty());
    }
}

TEST(ASCGrid, AValueIsItsWholeFieldOfAtMost64Bytes)
{
    // Each text as the one value of a 1 x 1 grid, ended by a separator or
    // the file's end: read as std::from_chars reads it (a leading '+'
    // dropped) when the number fills the field, else refused.
    const std::string long64 = "1" + std::string(63, '0');
    // Both texts are exactly 64 bytes long: 1 + 63 digits for 1e63, and 2 + 61 + 1 characters for
    // 1e-62. The table adds one digit to each, and the resulting 65 bytes must be refused although
    // the number itself is well formed.
    const std::string tiny64 = "0." + std::string(61, '0') + "1";
    const struct {
        std::string text;
        bool reads;
    } cases[] = {
        {"5", true},         {"+5", true},          {"-0", true},        {"00012.500", true},  {".5", true},
        {"5.", true},        {"1.5e+3", true},      {"-2.5E-4", true},   {"1e308", true},      {"4.9e-324", true},
        {"9007199254740993", true}, {"123456789.123456789012", true}, {long64, true}, {tiny64, true},
        {long64 + "0", false}, {tiny64 + "1", false}, {"1e5x", false}, {"1e", false}, {"2-", false}, {"+", false},
        {"-", false},        {"inf", false},        {"-nan", false},     {"1e400", false},     {"0x10", false},
        {"1,5", false},      {"1..5", false},
        // The edges of the plain numbers read at once: 2^53, 19 and 20
        // digits (leading zeros counted), 22 and 23 after the mark.
        {"9007199254740992", true}, {"1234567890123456789", true}, {"0000000000000000001", true},
        {"00000000000000000001", true}, {"0.0000000000000000000001", true}, {"0.00000000000000000000001", true},
        {"-.5", true},       {"-5.", true},         {"-.", false},       {".", false},         {"1.5.", false},
    };
    for (const auto& c : cases) {
        // Whatever follows the value must not change the outcome: nothing, line ends, blanks,
        // tabs, semicolons or a NUL byte. The NUL needs the constructor with a count, since a
        // string built from the literal would stop at it and be empty.
        for (const std::string& after : {std::string(), std::string("\n"), std::string(" \n"), std::string(";"),
                                         std::string("\t;\r\n"), std::string(1, '\0')}) {
            const std::string file = "ncols 1\nnrows 1\nxllcorner 0\nyllcorner 0\ncellsize 1\n" + c.text + after;
            ASCFile::Grid grid;
            std::string error;
            const bool read = ASCFile::ReadGrid(file, "v.asc", grid, error);
            EXPECT_EQ(read, c.reads) << c.text << ": " << error;
            // A refused text has no cell to compare, and a wrong verdict has already been reported
            // above.
            if (!read || !c.reads)
                continue;
            // std::from_chars does not accept a leading '+', so the expected value of "+5" is
            // taken from "5".
            const std::string number = c.text[0] == '+' ? c.text.substr(1) : c.text;
            double expected = 0;
            std::from_chars(number.data(), number.data() + number.size(), expected);
            ASSERT_EQ(grid.cells.size(), 1u);
            // Comparing bytes tells -0 from 0, which == would call equal, and lets no last-digit
            // rounding pass: 9007199254740993 is 2^53 + 1, which no double holds, so both readers
            // must round it alike.
            EXPECT_EQ(std::memcmp(&grid.cells[0].z, &expected, sizeof expected), 0) << c.text;
        }
    }
}

TEST(ASCGrid, GeneratedValuesReadAsFromChars)
{
    // Many values of every shape between assorted separators: 1 to 21
    // digits, leading zeros, the mark anywhere or nowhere, signs, now and
    // then an exponent; each cell to the bit what std::from_chars reads.
    std::mt19937_64 random(5);
    // Line ends are drawn like the other separators, so lines hold any number of values and rarely
    // match the rows of the grid.
    const char* const between[] = {" ", "\t", ";", "  ", " ;\t", "\r\n", "\n"};
    std::vector<std::string> texts;
    // The header has no no-data line, so all 500 x 400 = 200000 values become cells and cells[i]
    // belongs to texts[i].
    std::string file = "ncols 500\nnrows 400\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
    for (int k = 0; k < 500 * 400; ++k) {
        std::string text;
        ImportTests::RandomDecimal(random, text, 2, 8);
        file += text;
        file += between[random() % std::size(between)];
        // The text is moved away only after it has been added to the file.
        texts.push_back(std::move(text));
    }
    ASCFile::Grid grid;
    std::string error;
    ASSERT_TRUE(ASCFile::ReadGrid(file, "r.asc", grid, error)) << error;
    ASSERT_EQ(grid.cells.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        double expected = 0;
        std::from_chars(texts[i].data(), texts[i].data() + texts[i].size(), expected);
        // ASSERT stops at the first difference, where EXPECT could print up to 200000 of them.
        ASSERT_EQ(std::memcmp(&grid.cells[i].z, &expected, sizeof expected), 0) << texts[i];
    }
}

// 46340 x 46340 is 2147395600, just under 2^31, so the header passes the size test and the reader
// goes on to the data. The sevens then form one field far longer than 64 bytes, which is refused
// as no number.
TEST(ASCGrid, HostileInputStaysBoundedByTheFile)
{
    // A header promising 2^31 cells and a 50 MB line without an end.
    std::string file = "ncols 46340\nnrows 46340\nxllcorner 0\nyllcorner 0\ncellsize 1\n";
    file.append(50u << 20, '7');
    ASCFile::Grid grid;
    std::string error;
    EXPECT_FALSE(ASCFile::ReadGrid(file, "big.asc", grid, error));
    // Only the first 200 characters are printed, in case the message quotes the huge field.
    EXPECT_NE(error.find("is not a number"), std::string::npos) << error.substr(0, 200);
    // A valid file cut at every byte: a grid or an error, never a crash.
    const std::string whole = Slurp(kData / "asc/landlab/4_x_3.asc");
    // The loop includes both ends, the empty input and the whole file. The return value is ignored
    // here; what counts is that each call returns.
    for (std::size_t n = 0; n <= whole.size(); ++n)
        AscGridFuzzOneInput(reinterpret_cast<const std::uint8_t*>(whole.data()), n);
}

TEST(ASCGrid, SeedCorpusReadsCleanly)
{
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(LANTOVA_SOURCE_DIR) / "tests/fuzz/corpus/asc_grid")) {
        const std::string bytes = Slurp(entry.path());
        EXPECT_EQ(AscGridFuzzOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
        ++files;
    }
    // An empty directory would run the loop zero times and pass, so a minimum number of files is
    // required.
    EXPECT_GE(files, 5);
}

std::vector<fs::path> SharedGrids()
{
    std::vector<fs::path> grids;
    for (const auto& entry : fs::recursive_directory_iterator(kData / "asc"))
        if (entry.path().extension() == ".asc")
            grids.push_back(entry.path());
    // Directory iteration has no fixed order; sorting gives the same sequence on each run.
    std::sort(grids.begin(), grids.end());
    return grids;
}

// GDAL prints cell centres with every cell, no-data ones as the no-data value;
// our cells stand at their lower-left corners, half a cell from GDAL's.
TEST(ASCGrid, SharedGridsMatchGdal)
{
    if (!fs::exists("/usr/bin/gdal_translate"))
        ORACLE_MISSING("gdal_translate", "gdal-bin");
    const auto grids = SharedGrids();
    ASSERT_GE(grids.size(), 15u);
    // The process id in the name keeps test runs going on at the same time out of each other's
    // copies.
    const fs::path tmp = fs::temp_directory_path() / ("asc_oracle_" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    for (const auto& path : grids) {
        SCOPED_TRACE(path.string());
        const fs::path copy = tmp / path.filename();
        // The search goes into subdirectories, so two grids may share a file name; the later copy
        // then replaces the earlier one, which has already been compared.
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
        ASCFile::Grid grid;
        std::string error;
        ASSERT_TRUE(ASCFile::ReadGrid(Slurp(copy), copy.string(), grid, error)) << error;
        int status = 0;
        const std::string out = ImportOracle::Run("gdal_translate -q -of XYZ '" + copy.string() + "' /vsistdout/", status);
        ASSERT_EQ(status, 0);
        std::vector<std::array<double, 3>> gdal;
        // Each pass reads one x, y, z triple. strtod leaves end at p when no number follows, which
        // ends the inner loop with k below 3 and then the outer one. A triple cut short is dropped
        // and shows in the count below.
        for (const char* p = out.c_str();;) {
            std::array<double, 3> v;
            char* end = nullptr;
            int k = 0;
            for (; k < 3; ++k, p = end) {
                v[k] = std::strtod(p, &end);
                if (end == p)
                    break;
            }
            if (k < 3)
                break;
            gdal.push_back(v);
        }
        ASSERT_EQ(static_cast<std::int64_t>(gdal.size()), grid.ncols * grid.nrows);
        std::size_t valid = 0;
        for (const auto& p : gdal)
            valid += !grid.hasNoData || std::fabs(p[2] - grid.noData) > 1e-6 * std::max(1.0, std::fabs(grid.noData));
        EXPECT_EQ(grid.cells.size(), valid);
        const double half = grid.cellSize / 2;
        const double tolXY = 1e-6 * std::max({1.0, std::fabs(grid.xllCorner), std::fabs(grid.yllCorner)});
        int bad = 0;
        for (const auto& c : grid.cells) {
            // GDAL lists the cells row by row from the top, no-data included, so its index follows
            // from row and column and not from the position in our cells.
            const auto& g = gdal[static_cast<std::size_t>(c.row * grid.ncols + c.col)];
            const double cx = grid.xllCorner + c.col * grid.cellSize;
            // Row 0 is the northern one. With 2 rows of size 10 and yllCorner 200, row 0 has its
            // lower edge at 210 and row 1 at 200.
            const double cy = grid.yllCorner + (grid.nrows - 1 - c.row) * grid.cellSize;
            // GDAL stores these grids as 32-bit floats.
            if (std::fabs(cx + half - g[0]) > tolXY || std::fabs(cy + half - g[1]) > tolXY ||
                std::fabs(c.z - g[2]) > std::max(1e-3, 1e-6 * std::fabs(c.z)))
                if (bad++ < 3)
                    ADD_FAILURE() << "cell " << c.row << "," << c.col << ": ours " << cx << " " << cy << " " << c.z
                                  << " gdal " << g[0] << " " << g[1] << " " << g[2];
        }
        EXPECT_EQ(bad, 0);
    }
    fs::remove_all(tmp);
}

// The script prints one line for each path in the order given, so lines and grids are walked
// together; the test of the line's start catches any slip between them.
TEST(ASCGrid, SharedGridsMatchNumpy)
{
    const fs::path check = kData / "oracles/asc_np_check.py";
    if (!Oracles::PythonHas("numpy, osgeo.gdal"))
        ORACLE_MISSING("numpy or GDAL's Python module", "python3-numpy python3-gdal");
    int status = 0;
    // One run over every grid: the interpreter's start-up dominates.
    const auto grids = SharedGrids();
    std::string command = Oracles::kPython + " '" + check.string() + "'";
    for (const auto& path : grids)
        command += " '" + path.string() + "'";
    std::istringstream lines(ImportOracle::Run(command, status));
    ASSERT_EQ(status, 0);
    std::string line;
    for (const auto& path : grids) {
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(std::getline(lines, line));
        ASSERT_EQ(line.rfind(path.string() + ": np ", 0), 0u) << line;
        ASCFile::Grid grid;
        std::string error;
        ASSERT_TRUE(ASCFile::ReadGrid(Slurp(path), path.string(), grid, error)) << error;
        EXPECT_NE(line.find("| AGREE"), std::string::npos) << line;
        // These starting values can match no grid: if sscanf finds nothing, -1 differs from any
        // size and NAN fails EXPECT_NEAR.
        long long valid = -1;
        double x0 = NAN, y0 = NAN;
        // Cutting off the path first keeps a file name containing "x0=" or "valid=" from being
        // read as a result.
        const auto np = line.substr(line.find(": np "));
        std::sscanf(np.c_str() + np.find("x0="), "x0=%lf y0=%lf", &x0, &y0);
        std::sscanf(np.c_str() + np.find("valid="), "valid=%lld", &valid);
        EXPECT_EQ(static_cast<long long>(grid.cells.size()), valid) << line;
        EXPECT_NEAR(grid.xllCorner, x0, 1e-4) << line;
        EXPECT_NEAR(grid.yllCorner, y0, 1e-4) << line;
    }
}

}  // namespace
