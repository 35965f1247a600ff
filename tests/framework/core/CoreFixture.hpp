// Shared fixture of the framework core tests: every test must leave no host
// handle or pointer alive, clear its allocation hooks and cause no violation.
#pragma once

#include "host/gsroot/Memory.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/gsroot/Hooks.hpp"

#include <gtest/gtest.h>

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostMemory::ResetHooks();
        HostLog::ClearViolations();
        handlesBefore_ = HostMemory::LiveHandles();
        pointersBefore_ = HostMemory::LivePointers();
    }
    void TearDown() override
    {
        HostMemory::ResetHooks();
        EXPECT_EQ(HostMemory::LiveHandles(), handlesBefore_) << "a host handle leaked";
        EXPECT_EQ(HostMemory::LivePointers(), pointersBefore_) << "a host pointer leaked";
        EXPECT_TRUE(HostLog::Violations().empty()) << HostLog::Violations().front().call << ": "
                                                   << HostLog::Violations().front().reason;
    }
    std::size_t handlesBefore_ = 0;
    std::size_t pointersBefore_ = 0;
};
