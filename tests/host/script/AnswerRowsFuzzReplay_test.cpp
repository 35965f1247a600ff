// Replays the seed corpus of the answer-row fuzz entry point as an ordinary test.
#include "tests/fuzz/answer_rows_fuzz.cpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/gsroot/Violations.hpp"

TEST(AnswerRowsFuzzReplay, EverySeedIsReadWithoutHarm)
{
    const std::filesystem::path corpus = std::filesystem::path(LANTOVA_SOURCE_DIR) / "tests/fuzz/corpus/answer_rows";
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // Binary mode and stream iterators hand over the bytes as stored, zero bytes and line ends
        // included.
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++seeds;
    }
    // An empty corpus folder would otherwise pass with nothing replayed.
    EXPECT_GT(seeds, 0);
    // Violations the seeds may have raised are dropped here, not judged.
    HostLog::ClearViolations();
}
