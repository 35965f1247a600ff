// The host's call log: what a test reads back is what was entered, however the
// log stores it.
#include "host/types/CallLog.hpp"

#include "host/gsroot/Guid.hpp"
#include "host/types/ApiEnter.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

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

// The log reads back as entered, call for call, with one injected `failure`.
void ExpectLogIs(const std::vector<HostCalls::Call>& expected, GSErrCode failure)
{
    const auto& log = HostCalls::Log();
    ASSERT_EQ(log.size(), expected.size());
    std::size_t injected = 0;
    for (std::size_t k = 0; k < log.size(); ++k) {
        ASSERT_EQ(log[k].name, expected[k].name) << k;
        ASSERT_EQ(log[k].detail, expected[k].detail) << k;
        ASSERT_EQ(log[k].result, expected[k].result) << k;
        injected += log[k].result == failure;
    }
    EXPECT_EQ(injected, 1u);
}

TEST_F(CallLogTest, NumberDetailsReadAsTextAndInjectionsSeeThem)
{
    const HostCalls::NumberDetail pick{"kind %lld, index %lld", 3, 8};
    HostCalls::InjectFailure("Component", APIERR_BADINDEX, 0, 1,
                             [](const std::string& detail) { return detail == "kind 3, index 8"; });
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
    HostCalls::Leave("First", APIERR_GENERAL);
    const auto& log = HostCalls::Log();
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
    EXPECT_EQ(HostCalls::CallsNamed("Many").at(0).detail, "again");
}

// Element reads log the same GUID twice in a row and numbers of any sign;
// the log read part way (over the ends of its storage blocks) and again
// later gives every call back as it was entered, results included.
TEST_F(CallLogTest, RepeatedGuidsNumbersAndResultsReadBackThroughIncrementalViews)
{
    std::vector<HostCalls::Call> expected;
    auto guidOf = [](int i) {
        API_Guid g{};
        std::memcpy(&g, &i, sizeof i);
        reinterpret_cast<unsigned char*>(&g)[15] = static_cast<unsigned char>(i * 7);
        return g;
    };
    const HostCalls::CallId getId = HostCalls::Intern("Get");
    for (int i = 0; i < 30000; ++i) {
        const API_Guid g = guidOf(i / 3);  // three calls per GUID
        const char* name = i % 3 == 0 ? "Get" : i % 3 == 1 ? "GetUserData" : "GetMemo";
        const GSErrCode result = i % 1000 == 1 || i % 1000 == 3 ? APIERR_NOUSERDATA : NoError;
        if (i % 3 == 0) {  // entered and left by number, between calls by name
            HostApi::EnterGuid(name, getId, &g);
            HostCalls::Leave(getId, result);
        } else {
            HostApi::EnterGuid(name, &g);
            HostCalls::Leave(name, result);
        }
        expected.push_back({name, HostApi::GuidText(g), result});
        if (i % 4999 == 0) {
            const long long n = (i % 2 == 0 ? -1LL : 1LL) * (1LL << (i % 60));
            HostCalls::Enter("Component", HostCalls::NumberDetail{"%lld %lld", n, -i});
            expected.push_back({"Component", std::to_string(n) + " " + std::to_string(-i), NoError});
        }
        if (i % 7777 == 0)
            ASSERT_EQ(HostCalls::Log().size(), expected.size());
    }
    // A result that goes back to NoError reads so in a view taken before.
    HostCalls::Enter("Late", "x");
    HostCalls::Leave("Late", APIERR_GENERAL);
    ASSERT_EQ(HostCalls::Log().back().result, APIERR_GENERAL);
    HostCalls::Leave("Late", NoError);
    expected.push_back({"Late", "x", NoError});
    const auto& log = HostCalls::Log();
    ASSERT_EQ(log.size(), expected.size());
    for (std::size_t k = 0; k < log.size(); ++k) {
        ASSERT_EQ(log[k].name, expected[k].name) << k;
        ASSERT_EQ(log[k].detail, expected[k].detail) << k;
        ASSERT_EQ(log[k].result, expected[k].result) << k;
    }
    const auto reads = HostCalls::CallsNamed("GetUserData");
    ASSERT_EQ(reads.size(), 10000u);
    EXPECT_EQ(reads[0].result, APIERR_NOUSERDATA);
    EXPECT_EQ(reads[9999].detail, HostApi::GuidText(guidOf(9999)));
}

// A call entered by its name's number is logged, injected and answered as
// one entered by name: the number stays the name's through a cleared log.
TEST_F(CallLogTest, CallsEnteredByNumberBehaveAsByName)
{
    const HostCalls::CallId id = HostCalls::Intern("ById");
    HostCalls::ClearLog();
    EXPECT_EQ(HostCalls::Intern("ById"), id);
    EXPECT_NE(HostCalls::Intern("Other"), id);
    GS::Guid a, b;
    a.Generate();
    b.Generate();
    const API_Guid ga = GSGuid2APIGuid(a), gb = GSGuid2APIGuid(b);
    HostCalls::InjectFailure("ById", APIERR_BADID, 0, 1,
                             [&](const std::string& detail) { return detail == HostApi::GuidText(gb); });
    EXPECT_EQ(HostApi::EnterGuid("ById", id, &ga), NoError);
    HostCalls::Leave(id, APIERR_DELETED);
    EXPECT_EQ(HostApi::EnterGuid("ById", id, &gb), APIERR_BADID);
    EXPECT_EQ(HostApi::EnterGuid("ById", id, nullptr), NoError);
    HostCalls::Leave(id, APIERR_GENERAL);
    HostCalls::Leave(id, NoError);  // the last result wins
    const auto calls = HostCalls::CallsNamed("ById");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].detail, HostApi::GuidText(ga));
    EXPECT_EQ(calls[0].result, APIERR_DELETED);
    EXPECT_EQ(calls[1].detail, HostApi::GuidText(gb));
    EXPECT_EQ(calls[1].result, APIERR_BADID);
    EXPECT_EQ(calls[2].detail, "null");
    EXPECT_EQ(calls[2].result, NoError);
}

// Texts short and long, by name and by number, among GUIDs: each reads back
// as entered, and an injection's predicate sees it before it is logged.
TEST_F(CallLogTest, TextDetailsOfEveryLengthReadBackAndInjectionsSeeThem)
{
    const HostCalls::CallId id = HostCalls::Intern("Text");
    std::vector<std::string> texts;
    for (std::size_t n : {0, 1, 23, 24, 25, 40, 300})
        texts.push_back(std::string(n, static_cast<char>('a' + n % 26)) + (n > 2 ? "\x01" : ""));
    HostCalls::InjectFailure("Text", APIERR_GENERAL, 0, -1, [&](const std::string& detail) { return detail == texts[3]; });
    GS::Guid g;
    g.Generate();
    const API_Guid guid = GSGuid2APIGuid(g);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(i % 2 == 0 ? HostCalls::Enter(id, texts[i]) : HostCalls::Enter("Text", texts[i]),
                  i == 3 ? APIERR_GENERAL : NoError);
        EXPECT_EQ(HostApi::EnterGuid("Text", id, &guid), NoError);
    }
    const auto calls = HostCalls::CallsNamed("Text");
    ASSERT_EQ(calls.size(), 2 * texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(calls[2 * i].detail, texts[i]);
        EXPECT_EQ(calls[2 * i].result, i == 3 ? APIERR_GENERAL : NoError);
        EXPECT_EQ(calls[2 * i + 1].detail, HostApi::GuidText(guid));
    }
}

// A call that repeats its name's last detail, or reads the next index, is
// stored by reference to it; more names in turn than the heads have slots
// push each other out. Whatever the mix, every call reads back as entered,
// through views taken part way, and an injection sees the repeated detail.
TEST_F(CallLogTest, RepeatedDetailsNextIndexesAndManyNamesReadBackAsEntered)
{
    std::vector<HostCalls::Call> expected;
    std::vector<std::string> names;
    for (int n = 0; n < 40; ++n)
        names.push_back("Name" + std::to_string(n));
    constexpr long long kMax = std::numeric_limits<long long>::max();
    HostCalls::InjectFailure("Name1", APIERR_BADINDEX, 2, 1, [](const std::string& d) { return d == "2"; });
    auto number = [&](const std::string& name, long long a, long long b) {
        HostCalls::Enter(name, HostCalls::NumberDetail{"%lld %lld", a, b});
        expected.push_back({name, std::to_string(a) + " " + std::to_string(b), NoError});
    };
    for (int i = 0; i < 3000; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i % 7 == 0 ? i % 40 : i % 3)];
        switch (i % 5) {
        case 0:
        case 1: {  // the same short text over and over, or a new one
            const std::string detail = i % 11 == 0 ? std::to_string(i) : "2";
            const GSErrCode got = HostCalls::Enter(name, detail);
            expected.push_back({name, detail, got});
            break;
        }
        case 2:  // indexes one after the other, then a jump, a repeat, another kind
            number(name, 3, i / 5);
            number(name, 3, i / 5 + 1);
            number(name, 3, i / 5 + 1);
            number(name, 4, i / 5 + 2);
            number(name, 4, -1);
            number(name, 4, 0);
            break;
        case 3:  // no next after the largest number
            number(name, 0, kMax);
            number(name, 0, kMax);
            number(name, 0, std::numeric_limits<long long>::min());
            break;
        case 4:
            HostCalls::Enter(name, "");
            expected.push_back({name, "", NoError});
            break;
        }
        if (i % 997 == 0)
            ASSERT_EQ(HostCalls::Log().size(), expected.size());
    }
    ExpectLogIs(expected, APIERR_BADINDEX);
    for (const std::string& name : {names[0], names[2], names[39]}) {
        std::vector<HostCalls::Call> mine;
        for (const auto& c : expected)
            if (c.name == name)
                mine.push_back(c);
        const auto calls = HostCalls::CallsNamed(name);
        ASSERT_EQ(calls.size(), mine.size()) << name;
        for (std::size_t k = 0; k < calls.size(); ++k)
            ASSERT_EQ(calls[k].detail, mine[k].detail) << name << " " << k;
    }
}

// Elements are named by the GUIDs the host makes one after the other; a GUID
// the host made right after the last one written is kept without its bytes.
// Runs of such GUIDs broken by GUIDs from elsewhere, made GUIDs skipped, a
// new seed, repeats and long stretches of foreign GUIDs all read back as
// entered, by views taken part way, and an injection sees the text.
TEST_F(CallLogTest, GuidsMadeInTurnReadBackAsEnteredWhateverBreaksTheRun)
{
    const HostCalls::CallId observe = HostCalls::Intern("Observe");
    std::vector<HostCalls::Call> expected;
    auto made = [] {
        GS::Guid g;
        g.Generate();
        return GSGuid2APIGuid(g);
    };
    auto foreign = [](int i) {
        API_Guid g{};
        std::memcpy(&g, &i, sizeof i);
        reinterpret_cast<unsigned char*>(&g)[9] = 0x5A;
        return g;
    };
    auto enter = [&](const char* name, const API_Guid& g) {
        const GSErrCode got = name == std::string("Observe") ? HostApi::EnterGuid(name, observe, &g)
                                                             : HostApi::EnterGuid(name, &g);
        expected.push_back({name, HostApi::GuidText(g), got});
    };
    std::string injectedText;
    HostCalls::InjectFailure("Observe", APIERR_BADID, 0, 1,
                             [&](const std::string& detail) { return detail == injectedText; });
    HostGuid::SetSeed(12345);
    for (int i = 0; i < 400; ++i) {
        const API_Guid g = made();
        if (i == 150)
            injectedText = HostApi::GuidText(g);
        switch (i % 50) {
        case 10: enter("Observe", foreign(i)); break;  // a GUID from elsewhere between made ones
        case 20: made(); break;                        // one made but never named
        case 30: HostGuid::SetSeed(static_cast<std::uint64_t>(i) * 7919); break;
        case 40:  // more GUIDs from elsewhere than are looked at one by one
            for (int k = 0; k < 100; ++k)
                enter("Read", foreign(1000 + k));
            break;
        }
        enter("Observe", g);
        enter("Store", g);  // the same GUID again
        if (i % 3 == 0)
            enter("Read", g);
        if (i % 97 == 0)
            ASSERT_EQ(HostCalls::Log().size(), expected.size());
    }
    ExpectLogIs(expected, APIERR_BADID);
    std::vector<std::string> stored;
    for (const auto& c : expected)
        if (c.name == "Store")
            stored.push_back(c.detail);
    const auto calls = HostCalls::CallsNamed("Store");
    ASSERT_EQ(calls.size(), stored.size());
    for (std::size_t k = 0; k < calls.size(); ++k)
        ASSERT_EQ(calls[k].detail, stored[k]) << k;
}

// One name logs GUIDs and numbers in turn, among another name's calls: a call
// is coded against the name's last call of its own kind and the last GUID of
// any name, so every mix of repeats, next indexes and made GUIDs reads back
// as entered.
TEST_F(CallLogTest, ANameOfGuidsAndNumbersInTurnReadsBackAsEntered)
{
    const HostCalls::CallId mixed = HostCalls::Intern("Mixed");
    const HostCalls::CallId other = HostCalls::Intern("Other");
    std::vector<API_Guid> guids;
    for (int k = 0; k < 4; ++k) {
        GS::Guid g;
        g.Generate();
        guids.push_back(GSGuid2APIGuid(g));
    }
    API_Guid foreign{};
    reinterpret_cast<unsigned char*>(&foreign)[3] = 0x77;
    guids.push_back(foreign);
    std::vector<HostCalls::Call> expected;
    std::uint32_t r = 7;
    for (int i = 0; i < 3000; ++i) {
        r = r * 1103515245u + 12345u;
        const unsigned pick = (r >> 8) % 10;
        const bool mine = (r >> 16) % 4 != 0;
        const char* name = mine ? "Mixed" : "Other";
        const HostCalls::CallId id = mine ? mixed : other;
        if (pick < 5) {
            const API_Guid& g = guids[(r >> 20) % guids.size()];
            ASSERT_EQ(HostApi::EnterGuid(name, id, &g), NoError);
            expected.push_back({name, HostApi::GuidText(g), NoError});
        } else {
            const long long a = (r >> 20) % 2, b = (r >> 22) % 3;
            ASSERT_EQ(HostCalls::Enter(id, HostCalls::NumberDetail{"%lld %lld", a, b}), NoError);
            expected.push_back({name, std::to_string(a) + " " + std::to_string(b), NoError});
        }
    }
    const auto& log = HostCalls::Log();
    ASSERT_EQ(log.size(), expected.size());
    for (std::size_t k = 0; k < log.size(); ++k) {
        ASSERT_EQ(log[k].name, expected[k].name) << k;
        ASSERT_EQ(log[k].detail, expected[k].detail) << k;
        ASSERT_EQ(log[k].result, NoError) << k;
    }
}

// A GUID's text is upper-case hex grouped 8-4-4-4-12, ended by a zero, and
// reads back as the same GUID: with bytes at both ends of their range too.
TEST(GuidText, IsTheBytesInUpperHexAndReadsBack)
{
    for (const std::string text : {"00000000-0000-0000-0000-000000000000", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF",
                                   "01234567-89AB-CDEF-FEDC-BA9876543210"}) {
        GS::Guid g;
        ASSERT_TRUE(g.ConvertFromString(text.c_str())) << text;
        char out[37];
        std::memset(out, '#', sizeof out);
        g.ConvertToString(out);
        EXPECT_EQ(std::string(out), text);
        GS::Guid back;
        ASSERT_TRUE(back.ConvertFromString(out));
        EXPECT_TRUE(back == g) << text;
    }
}

// The GUIDs the host makes are splitmix64's numbers from the seed, two per
// GUID, with the version and variant bits set, read in the order of their
// bytes; GUIDs looked at ahead of time, or for other states, change none.
TEST(GuidStream, GeneratedGuidsAreTheSeededStreamsWhateverWasLookedAtBefore)
{
    auto expectedText = [](std::uint64_t& state) {
        unsigned char b[16];
        for (int half = 0; half < 2; ++half) {
            std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            z ^= z >> 31;
            for (int k = 0; k < 8; ++k)
                b[half * 8 + k] = static_cast<unsigned char>(z >> (8 * k));
        }
        b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
        b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
        char text[37];
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                      b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
        return std::string(text);
    };
    for (const std::uint64_t seed : {std::uint64_t{1}, std::uint64_t{12345}, ~std::uint64_t{0}}) {
        HostGuid::SetSeed(seed);
        std::uint64_t state = seed;
        for (int k = 0; k < 8; ++k) {
            unsigned char ahead[16];
            switch (k % 4) {
            case 1: HostCalls::GuidStream::Made(state, ahead); break;  // the next one, looked at first
            case 2: HostCalls::GuidStream::Made(state + 1, ahead); break;  // a state the stream is not at
            case 3:
                HostCalls::GuidStream::Made(state, ahead);
                HostCalls::GuidStream::Made(state - HostCalls::GuidStream::kStep, ahead);
                break;
            default: break;
            }
            GS::Guid g;
            g.Generate();
            char text[37];
            g.ConvertToString(text);
            EXPECT_EQ(text, expectedText(state)) << seed << " " << k;
        }
    }
}

// The stream's state found from a GUID it made gives that GUID and the ones
// it makes after it, whatever the seed; GUIDs it did not make give none.
TEST(GuidStream, TheStateOfAMadeGuidGivesItAndTheGuidsMadeAfterIt)
{
    for (const std::uint64_t seed : {std::uint64_t{1}, std::uint64_t{12345}, ~std::uint64_t{0}}) {
        HostGuid::SetSeed(seed);
        GS::Guid first;
        first.Generate();
        std::uint64_t state = 0;
        ASSERT_TRUE(HostCalls::GuidStream::StateAfter(reinterpret_cast<const unsigned char*>(&first), state)) << seed;
        unsigned char again[16];
        HostCalls::GuidStream::Made(state - HostCalls::GuidStream::kStep, again);
        EXPECT_EQ(std::memcmp(again, &first, 16), 0) << seed;
        for (int k = 0; k < 5; ++k, state += HostCalls::GuidStream::kStep) {
            GS::Guid next;
            next.Generate();
            unsigned char made[16];
            HostCalls::GuidStream::Made(state, made);
            EXPECT_EQ(std::memcmp(made, &next, 16), 0) << seed << " " << k;
        }
    }
    GS::Guid other;
    other.ConvertFromString("01234567-89AB-4DEF-8123-456789ABCDEF");
    std::uint64_t state = 0;
    EXPECT_FALSE(HostCalls::GuidStream::StateAfter(reinterpret_cast<const unsigned char*>(&other), state));
}

}  // namespace
