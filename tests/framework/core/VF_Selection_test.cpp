/*
 * Tests how the user's selection is read, filtered by element type and library part, and how a
 * list of elements is selected. Each test places elements in a simulated project, selects some of
 * them, shows a window if the case needs one, and then queries. The window matters: from the 3D
 * window the elements are read with the floor plan as current database, and in a section the
 * selected pieces can be traced back to their model elements. Queries report failure apart from an
 * empty selection, as false or a count of -1.
 */
#include "framework/core/VF_Selection.hpp"
#include "tests/framework/core/ProjectFixture.hpp"

namespace {

class VFSelectionTest : public ProjectFixture {};

TEST_F(VFSelectionTest, FiltersByTypeAndLibraryPart)
{
    const API_Element line = Line(0, 0, 1, 0);
    const API_Element obj1 = Object(12);
    const API_Element obj2 = Object(12);
    const API_Element lamp = Object(12, API_ElemType_Lamp);
    const API_Element other = Object(13);
    Select({line.header, obj1.header, obj2.header});
    // With a part given, the line is not counted, since it has no library part; -1 turns that
    // filter off and all three count.
    EXPECT_EQ(VF_Selection::GetNSelected(true, API_ElemType_None, false, false, 12), 2);
    EXPECT_EQ(VF_Selection::GetNSelected(true, API_ElemType_None, false, false, -1), 3);
    // Select adds to what is already selected, so five elements are selected from here on.
    Select({lamp.header, other.header});
    EXPECT_EQ(VF_Selection::GetNSelected(true, API_ElemType_Object, false, false, 12), 2);  // not the lamp
    EXPECT_EQ(VF_Selection::GetNSelected(true, API_ElemType_Lamp, false, false, -1), 1);

    VF_Selection sel;
    ASSERT_TRUE(sel.GetSelected(true, API_ElemType_Object, false, false, -1));
    // The headers and elements lists run in parallel: index i means the same element in both.
    ASSERT_EQ(sel.elements.GetCount(), 3);
    for (long i = 0; i < 3; ++i)
        EXPECT_EQ(sel.headers[i].guid, sel.elements[i].header.guid);
    EXPECT_EQ(sel.elements[0].header.guid, obj1.header.guid);  // selection order
    // Without reset the lists grow.
    ASSERT_TRUE(sel.GetSelected(false, API_ElemType_Line, false, false, -1));
    EXPECT_EQ(sel.elements.GetCount(), 4);
    EXPECT_EQ(sel.headers[3].guid, line.header.guid);
}

TEST_F(VFSelectionTest, NothingSelectedIsNoFailure)
{
    // Placed but not selected, so the count has to be 0.
    Hotspot(0, 0);
    EXPECT_EQ(VF_Selection::GetNSelected(true, API_ElemType_None, false, false, -1), 0);
    SimHost::InjectCallFailure("ACAPI_Selection_Get", APIERR_GENERAL);
    EXPECT_EQ(VF_Selection::GetNSelected(true, API_ElemType_None, false, false, -1), -1);
}

// A refused read of the window or of a selected element fails the query,
// from the 3D window too (which is then current again): a list short of an
// element, or read as if in another window, is not what the user selected.
TEST_F(VFSelectionTest, ARefusedWindowOrElementReadFailsTheQuery)
{
    const API_Element a = Hotspot(0, 0), b = Hotspot(1, 1);
    Select({a.header, b.header});
    // Six cases: each window with a refused window query, a refused first element and a refused
    // second element. The number paired with the call is how many calls succeed before the
    // failure.
    for (const API_WindowTypeID window : {API_WindowType_FloorPlan, API_WindowType_3D})
        for (const auto& [call, skip] : {std::pair{"ACAPI_Database 'GWIN'", 0}, {"ACAPI_Element_Get", 0},
                                         {"ACAPI_Element_Get", 1}}) {
            ShowWindow(window);
            SimHost::InjectCallFailure(call, APIERR_GENERAL, skip, 1);
            VF_List<API_Element> list;
            EXPECT_FALSE(VF_Selection::GetSelected(list, true, API_ElemType_Hotspot, false, true, -1))
                << call << " #" << skip + 1 << " in window " << window;
            SimHost::ClearCallFailures();
            // Also holds after a failure halfway through the elements, when the database had
            // already been switched for the 3D window.
            EXPECT_EQ(CurrentDatabase(), window);
        }
}

TEST_F(VFSelectionTest, ThreeDWindowReadsInThePlanAndSwitchesBack)
{
    const API_Element h = Hotspot(2, 3);
    Select({h.header});
    ShowWindow(API_WindowType_3D);
    VF_List<API_Element> list;
    ASSERT_TRUE(VF_Selection::GetSelected(list, true, API_ElemType_Hotspot, false, true, -1));
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list[0].hotspot.pos.y, 3);
    EXPECT_EQ(CurrentDatabase(), API_WindowType_3D);
    // One switch to the plan and one back, not a pair for each element.
    EXPECT_EQ(SimHost::CallsNamed("ACAPI_Database 'CDAT'").size(), 2u);
}

TEST_F(VFSelectionTest, SectionWindowGivesTheModelElementsBehindSectionElements)
{
    const API_Element line = Line(0, 0, 4, 0);
    const API_Element obj = Object(12);
    const API_Guid db = SectionDatabase();
    // Section elements are elements of their own that refer to the line and the object in the
    // model.
    const API_Element s1 = SectionElementOf(db, line);
    const API_Element s2 = SectionElementOf(db, obj);
    ShowWindow(API_WindowType_Section, db);
    Select({s1.header, s2.header});

    VF_Selection sel;
    ASSERT_TRUE(sel.Get2DSelected(true, API_ElemType_None, false, 13));
    ASSERT_EQ(sel.elements.GetCount(), 1);  // the line passes the part filter, object 12 does not
    EXPECT_EQ(sel.elements[0].header.guid, line.header.guid);
    // The end point proves that the model line itself was read, not just its header.
    EXPECT_EQ(sel.elements[0].line.endC.x, 4);
    ASSERT_TRUE(sel.Get2DSelected(true, API_ElemType_Object, false, -1));
    ASSERT_EQ(sel.elements.GetCount(), 1);
    EXPECT_EQ(sel.elements[0].header.guid, obj.header.guid);
    EXPECT_EQ(CurrentDatabase(), API_WindowType_Section);

    // The plain reader counts section elements by the type they show.
    EXPECT_EQ(VF_Selection::GetNSelected(true, API_ElemType_Line, false, false, -1), 1);
    // The same two pieces count both as section elements and under the type they show.
    EXPECT_EQ(VF_Selection::GetNSelected(true, API_ElemType_SectElem, false, false, -1), 2);
}

TEST_F(VFSelectionTest, SelectingListsAndOneElement)
{
    VF_List<API_Elem_Head> heads;
    for (int i = 0; i < 3; ++i)
        heads.AddData(Hotspot(i, 0).header, -1);
    // An entry that cannot be selected is skipped without failing the call: three of the four
    // headers end up selected.
    API_Elem_Head group;
    std::memset(&group, 0, sizeof group);
    group.typeID = API_ElemType_Group;  // no neighbour kind: left out
    heads.AddData(group, -1);
    ASSERT_TRUE(VF_Selection::Select(heads, true));
    EXPECT_EQ(SelectedCount(), 3u);
    ACAPI_Element_DeselectAll();
    // True although nothing gets selected, in line with how the list treats such an entry.
    EXPECT_TRUE(VF_Selection::SelectPriv(group, true));
    EXPECT_EQ(SelectedCount(), 0u);
    EXPECT_TRUE(VF_Selection::SelectPriv(heads[1], true));
    EXPECT_EQ(SelectedCount(), 1u);

    API_Neig** handle = nullptr;
    VF_List<API_Elem_Head> none;
    // An empty list still yields a handle, of size 0, which the caller has to free.
    ASSERT_TRUE(VF_Selection::ToNeigsPriv(none, &handle));
    EXPECT_EQ(BMGetHandleSize(reinterpret_cast<GSHandle>(handle)), 0);
    BMKillHandle(reinterpret_cast<GSHandle>(handle));
}

}  // namespace
