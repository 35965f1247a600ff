// Shared fixture of the framework core tests. The listener every test program
// links (tests/support/HostChecks.cpp) checks that a test leaves no host handle
// or pointer alive and causes no violation; the counts at the start stay here
// for tests that compare against them part-way.
#pragma once

#include "host/script/SimHost.hpp"

#include <gtest/gtest.h>

class CoreFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        handlesBefore_ = SimHost::LiveHandles();
        pointersBefore_ = SimHost::LivePointers();
    }
    std::size_t handlesBefore_ = 0;
    std::size_t pointersBefore_ = 0;
};
