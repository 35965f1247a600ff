// Shared fixture of the add-on tests: one simulated host per test, checked at
// the end for violations, leaked handles and unanswered questions.
#pragma once

#include "host/api/ApiUndo.hpp"
#include "host/types/CallLog.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/model/ElementOps.hpp"
#include "host/gsroot/TextEncoding.hpp"
#include "host/script/SimHost.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

class StoreFixture : public ::testing::Test {
protected:
    void TearDown() override
    {
        OS::SetApplicationEncoding(OS::TextEncoding::MacRoman);
        const std::vector<std::string> problems = host.TearDownProblems();
        EXPECT_TRUE(problems.empty()) << (problems.empty() ? std::string() : problems.front());
    }

    // The bytes of an element's user data as the project keeps them.
    std::vector<char> StoredBytes(const API_Guid& guid)
    {
        const HostModel::ElementRec* rec = host.Project().Find(guid);
        if (rec == nullptr || !rec->userData)
            return {};
        return rec->userData->Bytes();
    }
    const HostModel::UserDataRec* Stored(const API_Guid& guid)
    {
        const HostModel::ElementRec* rec = host.Project().Find(guid);
        return rec != nullptr && rec->userData ? &*rec->userData : nullptr;
    }
    API_Element Element(const API_Guid& guid)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.guid = guid;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e;
    }

    // Placed objects may then name any library index, without a library.
    void AllowAnyLibraryIndex() { HostModel::SetLibraryHooks({}); }

    // Runs a body inside one undo step, as the add-on's commands and
    // notification handlers run.
    void InStep(const std::function<void()>& body)
    {
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] {
            body();
            return NoError;
        });
    }

    SimHost host;
};

// A record written by hand: zeros, with texts placed at their offsets.
inline std::vector<char> Golden(std::size_t size, std::initializer_list<std::pair<std::size_t, std::string>> texts)
{
    std::vector<char> bytes(size, 0);
    for (const auto& [offset, text] : texts)
        std::memcpy(bytes.data() + offset, text.data(), text.size());
    return bytes;
}
