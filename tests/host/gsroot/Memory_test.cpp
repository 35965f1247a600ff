#include "host/gsroot/Memory.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/gsroot/Hooks.hpp"

#include <gtest/gtest.h>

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

}  // namespace
