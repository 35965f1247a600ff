// Project events: the framework's caches are dropped with the project, the
// coordinate offset is kept in the project, and old projects are converted.
#include "tests/addon/AddonFixture.hpp"

#include "addon/4_front/ProjectNotify.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/ProjectOffset.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/3_import/shape/ShapeTerrain.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/model/Undo.hpp"
#include "host/types/Report.hpp"
#include "framework/geometry/Mesh.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace {

class ProjectNotifyTest : public AddonFixture {};

TEST_F(ProjectNotifyTest, OpeningClosingOrStartingAProjectDropsTheTerrainFaces)
{
    API_Element terrain{};
    terrain.header.guid = Host().AddMesh({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {1, 2, 3, 2}, {{4, 5, 3}});
    ASSERT_EQ(ACAPI_Element_Get(&terrain), NoError);
    for (const auto& [event, drops] : {std::pair{APINotify_Close, true}, std::pair{APINotify_New, true},
                                       std::pair{APINotify_NewAndReset, true}, std::pair{APINotify_Open, true},
                                       std::pair{APINotify_ChangeWindow, false}}) {
        SCOPED_TRACE(static_cast<int>(event));
        Mesh m;
        VF_List<VF_Coord3DLong> nodes;
        nodes.AddData(VF_Coord3DLong{{4, 5, 0}, 15}, -1);
        double lowest = 0, highest = 0;
        ASSERT_TRUE(m.HeightsPoly2(terrain, nodes, lowest, highest));
        EXPECT_NEAR(nodes[0].c.z, 3, 1e-9);
        ASSERT_GT(SurfaceFaceCount(), 0u);
        Notify_Project_Proc(event, 0);
        EXPECT_EQ(SurfaceFaceCount() == 0, drops);
    }
}

}  // namespace

// --- The offset kept in the project -----------------------------------------

namespace {

class ProjectDataTest : public AddonFixture {
protected:
    void SetUp() override
    {
        AddonFixture::SetUp();
        Load();
        gOffset = {0, 0};
        gShapeH = kShapeHeightUnset;
    }
    void TearDown() override
    {
        gOffset = {0, 0};
        gShapeH = kShapeHeightUnset;
        AddonFixture::TearDown();
    }
    void SaveAndReopen(const char* name)
    {
        std::string error;
        ASSERT_TRUE(Host().UserSaveProject(name, error)) << error;
        ASSERT_TRUE(Host().UserOpenProject(Host().Home() + "/projects/" + name + "/" + name + ".json", error)) << error;
    }
    static bool ReportHas(const std::string& part)
    {
        for (const HostReport::Line& l : HostReport::Lines())
            if (l.text.find(part) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(ProjectDataTest, OffsetAndShapeHeightComeBackExactlyFromTheSavedProject)
{
    gOffset = {538440.38291, 1455383.49408};
    gShapeH = 681.31000000000006;
    SaveAndReopen("Offset");
    EXPECT_EQ(gOffset.x, 538440.38291);
    EXPECT_EQ(gOffset.y, 1455383.49408);
    EXPECT_EQ(gShapeH, 681.31000000000006);

    // Nothing to keep: the project keeps no module data, and reads back as none.
    gOffset = {0, 0};
    gShapeH = kShapeHeightUnset;
    std::string error;
    ASSERT_TRUE(Host().UserSaveProject("Offset", error)) << error;
    API_ModulData data{};
    EXPECT_EQ(ACAPI_ModulData_Get(&data, GS::UniString()), APIERR_NOMODULEDATA);
    gOffset = {3, 4};
    SaveAndReopen("Offset");
    EXPECT_EQ(gOffset.x, 3);
    gOffset = {0, 0};
    ASSERT_TRUE(Host().UserSaveProject("Offset", error)) << error;
    gOffset = {5, 5};
    gShapeH = 1;
    ASSERT_TRUE(Host().UserOpenProject(Host().Home() + "/projects/Offset/Offset.json", error)) << error;
    EXPECT_EQ(gOffset.x, 0);
    EXPECT_EQ(gOffset.y, 0);
    EXPECT_FALSE(ProjectOffset::ShapeHeightSet(gShapeH));
    EXPECT_FALSE(ReportHas("offset"));
}

TEST_F(ProjectDataTest, AMalformedOffsetIsRefusedWithAReportLine)
{
    const char text[] = "OFFSET DATA   X: 12abc Y: 3   SHAPE HEIGHT    H: 7";
    GSHandle h = BMAllocateHandle(sizeof text, ALLCLEAR, 0);
    std::memcpy(*h, text, sizeof text);
    API_ModulData data{};
    data.dataVersion = 1;
    data.platformSign = 0x6D6D;
    data.dataHdl = h;
    ASSERT_EQ(ACAPI_ModulData_Store(&data, GS::UniString()), NoError);
    BMKillHandle(h);
    gOffset = {7, 7};
    gShapeH = 5;
    Notify_Project_Proc(APINotify_Open, 0);
    EXPECT_EQ(gOffset.x, 0);
    EXPECT_EQ(gOffset.y, 0);
    EXPECT_FALSE(ProjectOffset::ShapeHeightSet(gShapeH));
    EXPECT_TRUE(ReportHas("coordinate offset could not be read"));
}

// --- Projects of an old version ----------------------------------------------

class ConvertUnIdTest : public ProjectDataTest {
protected:
    // Elements of an old project: a survey point, a break line, an outline and
    // a terrain in the old record form, and one survey point already current.
    void OldProject()
    {
        point = Host().AddHotspot(0, 0);
        line = Host().AddLine({0, 0}, {10, 0});
        hatch = Host().AddPolygonElement(API_ElemType_Hatch, {{0, 0}, {10, 0}, {10, 10}, {0, 0}});
        mesh = Host().AddMesh({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {1, 2, 3, 2}, {});
        current = Host().AddHotspot(5, 5);
        const std::uint32_t unId = Host().Project().Find(mesh)->unId;
        ACAPI_CallUndoableCommand(GS::UniString("old"), [&] {
            UserData ud;
            ud.Reset();
            ud.level = 100.5;
            ud.name = VF_String("P12", VF_String::EncASCII);
            API_Element e = Read(point);
            EXPECT_TRUE(ud.LinkEntityOld(EntPoint, e));
            for (auto [g, kind] : {std::pair{line, EntConstraint}, std::pair{hatch, EntOutline}}) {
                ud.Reset();
                e = Read(g);
                EXPECT_TRUE(ud.LinkEntityOld(kind, e));
            }
            ud.Reset();
            ud.terrainID = VF_String((std::to_string(unId) + "_842").c_str(), VF_String::EncASCII);
            e = Read(mesh);
            EXPECT_TRUE(ud.LinkEntityOld(EntTerrain, e));
            ud.Reset();
            ud.level = 100.5;
            e = Read(current);
            EXPECT_TRUE(ud.LinkEntity(EntPoint, e.header));
            return NoError;
        });
    }
    static API_Element Read(const API_Guid& g)
    {
        API_Element e{};
        e.header.guid = g;
        EXPECT_EQ(ACAPI_Element_Get(&e), NoError);
        return e;
    }
    const HostModel::UserDataRec& Record(const API_Guid& g) { return *Host().Project().Find(g)->userData; }
    std::vector<HostModel::UserDataRec> Records()
    {
        return {Record(point), Record(line), Record(hatch), Record(mesh), Record(current)};
    }
    API_Guid point{}, line{}, hatch{}, mesh{}, current{};
};

TEST_F(ConvertUnIdTest, OldRecordsBecomeCurrentInOneUndoStep)
{
    OldProject();
    const std::vector<HostModel::UserDataRec> before = Records();
    const std::size_t steps = HostModel::Undo::History().size();
    Notify_Project_Proc(APINotify_ConvertUnId, 0);
    EXPECT_EQ(HostModel::Undo::History().size(), steps + 1);
    for (const API_Guid& g : {point, line, hatch, mesh}) {
        EXPECT_EQ(Record(g).Version(), UserData::kVersion);
        EXPECT_EQ(Record(g).Size(), UserData::kSize);
    }
    UserData ud;
    ASSERT_TRUE(ud.IsEntity(EntPoint, Read(point).header, true));
    EXPECT_EQ(ud.level, 100.5);
    EXPECT_EQ(ud.name.ToCStr(VF_String::EncASCII).Get(), std::string("P12"));
    EXPECT_TRUE(ud.IsEntity(EntConstraint, Read(line).header, true));
    EXPECT_TRUE(ud.IsEntity(EntOutline, Read(hatch).header, true));
    ASSERT_TRUE(ud.IsEntity(EntTerrain, Read(mesh).header, true));
    const std::string id = ud.terrainID.ToCStr(VF_String::EncASCII).Get();
    EXPECT_EQ(id, std::string(GuidText(mesh).ToCStr(VF_String::EncASCII).Get()) + "_842");
    // A record in the current form is not read as an old one.
    EXPECT_TRUE(Record(current) == before[4]);

    // One undo brings every old record back.
    ASSERT_EQ(Host().Undo(), NoError);
    EXPECT_TRUE(Records() == before);
}

TEST_F(ConvertUnIdTest, AFailedConversionLeavesTheProjectAsItWasAndSaysSo)
{
    OldProject();
    const std::vector<HostModel::UserDataRec> before = Records();
    // The terrain's record is the fourth written: the three before it go back too.
    HostCalls::InjectFailure("ACAPI_Element_SetUserData", APIERR_GENERAL, 3);
    Notify_Project_Proc(APINotify_ConvertUnId, 0);
    HostCalls::ClearInjections();
    EXPECT_TRUE(Records() == before);
    EXPECT_TRUE(ReportHas("could not be converted (terrain "));

    // A terrain identifier that names no element of the plan fails it the same way.
    ACAPI_CallUndoableCommand(GS::UniString("old"), [&] {
        UserData ud;
        ud.Reset();
        ud.terrainID = VF_String("999999_1", VF_String::EncASCII);
        API_Element e = Read(mesh);
        EXPECT_TRUE(ud.LinkEntityOld(EntTerrain, e));
        return NoError;
    });
    const std::vector<HostModel::UserDataRec> again = Records();
    Notify_Project_Proc(APINotify_ConvertUnId, 0);
    EXPECT_TRUE(Records() == again);
}

}  // namespace
