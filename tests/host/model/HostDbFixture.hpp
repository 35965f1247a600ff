// A test fixture over a fresh simulated host: one SimHost per test, checked
// at tear-down (violations, live handles, open undo steps).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/types/ApiElements.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/script/SimHost.hpp"

class HostDbTest : public ::testing::Test {
protected:
    void SetUp() override { host = std::make_unique<SimHost>(); }
    void TearDown() override
    {
        std::string all;
        for (const std::string& p : host->TearDownProblems())
            all += p + "\n";
        EXPECT_TRUE(all.empty()) << all;
        host.reset();
    }

    // Runs a body as one undo step.
    static GSErrCode Step(const std::function<GSErrCode()>& body)
    {
        return ACAPI_CallUndoableCommand("test step", body);
    }

    // Takes the expected violations and answers how many there were.
    static std::size_t TakeViolations() { return HostLog::TakeViolations().size(); }

    static API_Element Read(const API_Guid& guid)
    {
        API_Element e{};
        e.header.guid = guid;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e;
    }

    std::unique_ptr<SimHost> host;
};
