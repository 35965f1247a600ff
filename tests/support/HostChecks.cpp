// One GoogleTest listener for every test program: each test must leave no
// host handle or pointer alive that it made, and no violation in the log
// (a test that expects a violation takes it with HostLog::TakeViolations).
// Many tests run in one process: each starts with the host's process-wide
// state as a new process has it.
// Linked into every test program by the build, registered before main.
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "host/dg/Hooks.hpp"
#include "host/gsroot/Hooks.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/gsroot/Violations.hpp"

namespace {

class HostChecks : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        HostResources::Unload();
        HostMemory::ResetHooks();
        HostLog::ClearViolations();
        handles_ = HostMemory::LiveHandles();
        pointers_ = HostMemory::LivePointers();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        HostMemory::ResetHooks();
        for (const HostLog::Violation& v : HostLog::TakeViolations())
            ADD_FAILURE() << "violation: " << v.call << ": " << v.reason;
        const std::size_t handles = HostMemory::LiveHandles();
        const std::size_t pointers = HostMemory::LivePointers();
        if (handles > handles_ || pointers > pointers_) {
            std::string blocks;
            for (const std::string& b : HostMemory::LiveBlocks())
                blocks += "\n  " + b;
            ADD_FAILURE() << "host blocks left alive: " << handles_ << " handles and " << pointers_
                          << " pointers before the test, " << handles << " and " << pointers
                          << " after; live now:" << blocks;
        }
    }

    std::size_t handles_ = 0;
    std::size_t pointers_ = 0;
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new HostChecks);
    return true;
}();

}  // namespace
