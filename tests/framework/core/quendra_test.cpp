/*
 * Checks the quendra helpers and ObjectData against a simulated host: error names, GUID holders,
 * shared object parameters, report alerts, element type names and attribute deletion. SimHost
 * keeps state from one call to the next, such as the report, the count of live handles and
 * injected failures, so a test clears the report or takes the count first and compares afterwards.
 * The tests that ask for layers or host type names run on the project fixture, the others on the
 * core one.
 */
#include "framework/core/ObjectData.hpp"
#include "host/script/SimHost.hpp"
#include "framework/core/quendra.hpp"
#include "tests/framework/core/CoreFixture.hpp"
#include "tests/framework/core/ParamBlock.hpp"

#include <cstring>
#include <string>

namespace {

class VFQuendraTest : public CoreFixture {};

TEST_F(VFQuendraTest, ErrorNamesCoverTheTableAndNothingElse)
{
    struct Case {
        std::uint32_t code;
        const char* name;
    };
    const Case cases[] = {
        {0, "???"},
        {0x81060001, "APIERR_GENERAL"},
        {0x81060003, "APIERR_CANCEL"},
        {0x81060004, "???"},
        {0x81060072, "APIERR_IRREGULARPOLY"},
        {0x810600CE, "APIERR_NOSEL - The selection was empty!"},
        {0x810600D4, "???"},
        {0x810600DB, "???"},
        {0x810600E4, "APIERR_NAMEALREADYUSED"},
        {0x810601FA, "???"},
        {0x81060203, "???"},
        {0x81060208, "APIERR_EOLOVERLAP"},
        {0x81060212, "APIERR_TABOVERLAP"},
        {0x8106038D, "APIERR_NEEDSUNDOSCOPE"},
        {0x810603EA, "APIERR_MISSINGDEF"},
        {0x810603EB, "???"},
        {static_cast<std::uint32_t>(-7003), "???"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(quendra::ErrToString(static_cast<int>(c.code)), c.name) << std::hex << c.code;
    // Every code the host names (but the sentence on NOSEL) reads the same here.
    int named = 0;
    for (std::uint32_t code = 0x81060000; code < 0x81060400; ++code) {
        const char* ours = quendra::ErrToString(static_cast<int>(code));
        if (std::string(ours) == "???")
            continue;
        ++named;
        const char* host = HostErrorName(static_cast<GSErrCode>(code));
        ASSERT_NE(host, nullptr) << std::hex << code;
        // Searching backwards from position 0 tests for a prefix only, so the longer NOSEL text
        // passes as long as it begins with the host's name.
        EXPECT_EQ(std::string(ours).rfind(host, 0), 0u) << ours;
    }
    EXPECT_EQ(named, 73);
}

TEST_F(VFQuendraTest, GuidHoldersFillTheirOwnRecords)
{
    GS::Array<API_Guid> guids;
    for (std::uint32_t i = 1; i <= 3; ++i) {
        API_Guid g = APINULLGuid;
        g.time_low = i;
        guids.Push(g);
    }
    quendra::ACDoublePtrGuidRaii<API_Elem_Head> heads(2);
    ASSERT_EQ(heads.status, 0);
    (*heads.handle)[0].typeID = API_ElemType_Wall;
    // Three GUIDs meet two records, so the third has no place to go. The Wall type set beforehand
    // must be gone afterwards: fill resets a record as well as setting its guid.
    heads.fill(nullptr, guids);
    EXPECT_EQ((*heads.handle)[1].guid.time_low, 2u);
    EXPECT_EQ((*heads.handle)[0].typeID, API_ElemType_None);

    quendra::ACDoublePtrGuidRaii<API_Guid> few(3);
    GS::Array<API_Guid> one;
    one.Push(guids[0]);
    few.fill(nullptr, one);  // never reads past the array
    EXPECT_EQ((*few.handle)[0].time_low, 1u);
    EXPECT_EQ((*few.handle)[2].time_low, 0u);

    // Makes the holder's own allocation fail. The status reports it, and fill must then return
    // without using the handle; reaching the end of the test is the check.
    SimHost::FailNthAllocation(1);
    quendra::ACDoublePtrGuidRaii<API_Guid> failed(2);
    EXPECT_NE(failed.status, 0);
    failed.fill(nullptr, guids);
}

TEST_F(VFQuendraTest, ObjectDataSharesAndFinallyDisposesItsParameters)
{
    API_ObjectSettingsPars settings;
    std::memset(&settings, 0, sizeof settings);
    settings.elemDef.object.libInd = 7;
    settings.addPars = TestParams::Make({TestParams::Numbers("arr", 1, 2, {1, 2})});
    // Counted after the parameters are made, so their handles are included.
    const std::size_t live = SimHost::LiveHandles();
    auto first = std::make_shared<ObjectData>(settings);
    // ObjectData takes over the parameter handle and nulls the caller's pointer, which leaves a
    // single owner to dispose of it.
    EXPECT_EQ(settings.addPars, nullptr);
    EXPECT_EQ(first->element.object.libInd, 7);
    auto second = std::make_shared<ObjectData>(first->element, first->params);
    first.reset();
    // An unchanged count shows that second shares the parameters instead of copying them, and that
    // they outlive first. The two handles go with the last holder.
    EXPECT_EQ(SimHost::LiveHandles(), live);
    second.reset();
    EXPECT_EQ(SimHost::LiveHandles(), live - 2);
}

TEST_F(VFQuendraTest, ReportWithAlertTakesPercentSignsLiterally)
{
    SimHost::ClearReport();
    // Used as a format, this text would make %s read an argument nobody passed.
    quendra::WriteReport_utf8_Alert(GS::UniString::FromUTF16(u"100% %s Grün"));
    const auto alerts = SimHost::ReportAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "100% %s Grün");
    SimHost::ClearReport();
}

}  // namespace

#include "tests/framework/core/ProjectFixture.hpp"

namespace {

class VFQuendraHostTest : public ProjectFixture {};

TEST_F(VFQuendraHostTest, TypeNamesComeFromTheHostAndFailQuietly)
{
    EXPECT_FALSE(quendra::ElemID_To_Name(API_ElemType_Hotspot).IsEmpty());
    SimHost::InjectCallFailure("ACAPI_Goodies 'GETN'", APIERR_BADPARS);
    EXPECT_TRUE(quendra::ElemID_To_Name(API_ElemType_Hotspot).IsEmpty());
    EXPECT_EQ(quendra::Neig_To_ElemID(API_Neig_Hotspot), API_ElemType_Hotspot);
}

TEST_F(VFQuendraHostTest, AttributesAreDeletedOneOrSeveralAtOnce)
{
    const API_AttributeIndex a = Host().AddLayer("A");
    const API_AttributeIndex b = Host().AddLayer("B");
    const API_AttributeIndex c = Host().AddLayer("C");
    API_Attr_Head head;
    std::memset(&head, 0, sizeof head);
    head.typeID = API_AttrType_Layer;
    head.index = a;
    EXPECT_EQ(quendra::Attribute_Delete(head), NoError);
    head.index = 1;
    EXPECT_EQ(quendra::Attribute_Delete(head), APIERR_REFUSEDPAR);  // the default layer stays

    // The call gets no count beside the block, which is sized for exactly two indices. head still
    // holds index 1, refused just above, so success here depends on the indices in the block. The
    // block stays the caller's to free.
    auto* block = reinterpret_cast<int*>(BMAllocatePtr(2 * sizeof(int), ALLCLEAR, 0));
    block[0] = b;
    block[1] = c;
    EXPECT_EQ(quendra::Attribute_DeleteMore(head, block), NoError);
    BMKillPtr(reinterpret_cast<GSPtr>(block));
    for (API_AttributeIndex gone : {a, b, c}) {
        API_Attribute attr;
        std::memset(&attr, 0, sizeof attr);
        attr.header.typeID = API_AttrType_Layer;
        attr.header.index = gone;
        EXPECT_NE(ACAPI_Attribute_Get(&attr), NoError) << gone;
    }
}

}  // namespace
