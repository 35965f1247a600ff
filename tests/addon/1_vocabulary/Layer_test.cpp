#include "addon/1_vocabulary/Layer.hpp"

#include <gmock/gmock.h>

#include "addon/1_vocabulary/Main.hpp"
#include "host/types/ApiAttributes.hpp"
#include "tests/addon/AddonFixture.hpp"

namespace {

class LayerTest : public AddonFixture {
protected:
    static std::int32_t Flags(API_AttributeIndex index)
    {
        API_Attribute attr;
        std::memset(&attr, 0, sizeof attr);
        attr.header.typeID = API_AttrType_Layer;
        attr.header.index = index;
        EXPECT_EQ(ACAPI_Attribute_Get(&attr), NoError);
        return attr.header.flags;
    }
    static API_Element OnLayer(API_AttributeIndex layer)
    {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.layer = layer;
        return e;
    }
};

TEST_F(LayerTest, GetIdxCreatesTheHiddenOperatorsLayerOnceAndIgnoresOtherIndexes)
{
    const short index = gLayer.GetIdx(0);
    ASSERT_GT(index, 1);
    EXPECT_EQ(Flags(index), 17);
    HostCalls::ClearLog();
    EXPECT_EQ(gLayer.GetIdx(0), index);
    EXPECT_TRUE(HostCalls::CallsNamed("ACAPI_Attribute_Create").empty());
    HostCalls::ClearLog();
    EXPECT_EQ(gLayer.GetIdx(3), 1);
    EXPECT_TRUE(HostCalls::Log().empty());
    // Neither found nor made: the default layer.
    Host().Project();
    HostCalls::InjectFailure("ACAPI_Attribute_Get", APIERR_BADNAME, 0, -1);
    HostCalls::InjectFailure("ACAPI_Attribute_Create", APIERR_REFUSEDCMD, 0, -1);
    HostCalls::InjectFailure("ACAPI_Attribute_Modify", APIERR_REFUSEDCMD, 0, -1);
    EXPECT_EQ(gLayer.GetIdx(0), 1);
}

// A refused read of the operators layer is no missing layer: nothing is made
// again (which would give the layer its creation flags back, hidden over
// the user's choice) and the lookup answers the failure; a command's scope
// over the layer then says it could not open it, and changes nothing.
TEST_F(LayerTest, ARefusedReadOfTheOperatorsLayerMakesNothingAndFails)
{
    const short index = gLayer.GetIdx(0);
    ASSERT_GT(index, 1);
    VF_LayerState shown;
    ASSERT_TRUE(gLayer.SetOperators(shown));
    ASSERT_EQ(Flags(index), 0);
    HostCalls::ClearLog();
    HostCalls::InjectFailure("ACAPI_Attribute_Get", APIERR_GENERAL, 0, 1);
    EXPECT_EQ(gLayer.GetIdx(0), 1);
    EXPECT_TRUE(HostCalls::CallsNamed("ACAPI_Attribute_Create").empty());
    EXPECT_TRUE(HostCalls::CallsNamed("ACAPI_Attribute_Modify").empty());
    EXPECT_EQ(Flags(index), 0);
    // Read, but not changed: the scope is not open either.
    HostCalls::InjectFailure("ACAPI_Attribute_Modify", APIERR_GENERAL, 0, 1);
    VF_LayerState hidden;
    hidden.hidden = true;
    EXPECT_FALSE(gLayer.SetOperators(hidden));
    EXPECT_EQ(Flags(index), 0);
}

TEST_F(LayerTest, OpenedLayersGetTheirWholeFlagWordBack)
{
    // A hidden layer with a further bit of its own, a locked one, and an
    // element on a layer the project does not have.
    const API_AttributeIndex a = Host().AddLayer("Site A", 0x1 | 0x100);
    const API_AttributeIndex b = Host().AddLayer("Site B", 0x2 | 0x10);
    VF_List<API_Element> elements;
    elements.AddData(OnLayer(a), -1);
    elements.AddData(OnLayer(b), -1);
    elements.AddData(OnLayer(a), -1);
    elements.AddData(OnLayer(99), -1);
    VF_List<LayerState> states;
    states.AddData(LayerState{7, true, true, false, false, 3}, -1);
    gLayer.SetVisibleUnlock(elements, states, true);
    ASSERT_EQ(states.GetCount(), 2);  // one entry per layer; the missing one is left out
    EXPECT_EQ(states[0].index, a);
    EXPECT_TRUE(states[0].hidden);
    EXPECT_FALSE(states[0].locked);
    EXPECT_TRUE(states[1].locked);
    EXPECT_TRUE(states[1].flag10);
    EXPECT_EQ(Flags(a), 0);
    EXPECT_EQ(Flags(b), 0);
    gLayer.SetState(states);
    EXPECT_EQ(Flags(a), 0x1 | 0x100);
    EXPECT_EQ(Flags(b), 0x2 | 0x10);

    VF_List<API_Elem_Head> heads;
    heads.AddData(OnLayer(b).header, -1);
    gLayer.SetVisibleUnlock(heads, states, false);
    EXPECT_EQ(states.GetCount(), 2);  // already listed
}

TEST_F(LayerTest, SingleLayerStatesAndHidingTheOperators)
{
    const API_AttributeIndex a = Host().AddLayer("Site A", 0x2 | 0x4);
    VF_LayerState before = gLayer.SetVisibleUnlock(static_cast<short>(a));
    EXPECT_TRUE(before.locked);
    EXPECT_TRUE(before.flag4);
    EXPECT_EQ(Flags(a), 0);
    VF_LayerState none = gLayer.SetVisibleUnlock(98);
    EXPECT_FALSE(none.hidden || none.locked || none.flag4 || none.flag10);
    gLayer.SetState(static_cast<short>(a), before);
    EXPECT_EQ(Flags(a), 0x2 | 0x4);

    const short ops = gLayer.GetIdx(0);
    Host().SetLayerFlags(ops, 0x2 | 0x4 | 0x200);
    bool off = false;
    VF_LayerState was = gLayer.SetState(0, &off, &off, nullptr, nullptr);
    EXPECT_TRUE(was.locked && was.flag4 && !was.hidden);
    EXPECT_EQ(Flags(ops), 0x200);
    gMain.HideOperators();
    EXPECT_EQ(Flags(ops), 0x1 | 0x10 | 0x200);
    VF_LayerState now;
    gLayer.GetState(0, now);
    EXPECT_TRUE(now.hidden && now.flag10 && !now.locked);
    EXPECT_FALSE(gLayer.SetState(2, &off, &off, &off, &off).hidden);
}

}  // namespace
