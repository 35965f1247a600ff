// The break lines an import made read back with the ends it gave, bit for
// bit, whether each line goes on from the one before or starts apart, in
// order through Next and by number in any order.
#include "addon/1_vocabulary/Notify.hpp"
#include "tests/addon/1_vocabulary/MappedBytes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes allocated and not yet freed.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace {

API_Guid GuidOf(unsigned k)
{
    API_Guid g{};
    std::memcpy(&g, &k, sizeof k);
    reinterpret_cast<unsigned char*>(&g)[15] = 0x5A;
    return g;
}

bool Same(const API_Coord& a, const API_Coord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A line as the import gives it.
struct Given {
    API_Guid guid;
    API_Coord begC, endC;
};

// Chains of lines, lines apart, and beginnings equal to the end before only
// in value (0 and -0, NaN), which must come back as given.
std::vector<Given> Mixed()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<Given> lines;
    unsigned n = 0;
    const auto add = [&](API_Coord a, API_Coord b) { lines.push_back({GuidOf(n++), a, b}); };
    add({0, 0}, {1, 0});
    add({1, 0}, {1, 1});   // goes on
    add({1, 1}, {0, 1});   // goes on
    add({5, 5}, {6, 5});   // apart
    add({6, 5}, {7, 0});   // goes on
    add({7, -0.0}, {8, 8});  // equal in value only
    add({8, 8}, {nan, 2});
    add({nan, 2}, {3, 3});  // NaN never equals itself, but its bytes are the same
    add({3, 3}, {3, 3});    // no length
    add({3, 3}, {4, 4});
    add({9, 9}, {1e300, -1e-300});
    return lines;
}

TEST(OwnBreakLines, EndsComeBackBitForBitInOrderAndByNumber)
{
    const std::vector<Given> given = Mixed();
    OwnBreakLines own;
    own.Start(given.size());
    for (const auto& l : given)
        own.Add(l.guid, l.begC, l.endC);
    ASSERT_EQ(own.Size(), given.size());

    for (int pass = 0; pass < 2; ++pass) {
        own.Rewind();
        for (std::size_t k = 0; k < given.size(); ++k) {
            API_Coord b{}, e{};
            // Another line's GUID is not the next: the cursor stays.
            EXPECT_FALSE(own.Next(GuidOf(999), b, e));
            ASSERT_TRUE(own.Next(given[k].guid, b, e)) << k;
            EXPECT_TRUE(Same(b, given[k].begC) && Same(e, given[k].endC)) << k;
            EXPECT_EQ(own.Taken(), k + 1);
        }
        API_Coord b{}, e{};
        EXPECT_FALSE(own.Next(given[0].guid, b, e));
    }

    // By number: forwards, backwards, and jumping about.
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < given.size(); ++k)
        order.push_back(k);
    for (std::size_t k = given.size(); k-- > 0;)
        order.push_back(k);
    for (std::size_t k : {3, 9, 0, 10, 5, 6, 4, 4, 7, 1})
        order.push_back(k);
    for (std::size_t k : order) {
        const OwnBreakLines::Ends l = own[k];
        EXPECT_TRUE(Same(l.begC, given[k].begC) && Same(l.endC, given[k].endC)) << k;
    }
}

TEST(OwnBreakLines, TakeLeavesAnEmptyListAndKeepsTheCursorApart)
{
    OwnBreakLines own;
    own.Start(3);
    own.Add(GuidOf(1), {0, 0}, {1, 0});
    own.Add(GuidOf(2), {1, 0}, {2, 0});
    own.Add(GuidOf(3), {7, 7}, {8, 8});
    own.NoneCross();
    API_Coord b{}, e{};
    ASSERT_TRUE(own.Next(GuidOf(1), b, e));

    // The reader's word that none cross goes with the lines.
    OwnBreakLines taken = own.Take();
    EXPECT_TRUE(taken.NoneCrossed());
    EXPECT_FALSE(own.NoneCrossed());
    EXPECT_TRUE(own.Empty());
    EXPECT_EQ(own.Taken(), 0u);
    EXPECT_FALSE(own.Next(GuidOf(1), b, e));
    // The taken list starts from its first line.
    ASSERT_EQ(taken.Size(), 3u);
    EXPECT_EQ(taken.Taken(), 0u);
    for (unsigned k = 1; k <= 3; ++k)
        ASSERT_TRUE(taken.Next(GuidOf(k), b, e));
    EXPECT_TRUE(Same(b, API_Coord{7, 7}) && Same(e, API_Coord{8, 8}));

    // Filled again after a Clear, the first line starts apart once more,
    // and nothing is known of crossings until the reader tells again.
    taken.Clear();
    EXPECT_FALSE(taken.NoneCrossed());
    taken.Add(GuidOf(4), {8, 8}, {9, 9});
    EXPECT_TRUE(Same(taken[0].begC, API_Coord{8, 8}));
}

// A long list of chains, starting apart anywhere in its words of 64 lines,
// asked by number in order, backwards and at random.
TEST(OwnBreakLines, LongChainsByNumber)
{
    OwnBreakLines own;
    std::vector<Given> given;
    unsigned seed = 7;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    API_Coord at{0, 0};
    for (unsigned k = 0; k < 5000; ++k) {
        if (next() % 7 == 0)
            at = {double(next() % 1000), double(next() % 1000)};
        const API_Coord to{at.x + double(next() % 5) - 2, at.y + 1};
        given.push_back({GuidOf(k), at, to});
        own.Add(given.back().guid, at, to);
        at = to;
    }
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < given.size(); ++i) {
            const std::size_t k = round == 0 ? i : round == 1 ? given.size() - 1 - i : next() % given.size();
            const OwnBreakLines::Ends l = own[k];
            ASSERT_TRUE(Same(l.begC, given[k].begC) && Same(l.endC, given[k].endC)) << k;
        }
}

}  // namespace

namespace {

// The bytes the process has allocated and not freed: the C allocator's and
// the blocks mapped past it.
std::size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    const std::size_t heap = __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    const std::size_t heap = m.uordblks + m.hblkhd;
#endif
    return heap + static_cast<std::size_t>(MappedBytes());
}

// The lists of a batch of a million elements are emptied at its end: what
// they held goes back rather than waiting for the next import.
TEST(BatchLists, ClearedListsGiveTheirMemoryBack)
{
    constexpr unsigned kCount = 200000;
    const struct {
        const char* name;
        std::function<void()> fill, clear;
    } cases[] = {
        {"elements made",
         [] {
             gIsCreating = true;
             gIsCreating.Expect(kCount);
             for (unsigned k = 0; k < kCount; ++k)
                 gIsCreating.Record(GuidOf(k + 1));
         },
         [] { gIsCreating.Clear(); }},
        {"break lines",
         [] {
             gOwnBreakLines.Start(kCount);
             for (unsigned k = 0; k < kCount; ++k)
                 gOwnBreakLines.Add(GuidOf(k + 1), {double(k), 0}, {double(k), 1});  // each apart
         },
         [] { gOwnBreakLines.Clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fill();
        const std::size_t held = HeapInUse();
        c.clear();
        // At least the 8-byte key each element is known by.
        EXPECT_GE(held - std::min(held, HeapInUse()), std::size_t{kCount} * sizeof(std::uint64_t));
    }
}

}  // namespace
