/*
 * Exercises VF_List against a simulated host whose allocations can be counted, made to fail and
 * made to move on growth. Tests build lists with ListOf and read them back through Values, which
 * checks the handle size against the count before touching elements. Counted keeps static tallies
 * of constructions and destructions, and the fixture compares their difference before and after a
 * test, so a leak fails even a test that checks values alone. A recurring theme is the gap between
 * an empty list, which has a zero-byte handle, and a null list, which has no handle and ignores
 * most edits.
 */
#include "framework/core/VF_List.hpp"
#include "host/script/SimHost.hpp"

#include "tests/framework/core/CoreFixture.hpp"

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

namespace {

// Holds its value in a separate heap block, like the framework's strings, and
// counts every construction and destruction: a lost destruction leaks (ASan)
// and shows in the balance, a doubled one frees twice.
struct Counted {
    static inline long made = 0;
    static inline long destroyed = 0;

    int* value;

    Counted() : value(new int(0)) { ++made; }
    Counted(int v) : value(new int(v)) { ++made; }
    Counted(const Counted& o) : value(new int(*o.value)) { ++made; }
    // Writes into the block this object already owns, so assignment changes neither tally and
    // self-assignment is harmless.
    Counted& operator=(const Counted& o)
    {
        *value = *o.value;
        return *this;
    }
    ~Counted()
    {
        delete value;
        ++destroyed;
    }
    static long Alive() { return made - destroyed; }
};

// Has no constructor of its own, so zeros in new elements must come from the list.
struct Plain {
    int a;
    double b;
};

class ListTest : public CoreFixture {
protected:
    // The tallies are static and run on across tests, so the balance is compared with this
    // starting point, not with zero.
    void SetUp() override
    {
        CoreFixture::SetUp();
        aliveBefore_ = Counted::Alive();
    }
    // Runs after the test body's local lists are destroyed, so whatever is still alive beyond the
    // baseline was leaked, and a negative difference means too many destructions.
    void TearDown() override
    {
        EXPECT_EQ(Counted::Alive(), aliveBefore_) << "constructions and destructions do not match";
        CoreFixture::TearDown();
    }
    long aliveBefore_ = 0;
};

// The list's invariants: the handle holds exactly count elements, a null
// handle goes with count 0, and every live Counted is one held element.
template <class T>
void ExpectSound(const VF_List<T>& list)
{
    if (list.GetHandle() == nullptr) {
        EXPECT_EQ(list.GetCount(), 0);
        return;
    }
    EXPECT_EQ(BMGetHandleSize(list.GetHandle()), static_cast<GSSize>(list.GetCount() * sizeof(T)));
}

// Reads the values out as plain ints without constructing a Counted, so calling it between two
// readings of the tallies does not disturb them.
std::vector<int> Values(const VF_List<Counted>& list)
{
    ExpectSound(list);
    std::vector<int> out;
    for (long i = 0; i < list.GetCount(); ++i)
        out.push_back(*list[i].value);
    return out;
}

// The temporary Counted passed to AddData dies after the call, so the net gain in live objects is
// one per element held.
VF_List<Counted> ListOf(std::initializer_list<int> values)
{
    VF_List<Counted> list;
    for (int v : values)
        list.AddData(Counted(v), -1);
    return list;
}

using V = std::vector<int>;

TEST_F(ListTest, NewListHasAZeroByteHandle)
{
    // A fresh list is empty but not null; that is what lets the first AddData work, since a null
    // list ignores it.
    VF_List<Counted> list;
    ASSERT_NE(list.GetHandle(), nullptr);
    EXPECT_EQ(BMGetHandleSize(list.GetHandle()), 0);
    list.AddData(Counted(7), -1);
    EXPECT_EQ(Values(list), V{7});
    EXPECT_EQ(BMGetHandleSize(list.GetHandle()), static_cast<GSSize>(sizeof(Counted)));
}

TEST_F(ListTest, AddDataPositions)
{
    struct Case {
        long index;
        V expected;
    };
    // Indexes outside 0 .. count append, like InsertData.
    const Case cases[] = {
        {0, {9, 1, 2, 3}}, {1, {1, 9, 2, 3}}, {3, {1, 2, 3, 9}},
        {-1, {1, 2, 3, 9}}, {-5, {1, 2, 3, 9}}, {6, {1, 2, 3, 9}},
    };
    for (const Case& c : cases) {
        VF_List<Counted> list = ListOf({1, 2, 3});
        list.AddData(Counted(9), c.index);
        EXPECT_EQ(Values(list), c.expected) << "index " << c.index;
    }
}

TEST_F(ListTest, AddDataOfItsOwnElementCopiesBeforeGrowing)
{
    // Growth now moves the block, so a reference to list[0] dangles if it is read after the
    // resize. The first call turns {1, 2} into {1, 1, 2}; list[2] is then 2, and appending it
    // gives {1, 1, 2, 2}.
    SimHost::MoveBlocksOnRealloc(true);
    VF_List<Counted> list = ListOf({1, 2});
    list.AddData(list[0], 0);
    list.AddData(list[2], -1);
    EXPECT_EQ(Values(list), (V{1, 1, 2, 2}));
}

TEST_F(ListTest, InsertDataPositions)
{
    struct Case {
        long index;
        V expected;
    };
    const Case cases[] = {
        {0, {7, 8, 1, 2, 3}}, {2, {1, 2, 7, 8, 3}}, {3, {1, 2, 3, 7, 8}},
        {-1, {1, 2, 3, 7, 8}}, {-5, {1, 2, 3, 7, 8}}, {6, {1, 2, 3, 7, 8}},
    };
    // Shared by all the cases and checked after the loop, because inserting must copy from the
    // source and leave it unchanged.
    const VF_List<Counted> other = ListOf({7, 8});
    for (const Case& c : cases) {
        VF_List<Counted> list = ListOf({1, 2, 3});
        EXPECT_TRUE(list.InsertData(other, c.index));
        EXPECT_EQ(Values(list), c.expected) << "index " << c.index;
    }
    EXPECT_EQ(Values(other), (V{7, 8}));
}

TEST_F(ListTest, InsertingEmptyOrItselfOrIntoANullList)
{
    VF_List<Counted> list = ListOf({1, 2});
    // Taken after the list is built, so the one extra allocation is the temporary's handle and
    // inserting nothing costs no allocation.
    const long allocations = SimHost::AllocationCount();
    EXPECT_TRUE(list.InsertData(VF_List<Counted>(), 1));
    EXPECT_EQ(Values(list), (V{1, 2}));
    EXPECT_EQ(SimHost::AllocationCount(), allocations + 1) << "only the empty list's own handle";

    // The source is also the block being grown. Both original elements go in at index 1, between 1
    // and 2, giving {1, 1, 2, 2}.
    EXPECT_TRUE(list.InsertData(list, 1));
    EXPECT_EQ(Values(list), (V{1, 1, 2, 2}));

    // Arms the next host allocation to fail; that is the one the constructor makes for its handle,
    // which is how these tests obtain a null list.
    SimHost::FailNthAllocation(1);
    VF_List<Counted> broken;
    ASSERT_EQ(broken.GetHandle(), nullptr);
    // Being ignored counts as success here, unlike a growth that fails, for which InsertData
    // returns false.
    EXPECT_TRUE(broken.InsertData(list, -1)) << "a null list ignores insertion";
    broken.AddData(Counted(5), -1);
    EXPECT_EQ(broken.GetCount(), 0);
}

TEST_F(ListTest, DeletionsIgnoreIndexesOutsideTheList)
{
    VF_List<Counted> list = ListOf({1, 2, 3, 4});
    // Valid indexes are 0 to 3, so -1 and 4 are the nearest misses on both sides.
    list.DeleteData(-1);
    list.DeleteData(4);
    EXPECT_EQ(Values(list), (V{1, 2, 3, 4}));
    list.DeleteData(1);
    EXPECT_EQ(Values(list), (V{1, 3, 4}));
    list.DeleteFirst();
    EXPECT_EQ(Values(list), (V{3, 4}));
    list.DeleteLast();
    EXPECT_EQ(Values(list), (V{3}));
    // The first call removes the last element; the next two act on an empty list and must neither
    // fail nor drop the handle.
    list.DeleteLast();
    list.DeleteFirst();
    list.DeleteLast();
    EXPECT_EQ(Values(list), V{});
    EXPECT_NE(list.GetHandle(), nullptr);
}

TEST_F(ListTest, DeleteDataWithAnIndexHeldInTheList)
{
    // The list is {2, 0, 5} and list[0] is 2, so the third element goes and {2, 0} remains.
    VF_List<long> list;
    for (long v : {2L, 0L, 5L})
        list.AddData(v, -1);
    list.DeleteData(list[0]);  // the index lives in the element that moves
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[0], 2);
    EXPECT_EQ(list[1], 0);
}

TEST_F(ListTest, SetSizeKeepsOrRebuilds)
{
    VF_List<Counted> list = ListOf({1, 2, 3});
    // Growing while keeping contents default-constructs the two added elements, hence the zeros.
    list.SetSize(5, true);
    EXPECT_EQ(Values(list), (V{1, 2, 3, 0, 0}));

    const long madeBefore = Counted::made;
    const long destroyedBefore = Counted::destroyed;
    // Without keeping, all five old elements are destroyed and two new ones built, even though the
    // list shrinks. The exact tallies also rule out temporary copies.
    list.SetSize(2, false);
    EXPECT_EQ(Values(list), (V{0, 0}));
    EXPECT_EQ(Counted::destroyed - destroyedBefore, 5);
    EXPECT_EQ(Counted::made - madeBefore, 2);

    list = ListOf({1, 2, 3});
    list.SetSize(2, true);
    EXPECT_EQ(Values(list), (V{1, 2}));

    // A negative size acts as zero: the list is emptied but keeps a handle.
    list.SetSize(-3, true);
    EXPECT_EQ(Values(list), V{});
    ASSERT_NE(list.GetHandle(), nullptr);
}

TEST_F(ListTest, SetSizeZeroFillsPlainRecords)
{
    VF_List<Plain> list;
    list.AddData(Plain{4, 2.5}, -1);
    list.SetSize(3, true);
    ExpectSound(list);
    EXPECT_EQ(list[0].a, 4);
    EXPECT_EQ(list[2].a, 0);
    EXPECT_EQ(list[2].b, 0.0);
}

TEST_F(ListTest, CopyAndAssignment)
{
    VF_List<Counted> a = ListOf({1, 2});
    // Writing through b's pointer would show in a if the copy had duplicated the pointers instead
    // of the elements.
    VF_List<Counted> b(a);
    *b[0].value = 10;
    EXPECT_EQ(Values(a), (V{1, 2})) << "copies own their elements";
    EXPECT_EQ(Values(b), (V{10, 2}));

    b = ListOf({4, 5, 6});
    a = b;
    EXPECT_EQ(Values(a), (V{4, 5, 6}));
    a = a;
    EXPECT_EQ(Values(a), (V{4, 5, 6}));

    // Null is carried over by both copying and assignment: the copy has no handle, and a loses its
    // handle and its three elements, whose destruction the teardown balance confirms.
    SimHost::FailNthAllocation(1);
    VF_List<Counted> nullList;
    ASSERT_EQ(nullList.GetHandle(), nullptr);
    VF_List<Counted> copy(nullList);
    EXPECT_EQ(copy.GetHandle(), nullptr);
    a = nullList;
    EXPECT_EQ(a.GetHandle(), nullptr);
    EXPECT_EQ(a.GetCount(), 0);
    nullList = b;  // assigning a list with a handle gives a new one
    EXPECT_EQ(Values(nullList), (V{4, 5, 6}));
}

TEST_F(ListTest, NullListIgnoresEditsButSetSizeGivesItAHandle)
{
    SimHost::FailNthAllocation(1);
    VF_List<Counted> list;
    ASSERT_EQ(list.GetHandle(), nullptr);
    list.Reset();
    list.DeleteData(0);
    list.DeleteFirst();
    list.DeleteLast();
    list.Reverse();
    list.Sort([](char*, char*, void*) { return false; });
    ExpectSound(list);
    // Resizing is the way back from null; even with keeping requested there is nothing to keep, so
    // both elements are default-constructed.
    list.SetSize(2, true);
    EXPECT_EQ(Values(list), (V{0, 0}));
}

TEST_F(ListTest, Reverse)
{
    // Covers the empty list, a single element, an even count and an odd count whose middle element
    // stays in place.
    const std::vector<std::pair<V, V>> cases = {
        {{}, {}}, {{1}, {1}}, {{1, 2}, {2, 1}}, {{1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
    };
    for (const auto& [in, out] : cases) {
        VF_List<Counted> list;
        for (int v : in)
            list.AddData(Counted(v), -1);
        list.Reverse();
        EXPECT_EQ(Values(list), out);
    }
}

// The tag tells records with equal keys apart, which makes the order of ties visible.
struct Pair {
    int key;
    char tag;
};

bool ByKey(char* a, char* b, void*) { return reinterpret_cast<Pair*>(a)->key < reinterpret_cast<Pair*>(b)->key; }

// Pins the exact order of ties: x and y share key 1, and the result is "zyx" where a stable sort
// would give "zxy". Replacing the algorithm with another correct sort could therefore fail here.
TEST_F(ListTest, SortIsUnstableMiddlePivotPartition)
{
    VF_List<Pair> list;
    for (Pair p : {Pair{1, 'x'}, Pair{1, 'y'}, Pair{0, 'z'}})
        list.AddData(p, -1);
    list.Sort(ByKey);
    std::string tags;
    for (long i = 0; i < list.GetCount(); ++i)
        tags += list[i].tag;
    EXPECT_EQ(tags, "zyx");

    list.QuickSort(ByKey, reinterpret_cast<char*>(list.GetData()), 0, sizeof(Pair), nullptr);
    VF_List<Pair> one;
    one.AddData(Pair{3, 'a'}, -1);
    one.Sort(ByKey);
    EXPECT_EQ(one[0].tag, 'a');
}

// An order function over the elements is called through its own type (a
// cast to the byte form would call it through another, which is undefined);
// it sorts as the byte form does and hears the user pointer.
bool PairsByKey(Pair* a, Pair* b, void* user)
{
    // Dereferenced without a null check, so a sort using this function must be given a pointer to
    // an int.
    ++*static_cast<int*>(user);
    return a->key < b->key;
}

TEST_F(ListTest, SortTakesAnOrderFunctionOverTheElements)
{
    VF_List<Pair> typed, bytes;
    // Keys repeat for b and d, so comparing tags afterwards checks that both forms also leave ties
    // in the same order.
    for (Pair p : {Pair{5, 'a'}, Pair{1, 'b'}, Pair{4, 'c'}, Pair{1, 'd'}, Pair{3, 'e'}}) {
        typed.AddData(p, -1);
        bytes.AddData(p, -1);
    }
    int calls = 0;
    typed.Sort(PairsByKey, &calls);
    bytes.Sort(ByKey);
    EXPECT_GT(calls, 0);
    for (long i = 0; i < typed.GetCount(); ++i)
        EXPECT_EQ(std::string(1, typed[i].tag), std::string(1, bytes[i].tag)) << i;
    calls = 0;
    // With 0 as the third argument there is nothing to order, so the function must not be called.
    typed.QuickSort(PairsByKey, reinterpret_cast<char*>(typed.GetData()), 0, sizeof(Pair), &calls);
    EXPECT_EQ(calls, 0);
}

TEST_F(ListTest, SortAgreesWithStdSortAndMovesOnlyBytes)
{
    // The fixed seed makes the input repeatable. Drawing 500 values from 100 possible ones
    // guarantees duplicates, whose relative order does not matter because only the values are
    // compared.
    std::mt19937 rng(42);
    VF_List<Counted> list;
    std::vector<int> expected;
    for (int i = 0; i < 500; ++i) {
        const int v = static_cast<int>(rng() % 100);
        list.AddData(Counted(v), -1);
        expected.push_back(v);
    }
    std::sort(expected.begin(), expected.end(), std::greater<int>());
    // Read after the list is filled, so any increase comes from the sort itself.
    const long madeBefore = Counted::made;
    int calls = 0;
    list.Sort(
        [](char* a, char* b, void* user) {
            ++*static_cast<int*>(user);
            return *reinterpret_cast<Counted*>(a)->value > *reinterpret_cast<Counted*>(b)->value;
        },
        &calls);
    EXPECT_EQ(Values(list), expected);
    EXPECT_EQ(Counted::made, madeBefore) << "the sort must not construct elements";
    EXPECT_GT(calls, 0) << "the user pointer reaches the ordering function";
}

// Every operation, with each of its host allocations made to fail in turn,
// must end in a sound list that owns exactly the elements it reports: after a
// failure the list is empty with a null handle and nothing it held leaks.
TEST_F(ListTest, AllocationFailuresLeakNothing)
{
    const std::vector<std::pair<const char*, std::function<void(VF_List<Counted>&)>>> ops = {
        {"AddData", [](VF_List<Counted>& l) { l.AddData(Counted(9), 1); }},
        {"InsertData", [](VF_List<Counted>& l) {
             // The ListOf temporary allocates from the host too, so the failure may hit the
             // argument instead of l. Whichever it hits, the result must agree with whether l
             // still has a handle.
             const bool ok = l.InsertData(ListOf({7, 8}), 0);
             EXPECT_EQ(ok, l.GetHandle() != nullptr);
         }},
        {"InsertSelf", [](VF_List<Counted>& l) { l.InsertData(l, 2); }},
        {"DeleteData", [](VF_List<Counted>& l) { l.DeleteData(1); }},
        {"Reset", [](VF_List<Counted>& l) { l.Reset(); }},
        {"SetSizeKeepGrow", [](VF_List<Counted>& l) { l.SetSize(6, true); }},
        {"SetSizeKeepShrink", [](VF_List<Counted>& l) { l.SetSize(1, true); }},
        {"SetSizeRebuild", [](VF_List<Counted>& l) { l.SetSize(4, false); }},
        {"Assign", [](VF_List<Counted>& l) { l = ListOf({5, 6}); }},
        {"Sort", [](VF_List<Counted>& l) {
             l.Sort([](char* a, char* b, void*) {
                 return *reinterpret_cast<Counted*>(a)->value > *reinterpret_cast<Counted*>(b)->value;
             });
         }},
    };
    for (const auto& [name, op] : ops) {
        // When nth is beyond the number of allocations an operation makes, nothing fails and the
        // same checks cover its normal outcome.
        for (long nth = 1; nth <= 8; ++nth) {
            {
                VF_List<Counted> list = ListOf({1, 2, 3});
                const long alive = Counted::Alive();
                SimHost::FailNthAllocation(nth);
                op(list);
                // Disarms a failure that was not reached, so it cannot strike a later allocation.
                SimHost::FailNthAllocation(0);
                ExpectSound(list);
                // The reading in alive includes the three starting elements, so alive - 3 is the
                // background. After a successful AddData the list holds four, and the expected
                // total is alive + 1.
                if (list.GetHandle() == nullptr)
                    EXPECT_EQ(Counted::Alive(), alive - 3) << name << " failing allocation " << nth;
                else
                    EXPECT_EQ(Counted::Alive(), alive - 3 + list.GetCount()) << name << " failing allocation " << nth;
            }
            // The inner block has ended and destroyed the list, so both objects and host handles
            // must be back at their starting numbers.
            EXPECT_EQ(Counted::Alive(), aliveBefore_) << name;
            EXPECT_EQ(SimHost::LiveHandles(), handlesBefore_) << name << " failing allocation " << nth;
        }
    }
}

TEST_F(ListTest, FailedGrowthDropsTheListAndReportsIt)
{
    VF_List<Counted> list = ListOf({1, 2, 3});
    SimHost::FailNthAllocation(1);
    list.AddData(Counted(4), -1);
    EXPECT_EQ(list.GetHandle(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);

    // Gives the null list a handle and one element again, so the next failure has something to
    // drop.
    list.SetSize(1, true);
    // Built before the failure is armed; otherwise its own allocation would be the one to fail.
    const VF_List<Counted> other = ListOf({5});
    SimHost::FailNthAllocation(1);
    EXPECT_FALSE(list.InsertData(other, -1));
    EXPECT_EQ(list.GetHandle(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ListTest, ListsOfListsDestroyEveryInnerElement)
{
    VF_List<VF_List<Counted>> outer;
    outer.AddData(ListOf({1, 2}), -1);
    // Inserted in front, giving {[3], [1, 2]}, which Reverse turns into {[1, 2], [3]}. Deleting
    // index 0 of the copy leaves [3] there, while outer must still hold its own [1, 2].
    outer.AddData(ListOf({3}), 0);
    outer.Reverse();
    VF_List<VF_List<Counted>> copy = outer;
    copy.DeleteData(0);
    ASSERT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(Values(copy[0]), V{3});
    EXPECT_EQ(Values(outer[0]), (V{1, 2}));
}

}  // namespace
