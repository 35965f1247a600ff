// The shapefile and dBASE fuzz targets' seed corpora, replayed as ordinary tests.
#define LLVMFuzzerTestOneInput ShpFuzzOne
#include "tests/fuzz/shp_fuzz.cpp"
#undef LLVMFuzzerTestOneInput
// Both targets define the same entry point, so each is renamed while its source is included;
// without this the second definition would clash with the first in this translation unit.
#define LLVMFuzzerTestOneInput DbfFuzzOne
#include "tests/fuzz/dbf_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

int Replay(const char* corpus, int (*one)(const std::uint8_t*, std::size_t))
{
    const std::filesystem::path dir = std::filesystem::path(LANTOVA_SOURCE_DIR) / "tests/fuzz/corpus" / corpus;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A nonzero result is recorded without stopping the loop, so the remaining seeds still run
        // and are counted.
        EXPECT_EQ(one(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0) << entry.path();
        ++files;
    }
    return files;
}

TEST(ShapeFuzzReplay, SeedCorporaReadCleanly)
{
    // The minimum count keeps an empty or nearly empty corpus folder from passing unnoticed.
    EXPECT_GE(Replay("shp", ShpFuzzOne), 5);
    EXPECT_GE(Replay("dbf", DbfFuzzOne), 5);
}

}  // namespace
