/*
 * Tests creating, reading, comparing, changing and deleting elements through a simulated host.
 * Much of it is about the current database: creating an element from the 3D window works in the
 * floor plan and must come back to 3D, on failure too. Memo ownership is the second theme, since a
 * memo is either disposed by the call or left to the test. Host failures are injected by call
 * name, and recorded calls are counted to show that a call was or was not made.
 */
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Neig.hpp"
#include "host/script/SimHost.hpp"
#include "framework/core/VF_Params.hpp"
#include "tests/framework/core/ParamBlock.hpp"
#include "tests/framework/core/ProjectFixture.hpp"
#include "tests/framework/core/TextHelpers.hpp"

#include <cmath>

namespace {

class VFElementTest : public ProjectFixture {
protected:
    // Element creation as a command does it: inside an undo step.
    GSErrCode Create(API_Element& e, API_ElementMemo* memo, bool dispose)
    {
        return InUndoStep([&] { return VF_Element::Create(e, memo, dispose); });
    }
    // Counts the calls recorded so far, so a check for zero also covers what the test did earlier.
    static std::size_t Count(const char* call)
    {
        return SimHost::CallsNamed(call).size();
    }
    // Asks for elements of every type in the current database, so a test that worked in 3D has to
    // show the floor plan before it counts.
    static std::size_t ElementsInPlan()
    {
        GS::Array<API_Guid> guids;
        ACAPI_Element_GetElemList(API_ElemType_None, &guids);
        return guids.GetSize();
    }
};

TEST_F(VFElementTest, CreateInTheFloorPlanNeedsNoSwitchAndKeepsAMemoItWasNotGiven)
{
    API_ElementMemo memo;
    // Zeroed so that the handles not used here are null when the memo is disposed.
    std::memset(&memo, 0, sizeof memo);
    memo.elemInfoString = new GS::UniString("P1");
    API_Element e = Blank(API_ElemType_Hotspot);
    e.hotspot.pos = {1, 2};
    // With dispose false the memo remains the test's, which is why the string must still be there
    // and is released at the end.
    ASSERT_EQ(Create(e, &memo, false), NoError);
    EXPECT_NE(e.header.guid, APINULLGuid);
    EXPECT_EQ(Count("ACAPI_Database 'CDAT'"), 0u);
    ASSERT_NE(memo.elemInfoString, nullptr);
    EXPECT_EQ(S(VF_Element::GetInfoString(e)), u"P1");
    ACAPI_DisposeElemMemoHdls(&memo);
}

TEST_F(VFElementTest, CreateFrom3DWithNothingSelectedReturnsTo3DAndRebuilds)
{
    ShowWindow(API_WindowType_3D);
    const std::int32_t rebuilds = Host().Project().rebuildCount;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.elemInfoString = new GS::UniString("x");
    // Taken before the call, so an equal count afterwards shows that the switch to the plan and
    // back left no handle behind.
    const std::size_t live = SimHost::LiveHandles();
    API_Element e = Blank(API_ElemType_Hotspot);
    ASSERT_EQ(Create(e, &memo, true), NoError);
    EXPECT_EQ(memo.elemInfoString, nullptr);  // disposed as asked
    EXPECT_EQ(SimHost::LiveHandles(), live);
    EXPECT_EQ(CurrentDatabase(), API_WindowType_3D);
    EXPECT_EQ(Host().Project().rebuildCount, rebuilds + 1);
    // The new element is added to a selection that already exists; with nothing selected before,
    // it stays unselected.
    EXPECT_EQ(SelectedCount(), 0u);
    ShowWindow(API_WindowType_FloorPlan);
    EXPECT_EQ(ElementsInPlan(), 1u);
}

// The floor plan used to stay current when elements were selected, so the
// caller's next 3D read or rebuild looked at the wrong database.
TEST_F(VFElementTest, CreateFrom3DWithASelectionAddsTheNewElementAndReturnsTo3D)
{
    const API_Element first = Hotspot(0, 0);
    Select({first.header});
    ShowWindow(API_WindowType_3D);
    API_Element e = Blank(API_ElemType_Hotspot);
    e.hotspot.pos = {5, 5};
    ASSERT_EQ(Create(e, nullptr, true), NoError);
    // One element was selected before, so 2 means that the old selection was kept and the new
    // element joined it.
    EXPECT_EQ(SelectedCount(), 2u);
    EXPECT_EQ(CurrentDatabase(), API_WindowType_3D);
}

TEST_F(VFElementTest, CreateFrom3DRestoresTheDatabaseOnEveryFailure)
{
    ShowWindow(API_WindowType_3D);
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.elemInfoString = new GS::UniString("x");
    API_Element e = Blank(API_ElemType_Hotspot);

    // The selection cannot be read: nothing is created.
    SimHost::InjectCallFailure("ACAPI_Selection_Get", APIERR_GENERAL);
    // The memo is disposed although no element was created, because ownership passed with the call
    // and not with its success.
    EXPECT_EQ(Create(e, &memo, true), VF_GeneralFailure);
    EXPECT_EQ(memo.elemInfoString, nullptr);
    EXPECT_EQ(CurrentDatabase(), API_WindowType_3D);

    // The host refuses the element.
    SimHost::InjectCallFailure("ACAPI_Element_Create", APIERR_BADPOLY);
    // The injected selection failure was used up by the call before, so this one gets as far as
    // creating the element. A null memo with dispose set must be accepted.
    EXPECT_EQ(Create(e, nullptr, true), APIERR_BADPOLY);
    EXPECT_EQ(CurrentDatabase(), API_WindowType_3D);

    // The switch to the floor plan fails: its error comes back at once.
    SimHost::InjectCallFailure("ACAPI_Database 'CDAT'", APIERR_BADWINDOW);
    EXPECT_EQ(Create(e, nullptr, true), APIERR_BADWINDOW);
    EXPECT_EQ(CurrentDatabase(), API_WindowType_3D);
    ShowWindow(API_WindowType_FloorPlan);
    // One count covers the three failed attempts above.
    EXPECT_EQ(ElementsInPlan(), 0u);

    // A window the host will not tell is not taken for the plan: its error
    // comes back and the memo handed over goes.
    memo.elemInfoString = new GS::UniString("y");
    SimHost::InjectCallFailure("ACAPI_Database 'GWIN'", APIERR_GENERAL);
    // The plan is in fact current here, so a Create that assumed the plan after the failed query
    // would succeed. The zero count below rules that out.
    EXPECT_EQ(Create(e, &memo, true), APIERR_GENERAL);
    EXPECT_EQ(memo.elemInfoString, nullptr);
    EXPECT_EQ(ElementsInPlan(), 0u);
}

TEST_F(VFElementTest, NeigToElementReadsInThePlanAndRestoresTheDatabase)
{
    API_Element line = Blank(API_ElemType_Line);
    line.line.endC = {3, 4};
    SimHost::MemoData info;
    info.infoString = u"L7";
    // Read back from the host so that the header carries the guid under which the element was
    // stored.
    line = Read(Host().AddElement(line, info));

    API_Neig neig;
    ASSERT_TRUE(VF_Neig::FromHeader(neig, line.header));
    // Runs from the plan, where no switch is needed, and from 3D, where one is; the result must be
    // the same and the window's database current again.
    for (API_WindowTypeID window : {API_WindowType_FloorPlan, API_WindowType_3D}) {
        ShowWindow(window);
        API_Element read;
        API_ElementMemo memo;
        // The memo goes in uninitialised, so the disposal below relies on NeigToElement having set
        // its pointers.
        ASSERT_EQ(VF_Element::NeigToElement(neig, read, &memo), NoError);
        EXPECT_EQ(read.line.endC.y, 4);
        ASSERT_NE(memo.elemInfoString, nullptr);
        EXPECT_EQ(memo.elemInfoString->ToUTF16(), u"L7");
        ACAPI_DisposeElemMemoHdls(&memo);
        EXPECT_EQ(CurrentDatabase(), window);
    }
    API_Neig unknown = neig;
    // Flipping bits guarantees a guid different from the line's. The loop ended in 3D, so the
    // failing read must restore that database as well.
    unknown.guid.time_low ^= 0xFFFF;
    API_Element read;
    EXPECT_EQ(VF_Element::NeigToElement(unknown, read, nullptr), APIERR_BADID);
    EXPECT_EQ(CurrentDatabase(), API_WindowType_3D);
    SimHost::TakeViolations();
}

TEST_F(VFElementTest, NeigToElementInASectionReadsTheModelElement)
{
    const API_Element line = Line(0, 0, 6, 8);
    const API_Guid db = SectionDatabase();
    const API_Element sect = SectionElementOf(db, line);
    ShowWindow(API_WindowType_Section, db);
    API_Neig neig;
    ASSERT_TRUE(VF_Neig::FromHeader(neig, sect.header));
    API_Element read;
    // The neig refers to the section's own element, but the result is the line it was made from:
    // the guid is the line's and the end point is the full 6, 8 one. The section stays current.
    ASSERT_EQ(VF_Element::NeigToElement(neig, read, nullptr), NoError);
    EXPECT_EQ(read.header.guid, line.header.guid);
    EXPECT_EQ(read.line.endC.x, 6);
    EXPECT_EQ(CurrentDatabase(), API_WindowType_Section);
}

TEST_F(VFElementTest, MasksMarkAndMergeOnlyDifferingFields)
{
    API_Element a = Blank(API_ElemType_Object);
    a.object.libInd = 3;
    a.object.pos = {1, 1};
    a.object.angle = 0.5;
    a.object.useObjPens = true;
    API_Element b = a;
    b.object.libInd = 4;
    b.object.pos = {1 + 5e-8, 1};  // within the plane tolerance
    // NaN against 0.5 counts as a difference, and the merge below must carry the NaN over.
    b.object.angle = std::nan("");
    b.object.useObjPens = false;
    b.header.layer = 9;

    API_Element mask;
    // Filled with junk so that SetMask has to clear the fields it does not mark.
    std::memset(&mask, 0x5A, sizeof mask);
    VF_Element::SetMask(a, b, mask);
    EXPECT_TRUE(API_ELEM_MASK_CHECK(mask, object, libInd));
    EXPECT_TRUE(API_ELEM_MASK_CHECK(mask, object, angle));
    EXPECT_TRUE(API_ELEM_MASK_CHECK(mask, header, layer));
    // The two elements agree in useObjMat and it is marked all the same: this switch does not
    // depend on a difference, unlike xRatio, which is equal and stays unmarked.
    EXPECT_TRUE(API_ELEM_MASK_CHECK(mask, object, useObjMat));
    EXPECT_FALSE(API_ELEM_MASK_CHECK(mask, object, pos));
    EXPECT_FALSE(API_ELEM_MASK_CHECK(mask, object, xRatio));

    API_Element target = a;
    target.object.useObjPens = true;
    target.object.level = 2;
    // Fields in which a and b differ take b's value; the others keep the target's own. The level
    // is equal in a and b, so the target's 2 survives.
    VF_Element::SetElement(a, b, target);
    EXPECT_EQ(target.object.libInd, 4);
    EXPECT_EQ(target.header.layer, 9);
    EXPECT_TRUE(std::isnan(target.object.angle));
    EXPECT_EQ(target.object.pos.x, 1);       // not a difference
    EXPECT_TRUE(target.object.useObjPens);   // the switches stay the target's
    EXPECT_EQ(target.object.level, 2);

    // Different types: nothing is marked.
    b.header.typeID = API_ElemType_Lamp;
    // The mask still holds the marks of the call above, so the early way out for different types
    // must clear it too. The comparison covers the whole structure, byte by byte.
    VF_Element::SetMask(a, b, mask);
    API_Element zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(&mask, &zero, sizeof mask), 0);
}

TEST_F(VFElementTest, ToolboxDefaultsTakeThePartAndLeaveTheCallersParameters)
{
    API_AddParType** params =
        TestParams::Make({TestParams::Number("A", 2.5, APIParT_Length), TestParams::Number("B", 1.5, APIParT_Length)});
    // Parameters A = 2.5 and B = 1.5 must arrive in the defaults as the x and y size, as read back
    // below.
    ASSERT_EQ(VF_Element::SetToolBoxItemAndParams(12, params, nullptr, nullptr, API_ElemType_Object,
                                                  API_VariationGeneric),
              NoError);
    API_ToolBoxItem tool;
    std::memset(&tool, 0, sizeof tool);
    ACAPI_Environment('GTBX', &tool);
    EXPECT_EQ(tool.typeID, API_ElemType_Object);
    API_Element defaults = Blank(API_ElemType_Object);
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    ASSERT_EQ(ACAPI_Element_GetDefaults(&defaults, &memo), NoError);
    EXPECT_EQ(defaults.object.libInd, 12);
    EXPECT_EQ(defaults.object.xRatio, 2.5);
    EXPECT_EQ(defaults.object.yRatio, 1.5);
    ACAPI_DisposeElemMemoHdls(&memo);
    // Freeing here would release the handle twice if the call had disposed it.
    TestParams::Free(params);  // still the caller's

    // No part and no element: only the toolbox changes.
    EXPECT_EQ(VF_Element::SetToolBoxItemAndParams(-1, nullptr, nullptr, nullptr, API_ElemType_Hotspot,
                                                  API_VariationGeneric),
              NoError);
    // The single recorded call is the one from the first half, so the second setting changed no
    // defaults.
    EXPECT_EQ(Count("ACAPI_Element_ChangeDefaults"), 1u);
}

TEST_F(VFElementTest, MemoCopiesAreIndependent)
{
    API_ElementMemo source;
    std::memset(&source, 0, sizeof source);
    // Three cleared coordinates with just the last one filled, so that a copy cut short would
    // show.
    source.coords = reinterpret_cast<API_Coord**>(BMAllocateHandle(3 * sizeof(API_Coord), ALLCLEAR, 0));
    (*source.coords)[2] = {4, 5};
    source.params = TestParams::Make({TestParams::Texts("t", 1, 2, {u"a", u"b"})});
    source.elemInfoString = new GS::UniString("id");
    API_ElementMemo target;
    std::memset(&target, 0, sizeof target);
    VF_Element::CopyMemo_17_22(source, target);
    ASSERT_NE(target.coords, nullptr);
    EXPECT_NE(target.coords, source.coords);
    EXPECT_EQ((*target.coords)[2].y, 5);
    ASSERT_NE(target.params, nullptr);
    // The array inside a parameter is a handle of its own; copying the parameter record alone
    // would leave both memos pointing at the same texts.
    EXPECT_NE((*target.params)[0].value.array, (*source.params)[0].value.array);
    EXPECT_EQ(TestParams::Strings((*target.params)[0]), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(target.elemInfoString->ToUTF16(), u"id");
    EXPECT_EQ(target.pends, nullptr);
    // Both memos are disposed in full, which works only because they share no handle.
    ACAPI_DisposeElemMemoHdls(&source);
    ACAPI_DisposeElemMemoHdls(&target);
}

TEST_F(VFElementTest, ElementListsAreFilteredGroupedChangedAndDeleted)
{
    const API_Element a = Hotspot(0, 0);
    const API_Element b = Hotspot(1, 0);
    const API_Element c = Line(0, 0, 1, 1);
    GS::Array<API_Guid> guids;
    VF_List<unsigned int> flags;
    VF_Elements::GetElemsOfType(guids, API_ElemType_Hotspot, &flags);  // an empty flag list filters nothing
    ASSERT_EQ(guids.GetSize(), 2u);
    EXPECT_EQ(guids[0], a.header.guid);
    // The array is refilled, not appended to: two hotspots from the call before, then 3 elements
    // and not 5.
    VF_Elements::GetElemsOfType(guids, API_ElemType_None, nullptr);
    EXPECT_EQ(guids.GetSize(), 3u);

    VF_List<API_Elem_Head> heads;
    EXPECT_EQ(VF_Elements::ToolCommand(&heads, 'GRUP'), NoError);  // empty: no call
    EXPECT_EQ(Count("ACAPI_Element_Tool"), 0u);
    heads.AddData(a.header, -1);
    heads.AddData(b.header, -1);
    // Grouping changes the project, so it runs inside an undo step like the change and the
    // deletion below. Reading b back shows that the group reached the host.
    ASSERT_EQ(InUndoStep([&] { return VF_Elements::ToolCommand(&heads, 'GRUP'); }), NoError);
    API_Element read = Blank(API_ElemType_Hotspot);
    read.header.guid = b.header.guid;
    ASSERT_EQ(ACAPI_Element_Get(&read), NoError);
    EXPECT_NE(read.header.groupGuid, APINULLGuid);

    VF_List<API_Element> elements;
    elements.AddData(read, -1);
    API_Element defaults = Blank(API_ElemType_Hotspot);
    defaults.hotspot.pen = 7;
    API_Element mask;
    API_ELEM_MASK_CLEAR(mask);
    // With the pen alone marked, the other fields of the defaults are not applied to the element.
    API_ELEM_MASK_SET(mask, hotspot, pen);
    ASSERT_EQ(InUndoStep([&] { return VF_Elements::ChangeParams(elements, defaults, mask); }), NoError);
    ASSERT_EQ(ACAPI_Element_Get(&read), NoError);
    EXPECT_EQ(read.hotspot.pen, 7);

    heads.AddData(c.header, -1);
    // The list now holds both grouped hotspots and the line, so an empty plan shows that members
    // of a group are deleted as well.
    ASSERT_EQ(InUndoStep([&] { return VF_Elements::Delete(heads); }), NoError);
    EXPECT_EQ(ElementsInPlan(), 0u);
}

}  // namespace
