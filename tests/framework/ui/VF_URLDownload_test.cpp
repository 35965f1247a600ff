/*
 * Runs the add-on's URL download against a scripted HTTP server on the loopback interface and
 * checks the messages the listener hears and the file left on disk. A test scripts an answer,
 * starts the transfer and then runs the host's loop until it is idle, which is when the outcome
 * can be read. Message 0 reports the opening and 2 a block of data; 3 ends a transfer that keeps
 * its file, and 1 ends a failed one, whose file must be gone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/core/VF_General.hpp"
#include "host/script/SimHost.hpp"
#include "tests/framework/ui/LoopbackHttpServer.hpp"

namespace {

// Passed to the download as a raw pointer and written while the loop runs, so it must stay alive
// until the transfer has ended.
struct Heard {
    std::vector<int> messages;
    // Returned for the opened message; 0 lets the transfer go on and 1 stops it.
    int answerAtOpen = 0;
    std::uint64_t advanceOnData = 0;  // virtual milliseconds per data message
};

int Listen(VF_URL_Message m, double, void* user)
{
    auto* h = static_cast<Heard*>(user);
    h->messages.push_back(m);
    if (m == VF_URL_DataRead && h->advanceOnData > 0)
        SimHost::AdvanceClockMs(h->advanceOnData);
    return m == VF_URL_Opened ? h->answerAtOpen : 0;
}

// The messages with runs of 2 folded into one.
std::vector<int> Folded(const std::vector<int>& m)
{
    std::vector<int> out;
    // For example {0, 2, 2, 2, 3} becomes {0, 2, 3}. How many data messages a body is split into
    // is not fixed, so tests compare the folded list.
    for (int x : m)
        if (out.empty() || x != 2 || out.back() != 2)
            out.push_back(x);
    return out;
}

class DownloadTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A transfer that has ended must leave neither an open stream nor work in the run loop,
        // whichever way it ended.
        EXPECT_EQ(SimHost::LiveHttpStreams(), 0);
        EXPECT_TRUE(SimHost::RunLoopIdle());
        for (const std::string& p : host.TearDownProblems())
            ADD_FAILURE() << p;
    }
    VF_Location Target() const { return VF_Location(VF_String(path.c_str(), VF_String::EncUTF8)); }
    bool Start(const std::string& url, Heard& heard)
    {
        // True means that the transfer was accepted, not that it succeeded; a refused URL gives
        // false and no message.
        return VF_General::URLDownload(VF_String(url.c_str(), VF_String::EncUTF8), Target(), Listen, &heard);
    }
    // Must stay above path, whose initialiser calls host.Home(); members are initialised in the
    // order they are declared.
    SimHost host;
    LoopbackHttpServer server;
    std::string path = host.Home() + "/download.tmp";
};

TEST_F(DownloadTest, OutcomesOfScriptedAnswers)
{
    const std::string body(40000, 'v');
    server.Script("/ok", {200, body, "", LoopbackHttpServer::Mode::Normal});
    server.Script("/empty", {200, "", "", LoopbackHttpServer::Mode::Normal});
    server.Script("/missing", {404, "not here", "", LoopbackHttpServer::Mode::Normal});
    server.Script("/broken", {500, "oops", "", LoopbackHttpServer::Mode::Normal});
    server.Script("/moved", {302, "", "/ok", LoopbackHttpServer::Mode::Normal});
    server.Script("/loop", {302, "", "/loop", LoopbackHttpServer::Mode::Normal});
    // The connection ends before the promised 3000 bytes are there, so data is heard first and
    // then the failure, and the partial file is removed.
    server.Script("/cut", {200, std::string(3000, 'c'), "", LoopbackHttpServer::Mode::Truncated});
    struct Case {
        const char* path;
        std::vector<int> messages;  // runs of 2 folded
        bool fileStays;
        std::size_t size;
    };
    const Case cases[] = {
        {"/ok", {0, 2, 3}, true, body.size()},    {"/empty", {0, 3}, true, 0},
        {"/missing", {0, 1}, false, 0},           {"/broken", {0, 1}, false, 0},
        {"/moved", {0, 2, 3}, true, body.size()}, {"/loop", {0, 1}, false, 0},
        {"/cut", {0, 2, 1}, false, 0},
    };
    for (const Case& c : cases) {
        // The stale 100000 bytes exceed the 40000 of the body, so an exact size afterwards proves
        // that the old content was cut off. On a failure the stale file has to go as well. The
        // temporary stream closes at the end of this statement, before the download starts.
        std::ofstream(path) << std::string(100000, 'o');  // a stale longer file
        Heard heard;
        ASSERT_TRUE(Start(server.Url(c.path), heard)) << c.path;
        SimHost::RunUntilIdle();
        EXPECT_EQ(Folded(heard.messages), c.messages) << c.path;
        EXPECT_EQ(std::filesystem::exists(path), c.fileStays) << c.path;
        if (c.fileStays) {
            EXPECT_EQ(std::filesystem::file_size(path), c.size) << c.path;
        }
    }
}

TEST_F(DownloadTest, StalledAndEndlessTransfersTimeOut)
{
    server.Script("/stall", {200, "", "", LoopbackHttpServer::Mode::Stall});
    server.Script("/endless", {200, "", "", LoopbackHttpServer::Mode::Endless});
    SimHost::JumpTimersWhenStalled(true);
    const std::uint64_t start = SimHost::ClockMs();
    Heard stalled;
    ASSERT_TRUE(Start(server.Url("/stall"), stalled));
    SimHost::RunUntilIdle(100000, 5000);
    EXPECT_EQ(stalled.messages, (std::vector<int>{0, 1}));
    // The time limit is 60 seconds on the host's virtual clock, counted here from before the
    // start.
    EXPECT_GE(SimHost::ClockMs() - start, 60000u);
    EXPECT_FALSE(std::filesystem::exists(path));

    Heard endless;
    // After 60 data messages the clock stands 60 x 1000 ms further on. The limit thus covers the
    // whole transfer and is not renewed by arriving data.
    endless.advanceOnData = 1000;  // each block "takes" a second: data still flows at 60 s
    ASSERT_TRUE(Start(server.Url("/endless"), endless));
    SimHost::RunUntilIdle(100000, 5000);
    ASSERT_FALSE(endless.messages.empty());
    // The number of data messages before the timeout is not fixed, so only the last message is
    // compared.
    EXPECT_EQ(endless.messages.back(), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DownloadTest, EscapedAndPlainUrlsSendTheSameRequest)
{
    // Scripted under the escaped form: the plain path must be escaped to match it, and the one
    // already escaped must not have its percent signs escaped again.
    server.Script("/a%20b/%C3%BC.txt", {200, "u", "", LoopbackHttpServer::Mode::Normal});
    for (const char* p : {"/a b/\xC3\xBC.txt", "/a%20b/%C3%BC.txt"}) {
        Heard heard;
        ASSERT_TRUE(Start(server.Url(p), heard));
        SimHost::RunUntilIdle();
        EXPECT_EQ(Folded(heard.messages), (std::vector<int>{0, 2, 3})) << p;
    }
    const auto lines = server.RequestLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], lines[1]);
}

TEST_F(DownloadTest, FailedWriteEndsTheTransferWithoutAFile)
{
    server.Script("/ok", {200, std::string(40000, 'w'), "", LoopbackHttpServer::Mode::Normal});
    // The limit is half of the 40000-byte body, so the write fails in mid-transfer.
    SimHost::InjectFileByteLimit(SimHost::FileOp::Write, "", 20000, IO::ErrInputOutput);
    Heard heard;
    ASSERT_TRUE(Start(server.Url("/ok"), heard));
    SimHost::RunUntilIdle();
    SimHost::ResetFileHooks();
    ASSERT_FALSE(heard.messages.empty());
    EXPECT_EQ(heard.messages.back(), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DownloadTest, StopAtOpenLeavesNoFileAndHearsNothingMore)
{
    server.Script("/ok", {200, "body", "", LoopbackHttpServer::Mode::Normal});
    Heard heard;
    heard.answerAtOpen = 1;
    ASSERT_TRUE(Start(server.Url("/ok"), heard));
    SimHost::RunUntilIdle();
    // Stopping is the listener's own choice, so neither 3 nor 1 follows.
    EXPECT_EQ(heard.messages, (std::vector<int>{0}));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DownloadTest, PeersBeyondLoopbackAreRefusedBeforeAnythingGoesOut)
{
    Heard heard;
    // The ftp address is on loopback too, so there it is the scheme that gets refused.
    for (const char* url : {"http://192.0.2.7/versions.txt", "https://example.invalid/x", "ftp://127.0.0.1/x",
                            "file:///etc/hostname"})
        EXPECT_FALSE(Start(url, heard)) << url;
    EXPECT_TRUE(heard.messages.empty());
    EXPECT_TRUE(SimHost::HttpRequests().empty());
    // A redirect may not lead out either: the connection is refused.
    server.Script("/out", {302, "", "http://192.0.2.7/", LoopbackHttpServer::Mode::Normal});
    // The first address is on loopback, so Start accepts it; the refusal comes later, as message
    // 1. The shared Heard is still empty from the refused starts above.
    ASSERT_TRUE(Start(server.Url("/out"), heard));
    SimHost::RunUntilIdle();
    EXPECT_EQ(heard.messages, (std::vector<int>{0, 1}));
}

}  // namespace
