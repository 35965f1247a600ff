// The text point importer's reading: the options guess, the preview,
// layouts, units and swap, rows without numbers, line ends, the near filter,
// and the shared point files against awk and numpy.
#include "addon/3_import/text/TextFile.hpp"
#include "addon/3_import/text/TextRows.hpp"

#define LLVMFuzzerTestOneInput TextRowsFuzzOneInput
#include "tests/fuzz/text_rows_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

#include "tests/addon/3_import/ImportOracle.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace ImportOracle;

struct Guess {
    int mode, blankCount, decimal, layout;
};

Guess GuessOf(const std::string& head)
{
    TextFileCls t;
    t.head = head;
    t.InitConfig();
    return {t.separatorMode, static_cast<int>(t.blankCount), t.decimalMark, t.layout};
}

TEST(TextFile, GuessPicksSeparatorDecimalAndLayoutFromTheSecondLine)
{
    const struct {
        const char* name;
        std::string head;
        Guess guess;
    } cases[] = {
        {"semicolons and a code", "1;2;3;P1\n4;5;6;P2\n", {2, 3, 1, 1}},
        {"single blanks, code first", "x\nA1 100.5 200.25 10\n", {3, 1, 1, 2}},
        {"runs of four blanks", "x\n1.5    2    3\n", {3, 3, 1, 3}},
        {"TABs, five fields", "h\n1\t2\t3\tP\tc\n", {1, 3, 1, 7}},
        {"one line only", "1;2;3\n", {1, 3, 1, 3}},
        {"comma decimal", "h\n1,5;2;3\n", {2, 3, 2, 3}},
    };
    for (const auto& c : cases) {
        const Guess g = GuessOf(c.head);
        EXPECT_EQ(g.mode, c.guess.mode) << c.name;
        EXPECT_EQ(g.blankCount, c.guess.blankCount) << c.name;
        EXPECT_EQ(g.decimal, c.guess.decimal) << c.name;
        EXPECT_EQ(g.layout, c.guess.layout) << c.name;
    }
    // What the guess picks on the shared point files.
    const struct {
        const char* file;
        Guess guess;
    } files[] = {
        {"xyz/derived-gdal/hugo_site_space.xyz", {3, 1, 1, 3}},
        {"xyz/derived-gdal/hugo_site_semicolon.xyz", {2, 3, 1, 3}},
        {"xyz/derived-gdal/hugo_site_comma_header.csv", {1, 3, 2, 3}},  // commas are no separator it knows
        {"xyz/derived-gdal/masspntz_semicolon.csv", {2, 3, 1, 1}},
        {"xyz/derived-gdal/masspntz_tab.csv", {1, 3, 1, 1}},
        {"xyz/bezitopo/topo0.pnezd.csv", {1, 3, 1, 3}},
    };
    for (const auto& f : files) {
        const Guess g = GuessOf(Slurp(kData / f.file));
        EXPECT_EQ(g.mode, f.guess.mode) << f.file;
        EXPECT_EQ(g.blankCount, f.guess.blankCount) << f.file;
        EXPECT_EQ(g.decimal, f.guess.decimal) << f.file;
        EXPECT_EQ(g.layout, f.guess.layout) << f.file;
    }
}

void Reader(TextFileCls& t, int layout, int mode, char sep = '\t')
{
    t.layout = layout;
    t.separatorMode = mode;
    t.separator = sep;
    t.nearDistance = 0;
}

TEST(TextFile, LayoutsUnitsAndSwap)
{
    struct Case {
        int layout;
        bool swap;
        short unit;
        const char* row;
        double x, y, z;
        const char* code;
        const char* comment;
    } cases[] = {
        {1, false, 0, "1.5;2.5;3.5;P1", 1.5, 2.5, 3.5, "P1", ""},
        {1, true, 0, "1.5;2.5;3.5;P1", 2.5, 1.5, 3.5, "P1", ""},
        {2, true, 0, "C;10;20;30", 20, 10, 30, "C", ""},
        {3, false, 1, "1250;12,5;100", 12.5, 0.125, 1, "", ""},
        {4, false, 0, "1;2;K;note", 1, 2, 0, "K", "note"},
        {5, false, 0, "1;2;note;K", 1, 2, 0, "K", "note"},
        {6, false, 3, "P;10;20;30;c", 3.048, 6.096, 9.144, "P", "c"},
        {7, false, 4, "100;200;300;P;c", 2.54, 5.08, 7.62, "P", "c"},
        {1, false, 0, "X=1;Y=2;3;P", 1, 2, 3, "P", ""},  // leading text before a number
    };
    for (const Case& c : cases) {
        TextFileCls t;
    Reader(t, c.layout, 2, ';');
        t.swapXY = c.swap;
        t.unit = c.unit;
        t.ReadBytes(c.row, {});
        ASSERT_EQ(t.points.size(), 1u) << c.row;
        const ImportPoint& p = t.points[0];
        EXPECT_NEAR(p.x, c.x, 1e-12) << c.row;
        EXPECT_NEAR(p.y, c.y, 1e-12) << c.row;
        EXPECT_NEAR(p.z, c.z, 1e-12) << c.row;
        EXPECT_EQ(t.texts.Get(p.code), c.code) << c.row;
        EXPECT_EQ(t.texts.Get(p.comment), c.comment) << c.row;
    }
}

TEST(TextFile, PreviewShowsTheNonBlankOfTheNextFiveLinesTrimmedAndCut)
{
    // Blank lines count among the five; the grid trims TABs at the ends as
    // blanks, the text file keeps them (they separate fields there).
    const std::string longRow(TextFile::kPreviewRow + 10, '7');
    const std::string bytes = "  1 2 3  \n\n\t4\t5\t\n \t \n" + longRow + "\n6 7 8\n";
    const struct {
        bool tabs;
        std::vector<std::string> rows;
    } cases[] = {
        {false, {"1 2 3", "\t4\t5\t", "\t", longRow.substr(0, TextFile::kPreviewRow)}},
        {true, {"1 2 3", "4\t5", longRow.substr(0, TextFile::kPreviewRow)}},
    };
    for (const auto& c : cases) {
        TextFile::LineReader reader(bytes);
        std::vector<std::string> rows;
        TextFile::PreviewRows(reader, c.tabs, rows);
        EXPECT_EQ(rows, c.rows) << "tabs " << c.tabs;
        std::string_view next;
        ASSERT_TRUE(reader.Next(next));
        EXPECT_EQ(next, "6 7 8");  // the reader stands after the fifth line
    }
}

TEST(TextFile, RowsSplitLikeTheFileFormatSays)
{
    // CR, LF and CR LF end lines; a short line, too few fields and a
    // header are passed over; blank runs below the count stay in a field.
    TextFileCls t;
    Reader(t, 3, 3);
    t.blankCount = 3;
    t.headerRow = true;
    t.ReadBytes("X   Y   Z\r1   2   3\r\n4   5\n7\n  8   9   10  \r11 1   2   3", {});
    ASSERT_EQ(t.points.size(), 3u);
    EXPECT_EQ(t.points[1].x, 8);
    EXPECT_EQ(t.points[1].z, 10);
    EXPECT_EQ(t.points[2].x, 11);  // "11 1" is one field, read up to its blank
    EXPECT_EQ(t.rowsSkipped, 0);
    TextFileCls u;
    Reader(u, 3, 1);
    u.ReadBytes("1\t\t3\n1\t2\t3\t\n", {});
    EXPECT_EQ(u.points.size(), 1u);  // the empty Y field holds no number
    EXPECT_EQ(u.rowsSkipped, 1);
    EXPECT_EQ(u.firstSkippedLine, 1);
}

TEST(TextFile, FieldsWithoutNumbersAreSkippedAndCountedNotReadAsHuge)
{
    TextFileCls t;
    Reader(t, 3, 4, ',');
    t.ReadBytes(Slurp(kData / "xyz/derived-gdal/hugo_site_comma_header.csv"), {});
    EXPECT_EQ(t.rowsSkipped, 1);
    EXPECT_EQ(t.firstSkippedLine, 1);
    EXPECT_EQ(t.pointsRead, 4180);
    EXPECT_LT(t.extent[3], 1e6);
    TextFileCls u;
    Reader(u, 3, 2, ';');
    u.ReadBytes("1e308;1;1\nnan;1;1\n-inf;2;2\n1;2;3\n", {});
    EXPECT_EQ(u.points.size(), 1u);
    EXPECT_EQ(u.rowsSkipped, 3);
    // A 50 MB line without an end is one row of one field: too few, passed over.
    std::string big = "1;2;3\n";
    big.append(50u << 20, '9');
    u.ReadBytes(big, {});
    EXPECT_EQ(u.points.size(), 1u);
    EXPECT_EQ(u.rowsSkipped, 0);
}

// A row of text with too few fields and a row whose height is no number are
// both dropped, and both are counted where the report can say so; blank
// rows are no rows.
TEST(TextFile, RowsOfTooFewFieldsAreCountedApartFromRowsWithoutANumber)
{
    TextFileCls t;
    Reader(t, 3, 4, ',');
    t.ReadBytes("Survey of the site\n1,2,3\n\n  \n4,5,abc\n6,7,8\nend\n", {});
    EXPECT_EQ(t.points.size(), 2u);
    EXPECT_EQ(t.rowsSkipped, 1);
    EXPECT_EQ(t.firstSkippedLine, 5);
    EXPECT_EQ(t.rowsShort, 2);
    EXPECT_EQ(t.firstShortLine, 1);
}

// The reading reports its phases in order, each started with its own count:
// rows (20 parts), the rows less the header, the data rows, the filter's steps.
TEST(TextFile, PhasesReportRowsFieldsInterpretationAndFilterInOrder)
{
    TextFileCls t;
    Reader(t, 3, 2, ';');
    t.headerRow = true;
    t.nearDistance = 0.5;
    std::vector<std::pair<int, long>> starts;
    t.ReadBytes("X;Y;Z\r\n1;2;3\n\nshort\n4;5;6\r7;x;9", [&](int phase, long done, long total) {
        if (done == 0)
            starts.emplace_back(phase, total);
        return true;
    });
    EXPECT_EQ(starts, (std::vector<std::pair<int, long>>{{2, 20}, {3, 5}, {4, 3}, {5, 1}}));
    EXPECT_EQ(t.points.size(), 2u);
    EXPECT_EQ(t.rowsSkipped, 1);
    EXPECT_EQ(t.firstSkippedLine, 6);
}

TEST(TextFile, NearFilter)
{
    TextFileCls t;
    Reader(t, 1, 2, ';');
    t.nearDistance = 0.1;
    t.ReadBytes("0;0;0;A\n0.05;0.2;0;B\n", {});
    EXPECT_EQ(t.points.size(), 2u);
    t.ReadBytes("0.05;0.08;0;B\n0;0;0;A\n", {});
    ASSERT_EQ(t.points.size(), 1u);
    EXPECT_EQ(t.texts.Get(t.points[0].code), "A");  // first by X
    EXPECT_EQ(t.pointsRead, 2);
    EXPECT_EQ(t.extent[2], 0);  // the extent of the kept points
    // Equal X: the code decides, whatever the file order.
    t.ReadBytes("5;0;0;B\n5;0;0;A\n", {});
    ASSERT_EQ(t.points.size(), 1u);
    EXPECT_EQ(t.texts.Get(t.points[0].code), "A");
    t.nearDistance = 0;
    t.ReadBytes("2;0;0;A\n1;0;0;B\n1;0;0;B\n", {});
    ASSERT_EQ(t.points.size(), 3u);
    EXPECT_EQ(t.texts.Get(t.points[0].code), "A");  // file order, duplicates kept
}

// No two kept points within d in X and Y; every dropped point within d of a kept one.
void CheckFilterInvariants(const std::string& bytes, double d)
{
    TextFileCls all;
    Reader(all, 6, 4, ',');
    all.swapXY = true;
    all.ReadBytes(bytes, {});
    TextFileCls kept;
    Reader(kept, 6, 4, ',');
    kept.swapXY = true;
    kept.nearDistance = d;
    kept.ReadBytes(bytes, {});
    ASSERT_GT(kept.points.size(), 0u);
    const auto near = [&](const ImportPoint& a, const ImportPoint& b) {
        return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d;
    };
    for (std::size_t i = 0; i < kept.points.size(); ++i)
        for (std::size_t j = i + 1; j < kept.points.size(); ++j)
            ASSERT_FALSE(near(kept.points[i], kept.points[j])) << kept.texts.Get(kept.points[i].code) << " "
                                                               << kept.texts.Get(kept.points[j].code);
    std::size_t dropped = 0;
    for (const auto& p : all.points) {
        bool isKept = false, covered = false;
        for (const auto& k : kept.points) {
            isKept = isKept || (kept.texts.Get(k.code) == all.texts.Get(p.code) && k.x == p.x && k.y == p.y);
            covered = covered || near(k, p);
        }
        if (!isKept) {
            ++dropped;
            EXPECT_TRUE(covered) << all.texts.Get(p.code);
        }
    }
    EXPECT_EQ(dropped, all.points.size() - kept.points.size());
}

TEST(TextFile, FilterInvariantsOnSharedFiles)
{
    CheckFilterInvariants(Slurp(kData / "xyz/bezitopo/samepnts.pnezd.csv"), 0.5);
    CheckFilterInvariants(Slurp(kData / "xyz/bezitopo/topo0.pnezd.csv"), 5.0);
}

// The PNEZD export with a stray quote in rows 1081 and 1082: awk, which knows
// no quoting, is the oracle (a CSV reader would merge those rows).
TEST(TextFile, PnezdFileMatchesAwk)
{
    const fs::path file = kData / "xyz/bezitopo/topo0.pnezd.csv";
    int status = 0;
    std::istringstream awk(ImportOracle::Run("awk -F, '{printf \"%s %.3f %.3f %.3f %s\\n\",$1,$3,$2,$4,$5}' '" + file.string() + "'", status));
    ASSERT_EQ(status, 0);
    TextFileCls t;
    Reader(t, 6, 4, ',');
    t.swapXY = true;
    t.ReadBytes(Slurp(file), {});
    EXPECT_EQ(t.rowsSkipped, 0);
    ASSERT_EQ(t.points.size(), 1311u);
    std::string expected;
    for (const auto& p : t.points) {
        ASSERT_TRUE(std::getline(awk, expected));
        while (!expected.empty() && (expected.back() == '\r' || expected.back() == ' '))
            expected.pop_back();
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s %.3f %.3f %.3f %s", t.texts.Text(p.code).c_str(), p.x, p.y, p.z,
                      t.texts.Text(p.comment).c_str());
        std::string ours(buf);
        while (!ours.empty() && ours.back() == ' ')
            ours.pop_back();
        ASSERT_EQ(ours, expected);
    }
    EXPECT_EQ(t.texts.Get(t.points[1080].comment), "TOP WALL 18\" WI");
    EXPECT_EQ(t.texts.Get(t.points[1081].comment), "TOP WALL 18\" WI");
}

TEST(TextFile, DerivedFilesMatchNumpy)
{
    if (!Oracles::PythonHas("numpy"))
        ORACLE_MISSING("numpy", "python3-numpy");
    const struct {
        const char* file;
        int mode;
        char sep;
        const char* delimiter;  // numpy's
        bool header;
    } cases[] = {
        {"hugo_site_space.xyz", 3, '\t', "None", false},
        {"hugo_site_semicolon.xyz", 2, ';', "';'", false},
        {"hugo_site_comma_header.csv", 4, ',', "','", true},
        {"masspntz_semicolon.csv", 2, ';', "';'", true},
        {"masspntz_tab.csv", 1, '\t', "'\\t'", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = kData / "xyz/derived-gdal" / c.file;
        int status = 0;
        const std::string out = ImportOracle::Run(Oracles::kPython + " -c \"import numpy as np,sys; np.savetxt(sys.stdout, np.loadtxt(sys.argv[1], delimiter=" +
                                        c.delimiter + ", skiprows=" + (c.header ? "1" : "0") +
                                        ", usecols=(0,1,2)), fmt='%.3f')\" '" + file.string() + "'",
                                    status);
        ASSERT_EQ(status, 0);
        TextFileCls t;
    Reader(t, 3, c.mode, c.sep);
        t.blankCount = 1;
        t.headerRow = c.header;
        t.ReadBytes(Slurp(file), {});
        EXPECT_EQ(t.rowsSkipped, 0);
        std::string ours;
        char buf[128];
        for (const auto& p : t.points) {
            std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f\n", p.x, p.y, p.z);
            ours += buf;
        }
        EXPECT_EQ(ours, out);
    }
}

TEST(TextFile, SeedCorpusReadsCleanly)
{
    int files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(LANTOVA_SOURCE_DIR) / "tests/fuzz/corpus/text_rows")) {
        const std::string bytes = Slurp(entry.path());
        EXPECT_EQ(TextRowsFuzzOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
        ++files;
    }
    EXPECT_GE(files, 5);
}

}  // namespace
