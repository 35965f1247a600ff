// Large-page blocks for the add-on's long lists: what a block takes, where
// it starts, that it reads zeros and holds every byte asked for, and that a
// program measuring its memory is told of exactly what is mapped and given
// back (the C allocator's aligned blocks kept up to a large page more than
// asked for, which a measurement counted).
#include "addon/1_vocabulary/LargePages.hpp"
#include "tests/addon/1_vocabulary/MappedBytes.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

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

}  // namespace
