// The host's call log: what a test reads back is what was entered, however the
// log stores it.
#include "host/api/types/CallLog.hpp"

#include "host/api/types/ApiEnter.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The log and the injections are shared by the whole process, so they are cleared on both sides of
// a test. An injection that never fired would otherwise hit a later test's call of the same name.
class CallLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HostCalls::ClearLog();
        HostCalls::ClearInjections();
    }
    void TearDown() override
    {
        HostCalls::ClearLog();
        HostCalls::ClearInjections();
    }
};

TEST_F(CallLogTest, NumberDetailsReadAsTextAndInjectionsSeeThem)
{
    const HostCalls::NumberDetail pick{"kind %lld, index %lld", 3, 8};
    HostCalls::InjectFailure("Component", APIERR_BADINDEX, 0, 1,
                             [](const std::string& detail) { return detail == "kind 3, index 8"; });
    // Index 7 gives "kind 3, index 7", which the injection's predicate rejects, so this call
    // passes and leaves the single failure for the next one.
    EXPECT_EQ(HostCalls::Enter("Component", HostCalls::NumberDetail{"kind %lld, index %lld", 3, 7}), NoError);
    EXPECT_EQ(HostCalls::Enter("Component", pick), APIERR_BADINDEX);
    EXPECT_EQ(HostCalls::Enter("Component", pick), NoError) << "one failure only";
    const auto calls = HostCalls::CallsNamed("Component");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].detail, "kind 3, index 7");
    EXPECT_EQ(calls[1].detail, "kind 3, index 8");
    EXPECT_EQ(calls[1].result, APIERR_BADINDEX);
}

TEST_F(CallLogTest, ElementCallsReadTheirGuidAsTextAndInjectionsSeeIt)
{
    GS::Guid g;
    ASSERT_TRUE(g.ConvertFromString("0123ABCD-4567-89EF-0A1B-2C3D4E5F6071"));
    const API_Guid guid = GSGuid2APIGuid(g);
    HostCalls::InjectFailure("Get", APIERR_BADID, 0, 1, [](const std::string& detail) {
        return detail == "0123ABCD-4567-89EF-0A1B-2C3D4E5F6071";
    });
    // A null guid is logged as the text "null". It does not match the predicate, so the injected
    // failure is still waiting for the real guid.
    EXPECT_EQ(HostApi::EnterGuid("Get", nullptr), NoError);
    EXPECT_EQ(HostApi::EnterGuid("Get", &guid), APIERR_BADID);
    const auto calls = HostCalls::CallsNamed("Get");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].detail, "null");
    EXPECT_EQ(calls[1].detail, HostApi::GuidText(guid));
    EXPECT_EQ(calls[1].result, APIERR_BADID);
}

TEST_F(CallLogTest, LongAndManyEntriesKeepTheirTextAndResults)
{
    const std::string big(100000, 'x');
    HostCalls::Enter("First", "a");
    HostCalls::Enter("Big", big);
    for (int i = 0; i < 10000; ++i)
        HostCalls::Enter("Many", std::to_string(i));
    // A view read before a result is recorded shows the result afterwards.
    ASSERT_EQ(HostCalls::Log().size(), 10002u);
    // The result has to reach the entry named "First", which by now has 10001 later entries behind
    // it.
    HostCalls::Leave("First", APIERR_GENERAL);
    const auto& log = HostCalls::Log();
    // One "First", one "Big" and 10000 "Many" entries make 10002, so index 2 is the first "Many"
    // with detail "0" and the last one holds "9999".
    ASSERT_EQ(log.size(), 10002u);
    EXPECT_EQ(log[0].result, APIERR_GENERAL);
    EXPECT_EQ(log[1].detail, big);
    EXPECT_EQ(log[2].detail, "0");
    EXPECT_EQ(log.back().detail, "9999");
    EXPECT_EQ(log.back().name, "Many");
    EXPECT_EQ(HostCalls::LogSize(), 10002u);
    HostCalls::Leave("Unknown", APIERR_GENERAL);  // nothing to record it on
    HostCalls::ClearLog();
    EXPECT_TRUE(HostCalls::Log().empty());
    EXPECT_TRUE(HostCalls::CallsNamed("Many").empty());
    HostCalls::Enter("Many", "again");
    // After the clear, the lookup by name must find the new entry at position 0, with nothing left
    // from the 10000 earlier ones.
    EXPECT_EQ(HostCalls::CallsNamed("Many").at(0).detail, "again");
}

}  // namespace
