// The single-parameter operations on placed site parts: parameters go through
// a part file the host reads, are changed on the placed object, and are read
// back from a fresh memo.
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/script/SimHost.hpp"
#include "host/types/CallLog.hpp"
#include "tests/framework/core/TextHelpers.hpp"
#include "tests/host/library/LibraryFixture.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// The defaults are chosen to be told apart: each ID has its own number, so a mixed-up name shows.
// The fraction in resol_arco reveals how it is turned into an integer, and the two obstacle arrays
// start at 1x1, so writing more has to enlarge them.
const char* const kSitePard =
    "operatore text 0 - \"cut\" \"\"\n"
    "onlyCut integer 0 - 0 \"\"\n"
    "change_level integer 0 - 2 \"\"\n"
    "resol_arco integer 0 - 36.7 \"\"\n"
    "IDterrain integer 0 - 12 \"\"\n"
    "IDresult integer 0 - 3 \"\"\n"
    "IDcut integer 0 - 4 \"\"\n"
    "IDfill integer 0 - 5 \"\"\n"
    "macro_name text 0 - \"ZR_Road\" \"\"\n"
    "mesh_skirt length 0 - 0.5 \"\"\n"
    "mesh_skirt_material material 0 - 3 \"\"\n"
    "show_2d boolean 0 - 1 \"\"\n"
    "nodi_ostacoli integer 0 1x1 0 \"\"\n"
    "ostacolo real 0 1x1 0 \"\"\n";

// Places three objects whose parts differ in the parameters they have: the full set, none, and
// onlyCut alone. The operations can then be seen to succeed, to fail on a missing parameter and to
// stop halfway. A fourth part, with IDterrain alone, is placed by the test that needs it.
class BaseIDLPElementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host comes first because the library folder lies in its home directory. The part
        // files have to be there before the folder is activated, and the index lookups work on the
        // activated library.
        host_ = std::make_unique<SimHost>();
        HostCalls::ClearInjections();
        const fs::path lib = fs::path(host_->Home()) / "libs" / "Site";
        LibFixture::WritePart(lib / "SitePart.gsm", LibFixture::Id(1), LibFixture::kRootId, kSitePard);
        LibFixture::WritePart(lib / "Bare.gsm", LibFixture::Id(2), LibFixture::kRootId);
        LibFixture::WritePart(lib / "CutOnly.gsm", LibFixture::Id(3), LibFixture::kRootId,
                              "onlyCut integer 0 - 1 \"\"\n");
        LibFixture::WritePart(lib / "TerrainOnly.gsm", LibFixture::Id(4), LibFixture::kRootId,
                              "IDterrain integer 0 - 12 \"\"\n");
        ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
        site_.header.guid =
            host_->AddObject(static_cast<std::int32_t>(VF_LibPart::Index("SitePart", API_LibTypeObject)), 1, 1);
        bare_.header.guid =
            host_->AddObject(static_cast<std::int32_t>(VF_LibPart::Index("Bare", API_LibTypeObject)), 2, 2);
        cutOnly_.header.guid =
            host_->AddObject(static_cast<std::int32_t>(VF_LibPart::Index("CutOnly", API_LibTypeObject)), 3, 3);
        // The guid is enough to identify the object; this call fills in the rest of the element,
        // which the operations receive as their input.
        ASSERT_EQ(ACAPI_Element_Get(&cutOnly_), NoError);
        ASSERT_EQ(ACAPI_Element_Get(&site_), NoError);
        ASSERT_EQ(ACAPI_Element_Get(&bare_), NoError);
    }
    void TearDown() override
    {
        // Injected failures are removed before the host is asked for leftover problems, and that
        // has to happen before the host itself is destroyed.
        HostCalls::ClearInjections();
        for (const std::string& p : host_->TearDownProblems())
            ADD_FAILURE() << p;
        host_.reset();
    }
    // Changes run inside one undo step, as the add-on's commands run them.
    template <typename F>
    bool Step(F body)
    {
        // The body's answer is carried out separately because the command reports NoError in any
        // case. A body that returns false therefore does not cancel the step, and anything it had
        // already stored would show in the checks that follow.
        bool result = false;
        ACAPI_CallUndoableCommand(GS::UniString("test"), [&] {
            result = body();
            return NoError;
        });
        return result;
    }
    // A parameter of the placed object, read from a fresh memo.
    double Real(const API_Element& e, const char* name)
    {
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(e.header.guid, &memo, APIMemoMask_AddPars), NoError);
        // The view reads the memo's own parameter handle, so the value is taken out before the
        // memo is disposed of.
        VF_Params p(memo.params);
        const double v = p.GetRealParam(name);
        ACAPI_DisposeElemMemoHdls(&memo);
        return v;
    }
    std::u16string Text(const API_Element& e, const char* name)
    {
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(e.header.guid, &memo, APIMemoMask_AddPars), NoError);
        VF_Params p(memo.params);
        // The text is copied into a string of its own, which outlives the memo.
        const std::u16string v = S(p.GetTextParam(VF_String(name, VF_String::EncASCII)));
        ACAPI_DisposeElemMemoHdls(&memo);
        return v;
    }
    std::unique_ptr<SimHost> host_;
    API_Element site_{};
    API_Element bare_{};
    API_Element cutOnly_{};
};

TEST_F(BaseIDLPElementTest, RoleFollowsTheKind)
{
    struct Case {
        std::int32_t kind;
        std::u16string role;
    };
    // Railways read their role like roads: they are cut, fill and result triples too.
    for (const Case& c : {Case{EntRoad, u"cut"}, Case{EntRailway, u"cut"}, Case{EntSideWalk, u"cut"},
                          Case{EntDigging, u"cut"}, Case{EntDitch, u"result"}, Case{EntCurb, u"result"},
                          Case{EntWall, u""}}) {
        BaseIDLP lp(nullptr, c.kind);
        // Starting from a stale text shows that an empty role is really written and not just left
        // out.
        VF_String role = U(u"stale");
        // The placed part holds operatore "cut" and onlyCut 0. Roads, railways, sidewalks and
        // diggings answer with the first; ditches and curbs turn the 0 into "result".
        EXPECT_TRUE(lp.GetOperator(site_, role)) << c.kind;
        EXPECT_EQ(S(role), c.role) << c.kind;
    }

    // A wall never reads the element: even a missing one answers empty.
    API_Element gone{};
    BaseIDLP wall(nullptr, EntWall);
    VF_String role = U(u"stale");
    EXPECT_TRUE(wall.GetOperator(gone, role));
    EXPECT_EQ(S(role), u"");

    // A curb that is only its cut has no result role.
    BaseIDLP curb(nullptr, EntCurb);
    role = U(u"stale");
    // Here onlyCut is 1. The role is empty, yet the call succeeds, so callers can tell this case
    // from a missing parameter, which returns false.
    EXPECT_TRUE(curb.GetOperator(cutOnly_, role));
    EXPECT_EQ(S(role), u"");

    // A part without the parameter fails; so does a missing element.
    BaseIDLP road(nullptr, EntRoad);
    EXPECT_FALSE(road.GetOperator(bare_, role));
    EXPECT_FALSE(road.GetOperator(gone, role));
    // A curb depends on onlyCut, which the bare part lacks just as it lacks the road's operatore.
    EXPECT_FALSE(curb.GetOperator(bare_, role));
}

TEST_F(BaseIDLPElementTest, SingleParameterSettersStoreOnThePlacedPart)
{
    BaseIDLP lp(nullptr, EntRoad);
    // Invert: 2 -> 1 -> 0 -> 1.
    for (double expected : {1.0, 0.0, 1.0}) {
        ASSERT_TRUE(Step([&] { return lp.InvertChangeLevel(site_); }));
        EXPECT_EQ(Real(site_, "change_level"), expected);
    }
    // The flag is stored inverted, true as 0 and false as 1, while the short further down is
    // stored as the number itself.
    EXPECT_TRUE(Step([&] { return lp.SetChangeLevel(site_, true); }));
    EXPECT_EQ(Real(site_, "change_level"), 0);
    EXPECT_TRUE(Step([&] { return lp.SetChangeLevel(site_, false); }));
    EXPECT_EQ(Real(site_, "change_level"), 1);
    EXPECT_TRUE(Step([&] { return lp.SetChangeLevel(site_, static_cast<short>(5)); }));
    EXPECT_EQ(Real(site_, "change_level"), 5);

    double skirt = 2.25;
    short material = 17;
    EXPECT_TRUE(Step([&] { return lp.SetMeshSkirt(site_, skirt); }));
    EXPECT_TRUE(Step([&] { return lp.SetMeshSkirtMater(site_, material); }));
    EXPECT_TRUE(Step([&] { return lp.SetShow2D(site_, 0); }));
    EXPECT_EQ(Real(site_, "mesh_skirt"), 2.25);
    EXPECT_EQ(Real(site_, "mesh_skirt_material"), 17);
    EXPECT_EQ(Real(site_, "show_2d"), 0);

    // The terrain's skirt values, each only when asked for.
    API_Element mesh{};
    mesh.mesh.sideMat = 44;  // the side material the terrain's settings change
    mesh.mesh.skirtMat = 45;
    mesh.mesh.skirtLevel = 3.5;
    API_Element gone{};
    // With both flags off there is nothing to store, so the call succeeds even for an element that
    // does not exist and outside an undo step.
    EXPECT_TRUE(lp.SetMeshSkirtMaterLevel(gone, mesh, false, false));  // reads nothing
    EXPECT_TRUE(Step([&] { return lp.SetMeshSkirtMaterLevel(site_, mesh, true, false); }));
    // 44 comes from sideMat; 45 would mean skirtMat was used. The skirt height keeps the 2.25
    // stored earlier because its flag was off.
    EXPECT_EQ(Real(site_, "mesh_skirt_material"), 44);
    EXPECT_EQ(Real(site_, "mesh_skirt"), 2.25);
    EXPECT_TRUE(Step([&] { return lp.SetMeshSkirtMaterLevel(site_, mesh, false, true); }));
    EXPECT_EQ(Real(site_, "mesh_skirt"), 3.5);

    short resol = 0;
    // Reading needs no undo step. The fraction is cut off and not rounded: 36.7 gives 36.
    EXPECT_TRUE(lp.GetResol(site_, resol));
    EXPECT_EQ(resol, 36);

    EXPECT_TRUE(Step([&] { return lp.ResetMacroName(site_); }));
    EXPECT_EQ(Text(site_, "macro_name"), u"");
    EXPECT_EQ(Real(site_, "IDterrain"), 12);
    EXPECT_TRUE(Step([&] { return lp.UnlinkAttachTerrainNoUData(site_); }));
    // -1 stands for no terrain; 0 would not do as the mark for a parameter that holds an
    // identifier.
    EXPECT_EQ(Real(site_, "IDterrain"), -1);

    // The adapter's view is left reset: it never points into a freed memo.
    EXPECT_EQ(lp.params.GetHandle(), nullptr);
}

TEST_F(BaseIDLPElementTest, AFailedStepStoresNothing)
{
    BaseIDLP lp(nullptr, EntRoad);
    short resol = 9;
    EXPECT_FALSE(lp.GetResol(bare_, resol));
    // The output keeps its former value on failure, so a caller's default survives.
    EXPECT_EQ(resol, 9);
    EXPECT_FALSE(Step([&] { return lp.InvertChangeLevel(bare_); }));
    EXPECT_FALSE(Step([&] { return lp.SetShow2D(bare_, 1); }));

    // The first write of two succeeds on a part lacking the second: nothing stored.
    API_Element partial{};
    partial.header.guid =
        host_->AddObject(static_cast<std::int32_t>(VF_LibPart::Index("TerrainOnly", API_LibTypeObject)), 4, 4);
    ASSERT_EQ(ACAPI_Element_Get(&partial), NoError);
    EXPECT_FALSE(Step([&] { return lp.UnlinkAttachTerrainNoUData(partial); }));
    // Changes are made in the memo and reach the placed object in one store at the end, so the -1
    // already written for IDterrain is lost with the memo and the object still reads 12.
    EXPECT_EQ(Real(partial, "IDterrain"), 12);

    // A store the host refuses is a failure.
    HostCalls::InjectFailure("ACAPI_Element_ChangeParameters", APIERR_GENERAL);
    EXPECT_FALSE(Step([&] { return lp.SetShow2D(site_, 0); }));
    HostCalls::ClearInjections();
    // The call tried to store 0; the default of 1 shows that the object was left as it was.
    EXPECT_EQ(Real(site_, "show_2d"), 1);

    // An element that is not there.
    API_Element gone{};
    EXPECT_FALSE(Step([&] { return lp.ResetMacroName(gone); }));
}

TEST_F(BaseIDLPElementTest, TerrainAndSiblingLinksComeFromTheRecordAndAreCleared)
{
    const std::int32_t index = static_cast<std::int32_t>(VF_LibPart::Index("SitePart", API_LibTypeObject));
    API_Element cut{}, fill{}, terrain{};
    cut.header.guid = host_->AddObject(index, 5, 5);
    fill.header.guid = host_->AddObject(index, 6, 6);
    // A hotspot can stand in for the terrain because the link is followed by guid and these
    // lookups do not ask for a mesh.
    terrain.header.guid = host_->AddHotspot(7, 7);
    ASSERT_EQ(ACAPI_Element_Get(&cut), NoError);
    ASSERT_EQ(ACAPI_Element_Get(&fill), NoError);
    ASSERT_EQ(ACAPI_Element_Get(&terrain), NoError);
    ASSERT_TRUE(Step([&] {
        UserData w;
        // The argument order is cut, fill, result, terrain, which makes site_ the result of the
        // road. The three siblings get different objects, so exchanged links are noticed.
        return w.LinkEntities(EntRoad, cut, fill, site_, terrain, VF_String("ROAD-1", VF_String::EncASCII), true);
    }));

    BaseIDLP lp(nullptr, EntRoad);
    API_Guid found{};
    // The guid comes from the record attached to the element, not from the IDterrain parameter,
    // which still holds its default of 12.
    EXPECT_TRUE(lp.GetAttachTerrain(EntRoad, site_.header, found, false));
    EXPECT_EQ(found, terrain.header.guid);
    API_Guid result{}, cutFound{}, fillFound{};
    VF_String role;
    EXPECT_TRUE(lp.GetAttachEntities(site_, &result, &cutFound, &fillFound, &role, EntRoad, false));
    EXPECT_EQ(result, site_.header.guid);
    EXPECT_EQ(cutFound, cut.header.guid);
    EXPECT_EQ(fillFound, fill.header.guid);
    // The role is read from the part's operatore parameter and not from the record, so it says
    // "cut" although the record lists this object as the result.
    EXPECT_EQ(S(role), u"cut");
    API_Guid ditchResult{};
    // The ditch variant accepts null for a link the caller does not want.
    EXPECT_TRUE(lp.GetAttachEntitiesDitch(site_, &ditchResult, nullptr, EntRoad, false));
    EXPECT_EQ(ditchResult, site_.header.guid);

    ASSERT_TRUE(Step([&] { return lp.UnlinkAttachTerrain(EntRoad, site_); }));
    EXPECT_EQ(Real(site_, "IDterrain"), -1);
    // The record itself remains after the unlink, so the lookup succeeds and reports an empty
    // guid. A false answer is left for elements without a record.
    EXPECT_TRUE(lp.GetAttachTerrain(EntRoad, site_.header, found, false));
    EXPECT_EQ(found, API_Guid{});
    // The sibling links survive a terrain unlink.
    EXPECT_TRUE(lp.GetAttachEntities(site_, &result, nullptr, nullptr, nullptr, EntRoad, false));
    EXPECT_EQ(result, site_.header.guid);

    ASSERT_TRUE(Step([&] { return lp.UnlinkAttachEntities(fill, EntRoad); }));
    // Unlinking the siblings also clears the terrain parameter, so the four IDs on the fill part
    // end at -1.
    for (const char* name : {"IDresult", "IDcut", "IDfill", "IDterrain"})
        EXPECT_EQ(Real(fill, name), -1) << name;
    EXPECT_TRUE(lp.GetAttachEntities(fill, &result, &cutFound, &fillFound, nullptr, EntRoad, false));
    EXPECT_EQ(result, API_Guid{});
    EXPECT_EQ(cutFound, API_Guid{});
    EXPECT_EQ(fillFound, API_Guid{});

    // Without a record, or without the role parameter, nothing is found.
    API_Guid stale = terrain.header.guid;
    EXPECT_FALSE(lp.GetAttachTerrain(EntRoad, bare_.header, stale, false));
    EXPECT_EQ(stale, API_Guid{});
    EXPECT_FALSE(lp.GetAttachEntities(bare_, &result, nullptr, nullptr, &role, EntRoad, false));
    EXPECT_FALSE(Step([&] { return lp.UnlinkAttachTerrain(EntRoad, bare_); }));
}

// Obstacles written by the adapter survive a store on the placed part and a
// fresh read, as the part's script would see them.
TEST_F(BaseIDLPElementTest, ObstaclesRoundTripThroughThePlacedPart)
{
    BaseIDLP lp(nullptr, EntWall);
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(site_.header.guid, &memo, APIMemoMask_AddPars), NoError);
    // The adapter now works directly on the memo's parameters, so what it writes is part of the
    // memo stored below.
    lp.params.SetHandle(memo.params);
    VF_List<long> counts;
    // The counts split the node list into obstacles: 1 and 3 nodes, together the 4 added below.
    // The sizes differ so that exchanged entries would show.
    counts.AddData(1, -1);
    counts.AddData(3, -1);
    VF_List<VF_CoordLong> nodes;
    for (long k = 0; k < 4; ++k)
        nodes.AddData(VF_CoordLong{{double(k), double(-k)}, 15}, -1);
    // The last argument selects the direction, 1 to write the lists into the parameters and 0 to
    // read them back.
    ASSERT_TRUE(lp.ostacolo(counts, nodes, 1));
    GS::Array<API_Guid> guids;
    guids.Push(site_.header.guid);
    API_Element mask{};
    ASSERT_TRUE(Step([&] { return ACAPI_Element_ChangeParameters(guids, &site_, &memo, &mask) == NoError; }));
    // The adapter lets go of the handle before the memo is disposed of; otherwise it would point
    // to freed memory.
    lp.params.SetHandle(nullptr);
    ACAPI_DisposeElemMemoHdls(&memo);

    // A new memo is fetched from the placed object, so the values read back have passed through
    // the host's store and are not what is left in the first memo.
    ASSERT_EQ(ACAPI_Element_GetMemo(site_.header.guid, &memo, APIMemoMask_AddPars), NoError);
    lp.params.SetHandle(memo.params);
    VF_List<long> backCounts;
    VF_List<VF_CoordLong> back;
    EXPECT_TRUE(lp.ostacolo(backCounts, back, 0));
    lp.params.SetHandle(nullptr);
    ACAPI_DisposeElemMemoHdls(&memo);
    ASSERT_EQ(backCounts.GetCount(), 2);
    EXPECT_EQ(backCounts[1], 3);
    ASSERT_EQ(back.GetCount(), 4);
    // The last node checks the end of the enlarged array: k = 3 was written as (3, -3), and the
    // opposite signs would reveal exchanged coordinates.
    EXPECT_EQ(back[3].c.x, 3);
    EXPECT_EQ(back[3].c.y, -3);
}

}  // namespace
