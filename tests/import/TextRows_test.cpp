// The text point-file reader: separators, rows without numbers, stray quotes,
// and the shared point files against awk and numpy.
#include "import/text/TextRows.hpp"

// The included fuzz target defines libFuzzer's fixed entry point. Renaming it for the length of
// the include lets the corpus test below call it as an ordinary function.
#define LLVMFuzzerTestOneInput TextRowsFuzzOneInput
#include "tests/fuzz/text_rows_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The data lies beside the source folder, not in it, so these tests need that sibling folder to be
// present.
const fs::path kData = fs::path(LANTOVA_SOURCE_DIR) / "../shared/data";

// Binary mode keeps carriage returns and every other byte as stored. A file that cannot be opened
// gives an empty string, so it shows only in the checks that follow.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Returns what the command writes to its standard output. The status is -1 if the pipe cannot be
// opened, otherwise what pclose gives, which is 0 only when the shell command succeeded.
std::string RunCommand(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buf[65536];
    std::size_t n;
    // Reads to the end before pclose, since a command still writing into a closed pipe would be
    // broken off and its status spoilt.
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    status = pclose(pipe);
    return out;
}

TEST(TextRows, SplitsBySeparatorMode)
{
    using TextFile::Separator;
    // Blanks merges runs and drops those at either end, while the other modes keep empty fields,
    // also after a last separator: "1;2;3;" has four. Semicolon trims the blanks around a field,
    // and a quote is plain text.
    const struct {
        Separator mode;
        char sep;
        const char* row;
        std::vector<std::string_view> fields;
    } cases[] = {
        {Separator::Blanks, 0, "  1 \t 2   3 ", {"1", "2", "3"}},
        {Separator::Tab, 0, "1\t\t3\t", {"1", "", "3", ""}},
        {Separator::Semicolon, 0, " 1 ; 2;3;", {"1", "2", "3", ""}},
        {Separator::Char, ',', "7,1,2,3,TOP WALL 18\" WI", {"7", "1", "2", "3", "TOP WALL 18\" WI"}},
    };
    std::vector<std::string_view> fields;
    for (const auto& c : cases) {
        TextFile::SplitFields(c.row, {c.mode, c.sep, false}, fields);
        EXPECT_EQ(fields, c.fields) << c.row;
    }
}

TEST(TextRows, NumbersAreWholeFiniteAndBounded)
{
    double v = 0;
    EXPECT_TRUE(TextFile::ParseNumber(" -12.5 ", false, v));
    EXPECT_EQ(v, -12.5);
    EXPECT_TRUE(TextFile::ParseNumber("2,5", true, v));
    EXPECT_EQ(v, 2.5);
    // With the decimal comma off, "2,5" is no number. 1e308 is a finite double and still refused,
    // so the bound is tighter than the type's own range.
    for (const char* bad : {"", "X", "2,5", "1e308", "nan", "inf", "12abc", "\"0\""})
        EXPECT_FALSE(TextFile::ParseNumber(bad, false, v)) << bad;
}

TEST(TextRows, RowsWithoutNumbersAreSkippedAndCounted)
{
    std::vector<TextFile::PointRow> points;
    TextFile::RowCounts counts;
    TextFile::FieldRule rule{TextFile::Separator::Char, ',', false};
    // The file's bytes are a temporary that is gone after this call, so only the numbers of the
    // points may be read below, not their text fields.
    TextFile::ReadPointRows(Slurp(kData / "xyz/derived-gdal/hugo_site_comma_header.csv"), rule, {}, points, counts);
    EXPECT_EQ(counts.skipped, 1);
    EXPECT_EQ(counts.firstSkippedLine, 1);
    // The row count includes skipped rows, here the header.
    EXPECT_EQ(static_cast<long long>(points.size()), counts.rows - 1);
    EXPECT_EQ(points[0].x, 5);
    // Too few fields, and a 50 MB row without an end, are skipped too.
    std::string file = "1 2\n1 2 3\n";
    file.append(50u << 20, '9');
    TextFile::ReadPointRows(file, {}, {}, points, counts);
    // Points and counts still held the first file's results; one point and two skipped rows show
    // that each read starts afresh.
    EXPECT_EQ(points.size(), 1u);
    EXPECT_EQ(counts.skipped, 2);
}

// The PNEZD export with a stray quote in rows 1081 and 1082: awk, which knows
// no quoting, is the oracle (a CSV reader would merge those rows).
TEST(TextRows, PnezdFileMatchesAwk)
{
    const fs::path file = kData / "xyz/bezitopo/topo0.pnezd.csv";
    int status = 0;
    std::istringstream awk(RunCommand("awk -F, '{printf \"%s %.3f %.3f %.3f %s\\n\",$1,$3,$2,$4,$5}' '" + file.string() + "'", status));
    ASSERT_EQ(status, 0);
    std::vector<TextFile::PointRow> points;
    TextFile::RowCounts counts;
    // The rows' fields point into the bytes, which must outlive them.
    const std::string bytes = Slurp(file);
    // Columns are given as id, x, y, z, description and count from 0, so {0, 2, 1, 3, 4} matches
    // awk's $1, $3, $2, $4, $5: the file has y before x.
    TextFile::ReadPointRows(bytes, {TextFile::Separator::Char, ',', false}, {0, 2, 1, 3, 4}, points, counts);
    EXPECT_EQ(counts.skipped, 0);
    ASSERT_EQ(points.size(), 1311u);
    std::string expected;
    for (const auto& p : points) {
        ASSERT_TRUE(std::getline(awk, expected));
        // To awk a carriage return is part of the last field, so it is removed along with trailing
        // blanks.
        while (!expected.empty() && (expected.back() == '\r' || expected.back() == ' '))
            expected.pop_back();
        char buf[256];
        // The text fields are views without a closing zero, hence the explicit lengths.
        std::snprintf(buf, sizeof buf, "%.*s %.3f %.3f %.3f %.*s", static_cast<int>(p.id.size()), p.id.data(), p.x, p.y, p.z,
                      static_cast<int>(p.description.size()), p.description.data());
        std::string ours(buf);
        // An empty description leaves the blank that the format puts before it.
        while (!ours.empty() && ours.back() == ' ')
            ours.pop_back();
        ASSERT_EQ(ours, expected) << "line " << p.line;
    }
    EXPECT_EQ(points[1080].description, "TOP WALL 18\" WI");
}

TEST(TextRows, DerivedFilesMatchNumpy)
{
    int status = 0;
    RunCommand("/usr/bin/python3 -c 'import numpy' 2>/dev/null", status);
    if (status != 0)
        GTEST_SKIP() << "numpy missing: install the python3-numpy package";
    using TextFile::Separator;
    const struct {
        const char* file;
        Separator mode;
        char sep;
        // Python source pasted into the command: None splits at runs of white space, and '\\t'
        // reaches Python as '\t'.
        const char* delimiter;  // numpy's
        int header;
    } cases[] = {
        {"hugo_site_space.xyz", Separator::Blanks, 0, "None", 0},
        {"hugo_site_semicolon.xyz", Separator::Semicolon, 0, "';'", 0},
        {"hugo_site_comma_header.csv", Separator::Char, ',', "','", 1},
        {"masspntz_semicolon.csv", Separator::Semicolon, 0, "';'", 1},
        {"masspntz_tab.csv", Separator::Tab, 0, "'\\t'", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = kData / "xyz/derived-gdal" / c.file;
        const std::string out = RunCommand(std::string("/usr/bin/python3 -c \"import numpy as np,sys; np.savetxt(sys.stdout, np.loadtxt(sys.argv[1], delimiter=") +
                                               c.delimiter + ", skiprows=" + std::to_string(c.header) +
                                               ", usecols=(0,1,2)), fmt='%.3f')\" '" + file.string() + "'",
                                           status);
        ASSERT_EQ(status, 0);
        std::vector<TextFile::PointRow> points;
        TextFile::RowCounts counts;
        TextFile::ReadPointRows(Slurp(file), {c.mode, c.sep, false}, {}, points, counts);
        // Only numpy is told how many header lines to pass over; the reader has to find them by
        // their lack of numbers.
        EXPECT_EQ(counts.skipped, c.header);
        std::string ours;
        char buf[128];
        for (const auto& p : points) {
            std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f\n", p.x, p.y, p.z);
            ours += buf;
        }
        // Both sides print three decimals per line, so comparing the whole text also checks the
        // number and order of the points.
        EXPECT_EQ(ours, out);
    }
}

TEST(TextRows, SeedCorpusReadsCleanly)
{
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(LANTOVA_SOURCE_DIR) / "tests/fuzz/corpus/text_rows")) {
        const std::string bytes = Slurp(entry.path());
        EXPECT_EQ(TextRowsFuzzOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
        ++files;
    }
    // Without this an empty corpus folder would pass, as the loop would check nothing.
    EXPECT_GE(files, 5);
}

}  // namespace
