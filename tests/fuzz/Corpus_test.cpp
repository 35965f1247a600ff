// Replays every seed of the fuzz corpora through its entry point, so CI runs
// the readers on them under the sanitizers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/gsroot/Memory.hpp"
#include "tests/fuzz/FuzzEntry.hpp"

namespace {

// An entry must return 0 for every seed, however malformed, and leave as many host handles alive
// as it found.
void Replay(const char* name, int (*entry)(const std::uint8_t*, std::size_t))
{
    const std::filesystem::path dir = std::filesystem::path(LANTOVA_SOURCE_DIR) / "tests/fuzz/corpus" / name;
    int seeds = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(e.path(), std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        // Taken anew for each seed, so a leak is reported with the file that caused it.
        const std::size_t before = HostMemory::LiveHandles();
        EXPECT_EQ(entry(bytes.data(), bytes.size()), 0) << e.path();
        EXPECT_EQ(HostMemory::LiveHandles(), before) << e.path();
        ++seeds;
    }
    // An empty folder would otherwise pass without having tested anything.
    EXPECT_GT(seeds, 0) << name;
}

// The string is the seed folder's name under tests/fuzz/corpus; a missing folder makes the
// directory iterator throw.
TEST(FuzzCorpus, BmpLoad) { Replay("bmp_load", Fuzz_bmp_load); }
TEST(FuzzCorpus, PictureDetect) { Replay("picture_detect", Fuzz_picture_detect); }
TEST(FuzzCorpus, VersionsParse) { Replay("versions_parse", Fuzz_versions_parse); }

}  // namespace
