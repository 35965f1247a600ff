#include "addon/1_vocabulary/EntityScan.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "tests/addon/StoreFixture.hpp"

#include <vector>

namespace {

class EntityScanTest : public StoreFixture {
protected:
    void Tag(const API_Guid& guid, Entities kind)
    {
        UserData ud;
        ud.Reset();
        std::vector<char> bytes(UserData::kSize, 0);
        ud.WriteRecord(kind, bytes.data());
        host.SetUserData(guid, bytes);
    }
};

TEST_F(EntityScanTest, OnlyWantedElementsAreReadAndVisitedInTheHostsOrder)
{
    // The user's own line, a break line, a line of another kind, a second
    // break line: the scan reads the record of each but the element of the
    // break lines alone.
    host.AddLine({0, 0}, {1, 0});
    const API_Guid first = host.AddLine({0, 1}, {1, 1});
    Tag(first, EntConstraint);
    Tag(host.AddLine({0, 2}, {1, 2}), EntOutline);
    const API_Guid second = host.AddLine({0, 3}, {1, 3});
    Tag(second, EntConstraint);
    const auto wanted = [](const API_UserData& data) { return UserData::IsKind(EntConstraint, data); };

    HostCalls::ClearLog();
    std::vector<API_Guid> seen;
    std::size_t listed = 0;
    ForEachElementWithUserData(
        API_ElemType_Line,
        [&](API_Element& e, const API_UserData& data) {
            EXPECT_TRUE(UserData::IsKind(EntConstraint, data));
            EXPECT_EQ(e.line.begC.x, 0);
            seen.push_back(e.header.guid);
            return true;
        },
        0, [&](std::size_t n) { listed = n; }, wanted);
    EXPECT_EQ(listed, 4u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], first);
    EXPECT_EQ(seen[1], second);
    EXPECT_EQ(HostCalls::CallsNamed("ACAPI_Element_Get").size(), 2u);
    EXPECT_EQ(HostCalls::CallsNamed("ACAPI_Element_GetUserData").size(), 4u);

    // A visit that answers false ends the scan there.
    seen.clear();
    ForEachElementWithUserData(
        API_ElemType_Line, [&](API_Element& e, const API_UserData&) {
            seen.push_back(e.header.guid);
            return false;
        },
        0, [](std::size_t) {}, wanted);
    EXPECT_EQ(seen.size(), 1u);
}

// A refused list, record or element read answers false, while an element
// without a record is no refusal; past a refused element the scan goes on
// for the callers that take what it found.
TEST_F(EntityScanTest, ARefusedReadIsToldAndTheScanGoesOn)
{
    host.AddLine({0, 0}, {1, 0});
    const API_Guid first = host.AddLine({0, 1}, {1, 1});
    Tag(first, EntConstraint);
    const API_Guid second = host.AddLine({0, 2}, {1, 2});
    Tag(second, EntConstraint);
    std::vector<API_Guid> seen;
    const auto scan = [&] {
        seen.clear();
        return ForEachElementWithUserData(API_ElemType_Line, [&](API_Element& e, const API_UserData&) {
            seen.push_back(e.header.guid);
            return true;
        });
    };
    EXPECT_TRUE(scan());
    EXPECT_EQ(seen.size(), 2u);
    const struct {
        const char* call;
        int skip;
        std::size_t seen;
    } cases[] = {{"ACAPI_Element_GetElemList", 0, 0}, {"ACAPI_Element_GetUserData", 1, 1}, {"ACAPI_Element_Get", 0, 1}};
    for (const auto& c : cases) {
        HostCalls::InjectFailure(c.call, APIERR_GENERAL, c.skip, 1);
        EXPECT_FALSE(scan()) << c.call;
        HostCalls::ClearInjections();
        ASSERT_EQ(seen.size(), c.seen) << c.call;
        if (c.seen == 1) {
            EXPECT_EQ(seen[0], second) << c.call;
        }
    }
}

}  // namespace
