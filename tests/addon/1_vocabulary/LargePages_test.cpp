// Large-page blocks for the add-on's long lists: what a block takes, where
// it starts, that it reads zeros and holds every byte asked for, and that a
// program measuring its memory is told of exactly what is mapped and given
// back (the C allocator's aligned blocks kept up to a large page more than
// asked for, which a measurement counted).
#include "addon/1_vocabulary/LargePages.hpp"
#include "tests/addon/1_vocabulary/MappedBytes.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t kKiB = 1024, kMiB = 1024 * kKiB;

TEST(LargePagesTest, ABlockTakesWholeLargePagesOnlyWhereItsLastPartFillsAQuarterOfOne)
{
    struct Case {
        std::size_t bytes, takes;
    };
    const Case cases[] = {
        {512 * kKiB, 2 * kMiB},                        // the smallest block: one large page
        {800 * kKiB, 2 * kMiB},                        // a grid's levels of a hundred thousand points
        {2 * kMiB, 2 * kMiB},                          // exactly one
        {2 * kMiB + 1, 2 * kMiB + 4 * kKiB},           // a byte over: a small page more
        {2 * kMiB + 400 * kKiB, 2 * kMiB + 400 * kKiB},  // a short last part on small pages
        {3 * kMiB + 200 * kKiB, 4 * kMiB},             // a long one on a large page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(LargePages::BlockBytes(c.bytes), c.takes);
    }
}

TEST(LargePagesTest, BlocksStartOnALargePageReadZerosAndAreCountedExactly)
{
    for (const std::size_t bytes : {LargePages::kBlock - 8, LargePages::kBlock, 800 * kKiB, 2 * kMiB + 400 * kKiB,
                                    3 * kMiB + 200 * kKiB}) {
        SCOPED_TRACE(bytes);
        const std::ptrdiff_t before = MappedBytes();
        auto* block = static_cast<unsigned char*>(LargePages::Allocate(bytes));
        ASSERT_NE(block, nullptr);
        const bool large = bytes >= LargePages::kBlock;
        if (large) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % LargePages::kPage, 0u);
            EXPECT_EQ(MappedBytes() - before, static_cast<std::ptrdiff_t>(LargePages::BlockBytes(bytes)));
            bool zeros = true;
            for (std::size_t i = 0; i < bytes; i += 4096)
                zeros = zeros && block[i] == 0;
            EXPECT_TRUE(zeros && block[bytes - 1] == 0);
        } else {
            EXPECT_EQ(MappedBytes(), before) << "a small block is the C allocator's";
        }
        std::memset(block, 0x5A, bytes);
        EXPECT_EQ(block[0], 0x5A);
        EXPECT_EQ(block[bytes - 1], 0x5A);
        LargePages::Free(block, bytes);
        EXPECT_EQ(MappedBytes(), before);
    }
}

// A block handed to the fill thread: written meanwhile from its start, every
// byte written is kept and every other still reads zero; freed at once, or
// while the thread is inside it, nothing is touched after the free (the
// address checker and the unmapped pages would both tell).
TEST(LargePagesTest, AFilledBlockKeepsWhatItsWriterWritesAndMayBeFreedAtAnyTime)
{
    const std::size_t bytes = 24 * kMiB + 123;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto* block = static_cast<unsigned char*>(LargePages::Allocate(bytes));
        LargePages::FillFromEnd(block, bytes);
        const std::size_t written = round == 0 ? bytes / 2 : bytes;
        for (std::size_t i = 0; i < written; ++i)
            block[i] = static_cast<unsigned char>(i * 7 + 1);
        bool same = true;
        for (std::size_t i = 0; i < bytes; ++i)
            same = same && block[i] == (i < written ? static_cast<unsigned char>(i * 7 + 1) : 0);
        EXPECT_TRUE(same);
        LargePages::Free(block, bytes);
    }
    // Freed at once, and many blocks waiting: each leaves the list first.
    for (int k = 0; k < 20; ++k) {
        std::vector<void*> blocks;
        for (int j = 0; j < 4; ++j) {
            blocks.push_back(LargePages::Allocate(LargePages::kFillMin + static_cast<std::size_t>(j) * kMiB));
            LargePages::FillFromEnd(blocks.back(), LargePages::kFillMin + static_cast<std::size_t>(j) * kMiB);
        }
        for (int j = 3; j >= 0; --j)
            LargePages::Free(blocks[static_cast<std::size_t>(j)], LargePages::kFillMin + static_cast<std::size_t>(j) * kMiB);
    }
}

#if defined(__linux__) && LANTOVA_LARGE_PAGES_MAPPED
// Left alone, the thread maps the whole block: no writer needs to fault on
// any of its pages.
TEST(LargePagesTest, TheFillThreadMapsEveryPageOfTheBlock)
{
    const std::size_t bytes = 16 * kMiB;
    auto* block = static_cast<unsigned char*>(LargePages::Allocate(bytes));
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((bytes + page - 1) / page);
    const auto resident = [&] {
        if (mincore(block, bytes, in.data()) != 0)
            return std::size_t{0};
        std::size_t n = 0;
        for (unsigned char c : in)
            n += c & 1;
        return n;
    };
    LargePages::FillFromEnd(block, bytes);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (resident() < in.size() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(resident(), in.size());
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[bytes - 1], 0);
    LargePages::Free(block, bytes);
}
#endif

}  // namespace
