/*
 * Runs the graphic input framework against a scripted host. The first tests fill the point, line,
 * arc and polygon records and check prompts, filters, planes and cursors without starting any
 * input. The later ones queue picks or cancels in SimHost, run a point or line input, and compare
 * the returned coordinates and neighbours with what the rubber callback saw. The global
 * gRubberData links these steps, so it is reset before each test, and the host's answers must be
 * queued before the input that uses them.
 */
#include "framework/ui/VF_GraphicInput.hpp"
#include "host/script/SimHost.hpp"

#include "tests/framework/ui/UiKitFixture.hpp"

#include <cstring>
#include <string>
#include <vector>

using Act = SimHost::Act;

namespace {

class GraphicInputTest : public UiKitFixture {
protected:
    void SetUp() override
    {
        UiKitFixture::SetUp();
        // gRubberData is global, so a start point or chained user callback from one test would
        // otherwise show up in the next.
        VF_RubberData_Reset();
        seen.clear();
        users = 0;
    }
    void TearDown() override
    {
        // The prompt test switches the application encoding to UTF-8. Setting it back here works
        // even when that test stops early.
        OS::SetApplicationEncoding(OS::TextEncoding::MacRoman);
        UiKitFixture::TearDown();
    }

    static void Rubber(const API_RubberLineInfo* info)
    {
        // The callbacks read the shared record while the host moves the cursor.
        seen.push_back({info->actCoord, gRubberData.startPoint});
    }
    static void User(const API_RubberLineInfo*) { ++users; }

    // One call of the rubber callback: the cursor passed in, next to the start point held in
    // gRubberData at that moment. Both are copied, because the shared record can change before the
    // test looks at it.
    struct Seen {
        API_Coord3D cursor;
        API_Coord3D start;
    };
    // Static because Rubber and User are handed over as plain function pointers and have no
    // fixture object to write to. SetUp clears both for that reason.
    static inline std::vector<Seen> seen;
    static inline int users = 0;
};

bool Admits(const API_NeigFilter& f, API_NeigID kind) { return NeigFilterAdmits(f, kind); }

TEST_F(GraphicInputTest, PromptIsCutAt255BytesWithoutSplittingACharacter)
{
    API_GetPointType rec;
    VF_GraphicInput_PointInit(rec, S(std::string(300, 'p').c_str()), nullptr, nullptr, nullptr, nullptr, -1);
    EXPECT_EQ(std::strlen(rec.prompt), 255u);

    // In a multi-byte application encoding the cut backs off to a whole character.
    OS::SetApplicationEncoding(OS::TextEncoding::UTF8);
    // The letter ø takes two bytes in UTF-8, so a plain cut at 255 would keep 254 letters and half
    // of ø. The expected prompt is therefore 254 bytes long, not 255.
    const std::string text = std::string(254, 'a') + "ø";  // 256 bytes
    VF_GraphicInput_PointInit(rec, VF_String(text.c_str(), VF_String::EncUTF8), nullptr, nullptr, nullptr, nullptr,
                              -1);
    EXPECT_EQ(std::string(rec.prompt), std::string(254, 'a'));

    VF_GraphicInput_PointInit(rec, S(""), nullptr, nullptr, nullptr, nullptr, -1);
    // The record still holds the 254 letters from the call before, so checking the whole buffer,
    // not just its first byte, shows that an empty prompt clears the old tail.
    EXPECT_TRUE(std::all_of(std::begin(rec.prompt), std::end(rec.prompt), [](char c) { return c == 0; }));
}

TEST_F(GraphicInputTest, FilterPlaneAndCursorSettings)
{
    API_GetPointType rec;
    VF_List<API_NeigID> empty;
    // An empty list is not the same as no list. Here the filter is changed and admits no hotspot,
    // while a null list with the same -1 further down leaves changeFilter false.
    VF_GraphicInput_PointInit(rec, S("p"), nullptr, nullptr, nullptr, &empty, -1);
    EXPECT_TRUE(rec.changeFilter);
    EXPECT_FALSE(Admits(rec.filter, API_Neig_Hotspot));  // code 1 and nothing switched on

    VF_List<API_NeigID> kinds;
    kinds.AddData(API_Neig_Hotspot, -1);
    kinds.AddData(API_Neig_Line, -1);
    VF_GraphicInput_PointInit(rec, S("p"), nullptr, nullptr, nullptr, &kinds, -1);
    EXPECT_TRUE(Admits(rec.filter, API_Neig_Hotspot));
    EXPECT_TRUE(Admits(rec.filter, API_Neig_Line));
    EXPECT_FALSE(Admits(rec.filter, API_Neig_Arc));

    VF_GraphicInput_PointInit(rec, S("p"), nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_TRUE(rec.changeFilter);
    EXPECT_TRUE(Admits(rec.filter, API_Neig_Arc));  // code 0 admits every kind
    VF_GraphicInput_PointInit(rec, S("p"), nullptr, nullptr, nullptr, nullptr, -1);
    EXPECT_FALSE(rec.changeFilter);

    API_Coord3D a{1, 2, 3}, b{4, 5, 6};
    // A plane needs both points. With only the first one given, changePlane stays false.
    VF_GraphicInput_PointInit(rec, S("p"), nullptr, &a, nullptr, nullptr, -1);
    EXPECT_FALSE(rec.changePlane);
    VF_GraphicInput_PointInit(rec, S("p"), nullptr, &a, &b, nullptr, -1);
    EXPECT_TRUE(rec.changePlane);
    EXPECT_EQ(rec.planeCoord2.z, 6.0);

    API_CursorSet set;
    // Eight different numbers are used so that a swapped slot would show; the last argument, 35,
    // must land in slot 7.
    VF_CursorSet_Set(set, 28, 29, 30, 31, 32, 33, 34, 35);
    API_GetLineType line;
    VF_GraphicInput_LineInit(line, a, S("q"), &set, true, &b, nullptr, -1);
    EXPECT_TRUE(line.changeCursorSet);
    EXPECT_EQ(line.cursorSet.slots[7], 35);
    EXPECT_TRUE(line.disableDefaultFeedback);
    EXPECT_TRUE(line.changePlane);
    EXPECT_EQ(line.startCoord.y, 2.0);
}

TEST_F(GraphicInputTest, ResourcePromptsNeedBothNumbers)
{
    SimHost::SetResourceString(32541, 3, GS::UniString("Click the first point"));
    API_GetPointType rec;
    VF_GraphicInput_PointInit(rec, 32541, 3, nullptr, nullptr, nullptr, nullptr, -1);
    EXPECT_STREQ(rec.prompt, "Click the first point");
    // Either number being zero gives an empty prompt. The record still holds the text found above,
    // so the empty result also shows that the old prompt is overwritten.
    for (auto [res, index] : {std::pair<short, short>{0, 3}, {32541, 0}}) {
        VF_GraphicInput_PointInit(rec, res, index, nullptr, nullptr, nullptr, nullptr, -1);
        EXPECT_STREQ(rec.prompt, "");
    }
    API_GetArcType arc;
    VF_GraphicInput_ArcInit(arc, {1, 1, 0}, {2, 2, 0}, 32541, 3, nullptr, false, false);
    EXPECT_STREQ(arc.prompt, "Click the first point");
    EXPECT_EQ(arc.startCoord.x, 0.0);  // not given
    API_GetPolyType poly;
    VF_GraphicInput_PolyInit(poly, {1, 1, 0}, APIPolyGet_Polygon, S("outline"), nullptr, true, nullptr);
    EXPECT_EQ(poly.method, APIPolyGet_Polygon);
    EXPECT_FALSE(poly.changePlane);
}

TEST_F(GraphicInputTest, PointInputRunsTheRubberCallbackAndAnswersThePick)
{
    SimHost::ExpectPoint3D(10, 20, 1.5, {{1, 1, 0}, {5, 5, 0}});
    // The 9s are no scripted value, so an output that was never written could not pass for the
    // pick.
    API_Coord3D p{9, 9, 9};
    API_Neig n;
    EXPECT_EQ(VF_User_Input_Point(p, n, S("Point"), nullptr, nullptr, nullptr, nullptr, -1, Rubber, User, true),
              NoError);
    // One entry for each of the two scripted cursor moves; the pick at (10, 20) adds none.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].cursor.x, 5.0);
    EXPECT_EQ(p.x, 10.0);
    EXPECT_EQ(p.z, 1.5);
    EXPECT_EQ(gRubberData.userProc, &User);

    // Without reset and without a user callback, the stored one stays chained.
    SimHost::ExpectPoint(1, 1);
    VF_User_Input_Point(p, n, S("Point"), nullptr, nullptr, nullptr, nullptr, -1, nullptr, nullptr, false);
    EXPECT_EQ(gRubberData.userProc, &User);
    SimHost::ExpectCancel();
    EXPECT_EQ(VF_User_Input_Point(p, n, S("Point"), nullptr, nullptr, nullptr, nullptr, -1, nullptr, nullptr, true),
              APIERR_CANCEL);
    EXPECT_EQ(gRubberData.userProc, nullptr);
    // The pick before left p.x at 1, so the 0 shows that a cancelled input clears its output.
    EXPECT_EQ(p.x, 0.0);
}

TEST_F(GraphicInputTest, LineCancelledAtTheSecondPointKeepsTheFirstPick)
{
    API_Neig scripted{};
    scripted.neigID = API_Neig_Hotspot;
    scripted.inIndex = 4;
    // The host answers in the order queued: the first point is picked at (3, 4) on a hotspot, then
    // the second is cancelled after one cursor move.
    SimHost::ExpectPointOn(3, 4, scripted);
    SimHost::ExpectCancel({{6, 8, 0}});
    API_Coord3D p1, p2;
    API_Neig n1, n2;
    const GSErrCode err =
        VF_User_Input_Line(p1, p2, n1, n2, S("First"), nullptr, nullptr, nullptr, nullptr, -1, nullptr, nullptr,
                           S("Second"), nullptr, false, nullptr, nullptr, -1, Rubber, User, true);
    EXPECT_EQ(err, APIERR_CANCEL);
    EXPECT_EQ(p1.x, 3.0);
    EXPECT_EQ(n1.neigID, API_Neig_Hotspot);
    EXPECT_EQ(n1.inIndex, 4);
    EXPECT_EQ(p2.x, 0.0);
    EXPECT_EQ(n2.neigID, API_Neig_None);
    // The second rubber line started from the first pick.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].start.y, 4.0);
    EXPECT_EQ(gRubberData.startPoint.x, 3.0);
}

TEST_F(GraphicInputTest, LineWithoutSecondRubberLeavesTheStartPoint)
{
    SimHost::ExpectPoint(3, 4);
    SimHost::ExpectLine(7, 1);
    API_Coord3D p1, p2;
    API_Neig n1, n2;
    EXPECT_EQ(VF_User_Input_Line(p1, p2, n1, n2, S("First"), nullptr, nullptr, nullptr, nullptr, -1, nullptr,
                                 nullptr, S("Second"), nullptr, false, nullptr, nullptr, -1, nullptr, nullptr, true),
              NoError);
    EXPECT_EQ(p2.x, 7.0);
    // The first pick was at x = 3, yet the start point is still the origin after the reset: with
    // no rubber callback for the second point, the pick is not stored there.
    EXPECT_EQ(gRubberData.startPoint.x, 0.0);
    EXPECT_EQ(gRubberData.lineThick, 1);
}

TEST_F(GraphicInputTest, ModifierKeys)
{
    OS::SetModifierKeys(OS::Key_Shift | OS::Key_Command | OS::Key_CapsLock);
    EXPECT_TRUE(VF_User_Input_IsModKeyStateOn(VF_ModKey_Shift));
    EXPECT_FALSE(VF_User_Input_IsModKeyStateOn(VF_ModKey_Control));
    EXPECT_FALSE(VF_User_Input_IsModKeyStateOn(VF_ModKey_Option));
    EXPECT_TRUE(VF_User_Input_IsModKeyStateOn(VF_ModKey_Command));
    EXPECT_TRUE(VF_User_Input_IsModKeyStateOn(VF_ModKey_CapsLock));
    EXPECT_FALSE(VF_User_Input_IsModKeyStateOn(static_cast<VF_ModKeyCodes>(5)));
    // Control and Option answered false above, so this second state shows that they can also
    // answer true.
    OS::SetModifierKeys(OS::Key_Control | OS::Key_Option);
    EXPECT_TRUE(VF_User_Input_IsModKeyStateOn(VF_ModKey_Control));
    EXPECT_TRUE(VF_User_Input_IsModKeyStateOn(VF_ModKey_Option));
}

}  // namespace
