// The palette's coordinate readout over a planar terrain, and the XYZ
// command on a road's three parts.
#include "addon/4_front/Coords.hpp"

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/model/Notifications.hpp"
#include "host/model3d/Hooks.hpp"
#include "host/types/ApiSolidLink.hpp"
#include "tests/addon/AddonFixture.hpp"
#include "tests/host/library/LibraryFixture.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

double Plane(double x, double y) { return 0.1 * x + 0.2 * y + 5.0; }
double Steep(double x, double y) { return 2.0 * x - y + 1.0; }

// A notched outline, closed.
const std::vector<API_Coord> kOutline = {{0, 0}, {20, 0}, {20, 15}, {10, 8}, {0, 15}, {0, 0}};

class CoordsTest : public AddonFixture {
protected:
    void SetUp() override
    {
        AddonFixture::SetUp();
        Model3D::ClearCache();
        Load();
        OpenPalette();
    }

    // A terrain mesh whose every vertex lies on the surface, tagged and observed.
    API_Element Terrain(double (*surface)(double, double))
    {
        std::vector<double> heights;
        for (std::size_t i = 0; i + 1 < kOutline.size(); ++i)
            heights.push_back(surface(kOutline[i].x, kOutline[i].y));
        API_Element e{};
        e.header.guid = Host().AddMesh(kOutline, heights, {{5, 5, surface(5, 5)}}, 2.0);
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        ACAPI_CallUndoableCommand(GS::UniString("tag"), [&] {
            UserData ud;
            EXPECT_TRUE(ud.LinkEntity(EntTerrain, e.header));
            return NoError;
        });
        ACAPI_Element_AttachObserver(e.header.guid, 0);
        return e;
    }

    static std::string Shown(double v)
    {
        DGUnitData unit{};
        DGGetUnit(&unit);
        return DGDoubleToStringUnit(&unit, v, 6).ToCStr(GS::CC_UTF8);
    }

    // The user turns the readout on and moves the cursor to p: what X, Y and
    // Z showed while the cursor was there.
    std::vector<std::string> Readout(API_Coord3D p)
    {
        std::vector<std::string> seen;
        HostScript::ExpectPointDuring(p.x, p.y, [&] {
            for (short item : {10, 12, 14})
                seen.push_back(ItemText(kToolsPltDialog, item));
        }, {p});
        HostUser::PaletteToggle(kToolsPltDialog, 8);
        return seen;
    }
    static std::size_t Operators(const API_Guid& target)
    {
        GS::Array<API_Guid> ops;
        ACAPI_Element_SolidLink_GetOperators(target, &ops);
        return ops.GetSize();
    }
};

TEST_F(CoordsTest, ReadoutShowsTheTerrainInsideItsOutlineAndTheCursorElsewhere)
{
    const API_Element terrain = Terrain(Plane);
    const std::size_t elements = Host().ElementCount();
    struct Case {
        API_Coord3D cursor;
        bool inside;
    };
    const Case cases[] = {
        {{5, 5, 0}, true},   {{17.7, 10.2, 3}, true}, {{2.3, 12.1, 0}, true},
        {{30, 2, 7.5}, false}, {{10, 14, -2}, false},  // beyond the edge; in the notch
    };
    for (const Case& c : cases) {
        HostModel::Notify::ClearDeliveryLog();
        const std::vector<std::string> seen = Readout(c.cursor);
        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0], Shown(c.cursor.x));
        EXPECT_EQ(seen[1], Shown(c.cursor.y));
        EXPECT_EQ(seen[2], Shown(c.inside ? Plane(c.cursor.x, c.cursor.y) : c.cursor.z)) << c.cursor.x;
        // The probe's slab and link are gone, and nobody heard of them.
        EXPECT_EQ(Host().ElementCount(), elements);
        EXPECT_EQ(Operators(terrain.header.guid), 0u);
        EXPECT_TRUE(HostModel::Notify::DeliveryLog().empty());
        // The readout is reset afterwards.
        EXPECT_EQ(ItemText(kToolsPltDialog, 14), Shown(0));
        EXPECT_FALSE(gCToolsPlt.teReady);
    }
}

TEST_F(CoordsTest, TerrainHeightsAreThePlaneAndTheFirstTerrainCounts)
{
    Terrain(Plane);
    Terrain(Steep);
    gCToolsPlt.CoordHdl();
    ASSERT_TRUE(gCToolsPlt.teReady);
    const double lowest = gCToolsPlt.teMinZ, highest = gCToolsPlt.teMaxZ;
    for (API_Coord3D p : std::vector<API_Coord3D>{{5, 5, 0}, {15, 3, 0}, {0.25, 0.75, 0}, {17.7, 10.2, 0}}) {
        double z = -1;
        bool ok = false;
        ACAPI_CallUndoableCommand(GS::UniString("probe"), [&] {
            ok = gCToolsPlt.TeZCoord(p, z);
            return NoError;
        });
        ASSERT_TRUE(ok);
        EXPECT_NEAR(z, Plane(p.x, p.y), 1e-9);
    }
    // A probe reports its own levels; the terrain's stay for the next move.
    EXPECT_EQ(gCToolsPlt.teMinZ, lowest);
    EXPECT_EQ(gCToolsPlt.teMaxZ, highest);
    gCToolsPlt.CoordReset();
    EXPECT_EQ(gCToolsPlt.teOutline.vertices.GetCount(), 0);
}

TEST_F(CoordsTest, NoTerrainHeightsOutsideTheFloorPlanOrWithoutATerrainRecord)
{
    // A mesh that is no terrain: the cursor's own z.
    Host().AddMesh(kOutline, {1, 2, 3, 4, 5}, {}, 1.0);
    std::vector<std::string> seen = Readout({5, 5, 4.5});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], Shown(4.5));

    // A terrain, but the input runs in a section window.
    Terrain(Plane);
    const API_WindowInfo section = Host().AddSectionDatabase();
    Host().SetWindow(API_WindowType_Section, section.databaseUnId);
    gCToolsPlt.CoordHdl();
    EXPECT_FALSE(gCToolsPlt.teReady);
    seen.clear();
    HostScript::ExpectPointDuring(5, 5, [&] { seen.push_back(ItemText(kToolsPltDialog, 14)); }, {{5, 5, 4.5}});
    gMain.ShowCoords();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], Shown(4.5));

    // A failed height query inside the outline shows 0.
    Host().SetWindow(API_WindowType_FloorPlan);
    HostCalls::InjectFailure("ACAPI_Element_Get3DInfo", APIERR_GENERAL, 0, -1);
    seen = Readout({5, 5, 4.5});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], Shown(0));
}

// The readout reads the terrain on the terrain's story and gives the user's
// story back afterwards; a story it cannot read it does not leave.
TEST_F(CoordsTest, TheReadoutGivesBackTheStoryItLeft)
{
    Terrain(Plane);
    Host().AddStory(1, 3.0, "Upper");
    ASSERT_EQ(Host().UserChangeStory(1), NoError);
    auto story = [] {
        std::int16_t s = -1;
        EXPECT_TRUE(TerrainCommon::CurrentStory(s));
        return s;
    };
    const std::vector<std::string> seen = Readout({5, 5, 0});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], Shown(Plane(5, 5)));
    EXPECT_EQ(story(), 1);

    HostCalls::InjectFailure("ACAPI_Environment 'GSTO'", APIERR_GENERAL, 0, 1);
    gCToolsPlt.CoordHdl();
    EXPECT_FALSE(gCToolsPlt.teReady);
    gCToolsPlt.CoordReset();
    EXPECT_EQ(story(), 1);
}

// A click on the palette while the user picks the point ends the input: it
// answers cancel, and the click does its own work.
TEST_F(CoordsTest, APaletteClickDuringTheInputCancelsIt)
{
    Terrain(Plane);
    HostScript::ExpectPointDuring(5, 5, [] { HostDialogs::Click(kToolsPltDialog, 3); }, {{5, 5, 0}});
    HostCalls::ClearLog();
    HostUser::PaletteToggle(kToolsPltDialog, 8);
    const auto inputs = HostCalls::CallsNamed("ACAPI_Interface 'IPOI'");
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].result, APIERR_CANCEL);
    EXPECT_GE(HostCalls::CallsNamed("ACAPI_Interface 'INCA'").size(), 1u);
    EXPECT_FALSE(gCToolsPlt.teReady);
}

// ---- XYZ ----

const char* const kRoadPard =
    "change_level integer 0 - 1 \"\"\n"
    "operatore text 0 - \"cut\" \"\"\n"
    "IDterrain integer 0 - 0 \"\"\n";

class XYZTest : public CoordsTest {
protected:
    void SetUp() override
    {
        CoordsTest::SetUp();
        const fs::path lib = fs::path(Host().Home()) / "libs" / "Site";
        LibFixture::WritePart(lib / "RoadPart.gsm", LibFixture::Id(1), LibFixture::kRootId, kRoadPard);
        ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
        libIndex_ = static_cast<std::int32_t>(VF_LibPart::Index("RoadPart", API_LibTypeObject));
        ASSERT_GE(libIndex_, 0);
    }
    API_Element Placed(double x)
    {
        API_Element e{};
        e.header.guid = Host().AddObject(libIndex_, x, 0);
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e;
    }
    // A road: cut, fill and result parts linked to each other and the terrain.
    std::vector<API_Guid> Road(API_Element& terrain)
    {
        API_Element cut = Placed(1), fill = Placed(2), result = Placed(3);
        ACAPI_CallUndoableCommand(GS::UniString("road"), [&] {
            UserData ud;
            EXPECT_TRUE(ud.LinkEntities(EntRoad, cut, fill, result, terrain, VF_String("R1", VF_String::EncASCII), false));
            return NoError;
        });
        return {cut.header.guid, fill.header.guid, result.header.guid};
    }
    double ChangeLevel(const API_Guid& g)
    {
        API_ElementMemo memo{};
        EXPECT_EQ(ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars), NoError);
        const double v = VF_Params(memo.params).GetRealParam("change_level");
        ACAPI_DisposeElemMemoHdls(&memo);
        return v;
    }
    API_WindowTypeID Database()
    {
        API_WindowInfo db{};
        EXPECT_EQ(ACAPI_Database('GDAT', &db), NoError);
        return db.typeID;
    }
    std::int32_t libIndex_ = -1;
};

TEST_F(XYZTest, NothingToSwitchDoesNothing)
{
    const bool before = gIsXYEdit;
    gMain.XYZ();
    EXPECT_EQ(gIsXYEdit, before);
    EXPECT_TRUE(HostScript::Alerts().empty());
}

TEST_F(XYZTest, ARoadsThreePartsSwitchTogetherInOneStep)
{
    API_Element terrain = Terrain(Plane);
    const std::vector<API_Guid> road = Road(terrain);
    ASSERT_TRUE(gIsXYEdit);
    gMain.XYZ();
    EXPECT_FALSE(gIsXYEdit);
    for (const API_Guid& g : road)
        EXPECT_EQ(ChangeLevel(g), 1);
    gMain.XYZ();
    EXPECT_TRUE(gIsXYEdit);
    for (const API_Guid& g : road)
        EXPECT_EQ(ChangeLevel(g), 0);
    EXPECT_TRUE(HostScript::Alerts().empty());
    // One undo step takes all three back.
    ASSERT_EQ(Host().Undo(), NoError);
    for (const API_Guid& g : road)
        EXPECT_EQ(ChangeLevel(g), 1);
}

TEST_F(XYZTest, FromThe3DWindowTheChangesGoToThePlanAndThe3DWindowComesBack)
{
    API_Element terrain = Terrain(Plane);
    const std::vector<API_Guid> road = Road(terrain);
    Host().SetWindow(API_WindowType_3D);
    HostCalls::ClearLog();
    gMain.XYZ();
    for (const API_Guid& g : road)
        EXPECT_EQ(ChangeLevel(g), 1);
    EXPECT_EQ(Database(), API_WindowType_3D);
    EXPECT_EQ(HostCalls::CallsNamed("ACAPI_Automate 'RBLD'").size(), 1u);

    // The siblings cannot be read: an alert, nothing changed, and the 3D
    // window current again all the same.
    HostScript::ExpectAlert(1);
    HostCalls::InjectFailure("ACAPI_Element_GetMemo", APIERR_GENERAL, 0, -1);
    const bool before = gIsXYEdit;
    gMain.XYZ();
    HostCalls::ClearInjections();
    EXPECT_EQ(gIsXYEdit, before);
    EXPECT_EQ(Database(), API_WindowType_3D);
    for (const API_Guid& g : road)
        EXPECT_EQ(ChangeLevel(g), 1);
    ASSERT_FALSE(HostScript::Alerts().empty());
}

}  // namespace
