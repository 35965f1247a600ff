// The user-data fuzz target's seed corpus, replayed as an ordinary test.
#include "tests/fuzz/userdata_fuzz.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Passes each seed file's bytes straight to the fuzz entry point included above, so the seeds run
// without a fuzzer.
TEST(UserDataFuzzReplay, SeedCorpusReadsCleanly)
{
    const std::filesystem::path dir = std::filesystem::path(LANTOVA_SOURCE_DIR) / "tests/fuzz/corpus/userdata";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0);
        ++files;
    }
    // With an empty folder the loop would check nothing and still pass, hence the minimum.
    EXPECT_GE(files, 5);
}

}  // namespace
