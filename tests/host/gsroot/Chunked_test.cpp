// A list in fixed blocks: grown, cut back and grown again across the ends of
// its blocks, it holds what a vector given the same steps holds.
#include "host/gsroot/Chunked.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

TEST(ChunkedTest, AgreesWithAVectorThroughGrowthAndCuts)
{
    std::mt19937 rng(3);
    GS::Chunked<std::string, 2> list;  // blocks of four
    std::vector<std::string> plain;
    for (int step = 0; step < 2000; ++step) {
        if (rng() % 5 == 0) {
            // Cuts to the start, to a block's end, inside a block, or not at all.
            const std::size_t n = rng() % 3 == 0 ? (plain.size() / 4) * 4 : rng() % (plain.size() + 2);
            list.truncate(n);
            if (n < plain.size())
                plain.resize(n);
        } else {
            plain.push_back(std::to_string(step));
            list.push_back(plain.back());
        }
        ASSERT_EQ(list.size(), plain.size());
        if (step % 37 == 0) {
            ASSERT_EQ(std::vector<std::string>(list.begin(), list.end()), plain);
            std::vector<std::string> backward;
            for (auto it = list.end(); it != list.begin();)
                backward.push_back(*--it);
            ASSERT_EQ(std::vector<std::string>(backward.rbegin(), backward.rend()), plain);
        }
    }
    list.clear();
    EXPECT_TRUE(list.empty());
    list.emplace_back("again");
    EXPECT_EQ(list.back(), "again");
}

}  // namespace
