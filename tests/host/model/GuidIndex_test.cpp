/*
 * Runs the same random puts and erases on a GuidIndex and on a std::unordered_map and expects
 * equal answers from both. Sizes are compared after each step, and all keys are looked up every 97
 * steps.
 */
#include "host/model/GuidIndex.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

using HostModel::ElementRec;
using HostModel::GuidIndex;

GS::Guid GuidOf(std::uint64_t a, std::uint64_t b)
{
    GS::Guid g;
    std::memcpy(static_cast<void*>(&g), &a, 8);
    std::memcpy(reinterpret_cast<char*>(&g) + 8, &b, 8);
    return g;
}

// Makes distinct fake addresses, 8, 16, 24 and so on, which the test only compares. The + 1 keeps
// Rec(0) from being null, which is Find's answer for an absent key.
ElementRec* Rec(std::size_t n) { return reinterpret_cast<ElementRec*>(static_cast<std::uintptr_t>(8 * (n + 1))); }

// Puts and erases in random order, on keys that differ only in a few bits
// (long probe runs, runs wrapping past the table's end), always agreeing
// with a plain map.
TEST(GuidIndexTest, AgreesWithAPlainMapThroughPutsAndErases)
{
    std::mt19937_64 rng(11);
    std::vector<GS::Guid> keys;
    for (std::uint64_t i = 0; i < 300; ++i)
        keys.push_back(i % 3 == 0 ? GuidOf(i, 0) : GuidOf(rng(), rng()));
    GuidIndex index;
    std::unordered_map<GS::Guid, ElementRec*> plain;
    for (int step = 0; step < 20000; ++step) {
        const GS::Guid& k = keys[rng() % keys.size()];
        // About one step in three erases, often a key not filed, where Erase must answer false.
        if (rng() % 3 == 0) {
            EXPECT_EQ(index.Erase(k), plain.erase(k) == 1);
        } else {
            // The pointer is new at each step, so a put that kept a key's old record would show.
            ElementRec* r = Rec(static_cast<std::size_t>(step));
            index.Put(k, r);
            plain[k] = r;
        }
        if (step % 97 == 0)
            for (const GS::Guid& q : keys) {
                auto it = plain.find(q);
                ASSERT_EQ(index.Find(q), it == plain.end() ? nullptr : it->second) << "step " << step;
            }
        ASSERT_EQ(index.size(), plain.size());
    }
    index.clear();
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.Find(keys[0]), nullptr);
    EXPECT_FALSE(index.Erase(keys[0]));
}

}  // namespace
