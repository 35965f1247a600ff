#include "host/gsroot/Memory.hpp"
#include "host/gsroot/LargeBlock.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/gsroot/Hooks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

// The bytes the host maps past the C allocator, as a program measuring its
// memory learns of them.
namespace {
std::atomic<std::ptrdiff_t> gMapped{0};
}
extern "C" void HostMemoryMapped(std::ptrdiff_t bytes) { gMapped += bytes; }

namespace {

// The shared listener checks live blocks and resets the hooks around each test.
using MemoryTest = ::testing::Test;

TEST_F(MemoryTest, HandlesHaveExactSizesAndZeroFilledGrowth)
{
    GSHandle h = BMAllocateHandle(0, ALLCLEAR, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(BMGetHandleSize(h), 0);
    h = BMReallocHandle(h, 16, ALLCLEAR, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(BMGetHandleSize(h), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ((*h)[i], 0);
    (*h)[3] = 7;
    (*h)[12] = 9;
    h = BMReallocHandle(h, 8, ALLCLEAR, 0);
    EXPECT_EQ(BMGetHandleSize(h), 8);
    EXPECT_EQ((*h)[3], 7);
    h = BMReallocHandle(h, 16, ALLCLEAR, 0);
    EXPECT_EQ((*h)[12], 0) << "growth after a shrink must read zeros";
    // A cut to less than half gives the block back in part: what stays is
    // kept, and growth again reads zeros.
    (*h)[1] = 5;
    h = BMReallocHandle(h, 2, ALLCLEAR, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(BMGetHandleSize(h), 2);
    EXPECT_EQ((*h)[1], 5);
    h = BMReallocHandle(h, 16, ALLCLEAR, 0);
    EXPECT_EQ((*h)[1], 5);
    EXPECT_EQ((*h)[3], 0) << "growth after a large cut must read zeros";
    BMKillHandle(h);
}

// New blocks read as zeros whether or not the caller asks for clearing, and
// whether their memory is fresh from the system or was just written and
// freed (the C allocator then hands the same bytes back): small blocks, one
// past the threshold where blocks are mapped in one request, and megabytes.
TEST_F(MemoryTest, NewBlocksReadZerosAfterDirtyOnesOfTheSameSizeAreFreed)
{
    for (const GSSize size : {GSSize{24}, GSSize{4096}, GSSize{(1 << 18) + 40}, GSSize{6 << 20}}) {
        for (int round = 0; round < 2; ++round) {
            GSHandle h = BMAllocateHandle(size, round == 0 ? ALLCLEAR : 0, 0);
            GSPtr p = BMAllocatePtr(size, 0, 0);
            ASSERT_NE(h, nullptr);
            ASSERT_NE(p, nullptr);
            std::vector<char> zeros(static_cast<std::size_t>(size), 0);
            EXPECT_EQ(std::memcmp(*h, zeros.data(), zeros.size()), 0) << size << " byte handle, round " << round;
            EXPECT_EQ(std::memcmp(p, zeros.data(), zeros.size()), 0) << size << " byte pointer, round " << round;
            std::memset(*h, 0xAB, zeros.size());
            std::memset(p, 0xCD, zeros.size());
            BMKillHandle(h);
            BMKillPtr(p);
        }
    }
}

// Blocks of a large page and more are placed and sized apart from the rest:
// their bytes must behave as any block's through growth, cuts and copies
// (the first and last byte of each part checked, at and past the sizes
// where the placement changes).
TEST_F(MemoryTest, LargeBlocksKeepTheirBytesThroughGrowthCutsAndCopies)
{
    for (const GSSize size : {GSSize{(2 << 20) - 1}, GSSize{2 << 20}, GSSize{(3 << 20) + 5}}) {
        GSHandle h = BMAllocateHandle(size, 0, 0);
        ASSERT_NE(h, nullptr);
        (*h)[0] = 1;
        (*h)[size - 1] = 2;
        h = BMReallocHandle(h, size + (1 << 20), 0, 0);
        ASSERT_NE(h, nullptr) << size;
        EXPECT_EQ((*h)[0], 1) << size;
        EXPECT_EQ((*h)[size - 1], 2) << size;
        EXPECT_EQ((*h)[size], 0) << size;
        EXPECT_EQ((*h)[size + (1 << 20) - 1], 0) << size;
        h = BMReallocHandle(h, 100, 0, 0);  // a cut to less than half
        ASSERT_NE(h, nullptr) << size;
        EXPECT_EQ(BMGetHandleSize(h), 100);
        EXPECT_EQ((*h)[0], 1) << size;
        BMKillHandle(h);

        std::vector<char> bytes(static_cast<std::size_t>(size), 'x');
        GSHandle copy = HostMemory::NewHandleWith(bytes.data(), size, size + 7);
        ASSERT_NE(copy, nullptr) << size;
        EXPECT_EQ(std::memcmp(*copy, bytes.data(), bytes.size()), 0) << size;
        EXPECT_EQ((*copy)[size], 0) << size;
        EXPECT_EQ((*copy)[size + 6], 0) << size;
        BMKillHandle(copy);
    }
}

TEST_F(MemoryTest, FailedReallocationKeepsTheOldBlock)
{
    GSHandle h = BMAllocateHandle(4, ALLCLEAR, 0);
    (*h)[0] = 42;
    HostMemory::FailNthAllocation(1);
    EXPECT_EQ(BMReallocHandle(h, 100, ALLCLEAR, 0), nullptr);
    EXPECT_EQ(BMGetHandleSize(h), 4);
    EXPECT_EQ((*h)[0], 42);
    BMKillHandle(h);
}

TEST_F(MemoryTest, FailNthCountsFromNow)
{
    HostMemory::FailNthAllocation(2);
    GSPtr a = BMAllocatePtr(1, ALLCLEAR, 0);
    GSPtr b = BMAllocatePtr(1, ALLCLEAR, 0);
    GSPtr c = BMAllocatePtr(1, ALLCLEAR, 0);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(b, nullptr);
    EXPECT_NE(c, nullptr);
    BMKillPtr(a);
    BMKillPtr(c);
}

TEST_F(MemoryTest, MoveOnReallocMovesTheBlockButKeepsTheHandle)
{
    HostMemory::MoveOnRealloc(true);
    GSHandle h = BMAllocateHandle(8, ALLCLEAR, 0);
    char* before = *h;
    (*h)[1] = 5;
    EXPECT_EQ(BMReallocHandle(h, 4, ALLCLEAR, 0), h);
    EXPECT_NE(*h, before);
    EXPECT_EQ((*h)[1], 5);
    BMKillHandle(h);
}

TEST_F(MemoryTest, DoubleFreeAndNegativeSizesAreViolations)
{
    GSHandle h = BMAllocateHandle(4, ALLCLEAR, 0);
    BMKillHandle(h);
    BMKillHandle(h);
    EXPECT_EQ(BMAllocateHandle(-1, ALLCLEAR, 0), nullptr);
    BMKillHandle(nullptr);  // accepted silently
    const auto v = HostLog::TakeViolations();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].call, "BMKillHandle");
    EXPECT_EQ(v[1].call, "BMAllocateHandle");
}

// Handles are recycled after they are freed: a recycled one never answers for
// a handle that is live at the same time, a handle freed twice is caught
// while freeing goes on, and addresses that were never handles (inside a
// handle's record, elsewhere) are refused.
TEST_F(MemoryTest, RecycledHandlesNeverAnswerForALiveOne)
{
    const std::size_t before = HostMemory::LiveHandles();
    struct Held {
        GSHandle h;
        GSSize size;
        char mark;
    };
    std::vector<Held> live;
    auto make = [&](int i) {
        const GSSize size = 1 + i % 97;
        GSHandle h = BMAllocateHandle(size, ALLCLEAR, 0);
        ASSERT_NE(h, nullptr);
        (*h)[0] = static_cast<char>(i);
        live.push_back({h, size, static_cast<char>(i)});
    };
    for (int i = 0; i < 5000; ++i)
        make(i);
    // Free most of them in rounds with new ones in between: freed records
    // serve again while others are still live.
    GSHandle freedTwice = nullptr;
    for (int round = 0; round < 3; ++round) {
        std::vector<Held> kept;
        for (std::size_t i = 0; i < live.size(); ++i) {
            if (i % 3 != 0) {
                BMKillHandle(live[i].h);
                freedTwice = live[i].h;
            } else
                kept.push_back(live[i]);
        }
        live = kept;
        BMKillHandle(freedTwice);
        const auto v = HostLog::TakeViolations();
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(v[0].call, "BMKillHandle");
        for (int i = 0; i < 4000; ++i)
            make(10000 * (round + 1) + i);
    }
    std::set<GSHandle> distinct;
    for (const Held& held : live) {
        EXPECT_TRUE(distinct.insert(held.h).second);
        EXPECT_EQ(BMGetHandleSize(held.h), held.size);
        EXPECT_EQ((*held.h)[0], held.mark);
    }
    EXPECT_EQ(HostMemory::LiveHandles(), before + live.size());

    char local = 0;
    GSHandle notOurs[] = {reinterpret_cast<GSHandle>(reinterpret_cast<char*>(live[0].h) + 8),
                          reinterpret_cast<GSHandle>(&local)};
    for (GSHandle h : notOurs) {
        EXPECT_EQ(BMGetHandleSize(h), 0);
        BMKillHandle(h);
        EXPECT_EQ(BMReallocHandle(h, 4, ALLCLEAR, 0), nullptr);
    }
    EXPECT_EQ(HostLog::TakeViolations().size(), 6u);
    for (const Held& held : live)
        BMKillHandle(held.h);
    EXPECT_EQ(HostMemory::LiveHandles(), before);
}

}  // namespace

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

void Fill(unsigned char* at, std::size_t bytes, unsigned seed)
{
    for (std::size_t i = 0; i < bytes; i += 4093)
        at[i] = static_cast<unsigned char>(seed + i / 4093);
    at[bytes - 1] = static_cast<unsigned char>(seed ^ 0x5A);
}

::testing::AssertionResult Holds(const unsigned char* at, std::size_t bytes, unsigned seed)
{
    for (std::size_t i = 0; i < bytes; i += 4093)
        if (at[i] != static_cast<unsigned char>(seed + i / 4093))
            return ::testing::AssertionFailure() << "byte " << i << " changed";
    if (at[bytes - 1] != static_cast<unsigned char>(seed ^ 0x5A))
        return ::testing::AssertionFailure() << "last byte changed";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Zeros(const unsigned char* at, std::size_t bytes)
{
    for (std::size_t i = 0; i < bytes; i += 512)
        if (at[i] != 0)
            return ::testing::AssertionFailure() << "byte " << i << " is not zero";
    if (bytes > 0 && at[bytes - 1] != 0)
        return ::testing::AssertionFailure() << "last byte is not zero";
    return ::testing::AssertionSuccess();
}

}  // namespace

// Blocks mapped past the C allocator start on a large-page boundary, read as
// zeros, and keep their bytes as they grow: within their room, in place, and
// moved when the addresses after them are taken (then the pages move, not a
// copy of them). The bytes mapped are reported as they come and go.
// Pages taken one after another, the next ones cleared while the last is
// filled: every one is whole, zeros, its own, and counted once, the ones made
// ready ahead included. A caller that goes on taking pages has at most two
// made ready ahead (more would be cleared for nothing when it stops), and
// they are all it holds beyond its own once it has given those back. (The counts assume that nothing took
// pages before in the process, as when the test runs alone in it.)
TEST(LargeBlockTest, PagesTakenInARowAreFreshAndCountedOnce)
{
    const std::size_t page = HostMemory::LargeRoom(1);
    const std::ptrdiff_t before = gMapped;
    constexpr int kTaken = 40;
    const auto ahead = [](int taken) { return std::clamp(taken * 2, 1, 2); };
    std::vector<unsigned char*> taken;
    for (int k = 0; k < kTaken; ++k) {
        auto* p = static_cast<unsigned char*>(HostMemory::MapLargeAhead());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % page, 0u);
        EXPECT_TRUE(Zeros(p, page)) << "page " << k;
        for (unsigned char* q : taken)
            EXPECT_TRUE(p + page <= q || q + page <= p) << "pages " << k << " overlap";
        Fill(p, page, static_cast<unsigned char>(k + 1));
        taken.push_back(p);
        // This page, the ones before, and those asked for ahead.
        const std::ptrdiff_t counted = gMapped - before;
        EXPECT_GE(counted, static_cast<std::ptrdiff_t>((k + 1) * page));
        EXPECT_LE(counted, static_cast<std::ptrdiff_t>((k + 1 + ahead(k + 1)) * page)) << "page " << k;
    }
    // Counted when asked for, whether the thread has cleared them yet or not.
    EXPECT_EQ(gMapped - before, static_cast<std::ptrdiff_t>((kTaken + ahead(kTaken)) * page));
    for (std::size_t k = 0; k < taken.size(); ++k)
        EXPECT_TRUE(Holds(taken[k], page, static_cast<unsigned char>(k + 1)));
    for (unsigned char* p : taken)
        HostMemory::UnmapLarge(p, page);
    EXPECT_EQ(gMapped - before, static_cast<std::ptrdiff_t>(ahead(kTaken) * page));
    // The ones ready ahead are handed out next, each still zeros.
    for (int k = 0; k < ahead(kTaken); ++k) {
        auto* p = static_cast<unsigned char*>(HostMemory::MapLargeAhead());
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(Zeros(p, page)) << "page ahead " << k;
        HostMemory::UnmapLarge(p, page);
    }
}

TEST(LargeBlockTest, StartOnALargePageAndKeepTheirBytesAsTheyGrow)
{
    struct Case {
        const char* what;
        std::size_t first, grown;
        bool blocked;  // the addresses just past the block's room are taken
    };
    const Case cases[] = {
        {"within its room", 3 * kMiB, 3 * kMiB + kMiB / 2, false},
        {"free addresses after it", 6 * kMiB, 12 * kMiB, false},
        {"taken addresses after it", 6 * kMiB, 12 * kMiB, true},
        {"from less than a large page", 100, 5 * kMiB, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::ptrdiff_t mappedBefore = gMapped;
        auto* block = static_cast<unsigned char*>(HostMemory::MapLarge(c.first));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (2 * kMiB), 0u);
        EXPECT_EQ(gMapped - mappedBefore, static_cast<std::ptrdiff_t>(HostMemory::LargeRoom(c.first)));
        EXPECT_TRUE(Zeros(block, c.first));
        Fill(block, c.first, 7);

        void* blocker = MAP_FAILED;
        const std::size_t room = HostMemory::LargeRoom(c.first);
        if (c.blocked)
            blocker = mmap(block + room, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        auto* grown = static_cast<unsigned char*>(HostMemory::GrowLarge(block, c.first, c.grown));
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(grown) % (2 * kMiB), 0u);
        if (blocker == block + room)
            EXPECT_NE(grown, block) << "grown over a mapping in the way";
        EXPECT_TRUE(Holds(grown, c.first, 7));
        EXPECT_TRUE(Zeros(grown + c.first, c.grown - c.first));
        EXPECT_EQ(gMapped - mappedBefore, static_cast<std::ptrdiff_t>(HostMemory::LargeRoom(c.grown)));
        Fill(grown, c.grown, 9);
        EXPECT_TRUE(Holds(grown, c.grown, 9));
        HostMemory::UnmapLarge(grown, c.grown);
        EXPECT_EQ(gMapped, mappedBefore);
        if (blocker != MAP_FAILED)
            munmap(blocker, 4096);
    }
}

// Room made for later: counted at once, the old bytes kept through a move,
// the room reading zeros once the block is grown to it (or past it), whatever
// the thread has got to; given back while the thread is still at work on it,
// it leaves nothing counted and nothing mapped behind.
TEST(LargeBlockTest, RoomMadeForLaterIsCountedAtOnceAndReadsZerosWhenGrownTo)
{
    struct Case {
        const char* what;
        std::size_t first, later, grown;  // grown 0: given back right away
        bool blocked;                     // the addresses just past the block's room are taken
    };
    const Case cases[] = {
        {"in place, then grown to its room", 6 * kMiB, 12 * kMiB, 12 * kMiB, false},
        {"moved, then grown to its room", 6 * kMiB, 12 * kMiB, 12 * kMiB, true},
        {"from less than a page, then grown past its room", 100, 8 * kMiB, 20 * kMiB, false},
        {"given back with its room not yet made", 4 * kMiB, 64 * kMiB, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::ptrdiff_t before = gMapped;
        auto* block = static_cast<unsigned char*>(HostMemory::MapLarge(c.first));
        ASSERT_NE(block, nullptr);
        Fill(block, c.first, 5);
        const std::size_t room = HostMemory::LargeRoom(c.first);
        void* blocker = MAP_FAILED;
        if (c.blocked)
            blocker = mmap(block + room, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        auto* later = static_cast<unsigned char*>(HostMemory::GrowLargeLater(block, c.first, c.later));
        ASSERT_NE(later, nullptr);
        EXPECT_EQ(gMapped - before, static_cast<std::ptrdiff_t>(HostMemory::LargeRoom(c.later)));
        if (blocker == block + room) {
            EXPECT_NE(later, block) << "grown over a mapping in the way";
        }
        EXPECT_TRUE(Holds(later, c.first, 5));
        if (c.grown == 0) {
            HostMemory::UnmapLarge(later, c.later);
        } else {
            auto* grown = static_cast<unsigned char*>(HostMemory::GrowLarge(later, c.later, c.grown));
            ASSERT_NE(grown, nullptr);
            EXPECT_TRUE(Holds(grown, c.first, 5));
            EXPECT_TRUE(Zeros(grown + c.first, c.grown - c.first));
            EXPECT_EQ(gMapped - before, static_cast<std::ptrdiff_t>(HostMemory::LargeRoom(c.grown)));
            Fill(grown, c.grown, 6);
            EXPECT_TRUE(Holds(grown, c.grown, 6));
            HostMemory::UnmapLarge(grown, c.grown);
        }
        EXPECT_EQ(gMapped, before);
        if (blocker != MAP_FAILED)
            munmap(blocker, 4096);
    }
}

// A block made for later is the caller's at once; a forked child, which has
// none of its parent's threads, maps what it asks for itself, and a block of
// its parent's that the thread was still making is whole in it.
TEST(LargeBlockTest, BlocksMadeForLaterAreWholeInTheMakerAndInAForkedChild)
{
    const std::ptrdiff_t before = gMapped;
    auto* block = static_cast<unsigned char*>(HostMemory::MapLargeLater(10 * kMiB));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (2 * kMiB), 0u);
    EXPECT_EQ(gMapped - before, static_cast<std::ptrdiff_t>(HostMemory::LargeRoom(10 * kMiB)));
    Fill(block, 10 * kMiB, 3);
    auto* later = static_cast<unsigned char*>(HostMemory::GrowLargeLater(block, 10 * kMiB, 30 * kMiB));
    ASSERT_NE(later, nullptr);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = Holds(later, 10 * kMiB, 3);
        auto* grown = static_cast<unsigned char*>(HostMemory::GrowLarge(later, 30 * kMiB, 30 * kMiB));
        ok = ok && grown != nullptr && Zeros(grown + 10 * kMiB, 20 * kMiB) && Holds(grown, 10 * kMiB, 3);
        auto* own = static_cast<unsigned char*>(HostMemory::MapLargeLater(6 * kMiB));
        ok = ok && own != nullptr && Zeros(own, 6 * kMiB);
        auto* ownLater = own != nullptr ? static_cast<unsigned char*>(HostMemory::GrowLargeLater(own, 6 * kMiB, 12 * kMiB))
                                        : nullptr;
        ok = ok && ownLater != nullptr && HostMemory::GrowLarge(ownLater, 12 * kMiB, 12 * kMiB) == ownLater &&
             Zeros(ownLater, 12 * kMiB);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's blocks were not whole";

    auto* grown = static_cast<unsigned char*>(HostMemory::GrowLarge(later, 30 * kMiB, 30 * kMiB));
    ASSERT_EQ(grown, later);
    EXPECT_TRUE(Holds(grown, 10 * kMiB, 3));
    EXPECT_TRUE(Zeros(grown + 10 * kMiB, 20 * kMiB));
    HostMemory::UnmapLarge(grown, 30 * kMiB);
    EXPECT_EQ(gMapped, before);
}

