/*
 * Checks that disposing a parameter handle also frees the handles its records own, by comparing
 * the live-handle count before and after.
 */
#include "host/types/ApiParams.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/gsroot/Hooks.hpp"

#include <gtest/gtest.h>

TEST(DisposeAddParHdl, FreesArraysAndValueListsOfEveryRecord)
{
    const std::size_t before = HostMemory::LiveHandles();
    // Three handles end up live: the record block, an array value in record 0 and a value list in
    // record 1.
    auto h = reinterpret_cast<API_AddParType**>(BMAllocateHandle(2 * sizeof(API_AddParType), ALLCLEAR, 0));
    (*h)[0].typeMod = API_ParArray;
    (*h)[0].value.array = BMAllocateHandle(16, ALLCLEAR, 0);
    (*h)[1].valueDescs = BMAllocateHandle(8, ALLCLEAR, 0);
    EXPECT_EQ(ACAPI_DisposeAddParHdl(&h), NoError);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(HostMemory::LiveHandles(), before);
    EXPECT_EQ(ACAPI_DisposeAddParHdl(&h), NoError);  // null is fine
    EXPECT_TRUE(HostLog::Violations().empty());
}
