// Reading shapefiles and tables from a source in blocks must give what reading
// the bytes in memory gives, whatever the sizes of the pieces the source hands
// out: records and table rows straddle the block borders.
#include "addon/3_import/shape/ShapeRead.hpp"
#include "tests/addon/3_import/ShapeOracle.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace ShapeOracle;

// Hands out the bytes `piece` at a time (at most what is asked for).
SHPByteSource Pieces(const std::vector<std::uint8_t>& bytes, std::size_t piece, std::size_t& pos)
{
    pos = 0;
    return [&bytes, piece, &pos](std::uint8_t* into, std::size_t max) {
        const std::size_t n = std::min({piece, max, bytes.size() - pos});
        std::memcpy(into, bytes.data() + pos, n);
        pos += n;
        return n;
    };
}

template <typename T>
std::vector<T> Of(std::span<const T> s)
{
    return {s.begin(), s.end()};
}

SHPReadResult Whole(GISCls& g, const std::vector<std::uint8_t>& b) { return g.ReadSHPBytes(b.data(), b.size()); }
DBFReadResult Whole(DBFTable& t, const std::vector<std::uint8_t>& b) { return t.ReadDBFBytes(b.data(), b.size()); }
SHPReadResult FromSource(GISCls& g, const SHPByteSource& s, std::uint64_t hint) { return g.ReadSHP(s, hint); }
DBFReadResult FromSource(DBFTable& t, const SHPByteSource& s, std::uint64_t hint) { return t.ReadDBF(s, hint); }

// Reads every sample file of `ext` in memory and from pieces of 1, 7 and 4096
// bytes (the 7-byte one without the file's length), and hands the two
// readings to `same`.
template <typename Reader, typename Same>
void ReadInPieces(const char* ext, Same&& same)
{
    const auto files = SampleFiles(ext);
    if (files.empty())
        GTEST_SKIP() << "sample data missing";
    for (const auto& p : files) {
        SCOPED_TRACE(p.string());
        const auto bytes = Bytes(p);
        Reader whole;
        const auto expected = Whole(whole, bytes);
        for (std::size_t piece : {std::size_t(1), std::size_t(7), std::size_t(4096)}) {
            SCOPED_TRACE(piece);
            std::size_t pos = 0;
            Reader blocks;
            ASSERT_EQ(FromSource(blocks, Pieces(bytes, piece, pos), piece == 7 ? 0 : bytes.size()), expected);
            same(whole, blocks);
        }
    }
}

TEST(ShapeBlocks, MainFilesReadInPiecesMatchTheBytesInMemory)
{
    ReadInPieces<GISCls>(".shp", [](const GISCls& whole, const GISCls& blocks) {
        ASSERT_EQ(blocks.RecordCount(), whole.RecordCount());
        EXPECT_EQ(blocks.skippedRecords, whole.skippedRecords);
        EXPECT_EQ(blocks.truncated, whole.truncated);
        for (std::size_t i = 0; i < whole.RecordCount(); ++i) {
            const GISRecord a = whole.Record(i), b = blocks.Record(i);
            ASSERT_EQ(a.recordNumber, b.recordNumber);
            ASSERT_EQ(a.shapeType, b.shapeType);
            const auto pa = whole.Points(a), pb = blocks.Points(b);
            ASSERT_EQ(pa.size(), pb.size());
            ASSERT_TRUE(pa.empty() || std::memcmp(pa.data(), pb.data(), pa.size_bytes()) == 0) << "record " << i;
            ASSERT_EQ(Of(whole.Z(a)), Of(blocks.Z(b)));
            ASSERT_EQ(Of(whole.PartStarts(a)), Of(blocks.PartStarts(b)));
            ASSERT_EQ(Of(whole.PartTypes(a)), Of(blocks.PartTypes(b)));
        }
    });
}

TEST(ShapeBlocks, TablesReadInPiecesMatchTheBytesInMemory)
{
    ReadInPieces<DBFTable>(".dbf", [](const DBFTable& whole, const DBFTable& blocks) {
        ASSERT_EQ(blocks.RecordCount(), whole.RecordCount());
        ASSERT_EQ(blocks.FieldCount(), whole.FieldCount());
        for (std::int64_t r = 0; r < whole.RecordCount(); ++r)
            for (std::size_t f = 0; f < whole.FieldCount(); ++f)
                ASSERT_EQ(blocks.Cell(r, f), whole.Cell(r, f)) << "row " << r << " field " << f;
    });
}

}  // namespace
