// The project's element indexes: records by GUID and by type.
#include "host/model/GuidIndex.hpp"

#include <gtest/gtest.h>

#include "host/model/ElementOps.hpp"
#include "host/model/ElementTypes.hpp"
#include "host/model/Project.hpp"
#include "host/model/Undo.hpp"
#include "tests/host/model/HostDbFixture.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <type_traits>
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

// The GUID the host's stream makes at step `k` from `seed`.
GS::Guid StreamGuid(std::uint64_t seed, std::uint64_t k)
{
    GS::Guid g;
    HostGuid::Made(seed + k * HostGuid::kStep, reinterpret_cast<unsigned char*>(&g));
    return g;
}

// Keys that differ only in a few bits (long probe runs, runs wrapping past
// the table's end) and random ones; or the host stream's GUIDs, filed by
// their place in it, mixed with others: runs of one seed with gaps small and
// large, another seed's run at the same places (seeds 0 and 1 share them),
// a far seed's, and GUIDs that are not the stream's.
std::vector<GS::Guid> IndexKeys(bool stream)
{
    std::mt19937_64 rng(11);
    std::vector<GS::Guid> keys;
    if (!stream) {
        for (std::uint64_t i = 0; i < 300; ++i)
            keys.push_back(i % 3 == 0 ? GuidOf(i, 0) : GuidOf(rng(), rng()));
        return keys;
    }
    for (std::uint64_t k = 0; k < 120; ++k)
        keys.push_back(StreamGuid(1, k));
    for (std::uint64_t k = 121; k < 400; k += 3)
        keys.push_back(StreamGuid(1, k));
    for (std::uint64_t k = 5000; k < 5040; ++k)
        keys.push_back(StreamGuid(1, k));
    for (std::uint64_t k = 0; k < 60; ++k)
        keys.push_back(StreamGuid(0, k));
    for (std::uint64_t k = 0; k < 30; ++k)
        keys.push_back(StreamGuid(0x123456789ull, k));
    for (int i = 0; i < 40; ++i)
        keys.push_back(GuidOf(rng(), rng()));
    std::shuffle(keys.begin(), keys.end(), rng);
    return keys;
}

// Puts and erases in random order, always agreeing with a plain map. Each
// key has two records filed under it, put in turn; some puts go through
// Reserve and Fill, as a new element's do.
class GuidIndexAgreesTest : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Keys, GuidIndexAgreesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "StreamGuids" : "OtherGuids"; });

TEST_P(GuidIndexAgreesTest, ThroughPutsAndErases)
{
    std::mt19937_64 rng(11);
    const std::vector<GS::Guid> keys = IndexKeys(GetParam());
    std::vector<ElementRec> recs(2 * keys.size());
    for (std::size_t i = 0; i < recs.size(); ++i)
        recs[i].elem.header.guid = HostModel::ToAPI(keys[i / 2]);
    GuidIndex index;
    std::unordered_map<GS::Guid, ElementRec*> plain;
    for (int step = 0; step < 20000; ++step) {
        const std::size_t key = rng() % keys.size();
        const GS::Guid& k = keys[key];
        if (rng() % 3 == 0) {
            EXPECT_EQ(index.Erase(k), plain.erase(k) == 1);
        } else {
            ElementRec* r = &recs[2 * key + static_cast<std::size_t>(step % 2)];
            if (step % 5 == 0) {
                // Filed the way a new element is: one search, then its slot.
                const GuidIndex::Spot spot = index.Reserve(k);
                auto it = plain.find(k);
                ASSERT_EQ(spot.rec, it == plain.end() ? nullptr : it->second) << "step " << step;
                if (spot.rec == nullptr)
                    index.Fill(spot, r);
                else
                    index.Put(k, r);
            } else {
                index.Put(k, r);
            }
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

// A command's new elements, filed in the order the stream made their GUIDs
// (with now and then a GUID made for something else between), take the run
// and leave the hash table empty; taken out and put back (undo, redo) they
// go back there. A run emptied starts again wherever the next GUID lies.
TEST(GuidIndexTest, StreamGuidsMadeInOrderStayOutOfTheTable)
{
    constexpr std::uint64_t kSeed = 77;
    std::vector<GS::Guid> keys;
    for (std::uint64_t k = 0; keys.size() < 5000; ++k)
        if (k % 13 != 5)
            keys.push_back(StreamGuid(kSeed, k));
    std::vector<ElementRec> recs(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i)
        recs[i].elem.header.guid = HostModel::ToAPI(keys[i]);
    GuidIndex index;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const GuidIndex::Spot spot = index.Reserve(keys[i]);
        ASSERT_EQ(spot.rec, nullptr);
        index.Fill(spot, &recs[i]);
    }
    EXPECT_EQ(index.size(), keys.size());
    EXPECT_EQ(index.Hashed(), 0u);
    for (std::size_t i = keys.size(); i-- > 0;)
        ASSERT_TRUE(index.Erase(keys[i]));
    EXPECT_EQ(index.size(), 0u);
    for (std::size_t i = 0; i < keys.size(); ++i)
        index.Put(keys[i], &recs[i]);
    EXPECT_EQ(index.Hashed(), 0u);
    for (std::size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(index.Find(keys[i]), &recs[i]);
    EXPECT_EQ(index.Find(StreamGuid(kSeed, 5)), nullptr);  // made, never filed
    for (const GS::Guid& k : keys)
        index.Erase(k);
    // Far past the emptied run: begun again there, not filed in the table.
    const GS::Guid far = StreamGuid(kSeed, 1u << 20);
    ElementRec farRec;
    farRec.elem.header.guid = HostModel::ToAPI(far);
    index.Put(far, &farRec);
    EXPECT_EQ(index.Hashed(), 0u);
    EXPECT_EQ(index.Find(far), &farRec);
    EXPECT_EQ(index.Find(keys[0]), nullptr);
}

// A table doubled many times where it is, with GUIDs taken out between the
// doublings: after each doubling every GUID filed is found and none taken
// out is, on keys that crowd a few homes (long runs, some wrapping past the
// end at the moment the table grows) and on random ones. The table is the C
// allocator's throughout, mapped on its own from its first slots, or moved
// there from the C allocator's part way.
class GuidIndexDoublingTest : public ::testing::TestWithParam<std::size_t> {};

INSTANTIATE_TEST_SUITE_P(MappedFrom, GuidIndexDoublingTest, ::testing::Values(std::size_t{0}, 16, 1024));

TEST_P(GuidIndexDoublingTest, FindsEveryGuidAfterEachDoubling)
{
    std::mt19937_64 rng(23);
    constexpr std::size_t kKeys = 40000;
    std::vector<GS::Guid> keys;
    for (std::uint64_t i = 0; i < kKeys; ++i)
        keys.push_back(i % 4 == 0 ? GuidOf(i / 4, 0) : i % 4 == 1 ? GuidOf(0, i) : GuidOf(rng(), rng()));
    std::vector<ElementRec> recs(kKeys);
    for (std::size_t i = 0; i < kKeys; ++i)
        recs[i].elem.header.guid = HostModel::ToAPI(keys[i]);
    GuidIndex index = GetParam() != 0 ? GuidIndex(GetParam()) : GuidIndex();
    std::vector<bool> filed(kKeys, false);
    std::size_t checks = 0;
    const auto check = [&] {
        ++checks;
        for (std::size_t k = 0; k < kKeys; ++k)
            ASSERT_EQ(index.Find(keys[k]), filed[k] ? &recs[k] : nullptr) << "key " << k << " at size " << index.size();
    };
    std::size_t lastSize = 0;
    for (std::size_t i = 0; i < kKeys; ++i) {
        if (i % 2 == 0) {
            index.Put(keys[i], &recs[i]);
        } else {
            const GuidIndex::Spot spot = index.Reserve(keys[i]);
            ASSERT_EQ(spot.rec, nullptr);
            index.Fill(spot, &recs[i]);
        }
        filed[i] = true;
        // Every seventh key is taken out again a little later, so the table
        // grows with runs that removals shortened.
        if (i >= 50 && (i - 50) % 7 == 0) {
            ASSERT_TRUE(index.Erase(keys[i - 50]));
            filed[i - 50] = false;
        }
        // The table doubles as it passes three quarters of a power of two:
        // checked right after each such step.
        const std::size_t size = index.size();
        for (std::size_t cap = 64; cap <= 2 * kKeys; cap *= 2)
            if (lastSize * 4 <= cap * 3 && size * 4 > cap * 3)
                check();
        lastSize = size;
    }
    check();
    EXPECT_GE(checks, 8u);
    // Moved whole into another index and emptied there.
    GuidIndex moved;
    moved = std::move(index);
    EXPECT_EQ(moved.Find(keys[kKeys - 1]), &recs[kKeys - 1]);
    moved.clear();
    EXPECT_EQ(moved.Find(keys[kKeys - 1]), nullptr);
}

// The element store through puts at the end, puts back into gaps and before
// closed gaps (undo after a listing), replacements and removals, listed now
// and then (which merges and closes gaps): always the orders and records of
// a plain map, each record staying where it was put until replaced.
TEST(ElementListTest, AgreesWithAPlainMapThroughPutsRemovalsAndListings)
{
    std::mt19937_64 rng(5);
    HostModel::ElementList list;
    std::map<std::uint64_t, std::int32_t> plain;  // order -> the record's layer
    std::map<std::uint64_t, const ElementRec*> where;
    std::uint64_t next = 1;
    auto put = [&](std::uint64_t order, std::int32_t layer) {
        ElementRec rec;
        rec.elem.header.typeID = API_ElemType_Hotspot;
        rec.elem.header.layer = layer;
        HostModel::SetSpan(rec);
        const ElementRec* at = &list.Put(order, std::move(rec));
        EXPECT_EQ(at->elem.header.layer, layer);
        plain[order] = layer;
        where[order] = at;
    };
    for (int step = 0; step < 30000; ++step) {
        const unsigned what = rng() % 10;
        if (what < 4 || plain.empty()) {
            put(next++, step);
        } else if (what < 7) {
            auto it = plain.lower_bound(1 + rng() % next);
            if (it == plain.end())
                continue;
            EXPECT_EQ(list.erase(it->first), 1u);
            where.erase(it->first);
            plain.erase(it);
        } else {
            // Any order seen so far: a replacement, or a record put back.
            put(1 + rng() % (next - 1), step);
        }
        EXPECT_EQ(list.erase(next), 0u);
        ASSERT_EQ(list.size(), plain.size());
        if (step % 211 == 0 || step == 29999) {
            auto want = plain.begin();
            for (auto&& [order, rec] : std::as_const(list)) {
                ASSERT_NE(want, plain.end());
                ASSERT_EQ(order, want->first) << "step " << step;
                EXPECT_EQ(rec.elem.header.layer, want->second);
                EXPECT_EQ(&rec, where[order]);
                ++want;
            }
            EXPECT_EQ(want, plain.end()) << "step " << step;
        }
    }
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
}

// Records listed out of order (put back at an earlier order by undo or by a
// GUID renewal) mixed with removals, which sort the index: it must notice
// each time it falls out of order again, or a removal misses its record and
// the index keeps naming a record that is gone.
TEST(TypeIndexTest, AgreesWithAPlainSetThroughAddsOutOfOrderAndRemovals)
{
    std::mt19937_64 rng(7);
    HostModel::TypeIndex index;
    std::deque<ElementRec> recs;  // never moved: the index holds their addresses
    std::map<std::uint64_t, const ElementRec*> plain;
    std::uint64_t next = 1;
    auto add = [&](std::uint64_t order) {
        ElementRec& rec = recs.emplace_back();
        rec.order = order;
        rec.elem.header.typeID = API_ElemType_Hotspot;
        index.Add(order, &rec);
        plain[order] = &rec;
    };
    for (int step = 0; step < 20000; ++step) {
        const unsigned what = rng() % 10;
        if (what < 4 || plain.empty()) {
            add(next++);
        } else if (what < 7) {
            auto it = plain.lower_bound(1 + rng() % next);
            if (it == plain.end())
                continue;
            index.Remove(it->first);
            plain.erase(it);
        } else if (const std::uint64_t back = 1 + rng() % (next - 1); plain.count(back) == 0) {
            add(back);
        }
        if (step % 97 == 0 || step == 19999) {
            std::vector<const ElementRec*> listed;
            index.ForEach([&](const ElementRec& rec) { listed.push_back(&rec); });
            std::vector<const ElementRec*> want;
            for (const auto& [order, rec] : plain)
                want.push_back(rec);
            ASSERT_EQ(listed, want) << "step " << step;
        }
    }
}

// A long list grows through thousands of pieces: every item is still listed
// in order, and a list dropped right after it grew goes cleanly.
TEST(TypeIndexTest, LongListsKeepEveryItemThroughGrowthAndCanBeDroppedAtOnce)
{
    ElementRec rec;
    rec.elem.header.typeID = API_ElemType_Hotspot;
    for (const std::size_t items : {std::size_t{(1 << 16) + 1}, std::size_t{(1 << 18) + 1}}) {
        SCOPED_TRACE(items);
        auto index = std::make_unique<HostModel::TypeIndex>();
        for (std::size_t i = 0; i < items; ++i)
            index->Add(i + 1, &rec);
        std::size_t listed = 0;
        index->ForEach([&](const ElementRec& r) { listed += &r == &rec; });
        EXPECT_EQ(listed, items);
        index.reset();
        // Grown and dropped with no pause between.
        index = std::make_unique<HostModel::TypeIndex>();
        for (std::size_t i = 0; i < items; ++i)
            index->Add(i + 1, &rec);
        index.reset();
    }
}

// Database keys order by kind, then by the bytes of their id as memcmp
// reads them (the unique-id counters are kept and saved in this order): ids
// that differ only in their first or last byte, in bytes with the high bit
// set, and random ones.
TEST(DbKeyTest, OrdersByKindThenByTheIdsBytes)
{
    auto id = [](std::initializer_list<std::pair<int, unsigned char>> bytes) {
        API_Guid g{};
        for (const auto& [at, v] : bytes)
            reinterpret_cast<unsigned char*>(&g)[at] = v;
        return g;
    };
    std::vector<API_Guid> ids = {APINULLGuid,        id({{0, 1}}),  id({{15, 1}}), id({{0, 0x80}}),
                                 id({{15, 0xFF}}),   id({{7, 1}}),  id({{8, 1}}),  id({{7, 0xFF}, {8, 1}}),
                                 id({{0, 1}, {15, 0xFF}})};
    std::mt19937_64 rng(7);
    for (int i = 0; i < 40; ++i) {
        API_Guid g;
        for (std::size_t at = 0; at < sizeof g; ++at)
            reinterpret_cast<unsigned char*>(&g)[at] = static_cast<unsigned char>(rng() % 3 == 0 ? 0 : rng());
        ids.push_back(g);
    }
    for (const API_Guid& a : ids)
        for (const API_Guid& b : ids) {
            const int bytes = std::memcmp(&a, &b, sizeof a);
            for (const auto [ka, kb] : {std::pair{API_WindowType_Worksheet, API_WindowType_Worksheet},
                                        std::pair{API_WindowType_FloorPlan, API_WindowType_Worksheet},
                                        std::pair{API_WindowType_Worksheet, API_WindowType_FloorPlan}}) {
                const HostModel::DbKey x{ka, a}, y{kb, b};
                const bool want = ka != kb ? ka < kb : bytes < 0;
                EXPECT_EQ(x < y, want) << bytes << " " << ka << " " << kb;
            }
        }
}

// Type numbers an add-on gives may be anything: below 1, above the last
// type, negative. Those are unknown (no name, the whole record) and known
// ones answer their own part.
TEST(ElementTypesTest, UnknownNumbersAreUnsupportedAndKeepTheWholeRecord)
{
    for (const int t : {-1, 0, API_ElemType_Last + 1, 1 << 20, -(1 << 30)}) {
        const auto type = static_cast<API_ElemTypeID>(t);
        EXPECT_FALSE(HostModel::Supported(type)) << t;
        EXPECT_EQ(HostModel::InfoOf(type).name, nullptr) << t;
        EXPECT_EQ(HostModel::RecordBytesOf(type), sizeof(API_Element)) << t;
    }
    EXPECT_TRUE(HostModel::Supported(API_ElemType_Hotspot));
    EXPECT_EQ(HostModel::RecordBytesOf(API_ElemType_Hotspot), sizeof(API_HotspotType));
    EXPECT_TRUE(HostModel::InfoOf(API_ElemType_Object).params);
    EXPECT_FALSE(HostModel::InfoOf(API_ElemType_Line).model);
}

// Stored records and user data of several sizes, made and freed by the
// tens of thousands in a mixed order (slabs emptied and reused for another
// size, the regions they are cut from given back): every block still live
// keeps its own bytes, so none was handed out twice or freed under a record.
TEST(StoredRecTest, BlocksMadeAndFreedInBulkKeepTheirBytes)
{
    std::mt19937_64 rng(11);
    const API_ElemTypeID types[] = {API_ElemType_Hotspot, API_ElemType_Line, API_ElemType_Mesh};
    struct Live {
        HostModel::RecPtr rec;
        std::uint64_t mark;
    };
    std::vector<Live> live;
    auto make = [&](std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            ElementRec rec;
            rec.elem.header.typeID = types[rng() % 3];
            const std::uint64_t mark = rng();
            std::memcpy(&rec.elem.header.guid, &mark, sizeof mark);
            rec.order = mark;
            std::vector<char> data(9 + mark % 300, 0);
            std::memcpy(data.data(), &mark, sizeof mark);
            data.back() = 1;
            rec.userData.emplace(1, 1, 0, data);
            HostModel::SetSpan(rec);
            live.push_back({HostModel::MakeStored(std::move(rec)), mark});
        }
    };
    auto check = [&] {
        for (const Live& l : live) {
            std::uint64_t guid = 0;
            std::memcpy(&guid, &l.rec->elem.header.guid, sizeof guid);
            ASSERT_EQ(guid, l.mark);
            ASSERT_EQ(l.rec->order, l.mark);
            const std::vector<char> data = l.rec->userData->Bytes();
            ASSERT_EQ(data.size(), 9 + l.mark % 300);
            std::uint64_t head = 0;
            std::memcpy(&head, data.data(), sizeof head);
            ASSERT_EQ(head, l.mark);
            ASSERT_EQ(data.back(), 1);
        }
    };
    for (int round = 0; round < 3; ++round) {
        make(30000);
        std::shuffle(live.begin(), live.end(), rng);
        live.resize(live.size() / 3);  // two in three freed, in no order
        check();
    }
    live.clear();
    make(20000);
    check();
}

// A stored record holds its span only, so its element cannot be copied or
// bound whole as an element: it reads out through ElemOf, its span and zeros
// after it, from the record or from its element.
TEST(StoredRecTest, AStoredElementReadsOutOnlyThroughItsSpan)
{
    static_assert(!std::is_convertible_v<const HostModel::RecElem&, const API_Element&>);
    static_assert(!std::is_copy_constructible_v<HostModel::RecElem>);
    static_assert(!std::is_copy_assignable_v<HostModel::RecElem>);
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.typeID = API_ElemType_Hotspot;
    e.hotspot.pos = {3, 4};
    const HostModel::RecPtr stored(HostModel::StoredRec::Make(e));
    ASSERT_LT(stored->span, sizeof(API_Element));
    for (const API_Element& out : {HostModel::ElemOf(*stored), HostModel::ElemOf(stored->elem)}) {
        EXPECT_EQ(out.hotspot.pos.y, 4.0);
        EXPECT_EQ(std::memcmp(&out, &e, sizeof e), 0);
    }
}

// A record's span ends at its last byte that is not zero, however far past
// its type's part that byte lies (the word boundaries of the search around
// it), and reads answer the bytes exactly.
TEST_F(HostDbTest, RecordsEndAtTheirLastByteThatIsNotZero)
{
    const std::size_t own = HostModel::RecordBytesOf(API_ElemType_Hotspot);
    for (const std::size_t at : {own - 1, own, own + 1, own + 7, own + 8, own + 9, own + 130, own + 255,
                                 sizeof(API_Element) - 9, sizeof(API_Element) - 8, sizeof(API_Element) - 1}) {
        API_Element e{};
        e.header.typeID = API_ElemType_Hotspot;
        e.raw[at] = 0x5A;
        ASSERT_EQ(Step([&] { return ACAPI_Element_Create(&e, nullptr); }), NoError);
        const ElementRec* rec = host->Project().Find(e.header.guid);
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->span, std::max(own, at + 1)) << at;
        API_Element read;
        std::memset(&read, 0xCD, sizeof read);  // a reused buffer
        read.header.guid = e.header.guid;
        ASSERT_EQ(ACAPI_Element_Get(&read), NoError);
        EXPECT_EQ(read.raw[at], 0x5A) << at;
        API_Element want = HostModel::ElemOf(*rec);
        want.header.hasMemo = read.header.hasMemo;
        EXPECT_EQ(std::memcmp(&read, &want, sizeof read), 0) << at;
    }
}

// The same for every type's part and every place of the last byte, on
// records held whole (SetSpan) and stored (StoredRec::Make): the search for
// it takes the range in long strides, whole words and a last piece that
// overlaps them, and a fault at any of their edges shows at some place.
TEST(StoredRecTest, SpanEndsAtTheLastByteThatIsNotZeroForEveryTypeAndPlace)
{
    for (int t = 0; t <= API_ElemType_Last; ++t) {
        const auto type = static_cast<API_ElemTypeID>(t);
        if (!HostModel::Supported(type))
            continue;
        const std::size_t own = HostModel::RecordBytesOf(type);
        for (std::size_t at = own - 1; at <= sizeof(API_Element); ++at) {
            // `at` past the end: no byte set beyond the part
            ElementRec rec;
            rec.elem.header.typeID = type;
            if (at < sizeof(API_Element))
                reinterpret_cast<unsigned char*>(&rec.elem)[at] = 0x01;
            const std::size_t want = at < sizeof(API_Element) ? std::max(own, at + 1) : own;
            HostModel::SetSpan(rec);
            ASSERT_EQ(rec.span, want) << "type " << t << ", byte " << at;
            const HostModel::RecPtr stored(HostModel::StoredRec::Make(HostModel::ElemOf(rec)));
            ASSERT_EQ(stored->span, want) << "type " << t << ", byte " << at;
            EXPECT_EQ(std::memcmp(&stored->elem, &rec.elem, want), 0) << "type " << t << ", byte " << at;
        }
    }
}

// Unique ids count in each database on their own, however the databases of
// the elements made alternate, and start again in a new project.
TEST_F(HostDbTest, UniqueIdsCountInEachDatabaseAndStartAgainInANewProject)
{
    const API_WindowInfo sheet = host->AddWorksheet("Sheet", "W1");
    const HostModel::DbKey sheetDb{API_WindowType_Worksheet, sheet.databaseUnId};
    const HostModel::DbKey plan = HostModel::kFloorPlan;
    auto make = [&](const HostModel::DbKey& db) {
        API_Element h{};
        h.header.typeID = API_ElemType_Hotspot;
        const API_Guid g = host->AddElement(h, {}, db);
        std::uint32_t unId = 0;
        EXPECT_EQ(ACAPI_Element_GuidToUnId(g, &unId), NoError);
        return unId;
    };
    std::vector<std::uint32_t> got;
    for (const HostModel::DbKey& db : {plan, sheetDb, sheetDb, plan, sheetDb, plan})
        got.push_back(make(db));
    EXPECT_EQ(got, (std::vector<std::uint32_t>{1, 1, 2, 2, 3, 3}));
    host->UserNewProject();
    EXPECT_EQ(make(plan), 1u);
    EXPECT_EQ(make(plan), 2u);
}


// A project opened from a file whose elements the stream made from the seed
// it has now: a new element takes a GUID none of them has, where it took
// the first one's and put itself in that element's place.
TEST_F(HostDbTest, NewElementsOfAnOpenedProjectTakeGuidsItDoesNotHave)
{
    const std::string path = (std::filesystem::temp_directory_path() / "lantova_reopened_guids.json").string();
    HostGuid::SetSeed(1);
    std::vector<API_Guid> opened;
    for (int i = 0; i < 3; ++i)
        opened.push_back(host->AddHotspot(i, 0));
    std::string error;
    ASSERT_TRUE(host->UserSaveProjectAs(path, error)) << error;
    HostGuid::SetSeed(1);
    ASSERT_TRUE(host->UserOpenProject(path, error)) << error;
    std::filesystem::remove(path);
    const API_Guid added = host->AddHotspot(9, 9);
    ASSERT_NE(added, APINULLGuid);
    EXPECT_EQ(std::count(opened.begin(), opened.end(), added), 0);
    EXPECT_EQ(host->Project().elements.size(), 4u);
    for (std::size_t i = 0; i < opened.size(); ++i)
        EXPECT_EQ(Read(opened[i]).hotspot.pos.x, static_cast<double>(i));
    EXPECT_EQ(Read(added).hotspot.pos.x, 9.0);
}


// User data give back every byte they were given, whatever the runs of
// zeros (none, short ones kept inside a piece, long ones between pieces, at
// either end, everything zero), and a mostly zero record is kept small.
TEST(UserDataRecTest, GivesBackEveryByteAndKeepsZeroRunsOut)
{
    std::mt19937_64 rng(5);
    std::vector<std::vector<char>> cases = {{}, std::vector<char>(750, 0), {1}, {0, 0, 7}, std::vector<char>(40, 'x')};
    for (int c = 0; c < 300; ++c) {
        std::vector<char> bytes(rng() % 900, 0);
        // Bursts of bytes that are not zero, some bursts with zeros inside.
        for (int burst = static_cast<int>(rng() % 6); burst > 0 && !bytes.empty(); --burst) {
            const std::size_t at = rng() % bytes.size(), len = 1 + rng() % 40;
            for (std::size_t i = at; i < std::min(bytes.size(), at + len); ++i)
                bytes[i] = rng() % 5 == 0 ? 0 : static_cast<char>(1 + rng() % 255);
        }
        cases.push_back(bytes);
    }
    for (const std::vector<char>& bytes : cases) {
        const HostModel::UserDataRec rec(3, 1, 0, bytes);
        ASSERT_EQ(rec.Size(), bytes.size());
        ASSERT_EQ(rec.Bytes(), bytes);
        std::vector<char> out(bytes.size() + 1, 'y');
        rec.CopyTo(out.data());
        ASSERT_EQ(std::vector<char>(out.begin(), out.end() - 1), bytes);
        ASSERT_EQ(out.back(), 'y');
        EXPECT_TRUE(rec == HostModel::UserDataRec(3, 1, 0, bytes));
        std::vector<char> other = bytes;
        other.push_back(1);
        EXPECT_FALSE(rec == HostModel::UserDataRec(3, 1, 0, other));
    }
    // A survey point's record: a code in front, a comment near the end.
    std::vector<char> point(750, 0);
    std::memcpy(point.data(), "1200.189", 8);
    std::memcpy(point.data() + 27, "P1", 2);
    std::memcpy(point.data() + 603, "pt", 2);
    const HostModel::UserDataRec rec(1, 1, 0, point);
    EXPECT_EQ(rec.Bytes(), point);
    EXPECT_LT(rec.StoredSize(), 64u);
}

// The stored form of user data as its description has it, a byte at a
// time: pieces of bytes not zero, a run of fewer than 8 zeros kept inside a
// piece and a longer one ending it; each piece the count of zeros before it
// and its length (7-bit groups, low first), then its bytes.
std::vector<char> StoredFormOf(const std::vector<char>& bytes)
{
    std::vector<char> out;
    const auto put = [&out](std::size_t v) {
        for (; v >= 0x80; v >>= 7)
            out.push_back(static_cast<char>(v | 0x80));
        out.push_back(static_cast<char>(v));
    };
    const std::size_t n = bytes.size();
    std::size_t done = 0;
    for (std::size_t i = 0; i < n;) {
        if (bytes[i] == 0) {
            ++i;
            continue;
        }
        const std::size_t start = i;
        std::size_t end = i;
        for (std::size_t k = i; k < n;) {
            if (bytes[k] != 0) {
                end = ++k;
                continue;
            }
            std::size_t z = k;
            while (z < n && bytes[z] == 0)
                ++z;
            if (z == n || z - k >= 8)
                break;
            k = z;
        }
        put(start - done);
        put(end - start);
        out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                   bytes.begin() + static_cast<std::ptrdiff_t>(end));
        done = end;
        i = end;
    }
    return out;
}

// User data are stored in exactly that form, which project files keep:
// runs of zeros one short of ending a piece and just long enough, placed
// across the 64-byte steps of the scan, bytes at the very start and end,
// sizes short of, at and past a step, dense bytes and large records.
TEST(UserDataRecTest, StoresExactlyThePiecesBetweenLongZeroRuns)
{
    std::vector<std::vector<char>> cases = {{}, {5}, {0, 5}, std::vector<char>(64, 0), std::vector<char>(64, 9),
                                            std::vector<char>(129, 'z')};
    for (const std::size_t n : {1, 7, 8, 9, 63, 64, 65, 127, 128, 129, 191, 200, 750}) {
        std::vector<char> last(n, 0);
        last[n - 1] = 1;
        cases.push_back(last);
        std::vector<char> ends(n, 0);
        ends[0] = ends[n - 1] = 2;
        cases.push_back(ends);
    }
    std::mt19937_64 rng(11);
    for (int c = 0; c < 2000; ++c) {
        const std::size_t n = c < 1900 ? rng() % 400 : 60000 + rng() % 20000;
        std::vector<char> bytes(n, 0);
        // Runs of bytes that are not zero, apart by 6 to 9 zeros or by many,
        // from around a step of 64 or anywhere.
        std::size_t at = rng() % 2 == 0 ? 0 : rng() % 80;
        while (at < n) {
            const std::size_t len = 1 + rng() % 12;
            for (std::size_t i = at; i < std::min(n, at + len); ++i)
                bytes[i] = static_cast<char>(1 + rng() % 255);
            at += len;
            switch (rng() % 4) {
            case 0: at += 6 + rng() % 4; break;
            case 1: at = ((at + 63) & ~std::size_t{63}) - rng() % 10; break;
            case 2: at += rng() % 300; break;
            default: at += 1 + rng() % 3; break;
            }
        }
        cases.push_back(bytes);
    }
    for (const std::vector<char>& bytes : cases) {
        const HostModel::UserDataRec rec(2, 0x6D6D, 0, bytes);
        const std::vector<char> want = StoredFormOf(bytes);
        ASSERT_EQ(rec.StoredSize(), want.size()) << bytes.size();
        ASSERT_TRUE(want.empty() || std::memcmp(rec.StoredData(), want.data(), want.size()) == 0) << bytes.size();
        ASSERT_EQ(rec.Bytes(), bytes);
    }
}

// User data keep the version, platform sign and flags they were given, at
// either end of their ranges and whatever the bytes (none, short, long past
// one count byte), through copies and a change of the bytes; two records
// that differ only there are not equal.
TEST(UserDataRecTest, KeepsVersionSignAndFlags)
{
    struct Case {
        std::int16_t version, sign;
        std::int32_t flags;
        std::size_t bytes;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {1, 0x6D6D, 0, 750},
        {-1, -1, -1, 3},
        {INT16_MIN, INT16_MIN, INT32_MIN, 200},
        {INT16_MAX, INT16_MAX, INT32_MAX, 70000},
        {127, 128, 1 << 20, 1},
    };
    for (const Case& c : cases) {
        std::vector<char> bytes(c.bytes, 0);
        for (std::size_t i = 0; i < bytes.size(); i += 97)
            bytes[i] = static_cast<char>(i % 251 + 1);
        const HostModel::UserDataRec rec(c.version, c.sign, c.flags, bytes);
        HostModel::UserDataRec copy = rec;
        for (const HostModel::UserDataRec* r : {&rec, static_cast<const HostModel::UserDataRec*>(&copy)}) {
            EXPECT_EQ(r->Version(), c.version);
            EXPECT_EQ(r->PlatformSign(), c.sign);
            EXPECT_EQ(r->Flags(), c.flags);
            EXPECT_EQ(r->Bytes(), bytes);
        }
        EXPECT_TRUE(copy == rec);
        EXPECT_FALSE(HostModel::UserDataRec(c.version, c.sign, c.flags ^ 1, bytes) == rec);
        EXPECT_FALSE(HostModel::UserDataRec(static_cast<std::int16_t>(c.version ^ 1), c.sign, c.flags, bytes) == rec);
        copy.Assign("ab", 2);
        EXPECT_EQ(copy.Version(), c.version);
        EXPECT_EQ(copy.PlatformSign(), c.sign);
        EXPECT_EQ(copy.Flags(), c.flags);
        EXPECT_EQ(copy.Bytes(), std::vector<char>({'a', 'b'}));
    }
}

std::vector<API_Guid> Listed(API_ElemTypeID type)
{
    GS::Array<API_Guid> guids;
    EXPECT_EQ(ACAPI_Element_GetElemList(type, &guids), NoError);
    return std::vector<API_Guid>(guids.begin(), guids.end());
}

// User data set again and again on one element keep the last bytes,
// version, sign and flags given, whatever the sizes before: the same size
// (written where the old data lie), another head length at the same size,
// larger and smaller, none, sizes around the largest block the record pool
// hands out, and data too large to gather on the stack, set twice.
TEST(UserDataRecTest, SetAgainKeepsOnlyTheLastData)
{
    struct Set {
        std::int16_t version;
        std::int32_t flags;
        std::size_t bytes;
        int fill;  // one byte in `fill` is not zero
    };
    const Set sets[] = {
        {1, 0, 750, 97}, {1, 0, 750, 89},   {300, 0, 750, 89}, {1, 1 << 21, 750, 89}, {2, 0, 40, 1},
        {2, 0, 0, 1},
        // Dense bytes take 11 more in a block: the pool's largest (552) and the heap's smallest.
        {2, 0, 537, 1},  {2, 0, 541, 1},    {2, 0, 542, 1},    {2, 0, 541, 1},        {2, 0, 545, 1},
        {3, 7, 70000, 3},  {4, 7, 70000, 3},  {1, 0, 750, 97},
    };
    HostModel::UserDataSlot slot;
    std::vector<HostModel::UserDataRec> before;
    std::vector<std::vector<char>> given;
    for (const Set& s : sets) {
        std::vector<char> bytes(s.bytes, 0);
        for (std::size_t i = 0; i < bytes.size(); i += static_cast<std::size_t>(s.fill))
            bytes[i] = static_cast<char>((i + static_cast<std::size_t>(s.version)) % 251 + 1);
        slot.emplace(s.version, std::int16_t{0x6D6D}, s.flags, bytes.data(), bytes.size());
        ASSERT_TRUE(slot.has_value());
        EXPECT_EQ(slot->Version(), s.version);
        EXPECT_EQ(slot->PlatformSign(), 0x6D6D);
        EXPECT_EQ(slot->Flags(), s.flags);
        ASSERT_EQ(slot->Bytes(), bytes) << s.bytes;
        EXPECT_TRUE(*slot == HostModel::UserDataRec(s.version, 0x6D6D, s.flags, bytes));
        before.push_back(*slot);
        given.push_back(bytes);
    }
    // Copies taken on the way are their own.
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i].Bytes(), given[i]) << i;
}

// A type's listing starts afresh when the project's elements are dropped or
// a new project starts: only the elements made since are listed.
TEST_F(HostDbTest, ListingsStartAfreshWithTheElements)
{
    host->AddHotspot(0, 0);
    host->AddLine({0, 0}, {1, 1});
    host->Project().ClearElements();
    const API_Guid a = host->AddHotspot(1, 0);
    EXPECT_EQ(Listed(API_ElemType_Hotspot), std::vector<API_Guid>({a}));
    HostModel::NewProject();
    const API_Guid line = host->AddLine({0, 0}, {2, 2});
    const API_Guid b = host->AddHotspot(2, 0);
    EXPECT_EQ(Listed(API_ElemType_Hotspot), std::vector<API_Guid>({b}));
    EXPECT_EQ(Listed(API_ElemType_Line), std::vector<API_Guid>({line}));
}

// Listing a type gives its elements in creation order through deletions,
// changes, and undo and redo putting records back out of order.
TEST_F(HostDbTest, ElementsOfATypeAreListedInCreationOrder)
{
    const API_Guid a = host->AddHotspot(0, 0);
    const API_Guid line = host->AddLine({0, 0}, {1, 1});
    const API_Guid b = host->AddHotspot(1, 0);
    const API_Guid c = host->AddHotspot(2, 0);
    const API_Guid d = host->AddHotspot(3, 0);
    GS::Array<API_Guid> gone{c, a};
    ASSERT_EQ(Step([&] { return ACAPI_Element_Delete(gone); }), NoError);
    EXPECT_EQ(Listed(API_ElemType_Hotspot), (std::vector<API_Guid>{b, d}));
    ASSERT_EQ(HostModel::Undo::UndoLast(), NoError);
    EXPECT_EQ(Listed(API_ElemType_Hotspot), (std::vector<API_Guid>{a, b, c, d}));
    EXPECT_EQ(Listed(API_ElemType_Line), (std::vector<API_Guid>{line}));
    EXPECT_EQ(Listed(API_ElemType_None), (std::vector<API_Guid>{a, line, b, c, d}));
    ASSERT_EQ(HostModel::Undo::RedoLast(), NoError);
    EXPECT_EQ(Listed(API_ElemType_Hotspot), (std::vector<API_Guid>{b, d}));
    ASSERT_EQ(HostModel::Undo::UndoLast(), NoError);
    // A changed element keeps its place and is listed once.
    API_Element e{};
    e.header.guid = b;
    ASSERT_EQ(ACAPI_Element_Get(&e), NoError);
    API_Element mask{};
    std::memset(&mask.hotspot.pos, 0xFF, sizeof mask.hotspot.pos);
    e.hotspot.pos = {5, 5};
    ASSERT_EQ(Step([&] { return ACAPI_Element_Change(&e, &mask, nullptr, 0, true); }), NoError);
    EXPECT_EQ(Listed(API_ElemType_Hotspot), (std::vector<API_Guid>{a, b, c, d}));
    EXPECT_TRUE(Listed(API_ElemType_Mesh).empty());
}

// A listing without filters answers by the type index's own copy of each
// record's database and variation: it must agree with the rule a read
// applies to the record, for every current database (a worksheet, the floor
// plan, the 3D model), variation asked, and records changed, deleted and put
// back by undo.
TEST_F(HostDbTest, ListingsWithoutFiltersFollowTheReadRule)
{
    const API_WindowInfo sheet = host->AddWorksheet("Sheet", "W1");
    const HostModel::DbKey sheetDb{API_WindowType_Worksheet, sheet.databaseUnId};
    const auto tree = static_cast<API_ElemVariationID>(0x54524531);  // 'TRE1'
    std::vector<API_Guid> slabs;
    for (int i = 0; i < 12; ++i) {
        API_Element h{};
        h.header.typeID = API_ElemType_Hotspot;
        h.header.variationID = i % 3 == 0 ? tree : API_VariationGeneric;
        h.hotspot.pos = {double(i), 0};
        ASSERT_NE(host->AddElement(h, {}, i % 4 == 1 ? sheetDb : HostModel::kFloorPlan), APINULLGuid) << i;
        if (i % 5 == 0)
            slabs.push_back(host->AddPolygonElement(API_ElemType_Slab, {{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
    }
    auto check = [&](const char* when) {
        HostModel::Project& p = host->Project();
        const HostModel::DbKey current = p.currentDb;
        for (const HostModel::DbKey& db : {HostModel::kFloorPlan, sheetDb, HostModel::k3D})
            for (API_ElemTypeID type : {API_ElemType_Hotspot, API_ElemType_Slab})
                for (API_ElemVariationID variation : {API_VariationGeneric, tree}) {
                    p.currentDb = db;
                    std::vector<API_Guid> expected;
                    for (auto&& [order, rec] : p.elements)
                        if (rec.elem.header.typeID == type && HostModel::ReadableIn(rec, db) &&
                            (variation == API_VariationGeneric || rec.elem.header.variationID == variation))
                            expected.push_back(rec.elem.header.guid);
                    GS::Array<API_Guid> guids;
                    ASSERT_EQ(ACAPI_Element_GetElemList(type, &guids, variation), NoError);
                    EXPECT_EQ(std::vector<API_Guid>(guids.begin(), guids.end()), expected)
                        << when << ": database kind " << db.kind << ", type " << type << ", variation " << variation;
                }
        p.currentDb = current;
    };
    check("placed");
    const std::vector<API_Guid> points = Listed(API_ElemType_Hotspot);
    ASSERT_EQ(points.size(), 9u);  // the worksheet's are not read from the floor plan
    API_Element moved = Read(points[2]);
    API_Element mask{};
    std::memset(&mask.hotspot.pos, 0xFF, sizeof mask.hotspot.pos);
    moved.hotspot.pos = {7, 7};
    ASSERT_EQ(Step([&] { return ACAPI_Element_Change(&moved, &mask, nullptr, 0, true); }), NoError);
    GS::Array<API_Guid> gone{points[0], slabs[1]};
    ASSERT_EQ(Step([&] { return ACAPI_Element_Delete(gone); }), NoError);
    check("changed and deleted");
    ASSERT_EQ(HostModel::Undo::UndoLast(), NoError);
    ASSERT_EQ(HostModel::Undo::UndoLast(), NoError);
    check("undone");
    EXPECT_EQ(Listed(API_ElemType_Hotspot), points);
    ASSERT_EQ(HostModel::Undo::RedoLast(), NoError);
    check("redone");
}

// Reads that follow a listing answer each element by its GUID whatever
// happens between the listing and the reads: deletions (the index closes its
// gaps), skipped elements, reads of other types in between, records put back
// by undo out of order.
TEST_F(HostDbTest, ReadsAlongAListingAnswerTheElementAskedFor)
{
    std::vector<API_Guid> points;
    for (int i = 0; i < 40; ++i) {
        points.push_back(host->AddHotspot(i, 0));
        if (i % 7 == 0)
            host->AddLine({0, 0}, {1, static_cast<double>(i)});
    }
    const API_Guid line = Listed(API_ElemType_Line).front();
    auto x = [](const API_Guid& g) {
        API_Element e{};
        e.header.guid = g;
        return ACAPI_Element_Get(&e) == NoError ? e.hotspot.pos.x : -1.0;
    };
    const std::vector<API_Guid> listed = Listed(API_ElemType_Hotspot);
    ASSERT_EQ(listed, points);
    // Most of the odd ones go after the listing: the type's index drops its
    // gaps, and the positions the reads follow shift under them.
    GS::Array<API_Guid> gone;
    for (int i = 1; i < 40; i += 2)
        if (i != 21)
            gone.Push(points[static_cast<std::size_t>(i)]);
    ASSERT_EQ(Step([&] { return ACAPI_Element_Delete(gone); }), NoError);
    for (int i = 0; i < 40; ++i) {
        const bool deleted = i % 2 == 1 && i != 21;
        EXPECT_EQ(x(listed[static_cast<std::size_t>(i)]), deleted ? -1.0 : i) << i;
        if (i % 5 == 0)
            EXPECT_EQ(x(line), 0.0);  // a line in between: its start is at 0
    }
    // Records back from undo are listed out of order until the next listing.
    ASSERT_EQ(HostModel::Undo::UndoLast(), NoError);
    for (int i = 39; i >= 0; i -= 3)
        EXPECT_EQ(x(points[static_cast<std::size_t>(i)]), i) << i;
    const std::vector<API_Guid> again = Listed(API_ElemType_Hotspot);
    ASSERT_EQ(again, points);
    for (int i = 0; i < 40; ++i) {
        API_Elem_Head head{};
        head.guid = again[static_cast<std::size_t>(i)];
        API_UserData ud{};
        EXPECT_EQ(ACAPI_Element_GetUserData(&head, &ud), APIERR_NOUSERDATA);
        EXPECT_EQ(x(again[static_cast<std::size_t>(i)]), i);
    }
}

// A read copies out only the part of the record its type uses; whatever the
// caller's buffer held, it must answer the record's bytes exactly: a record
// made with bytes beyond its type's part, one changed in place, a larger
// type, and records back from undo.
TEST_F(HostDbTest, ReadsAnswerTheRecordsBytesExactly)
{
    auto same = [&](const API_Guid& g) {
        API_Element e;
        std::memset(&e, 0xCD, sizeof e);  // a reused buffer
        e.header.guid = g;
        if (ACAPI_Element_Get(&e) != NoError)
            return false;
        API_Element want = HostModel::ElemOf(*host->Project().Find(g));
        want.header.hasMemo = e.header.hasMemo;
        return std::memcmp(&e, &want, sizeof e) == 0;
    };
    API_Element tail{};
    tail.header.typeID = API_ElemType_Hotspot;
    tail.hotspot.pos = {3, 4};
    tail.raw[sizeof tail - 9] = 0x5A;  // beyond the hotspot's part
    ASSERT_EQ(Step([&] { return ACAPI_Element_Create(&tail, nullptr); }), NoError);
    const API_Guid plain = host->AddHotspot(1, 2);
    const API_Guid line = host->AddLine({0, 0}, {5, 5});
    const API_Guid mesh = host->AddMesh({{0, 0}, {9, 0}, {9, 9}, {0, 9}, {0, 0}}, {1, 2, 3, 2}, {{4, 4, 6}}, 2.5);
    ASSERT_NE(mesh, APINULLGuid);
    const std::vector<API_Guid> all{tail.header.guid, plain, line, mesh};
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_TRUE(same(all[i])) << i;
    EXPECT_EQ(HostModel::ElemOf(*host->Project().Find(tail.header.guid)).raw[sizeof tail - 9], 0x5A);

    // The last field of a part, changed in place where the record lives.
    host->Project().Find(plain)->elem.hotspot.height = 7.5;
    EXPECT_TRUE(same(plain));

    GS::Array<API_Guid> list;
    for (const API_Guid& g : all)
        list.Push(g);
    ASSERT_EQ(Step([&] { return ACAPI_Element_Delete(list); }), NoError);
    ASSERT_EQ(HostModel::Undo::UndoLast(), NoError);
    for (const API_Guid& g : all)
        EXPECT_TRUE(same(g));
    EXPECT_EQ(host->Project().Find(plain)->elem.hotspot.height, 7.5);
}

}  // namespace
