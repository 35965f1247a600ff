/*
 * Checks the settings dialogs for library parts and elements: what they hand back, whether the
 * tool defaults are restored, and who owns the parameter handles. The fixture builds a small
 * library, selects two elements and records the defaults and the number of live handles. Each test
 * scripts the host's answer before it calls VF_Dialog, then compares the result with that starting
 * state. TearDown repeats the common checks, so a test that forgets to dispose of a returned
 * handle fails there.
 */
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "framework/core/VF_Selection.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/script/SimHost.hpp"
#include "tests/support/PartFiles.hpp"

#include <gtest/gtest.h>

#include <cstring>

using namespace PartFiles;
namespace fs = std::filesystem;
using Act = SimHost::Act;

namespace {

// Oak names this id as its parent, which makes it a tree; the bench descends from the root id and
// is not one.
const std::string kTreeId = Id(0x70);
const API_ElemVariationID kVar = static_cast<API_ElemVariationID>(0);

// Two tree parts descending from a tree template, a bench that does not, and
// two selected elements the dialogs must leave selected.
class DialogSettingsTest : public ::testing::Test {
protected:
    // The parts must be on disk before the library is added, and the library must be active before
    // the indices are looked up. The handle count is taken last so that handles made by the setup
    // itself are not held against the test.
    void SetUp() override
    {
        const fs::path lib = fs::path(host_.Home()) / "libs" / "Site";
        WritePart(lib / "Tree.gsm", kTreeId, kRootId, "A length 0 - 1 \"\"\nB length 0 - 1 \"\"\n");
        WritePart(lib / "Oak.gsm", Id(0x71), kTreeId, "A length 0 - 4 \"\"\nB length 0 - 5 \"\"\nleaves real 0 - 2 \"\"\n");
        WritePart(lib / "Bench.gsm", Id(0x72), kRootId, "A length 0 - 0.5 \"\"\nB length 0 - 1.5 \"\"\n");
        ASSERT_EQ(SimHost::AddActiveLibrary(lib), NoError);
        oak_ = VF_LibPart::Index("Oak", API_LibTypeObject);
        bench_ = VF_LibPart::Index("Bench", API_LibTypeObject);
        ASSERT_GT(oak_, 0);
        selected_ = {host_.AddHotspot(1, 1), host_.AddLine({0, 0}, {2, 2})};
        host_.Select(selected_);
        defaults_ = Defaults();
        handles_ = SimHost::LiveHandles();
    }
    void TearDown() override
    {
        // The comparison covers the order of the elements as well as their ids.
        EXPECT_EQ(SelectedGuids(), selected_) << "the selection changed";
        EXPECT_EQ(SimHost::LiveHandles(), handles_) << "handles left or freed twice";
        for (const std::string& p : host_.TearDownProblems())
            ADD_FAILURE() << p;
    }
    // The type in the header tells the host which tool's defaults to fill in, so it is set after
    // the clearing and before the call.
    static API_Element Defaults()
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.typeID = API_ElemType_Object;
        EXPECT_EQ(ACAPI_Element_GetDefaults(&e, nullptr), NoError);
        return e;
    }
    static std::vector<API_Guid> SelectedGuids()
    {
        VF_List<API_Elem_Head> heads;
        EXPECT_TRUE(VF_Selection::GetSelected(heads, true, API_ElemType_None, false, false, 0));
        std::vector<API_Guid> out;
        for (long i = 0; i < heads.GetCount(); ++i)
            out.push_back(heads[i].guid);
        return out;
    }
    SimHost host_;
    long oak_ = 0, bench_ = 0;
    std::vector<API_Guid> selected_;
    API_Element defaults_;
    std::size_t handles_ = 0;
};

TEST_F(DialogSettingsTest, ObjectSettingsHandsBackTheChosenPartAndItsNewParameters)
{
    // The scripted user picks the oak and changes leaves from 2, the value in the part file, to
    // 3.5.
    SimHost::ExpectObjectSettings(oak_, {{"leaves", "3.5"}});
    long index = bench_;  // not a tree: no preset part
    API_AddParType** params = nullptr;
    ASSERT_EQ(VF_Dialog::ObjectSettings(&index, &params, kTreeId.c_str(), API_ElemType_Object, kVar, true), NoError);
    EXPECT_EQ(index, oak_);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(VF_Params(params).GetRealParam("leaves"), 3.5);
    // The returned handle belongs to the caller, and the handle count in TearDown balances only
    // after this.
    ACAPI_DisposeAddParHdl(&params);
    // The bench never became the tool's default part.
    EXPECT_EQ(Defaults().object.libInd, defaults_.object.libInd);
}

TEST_F(DialogSettingsTest, RestoreFlagPutsTheDefaultsBackWhileTheResultHoldsTheChoice)
{
    // The order matters: the run without restoring leaves the oak and the ratio 9.0 in the
    // defaults, so a restoring run after it would no longer return to defaults_.
    for (bool restore : {true, false}) {
        SimHost::ExpectToolSettings([](API_Element& e) { e.object.xRatio = 9.0; });
        long index = oak_;
        API_AddParType** params = nullptr;
        API_Element result;
        std::memset(&result, 0, sizeof result);
        ASSERT_EQ(VF_Dialog::ObjectSettings(&index, &params, API_ElemType_Object, kVar, restore, &result), NoError);
        EXPECT_EQ(index, oak_);
        EXPECT_EQ(result.object.xRatio, 9.0);
        ASSERT_NE(params, nullptr);
        // The scripted change touches the element's ratio and not its parameters, so A is still 4,
        // as written for the oak in SetUp.
        EXPECT_EQ(VF_Params(params).GetRealParam("A"), 4.0);
        ACAPI_DisposeAddParHdl(&params);
        const API_Element after = Defaults();
        if (restore) {
            EXPECT_EQ(after.object.libInd, defaults_.object.libInd);
            EXPECT_EQ(after.object.xRatio, defaults_.object.xRatio);
        } else {
            EXPECT_EQ(after.object.libInd, oak_);
            EXPECT_EQ(after.object.xRatio, 9.0);
        }
    }
}

TEST_F(DialogSettingsTest, CancelAndErrorsAreReturnedAndNothingIsLeftBehind)
{
    // A cancel comes back as an error code, and the index and the null handle stay as they were.
    SimHost::ExpectSettingsCancel();
    long index = oak_;
    API_AddParType** params = nullptr;
    EXPECT_EQ(VF_Dialog::ObjectSettings(&index, &params, API_ElemType_Object, kVar, true), APIERR_CANCEL);
    EXPECT_EQ(index, oak_);
    EXPECT_EQ(params, nullptr);

    // Other host errors are passed on in the same way. The null in place of a handle address says
    // that the caller wants no parameters back.
    SimHost::ExpectSettingsCancel(APIERR_MEMFULL);
    EXPECT_EQ(VF_Dialog::ObjectSettings(&index, nullptr, kTreeId.c_str(), API_ElemType_Object, kVar, true),
              APIERR_MEMFULL);

    // A part whose parameters cannot be read: nothing shown, 0 returned.
    long missing = 9999;
    EXPECT_EQ(VF_Dialog::ObjectSettings(&missing, nullptr, API_ElemType_Object, kVar, true), NoError);
    EXPECT_EQ(missing, 9999);

    // The caller's handle is taken over.
    API_AddParType** mine = nullptr;
    // This handle is not disposed of by the test: the call takes it and nulls the pointer even
    // though the dialog is cancelled, and the handle count in TearDown confirms that it was
    // released.
    ASSERT_TRUE(VF_LibPart::Params(oak_, &mine, nullptr, nullptr, nullptr));
    SimHost::ExpectSettingsCancel();
    EXPECT_EQ(VF_Dialog::ObjectSettings(&index, &mine, API_ElemType_Object, kVar, false), APIERR_CANCEL);
    EXPECT_EQ(mine, nullptr);
    // With the restore flag off, the preset oak stays in the defaults even after a cancel.
    EXPECT_EQ(Defaults().object.libInd, oak_);  // not restored
}

// The subtype id decides the route here: the script expects the object settings dialog, although
// the caller asked for element settings.
TEST_F(DialogSettingsTest, ToolSettingsWithASubtypeGoThroughTheObjectSettingsDialog)
{
    API_Element start = Defaults();
    start.object.libInd = static_cast<std::int32_t>(oak_);
    API_ElementMemo startMemo;
    std::memset(&startMemo, 0, sizeof startMemo);
    ASSERT_TRUE(VF_LibPart::Params(oak_, &startMemo.params, nullptr, nullptr, nullptr));
    SimHost::ExpectObjectSettings(oak_);
    API_Element result;
    API_ElementMemo resultMemo;
    // Cleared first because the disposal below would otherwise act on random pointers.
    std::memset(&resultMemo, 0, sizeof resultMemo);
    ASSERT_EQ(VF_Dialog::ElementSettings(&result, &resultMemo, kTreeId.c_str(), API_ElemType_Object, kVar, &start,
                                         &startMemo, nullptr, true),
              NoError);
    EXPECT_EQ(result.object.libInd, oak_);
    ACAPI_DisposeElemMemoHdls(&resultMemo);
    // Unlike the handle given to ObjectSettings, the start memo remains the caller's and is
    // disposed of here.
    ACAPI_DisposeElemMemoHdls(&startMemo);
    EXPECT_EQ(Defaults().object.libInd, defaults_.object.libInd);
}

}  // namespace
