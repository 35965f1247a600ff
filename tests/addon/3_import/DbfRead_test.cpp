// The dBASE table reader against shapelib's dbfdump on every sample table, and
// hand-built headers for the damaged cases.
#include "addon/3_import/shape/ShapeRead.hpp"
#include "tests/addon/3_import/ShapeOracle.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ShapeOracle;

// Feeds dBASE bytes to DBFTable and checks the fields, record counts and cell texts it reports.
// One test replays the printed output of dbfdump over the sample tables, another pins a single
// sample with a short header, and the last builds small tables in memory whose lengths and counts
// contradict each other. DBFTable hands out cells with the padding blanks cut, so the dumper's raw
// values go through Trim before the two are compared; a text of blanks alone becomes empty.
std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

TEST(DbfReadOracle, EveryTableAgreesWithDbfdump)
{
    if (!HaveTool("dbfdump"))
        ORACLE_MISSING("dbfdump", "shapelib");
    const auto files = SampleFiles(".dbf");
    // An empty list would let the loop pass without comparing anything.
    ASSERT_FALSE(files.empty()) << "sample data missing";
    int compared = 0;
    for (const auto& p : files) {
        SCOPED_TRACE(p.string());
        const auto bytes = Bytes(p);
        DBFTable t;
        ASSERT_EQ(t.ReadDBFBytes(bytes.data(), bytes.size()), DBFReadResult::Ok);
        // dbfdump -m -r: "Record: n", then "NAME: raw value" per field.
        std::istringstream dump(Shell("dbfdump -m -r '" + p.string() + "' 2>&1"));
        std::string line;
        // Stays -1 until the first "Record: " line, so the dumper's preamble is skipped and a
        // table without records still satisfies the count check after the loop.
        std::int64_t record = -1;
        std::size_t field = 0;
        bool same = true;
        while (same && std::getline(dump, line)) {
            if (line.rfind("Record: ", 0) == 0) {
                record = std::stoll(line.substr(8));
                field = 0;
                continue;
            }
            if (record < 0 || line.empty() || field >= t.FieldCount() || record >= t.RecordCount())
                continue;
            const std::string prefix = t.fields[field].name + ": ";
            // The name prefix ties the printed line to the field counter; if the two ever drift
            // apart, the test stops here instead of comparing the wrong cells.
            ASSERT_EQ(line.rfind(prefix, 0), 0u) << "record " << record << " field " << field << ": " << line;
            const std::string theirs = Trim(line.substr(prefix.size()));
            // A value with a zero byte on either side is not compared, but its field is still
            // counted.
            if (theirs.find('\0') == std::string::npos && t.Cell(record, field).find('\0') == std::string::npos) {
                EXPECT_EQ(t.Cell(record, field), theirs) << "record " << record << " field " << field;
                // The first difference ends this table's loop, so one misread table doesn't flood
                // the log; the record count check below may then fail as well.
                same = t.Cell(record, field) == theirs;
            }
            ++field;
        }
        EXPECT_EQ(record + 1, t.RecordCount());
        ++compared;
    }
    EXPECT_GE(compared, 30);
}

TEST(DbfReadOracle, MasspntzHeaderEndsInsideItsTerminator)
{
    const auto bytes = Bytes(kShp / "shapelib/masspntz.dbf");
    if (bytes.empty())
        GTEST_SKIP() << "sample data missing";
    DBFTable t;
    ASSERT_EQ(t.ReadDBFBytes(bytes.data(), bytes.size()), DBFReadResult::Ok);
    // 65 is 32 bytes of header, one 32-byte descriptor and one closing byte, which leaves room for
    // exactly one field.
    EXPECT_EQ(t.headerLength, 65);
    ASSERT_EQ(t.FieldCount(), 1u);  // no field made of record bytes
    EXPECT_EQ(t.fields[0].name, "ID");
    EXPECT_EQ(t.RecordCount(), 815);
}

TEST(DbfReadMalformed, FieldsAndRecordsStayInsideTheFile)
{
    // 200 does not fit a signed byte, so a width read as signed would also misplace the fields
    // behind this one.
    const std::string wide(200, 'w');
    // Types, decimals, a 200-byte field with one after it, blanks cut, a deleted record read.
    auto good = DbfTable(32 + 4 * 32 + 1, 1 + 6 + 200 + 3 + 4, 2,
                         {{"AMOUNT", 'N', 6, 2}, {"NOTE", 'C', 200, 0}, {"N0", 'N', 3, 0}, {"F", 'F', 4, 1}},
                         "  12.50" + wide + "  7" + "1.5 " + "*" + "   1.5" + std::string(200, ' ') + "abc" + "    ");
    DBFTable t;
    ASSERT_EQ(t.ReadDBFBytes(good.data(), good.size()), DBFReadResult::Ok);
    ASSERT_EQ(t.FieldCount(), 4u);
    // An N field gives its decimals negated: 2 become -2 and none become 0. The F field with one
    // decimal gives 1, the same as the character field.
    EXPECT_EQ(t.fields[0].typeCode, -2);
    EXPECT_EQ(t.fields[1].typeCode, 1);
    EXPECT_EQ(t.fields[2].typeCode, 0);
    EXPECT_EQ(t.fields[3].typeCode, 1);
    ASSERT_EQ(t.RecordCount(), 2);
    EXPECT_EQ(t.Cell(0, 0), "12.50");
    EXPECT_EQ(t.Cell(0, 1), wide);
    EXPECT_EQ(t.Cell(0, 2), "7");
    EXPECT_EQ(t.Cell(0, 3), "1.5");
    // This record starts with the deletion mark '*' and is still counted and read.
    EXPECT_EQ(t.Cell(1, 0), "1.5");
    EXPECT_EQ(t.Cell(1, 1), "");
    // Letters in a numeric field come back as they stand; Cell does not parse them.
    EXPECT_EQ(t.Cell(1, 2), "abc");

    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::size_t fields;
        std::int64_t records;
    };
    // Each case reads as Ok and only loses what does not fit. With record length 5, field A takes
    // bytes 1 to 4 after the flag, so B would need bytes 5 to 8 and is dropped. Of the claimed
    // 1000000 records, the 9 data bytes hold one whole record of 5.
    const Case cases[] = {
        {"header of 32 bytes: no fields", DbfTable(32, 5, 1, {}, " abcd"), 0, 0},
        {"descriptor beyond the header", DbfTable(50, 5, 1, {{"A", 'C', 4, 0}}, " abcd"), 0, 0},
        {"field beyond the record", DbfTable(97, 5, 1, {{"A", 'C', 4, 0}, {"B", 'C', 4, 0}}, " abcd"), 1, 1},
        {"count beyond the file", DbfTable(65, 5, 1000000, {{"A", 'C', 4, 0}}, " abcd abc"), 1, 1},
        {"record length 0 holds no field", DbfTable(65, 0, 3, {{"A", 'C', 0, 0}}, ""), 0, 0},
        {"no record bytes after the header", DbfTable(65, 5, 1, {{"A", 'C', 4, 0}}, ""), 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DBFTable d;
        ASSERT_EQ(d.ReadDBFBytes(c.file.data(), c.file.size()), DBFReadResult::Ok);
        EXPECT_EQ(d.FieldCount(), c.fields);
        EXPECT_EQ(d.RecordCount(), c.records);
    }
    auto truncatedHeader = DbfTable(65, 5, 1, {{"A", 'C', 4, 0}}, " abcd");
    truncatedHeader.resize(40);
    // The table still holds four fields from above, so a count of 0 also shows that a new read
    // replaces the old content. 40 bytes hold the 32-byte header but no whole descriptor; 20 bytes
    // do not even hold the header.
    EXPECT_EQ(t.ReadDBFBytes(truncatedHeader.data(), truncatedHeader.size()), DBFReadResult::Ok);
    EXPECT_EQ(t.FieldCount(), 0u);
    EXPECT_EQ(t.ReadDBFBytes(truncatedHeader.data(), 20), DBFReadResult::Unreadable);
}

}  // namespace
