// The seed corpora of the project-file and session-script fuzzers, replayed
// through the same readers: each input is refused or read, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/gsroot/Violations.hpp"
#include "host/model/ProjectFile.hpp"
#include "host/script/Session.hpp"
#include "host/script/SimHost.hpp"

namespace {

namespace fs = std::filesystem;

// Reads each file of one corpus folder whole, in binary so that the bytes stay as stored.
// Directory iteration has no specified order, so callers must not rely on which input comes first.
std::vector<std::string> Corpus(const char* name)
{
    std::vector<std::string> out;
    const fs::path dir = fs::path(LANTOVA_SOURCE_DIR) / "tests" / "fuzz" / "corpus" / name;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream b;
        b << in.rdbuf();
        out.push_back(b.str());
    }
    return out;
}

TEST(FuzzCorpus, ProjectFileReader)
{
    SimHost host;
    const std::vector<std::string> inputs = Corpus("project_file");
    ASSERT_FALSE(inputs.empty());
    for (const std::string& text : inputs) {
        HostModel::Project out;
        std::string error;
        // Each seed here has to be refused with a message; adding one that reads as a valid
        // project would fail the test.
        EXPECT_FALSE(HostModel::ReadProjectText(text, out, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(FuzzCorpus, SessionScriptParser)
{
    SimHost host;
    const std::vector<std::string> inputs = Corpus("session_script");
    ASSERT_FALSE(inputs.empty());
    for (const std::string& text : inputs) {
        // A new session for each script keeps what one has parsed out of the next.
        HostSession::Session session(host, host.Home());
        std::vector<std::string> errors;
        // The errors are collected but not judged: a script may be read or refused, as long as no
        // violation is raised.
        session.Parse(text, errors);
    }
    EXPECT_TRUE(HostLog::Violations().empty());
}

}  // namespace
