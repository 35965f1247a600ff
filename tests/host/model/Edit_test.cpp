/*
 * Runs ACAPI_Element_Edit on a simulated host and reads the elements back to see what changed. One
 * parameterised test covers the position, angle, level, ratio and reflection an object ends up
 * with under each transformation code. The other two cover what goes along with a copied or
 * renewed element: user data, observation, solid links and selection, besides the events sent.
 * Edits run inside Step, and the guid to read afterwards comes from the neig array, since the edit
 * writes the copy's or the renewed guid there.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include "host/types/ApiNotify.hpp"
#include "host/types/ApiSolidLink.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/model/Edit.hpp"
#include "host/model/ElementOps.hpp"
#include "tests/host/model/HostDbFixture.hpp"
#include "host/model/Hooks.hpp"

namespace {


// The move flag ends up in withDelete: true transforms the element itself, false leaves it in
// place and makes a transformed copy.
API_EditPars Pars(std::int32_t code, API_Coord3D orig, API_Coord3D beg, API_Coord3D end, bool move = true)
{
    API_EditPars p{};
    p.typeID = code;
    p.withDelete = move;
    p.origC = orig;
    p.begC = beg;
    p.endC = end;
    return p;
}

// The fields after pars are the values expected once the edit is done; a is compared with xRatio.
struct EditCase {
    const char* name;
    API_EditPars pars;
    API_Coord pos;
    double angle;
    double level;
    double a;
    bool reflected;
};
// The case's name stands for it in test names, which stay the same from run to run.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }


class ObjectEdits : public HostDbTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(ObjectEdits, MoveThePlacedPartAsTheHostsToolsDo)
{
    // The first hook answers true for whatever number it gets, so libInd 1 below needs no real
    // library part.
    HostModel::SetLibraryHooks({[](std::int32_t) { return true; }, {}});
    API_Element o{};
    o.header.typeID = API_ElemType_Object;
    o.object.libInd = 1;
    o.object.pos = {2, 1};
    o.object.angle = 0.5;
    o.object.xRatio = o.object.yRatio = 1;
    const API_Guid g = host->AddElement(o);
    ASSERT_NE(g, APINULLGuid);
    API_Neig n{};
    n.guid = g;
    GS::Array<API_Neig> neigs{n};
    ASSERT_EQ(Step([&] { return ACAPI_Element_Edit(&neigs, GetParam().pars); }), NoError);

    const API_Element after = Read(g);
    EXPECT_NEAR(after.object.pos.x, GetParam().pos.x, 1e-12);
    EXPECT_NEAR(after.object.pos.y, GetParam().pos.y, 1e-12);
    EXPECT_NEAR(after.object.angle, GetParam().angle, 1e-12);
    EXPECT_NEAR(after.object.level, GetParam().level, 1e-12);
    EXPECT_NEAR(after.object.xRatio, GetParam().a, 1e-12);
    EXPECT_EQ(after.object.reflected, GetParam().reflected);
}

// Expectations start from the object at (2, 1), angle 0.5, level 0. Drag adds endC - begC = (3,
// -1, 2), giving (5, 0) and level 2. Elevate uses the z difference alone, 4 - 1 = 3, and the nines
// in x and y must have no effect. Resize has the ratio (3 - 1) / (2 - 1) = 2, so x becomes 1 + 2 *
// (2 - 1) = 3 while y, level with the centre, stays 1.
INSTANTIATE_TEST_SUITE_P(
    Codes, ObjectEdits,
    ::testing::Values(
        EditCase{"Drag", Pars('DRAG', {}, {0, 0, 0}, {3, -1, 2}), {5, 0}, 0.5, 2, 1, false},
        EditCase{"StretchMovesLikeDrag", Pars('STRE', {}, {1, 1, 0}, {2, 1, 0}), {3, 1}, 0.5, 0, 1, false},
        EditCase{"Elevate", Pars('ELEV', {}, {0, 0, 1}, {9, 9, 4}), {2, 1}, 0.5, 3, 1, false},
        // mirror about the y axis: x negated, angle pi - 0.5
        EditCase{"Mirror", Pars('MIRR', {}, {0, 0, 0}, {0, 5, 0}), {-2, 1}, std::numbers::pi - 0.5, 0, 1, true},
        // a quarter turn about the origin
        EditCase{"Rotate", Pars('ROTZ', {0, 0, 0}, {1, 0, 0}, {0, 1, 0}), {-1, 2}, 0.5 + std::numbers::pi / 2, 0, 1, false},
        // double size about (1, 1)
        EditCase{"Resize", Pars('RSIZ', {1, 1, 0}, {2, 1, 0}, {3, 1, 0}), {3, 1}, 0.5, 0, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Watch is passed as a plain function and can hold no state, so it leaves its findings here. They
// outlast a test, hence the clearing before events are counted.
std::vector<API_NotifyElementType> gSeen;
API_ActTranPars gTran{};
API_Element gSource{};

GSErrCode Watch(const API_NotifyElementType* ev)
{
    gSeen.push_back(*ev);
    // The transformation and the source element are asked for from inside the handler, while the
    // event they belong to is being delivered.
    if (ev->notifID == APINotifyElement_Edit) {
        EXPECT_EQ(ACAPI_Notify_GetTranParams(&gTran), NoError);
    }
    if (ev->notifID == APINotifyElement_Copy) {
        EXPECT_EQ(ACAPI_Notify_GetParentElement(&gSource, nullptr, 0, nullptr), NoError);
    }
    return NoError;
}

TEST_F(HostDbTest, CopiesCarryUserDataButNeitherObserversNorLinks)
{
    gSeen.clear();
    ACAPI_Notify_CatchNewElement(nullptr, Watch);
    ACAPI_Notify_InstallElementObserver(Watch);
    const API_Guid g = host->AddHotspot(1, 1);
    host->SetUserData(g, {'1', 0, 0});
    ASSERT_EQ(ACAPI_Element_AttachObserver(g), NoError);

    API_Neig n{};
    n.guid = g;
    GS::Array<API_Neig> neigs{n};
    ASSERT_EQ(Step([&] { return ACAPI_Element_Edit(&neigs, Pars('DRAG', {}, {0, 0, 0}, {5, 0, 0}, false)); }),
              NoError);
    // The edit has replaced the source's guid in neigs with the copy's.
    const API_Guid copy = neigs[0].guid;
    ASSERT_NE(copy, g);
    EXPECT_EQ(Read(g).hotspot.pos.x, 1);
    EXPECT_EQ(Read(copy).hotspot.pos.x, 6);
    EXPECT_TRUE(host->Project().Find(copy)->userData.has_value());
    EXPECT_FALSE(host->Project().Find(copy)->observed);

    host->EndAction();
    ASSERT_EQ(gSeen.size(), 3u);
    EXPECT_EQ(gSeen[1].notifID, APINotifyElement_Copy);
    EXPECT_EQ(gSeen[1].elemHead.guid, copy);
    EXPECT_EQ(gSource.header.guid, g);

    // moving the observed element: one edit event with the transformation
    gSeen.clear();
    // neigs still names the copy, which is not observed, so it is pointed back at the original.
    neigs[0].guid = g;
    ASSERT_EQ(Step([&] { return ACAPI_Element_Edit(&neigs, Pars('DRAG', {}, {0, 0, 0}, {0, 2, 0})); }), NoError);
    host->EndAction();
    ASSERT_EQ(gSeen.size(), 3u);
    EXPECT_EQ(gSeen[1].notifID, APINotifyElement_Edit);
    EXPECT_EQ(gTran.typeID, 'DRAG');
    EXPECT_EQ(gTran.theDisp_y, 2);
}

TEST_F(HostDbTest, RenewedGuidsTakeUserDataSelectionAndLinksAlong)
{
    const API_Guid mesh = host->AddPolygonElement(API_ElemType_Mesh, {{0, 0}, {9, 0}, {9, 9}, {0, 0}}, 1, {0});
    const API_Guid slab = host->AddPolygonElement(API_ElemType_Slab, {{1, 1}, {2, 1}, {2, 2}, {1, 1}});
    host->AddSolidLink(mesh, slab, APISolid_Subtract, 0, 5, 1);
    host->SetUserData(slab, {'7'});
    host->Select({slab});
    // Makes the edit below give the slab a new guid even though it moves the slab rather than
    // copying it.
    HostModel::SetRenewGuidsOnEdit(true);

    API_Neig n{};
    n.guid = slab;
    GS::Array<API_Neig> neigs{n};
    ASSERT_EQ(Step([&] { return ACAPI_Element_Edit(&neigs, Pars('DRAG', {}, {0, 0, 0}, {1, 0, 0})); }), NoError);
    HostModel::SetRenewGuidsOnEdit(false);
    const API_Guid renewed = neigs[0].guid;
    ASSERT_NE(renewed, slab);
    EXPECT_FALSE(ACAPI_Element_Filter(slab, 0));
    EXPECT_TRUE(host->Project().Find(renewed)->userData.has_value());
    GS::Array<API_Guid> ops;
    ASSERT_EQ(ACAPI_Element_SolidLink_GetOperators(mesh, &ops), NoError);
    EXPECT_EQ(ops, (GS::Array<API_Guid>{renewed}));
    API_SelectionInfo info{};
    GS::Array<API_Neig> sel;
    ASSERT_EQ(ACAPI_Selection_Get(&info, &sel, false), NoError);
    // The marquee handle belongs to the caller; left alive, it would count as a live handle at the
    // fixture's tear-down.
    BMKillHandle(info.marquee);
    EXPECT_EQ(sel[0].guid, renewed);

    // undo gives the old guid back
    EXPECT_EQ(host->Undo(), NoError);
    EXPECT_TRUE(ACAPI_Element_Filter(slab, 0));
    EXPECT_FALSE(ACAPI_Element_Filter(renewed, 0));
}

}  // namespace
