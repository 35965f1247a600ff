/*
 * Drives the layer functions, the header name lookup and the save request against a simulated
 * host. Tests create layers through CreateLayer and then read them back by index with the Layer
 * helper, so what is checked is the host's record and not just the return value. Alerts are
 * scripted: an answer is queued before the call that raises the alert, and the teardown fails if
 * one is left unused. The save test looks at the requests the host recorded.
 */
#include "framework/core/VF_Attribute.hpp"
#include "host/script/SimHost.hpp"
#include "tests/framework/core/ProjectFixture.hpp"
#include "framework/core/VF_Location.hpp"
#include "host/api/ApiSave.hpp"
#include "tests/framework/core/TextHelpers.hpp"

namespace {

class VFAttributeTest : public ProjectFixture {
protected:
    void SetUp() override
    {
        ProjectFixture::SetUp();
        SimHost::ClearAnswers();
    }
    void TearDown() override
    {
        // A queued answer that no alert consumed fails here, so queuing one also proves that the
        // alert was raised.
        EXPECT_EQ(SimHost::PendingAnswers(), 0u);
        SimHost::ClearAnswers();
        ProjectFixture::TearDown();
    }
    // Looks a layer up by index. The record is zeroed first, so a null name pointer simply means
    // that no long name is wanted. The check is EXPECT because the ASSERT macros cannot be used in
    // a function that returns a value.
    static API_Attribute Layer(int index, GS::UniString* name = nullptr)
    {
        API_Attribute attr;
        std::memset(&attr, 0, sizeof attr);
        attr.header.typeID = API_AttrType_Layer;
        attr.header.index = index;
        attr.header.uniStringNamePtr = name;
        EXPECT_EQ(ACAPI_Attribute_Get(&attr), NoError);
        return attr;
    }
};

TEST_F(VFAttributeTest, CreateLayerUpdatesAnExistingLayer)
{
    int first = 0;
    API_Attribute record;
    ASSERT_EQ(VF_Attribute::CreateLayer(U(u"Survey"), 17, 0, &first, &record), NoError);
    EXPECT_GT(first, 1);
    EXPECT_EQ(record.header.index, first);
    EXPECT_EQ(record.header.uniStringNamePtr, nullptr);
    int again = 0;
    // The same name with other values must replace, not merge: flags go from 17 to 2 (a merge
    // would give 19), the value from 0 to 5, and the index stays.
    ASSERT_EQ(VF_Attribute::CreateLayer(U(u"Survey"), 2, 5, &again, nullptr), NoError);
    EXPECT_EQ(again, first);
    const API_Attribute layer = Layer(first);
    EXPECT_EQ(layer.header.flags, 2);
    EXPECT_EQ(layer.layer.value, 5);
}

// The name went to the host as UTF-8 while lookups used the platform
// encoding, so a layer with a non-ASCII name was never found again.
TEST_F(VFAttributeTest, NonAsciiLayerNamesAreFoundAgain)
{
    for (const char16_t* name : {u"Höhenpunkte", u"Рельеф", u"地形"}) {
        int index = 0;
        ASSERT_EQ(VF_Attribute::CreateLayer(U(name), 0x0001 | 0x0010, 0, &index, nullptr), NoError);
        VF_LayerState state;
        state.GetFromName(U(name));
        EXPECT_TRUE(state.hidden) << index;
        EXPECT_TRUE(state.flag10);
        EXPECT_FALSE(state.locked);
        GS::UniString uniName;
        EXPECT_EQ(S(VF_Attribute(Layer(index, &uniName)).GetHeaderName()), name);
    }
}

TEST_F(VFAttributeTest, LayerStateByName)
{
    int index = 0;
    // 0x0100 lies outside the four flags that VF_LayerState carries; it is there to show what the
    // later write does to such bits.
    ASSERT_EQ(VF_Attribute::CreateLayer(U(u"Ops"), 0x0002 | 0x0004 | 0x0100, 0, &index, nullptr), NoError);
    VF_LayerState state;
    const VF_LayerState copy = state.GetFromName(U(u"Ops"));
    EXPECT_TRUE(copy.locked && copy.flag4 && !copy.hidden && !copy.flag10);
    // Writing all four flags off clears the layer's other bits too.
    VF_LayerState off;
    off.SetFromName(U(u"Ops"));
    EXPECT_EQ(Layer(index).header.flags, 0);
    // A missing layer reads all clear and is not written.
    state.hidden = true;
    state.GetFromName(U(u"Nowhere"));
    EXPECT_FALSE(state.hidden || state.locked || state.flag4 || state.flag10);
    state.hidden = true;
    state.SetFromName(U(u"Nowhere"));
}

TEST_F(VFAttributeTest, CheckLayerAsksBeforeShowingAndUnlocking)
{
    int visible = 0, hidden = 0, locked = 0;
    ASSERT_EQ(VF_Attribute::CreateLayer(U(u"Visible"), 0, 0, &visible, nullptr), NoError);
    ASSERT_EQ(VF_Attribute::CreateLayer(U(u"Hidden"), 0x0001 | 0x0010, 0, &hidden, nullptr), NoError);
    ASSERT_EQ(VF_Attribute::CreateLayer(U(u"Locked"), 0x0002, 0, &locked, nullptr), NoError);

    EXPECT_TRUE(VF_Attribute::CheckLayer(visible));
    EXPECT_TRUE(SimHost::Alerts().empty());

    // Answer 1 agrees: 0x0011 becomes 0x0010, so just the hidden bit goes and the other flag
    // survives.
    SimHost::ExpectAlert(1, -2);
    EXPECT_TRUE(VF_Attribute::CheckLayer(hidden));
    EXPECT_EQ(Layer(hidden).header.flags, 0x0010);

    // Answer 2 declines: the call returns false and the locked bit stays.
    SimHost::ExpectAlert(2, -2);
    EXPECT_FALSE(VF_Attribute::CheckLayer(locked));
    EXPECT_EQ(Layer(locked).header.flags, 0x0002);

    // Index 999 has no layer. An alert still appears, but even answer 1 gives false. Together with
    // the hidden and locked layers that makes three alerts.
    SimHost::ExpectAlert(1, -1);
    EXPECT_FALSE(VF_Attribute::CheckLayer(999));
    ASSERT_EQ(SimHost::Alerts().size(), 3u);
    EXPECT_EQ(SimHost::Alerts()[1].button3, "");
}

TEST_F(VFAttributeTest, HeaderNameOfIndexZeroIsEmpty)
{
    API_Attribute attr;
    std::memset(&attr, 0, sizeof attr);
    std::strcpy(attr.header.name, "Named");
    // Index 0 yields an empty name even though the buffer holds one; with index 3 the same buffer
    // is read, since the long name pointer is null.
    EXPECT_EQ(S(VF_Attribute(attr).GetHeaderName()), u"");
    attr.header.index = 3;
    EXPECT_EQ(S(VF_Attribute(attr).GetHeaderName()), u"Named");
}

}  // namespace

TEST_F(VFAttributeTest, SaveWithKindZeroPassesNoFormatOptions)
{
    SimHost::ClearSaveRequests();
    VF_DoSaveAC save;
    VF_Location where(VF_String("/tmp/view/tmpCL.gsm", VF_String::EncUTF8));
    const GSErrCode err = save.Save(APIFType_Object3DView, where);
    // An empty 3D view has nothing to save: the request fails, not pretends.
    EXPECT_EQ(err, APIERR_NO3D);
    // The request is recorded although the save failed, so its type, path and missing options can
    // still be checked.
    ASSERT_EQ(SimHost::SaveRequests().size(), 1u);
    EXPECT_EQ(SimHost::SaveRequests()[0].type, APIFType_Object3DView);
    EXPECT_EQ(SimHost::SaveRequests()[0].path, "/tmp/view/tmpCL.gsm");
    EXPECT_FALSE(SimHost::SaveRequests()[0].withOptions);

    save.kind = 2;
    save.Save(APIFType_PlanFile, where);
    EXPECT_TRUE(SimHost::SaveRequests().back().withOptions);
    SimHost::TakeViolations();
}
