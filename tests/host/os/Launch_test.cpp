/*
 * Checks that opening a document or launching a URL leaves a record to read back, and that a URL
 * goes through an instance that must be started first and is refused once stopped.
 */
#include "host/os/Launch.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/os/Hooks.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Launch, RecordsWithoutRunningAnything)
{
    HostLaunch::Clear();
    HostLog::ClearViolations();
    // The quote, semicolon and spaces must come back unchanged in the record.
    const char* path = "/tmp/it's; rm -rf x/a b.pdf";
    EXPECT_EQ(OS::OpenDocument(path), NoError);
    ASSERT_EQ(HostLaunch::Documents().size(), 1u);
    EXPECT_EQ(HostLaunch::Documents()[0], path);

    ICInstance ic = nullptr;
    ASSERT_EQ(ICStart(&ic, 0x20202020), NoError);
    const char url[] = "https://example.org/guide";
    // The range excludes its end: characters 0 to 18 are recorded and the path after the host is
    // dropped.
    long from = 0, to = 19;
    EXPECT_EQ(ICLaunchURL(ic, nullptr, url, sizeof url - 1, &from, &to), NoError);
    EXPECT_EQ(ICStop(ic), NoError);
    ASSERT_EQ(HostLaunch::URLs().size(), 1u);
    EXPECT_EQ(HostLaunch::URLs()[0], "https://example.org");

    // A stopped instance cannot launch; that is the caller's mistake.
    EXPECT_NE(ICLaunchURL(ic, nullptr, url, sizeof url - 1, &from, &to), NoError);
    EXPECT_EQ(HostLog::TakeViolations().size(), 1u);

    // The forced failure already shows when an instance is started.
    HostLaunch::FailURLLauncher(APIERR_GENERAL);
    EXPECT_EQ(ICStart(&ic, 0x20202020), APIERR_GENERAL);
    HostLaunch::Clear();
}

}  // namespace
