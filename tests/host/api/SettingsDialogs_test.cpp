/*
 * Exercises the scripted answers to the 'OBJS' and 'SETD' settings dialogs against a small library
 * built on disk. Each test queues an answer with an Expect call, makes the API call that consumes
 * it, then checks the returned record or the violation text. The library folder is activated in
 * SetUp, and parts are then addressed through a name-to-index map, so no test depends on fixed
 * library indices.
 */
#include "host/answers/Answers.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiParams.hpp"
#include "host/gsroot/Violations.hpp"
#include "host/script/SimHost.hpp"
#include "tests/host/library/LibraryFixture.hpp"

#include <gtest/gtest.h>

#include <cstring>

using namespace LibFixture;
using namespace HostScript;

namespace {

const std::string kTreeId = Id(0x90);

class SettingsDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path lib = fs::path(host_.Home()) / "libs" / "Site";
        // Oak descends from Tree while Bench hangs directly under the root. That makes Oak a valid
        // answer and Bench an invalid one when kTreeId is the requested subtype.
        WritePart(lib / "Tree.gsm", kTreeId, kRootId);
        WritePart(lib / "Oak.gsm", Id(0x91), kTreeId, "A length 0 - 4 \"\"\nB length 0 - 5 \"\"\nleaves real 0 - 2 \"\"\n");
        WritePart(lib / "Bench.gsm", Id(0x92), kRootId);
        ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
        for (const auto& p : HostLibrary::Parts())
            index_[p.name.ToCStr(GS::CC_UTF8)] = p.index;
    }
    void TearDown() override
    {
        for (const std::string& p : host_.TearDownProblems())
            ADD_FAILURE() << p;
    }
    static API_ObjectSettingsPars Record(const char* subtype = "")
    {
        API_ObjectSettingsPars rec;
        // Zeroing first also terminates subtypeID: strncpy copies at most size - 1 characters, so
        // the last byte stays 0 even for an overlong subtype.
        std::memset(&rec, 0, sizeof rec);
        rec.typeID = API_ElemType_Object;
        std::strncpy(rec.subtypeID, subtype, sizeof rec.subtypeID - 1);
        return rec;
    }
    static std::string Violations()
    {
        std::string text;
        for (const auto& v : HostLog::TakeViolations())
            text += v.reason + "\n";
        return text;
    }
    SimHost host_;
    std::map<std::string, std::int32_t> index_;
};

TEST_F(SettingsDialogsTest, OKGivesTheElementAndANewParameterHandleTheCallerOwns)
{
    ExpectObjectSettings(index_["Oak"], {{"A", "6"}, {"leaves", "3"}});
    API_ObjectSettingsPars rec = Record(kTreeId.c_str());
    ASSERT_EQ(ACAPI_Interface('OBJS', &rec), NoError);
    EXPECT_EQ(rec.elemDef.object.libInd, index_["Oak"]);
    EXPECT_EQ(rec.elemDef.object.xRatio, 6.0);
    // The answer overrides A but not B, so xRatio becomes 6 while yRatio keeps the 5 from B's line
    // in Oak.gsm.
    EXPECT_EQ(rec.elemDef.object.yRatio, 5.0);
    ASSERT_NE(rec.addPars, nullptr);
    ACAPI_DisposeAddParHdl(&rec.addPars);
}

TEST_F(SettingsDialogsTest, APartOutsideTheSubtypeOrAnUnknownParameterIsAScriptError)
{
    ExpectObjectSettings(index_["Bench"]);
    API_ObjectSettingsPars rec = Record(kTreeId.c_str());
    EXPECT_EQ(ACAPI_Interface('OBJS', &rec), APIERR_CANCEL);
    EXPECT_NE(Violations().find("does not descend from"), std::string::npos);
    ExpectObjectSettings(index_["Oak"], {{"height", "3"}});
    rec = Record();
    EXPECT_EQ(ACAPI_Interface('OBJS', &rec), APIERR_CANCEL);
    EXPECT_NE(Violations().find("no parameter \"height\""), std::string::npos);
    // The record was zeroed by Record(), so a refused answer must leave the handle null and there
    // is nothing to dispose.
    EXPECT_EQ(rec.addPars, nullptr);
}

TEST_F(SettingsDialogsTest, ToolSettingsChangeTheToolsDefaultsOrAnswerTheScriptedError)
{
    ExpectToolSettings([](API_Element& e) { e.object.xRatio = 2.25; });
    API_ToolBoxItem tool;
    std::memset(&tool, 0, sizeof tool);
    tool.typeID = API_ElemType_Object;
    ASSERT_EQ(ACAPI_Interface('SETD', &tool), NoError);
    API_Element defaults;
    std::memset(&defaults, 0, sizeof defaults);
    defaults.header.typeID = API_ElemType_Object;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&defaults, nullptr), NoError);
    EXPECT_EQ(defaults.object.xRatio, 2.25);
    ExpectSettingsCancel(APIERR_MEMFULL);
    EXPECT_EQ(ACAPI_Interface('SETD', &tool), APIERR_MEMFULL);
}

}  // namespace
