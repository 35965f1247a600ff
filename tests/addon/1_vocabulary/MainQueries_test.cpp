/*
 * Runs Main's queries, window switches and project upkeep against a scripted host. A typical test
 * adds elements, writes a record of some kind on them, calls the query and compares the resulting
 * list with the guids it kept. Host calls are then made to fail by name, to check that a refusal
 * is answered with false and not mistaken for an empty result. The upkeep tests share the same
 * fixture under a second name and look at what is left in the project, the undo history and the
 * library list.
 */
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "framework/core/VF_Selection.hpp"
#include "tests/addon/StoreFixture.hpp"

#include "host/api/ApiLibPart.hpp"
#include "host/api/Selectors.hpp"
#include "host/model/Undo.hpp"
#include "host/types/ApiDatabase.hpp"

#include <filesystem>

namespace {

class MainQueriesTest : public StoreFixture {
protected:
    // Writes a record of the given kind on an existing element and hands the same guid back, so
    // the call can be wrapped around an Add call. The kind is not matched against the element's
    // type here, which lets tests build mismatches such as a line with a point's record.
    API_Guid Tagged(API_Guid g, Entities kind)
    {
        API_Element e = Element(g);
        InStep([&] {
            UserData ud;
            EXPECT_TRUE(ud.LinkEntity(kind, e.header));
        });
        return g;
    }
    // A ten by ten square starting at x, its first corner repeated to close the outline. Mesh(0)
    // spans 0 to 10 and Mesh(20) spans 20 to 30, so the two do not overlap.
    API_Guid Mesh(double x)
    {
        return host.AddPolygonElement(API_ElemType_Mesh, {{x, 0}, {x + 10, 0}, {x + 10, 10}, {x, 10}, {x, 0}}, 1,
                                      {0, 0, 0, 0});
    }
    // Asks for the current database, which is a separate question from the front window that
    // 'GWIN' answers. EXPECT is used since gtest's ASSERT macros cannot stand in a function that
    // returns a value.
    API_WindowTypeID CurrentDb()
    {
        API_WindowInfo db{};
        EXPECT_EQ(ACAPI_Database('GDAT', &db), NoError);
        return db.typeID;
    }
    // gtest builds a new fixture object for each test, so whatever this instance holds does not
    // carry over.
    Main store;
};

TEST_F(MainQueriesTest, SelectedSurveyPointsInSelectionOrderAppendedAfterWhatTheListHolds)
{
    const API_Guid a = Tagged(host.AddHotspot(0, 0), EntPoint);
    const API_Guid plain = host.AddHotspot(1, 0);
    const API_Guid b = Tagged(host.AddHotspot(2, 0), EntPoint);
    const API_Guid line = Tagged(host.AddLine({0, 0}, {1, 1}), EntPoint);  // right record, wrong type
    // The selection runs b, plain, line, a, while the elements were created as a, plain, b, line.
    // Finding b before a below thus proves selection order rather than creation order.
    host.Select({b, plain, line, a});
    VF_List<API_Element> out;
    API_Element first = Element(plain);
    out.AddData(first, -1);
    ASSERT_TRUE(store.SelectedEntities(EntPoint, API_ElemType_Hotspot, true, true, out, true));
    // One entry held before plus the two points: plain stays first although it has no record, and
    // the line is left out for its type.
    ASSERT_EQ(out.GetCount(), 3);
    EXPECT_EQ(out[0].header.guid, plain);
    EXPECT_EQ(out[1].header.guid, b);
    EXPECT_EQ(out[2].header.guid, a);
    VF_List<ElemData> data;
    ASSERT_TRUE(store.SelectedEntities(EntPoint, API_ElemType_Hotspot, true, true, data, true));
    ASSERT_EQ(data.GetCount(), 2);
    EXPECT_EQ(data[1].kind, EntPoint);
    // Nothing selected is no failure; an unreadable selection is.
    host.UserDeselectAll();
    VF_List<API_Elem_Head> heads;
    EXPECT_TRUE(store.SelectedEntities(EntPoint, API_ElemType_Hotspot, true, true, heads, true));
    EXPECT_EQ(heads.GetCount(), 0);
    host.Select({a});
    // An injection given no count is spent by a single call here: the last query of this test
    // succeeds without any clearing.
    HostCalls::InjectFailure("ACAPI_Selection_Get", APIERR_GENERAL);
    EXPECT_FALSE(store.SelectedEntities(EntPoint, API_ElemType_Hotspot, true, true, heads, true));
    // So is a selected element whose record the host refuses: it is not
    // taken for one without a record (as `plain` above) and dropped.
    HostCalls::InjectFailure("ACAPI_Element_GetUserData", APIERR_GENERAL);
    EXPECT_FALSE(store.SelectedEntities(EntPoint, API_ElemType_Hotspot, true, true, heads, true));
    // The failed query leaves nothing half gathered in the list, so the repeat below counts
    // exactly one.
    EXPECT_EQ(heads.GetCount(), 0);
    EXPECT_TRUE(store.SelectedEntities(EntPoint, API_ElemType_Hotspot, true, true, heads, true));
    EXPECT_EQ(heads.GetCount(), 1);
}

TEST_F(MainQueriesTest, ProjectQueryFromThe3DWindowFindsTheSameAndComesBack)
{
    const API_Guid t1 = Tagged(Mesh(0), EntTerrain);
    Mesh(20);  // an untagged mesh
    host.Select({t1});
    // The selection holds only t1, so one copy is made. The untagged mesh stays as the element
    // that both queries have to pass over.
    const std::vector<API_Guid> copies = host.UserCopySelection(50, 0);
    ASSERT_EQ(copies.size(), 1u);
    VF_List<API_Elem_Head> plan;
    ASSERT_TRUE(store.GetEntities(EntTerrain, API_ElemType_Mesh, true, plan));
    ASSERT_EQ(plan.GetCount(), 2);  // a copied terrain carries the record too
    EXPECT_EQ(plan[0].guid, t1);
    EXPECT_EQ(plan[1].guid, copies[0]);

    host.SetWindow(API_WindowType_3D);
    VF_List<API_Elem_Head> from3D;
    ASSERT_TRUE(store.GetEntities(EntTerrain, API_ElemType_Mesh, true, from3D));
    ASSERT_EQ(from3D.GetCount(), 2);
    EXPECT_EQ(from3D[1].guid, copies[0]);
    // The query has to leave the 3D database to reach the plan's elements, and a caller in the 3D
    // window relies on being put back there.
    EXPECT_EQ(CurrentDb(), API_WindowType_3D);
    HostCalls::InjectFailure("ACAPI_Database 'CDAT'", APIERR_GENERAL);
    EXPECT_FALSE(store.GetEntities(EntTerrain, API_ElemType_Mesh, true, from3D));
    // With the change of database refused, the list keeps the two entries of the earlier query and
    // gains none.
    EXPECT_EQ(from3D.GetCount(), 2);
}

TEST_F(MainQueriesTest, SwitchToPlanDeselectsOnlyWhenItChangesTheWindow)
{
    const API_Guid h = host.AddHotspot(0, 0);
    host.Select({h});
    ASSERT_TRUE(store.SwitchToPlan(true));
    // Already in the plan, so the selected hotspot survives even though deselecting was asked for.
    EXPECT_EQ(VF_Selection::GetNSelected(true, API_ElemType_None, false, false, -1), 1);
    // A window the host will not tell fails the switch, which then does
    // not clear the selection of a command that was in the plan already.
    HostCalls::InjectFailure("ACAPI_Database 'GWIN'", APIERR_GENERAL);
    EXPECT_FALSE(store.SwitchToPlan(true));
    EXPECT_EQ(VF_Selection::GetNSelected(true, API_ElemType_None, false, false, -1), 1);
    host.SetWindow(API_WindowType_3D);
    ASSERT_TRUE(store.SwitchToPlan(true));
    // This time the window really changes from 3D to the plan, and the same argument clears the
    // selection.
    EXPECT_EQ(VF_Selection::GetNSelected(true, API_ElemType_None, false, false, -1), 0);
    API_WindowInfo w{};
    ASSERT_EQ(ACAPI_Database('GWIN', &w), NoError);
    EXPECT_EQ(w.typeID, API_WindowType_FloorPlan);
    ASSERT_TRUE(store.SwitchTo3D(false));
    ASSERT_EQ(ACAPI_Database('GWIN', &w), NoError);
    EXPECT_EQ(w.typeID, API_WindowType_3D);
}

TEST_F(MainQueriesTest, ActiveObjectDefaultsRoundTripAndTheMemoIsAlwaysReleased)
{
    API_Element e;
    API_ElementMemo memo;
    ASSERT_TRUE(store.GetActiveObject(e, memo));
    EXPECT_EQ(e.header.typeID, API_ElemType_Object);
    EXPECT_TRUE(store.RestoreActiveObject(e, memo));
    // A refused change of the defaults is answered, and the memo still released.
    ASSERT_TRUE(store.GetActiveObject(e, memo));
    HostCalls::InjectFailure("ACAPI_Element_ChangeDefaults", APIERR_GENERAL);
    EXPECT_FALSE(store.RestoreActiveObject(e, memo));
    // Restoring releases the memo whether it succeeds or not, so a memo must not be restored
    // twice. Each attempt therefore starts with a new GetActiveObject.
    ASSERT_TRUE(store.GetActiveObject(e, memo));
    HostCalls::InjectFailure("ACAPI_Environment 'GTBX'", APIERR_GENERAL);
    EXPECT_FALSE(store.RestoreActiveObject(e, memo));
}

TEST_F(MainQueriesTest, ObserversReturnToEveryKindAfterAReopen)
{
    // Each guid is paired with whether it should be observed after the attach. Elements that must
    // stay unobserved are listed too, so attaching to everything would fail the test.
    std::vector<std::pair<API_Guid, bool>> expect;
    expect.push_back({Tagged(host.AddHotspot(0, 0), EntPoint), true});
    expect.push_back({Tagged(host.AddLine({0, 0}, {1, 0}), EntConstraint), true});
    expect.push_back({Tagged(Mesh(0), EntTerrain), true});
    expect.push_back({host.AddHotspot(5, 5), false});                      // no record
    expect.push_back({Tagged(host.AddLine({0, 1}, {1, 1}), EntPoint), false});  // a record of another type's kind
    AllowAnyLibraryIndex();
    // Objects get every kind from 1 to 24, and kinds 1, 2, 3, 4 and 17 are not expected to be
    // observed on an object. That leaves 19 of the 24 observed.
    for (int k = 1; k <= 24; ++k)
        expect.push_back({Tagged(host.AddObject(3, k, 0), static_cast<Entities>(k)),
                          k != 1 && k != 2 && k != 3 && k != 4 && k != 17});
    // Checked before the attach, so that an observer found afterwards can only come from
    // AttachObserverEntities and not from the tagging.
    for (const auto& [g, on] : expect) {
        const HostModel::ElementRec* rec = host.Project().Find(g);
        ASSERT_NE(rec, nullptr);
        EXPECT_FALSE(rec->observed);
    }
    store.AttachObserverEntities();
    for (const auto& [g, on] : expect)
        EXPECT_EQ(host.Project().Find(g)->observed, on) << host.Project().Find(g)->elem.object.pos.x;
}

}  // namespace

// --- The upkeep of what earlier versions and other folders left ---------------

namespace {

using MainUpkeepTest = MainQueriesTest;

TEST_F(MainUpkeepTest, OldAuxiliarySlabsAndTheirHiddenLayerGoInOneStep)
{
    const std::vector<API_Coord> square{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    const API_Guid old1 = host.AddPolygonElement(API_ElemType_Slab, square);
    const API_Guid mine = host.AddPolygonElement(API_ElemType_Slab, square);
    const API_Guid old2 = host.AddPolygonElement(API_ElemType_Slab, square);
    host.Project().Find(old1)->memo->infoString = u"DE30 Slab";
    host.Project().Find(old2)->memo->infoString = u"DE30 Slab";
    // Differs from the old slabs' text only by its ending, so a match by prefix would wrongly
    // delete it.
    host.Project().Find(mine)->memo->infoString = u"DE30 Slab 2";
    host.AddLayer("Lantova Hidden");
    // Taken after the set-up, so the difference of one below covers both slabs and the layer
    // together.
    const std::size_t steps = HostModel::Undo::History().size();
    store.RemoveZRSlabs();
    EXPECT_EQ(host.Project().Find(old1), nullptr);
    EXPECT_EQ(host.Project().Find(old2), nullptr);
    EXPECT_NE(host.Project().Find(mine), nullptr);
    EXPECT_EQ(host.Project().attributes.FindByName(API_AttrType_Layer, u"Lantova Hidden"), 0);
    EXPECT_EQ(HostModel::Undo::History().size(), steps + 1);

    // Nothing left to remove: no step, nothing deleted.
    store.RemoveZRSlabs();
    EXPECT_EQ(HostModel::Undo::History().size(), steps + 1);
    EXPECT_NE(host.Project().Find(mine), nullptr);
}

TEST_F(MainUpkeepTest, TheLibraryFolderBesideTheAddonReplacesEveryFolderOfItsNameWhateverItsCase)
{
    namespace fs = std::filesystem;
    const fs::path home(host.Home());
    const fs::path own = home / "addons" / "TRB_Library";
    // The folders are really created on disk: the add-on's own, two of the same name elsewhere,
    // one of them in lower case, and an unrelated one.
    for (const fs::path& p : {own, home / "old" / "TRB_Library", home / "other" / "trb_library", home / "mine"})
        fs::create_directories(p);
    GS::Array<API_LibraryInfo> set;
    for (const char* p : {"old/TRB_Library", "mine", "other/trb_library"})
        set.Push({IO::Location(GS::UniString((home / p).string().c_str())), GS::UniString()});
    ASSERT_EQ(ACAPI_Environment('SLIB', &set), NoError);
    store.ReloadLibrary();
    GS::Array<API_LibraryInfo> list;
    // Stays -1 if the host reports no embedded library, and then the loop below skips no entry.
    std::int32_t embedded = -1;
    ASSERT_EQ(ACAPI_Environment('GLIB', &list, &embedded), NoError);
    std::vector<std::string> names;
    for (GS::USize i = 0; i < list.GetSize(); ++i)
        if (static_cast<std::int32_t>(i) != embedded) {
            GS::UniString path;
            list[i].location.ToPath(&path);
            names.push_back(fs::path(path.ToCStr(GS::CC_UTF8)).lexically_relative(home).string());
        }
    // Three folders were set. Both namesakes are gone, "mine" is kept, and the add-on's own folder
    // comes once, at the end.
    EXPECT_EQ(names, (std::vector<std::string>{"mine", "addons/TRB_Library"}));
}

}  // namespace
