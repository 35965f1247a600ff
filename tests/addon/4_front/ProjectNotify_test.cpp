// Project events: the framework's caches are dropped with the project, the
// coordinate offset is kept in the project, and old projects are converted.
#include "tests/addon/AddonFixture.hpp"

#include "addon/4_front/ProjectNotify.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/ProjectOffset.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "addon/3_import/shape/ShapeTerrain.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "host/library/Library.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/model/Undo.hpp"
#include "host/types/Report.hpp"
#include "framework/geometry/Mesh.hpp"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

class ProjectNotifyTest : public AddonFixture {};

TEST_F(ProjectNotifyTest, OpeningClosingOrStartingAProjectDropsTheTerrainFaces)
{
    API_Element terrain{};
    // A 10 by 10 square with corner heights 1, 2, 3, 2 and one inner point of height 3 at (4, 5).
    // The outline has five points but four heights, as its last point repeats the first.
    terrain.header.guid = Host().AddMesh({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {1, 2, 3, 2}, {{4, 5, 3}});
    ASSERT_EQ(ACAPI_Element_Get(&terrain), NoError);
    // Each event is paired with whether it must drop the faces. The window change is the
    // counter-case: without it, a handler that dropped them on every event would pass.
    for (const auto& [event, drops] : {std::pair{APINotify_Close, true}, std::pair{APINotify_New, true},
                                       std::pair{APINotify_NewAndReset, true}, std::pair{APINotify_Open, true},
                                       std::pair{APINotify_ChangeWindow, false}}) {
        SCOPED_TRACE(static_cast<int>(event));
        // The faces are asked for afresh in each round, because the event of the round before may
        // have dropped them.
        Mesh m;
        VF_List<VF_Coord3DLong> nodes;
        nodes.AddData(VF_Coord3DLong{{4, 5, 0}, 15}, -1);
        double lowest = 0, highest = 0;
        ASSERT_TRUE(m.HeightsPoly2(terrain, nodes, lowest, highest));
        // The node goes in with z 0 at the place of the mesh's inner point and comes back with
        // that point's height, 3, which shows that the faces were really worked out.
        EXPECT_NEAR(nodes[0].c.z, 3, 1e-9);
        // An empty store before the event would make the dropping cases pass without proving
        // anything.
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
    // The offset and the shape height are globals that outlive a test, so both are put back to
    // their empty values before and after each one.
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
    // Saves under the name and opens the same file again, at projects/name/name.json below the
    // host's home folder. A failure prints the host's own error text.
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
    // The values have many digits and are compared with EXPECT_EQ, not with a tolerance, so a save
    // that rounded them would fail here.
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
    // A zero offset with an unset height counts as nothing to keep, so the save leaves no empty
    // record behind and the query answers with its no-data error.
    EXPECT_EQ(ACAPI_ModulData_Get(&data, GS::UniString()), APIERR_NOMODULEDATA);
    gOffset = {3, 4};
    SaveAndReopen("Offset");
    EXPECT_EQ(gOffset.x, 3);
    // The project now holds the offset (3, 4) from the last save. Saving zeros over it has to
    // remove that data, not just skip writing.
    gOffset = {0, 0};
    ASSERT_TRUE(Host().UserSaveProject("Offset", error)) << error;
    // Values other than the expected ones are set before opening, so the zeros and the unset
    // height checked below can only come from the opening itself.
    gOffset = {5, 5};
    gShapeH = 1;
    ASSERT_TRUE(Host().UserOpenProject(Host().Home() + "/projects/Offset/Offset.json", error)) << error;
    EXPECT_EQ(gOffset.x, 0);
    EXPECT_EQ(gOffset.y, 0);
    EXPECT_FALSE(ProjectOffset::ShapeHeightSet(gShapeH));
    // A project without stored data is an ordinary case and must not put a line about the offset
    // into the report.
    EXPECT_FALSE(ReportHas("offset"));
}

TEST_F(ProjectDataTest, AMalformedOffsetIsRefusedWithAReportLine)
{
    // Only the X value is malformed, digits followed by letters. Y and H are well formed, yet the
    // checks below want them refused as well: the text is taken whole or not at all.
    const char text[] = "OFFSET DATA   X: 12abc Y: 3   SHAPE HEIGHT    H: 7";
    GSHandle h = BMAllocateHandle(sizeof text, ALLCLEAR, 0);
    std::memcpy(*h, text, sizeof text);
    API_ModulData data{};
    data.dataVersion = 1;
    data.platformSign = 0x6D6D;
    data.dataHdl = h;
    ASSERT_EQ(ACAPI_ModulData_Store(&data, GS::UniString()), NoError);
    // The handle was allocated by this test, which frees it once the store call is done.
    BMKillHandle(h);
    // The values of the project before must not survive a failed read: (7, 7) and 5 have to give
    // way to zero and unset.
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
        // An old terrain identifier starts with the mesh's unique number, which the host hands
        // out, so it is read from the model rather than written down here.
        const std::uint32_t unId = Host().Project().Find(mesh)->unId;
        // All five records are written in one undoable command of their own, finished before a
        // test counts the undo steps or takes its snapshot.
        ACAPI_CallUndoableCommand(GS::UniString("old"), [&] {
            UserData ud;
            // One UserData serves every element in turn. The reset before each keeps a field such
            // as the name P12 from leaking into the next record.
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
            // The old form is the unique number, an underscore and a stamp. Conversion swaps the
            // number for the mesh's GUID and keeps the _842.
            ud.terrainID = VF_String((std::to_string(unId) + "_842").c_str(), VF_String::EncASCII);
            e = Read(mesh);
            EXPECT_TRUE(ud.LinkEntityOld(EntTerrain, e));
            ud.Reset();
            ud.level = 100.5;
            e = Read(current);
            // LinkEntity writes the current form, where the four above went through LinkEntityOld.
            // The conversion has to leave this record alone.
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
    // The element must exist and carry a record: both pointers are followed without a check.
    const HostModel::UserDataRec& Record(const API_Guid& g) { return *Host().Project().Find(g)->userData; }
    // Returns copies, so a list taken before a conversion can be compared with one taken after it.
    // The order is fixed, and index 4 is the point already in the current form.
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
    // Four records are rewritten but the history grows by one step, which is what lets a single
    // undo restore them all.
    EXPECT_EQ(HostModel::Undo::History().size(), steps + 1);
    for (const API_Guid& g : {point, line, hatch, mesh}) {
        EXPECT_EQ(Record(g).Version(), UserData::kVersion);
        EXPECT_EQ(Record(g).Size(), UserData::kSize);
    }
    UserData ud;
    // IsEntity also loads the record into ud, so the level and name checked next are those read
    // back from the converted record.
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
    // The injected failure is removed so that the second conversion below can fail only through
    // its own bad identifier.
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
    // The mesh's record has just been rewritten with the bad identifier, so the first snapshot no
    // longer fits and a new one is taken.
    const std::vector<HostModel::UserDataRec> again = Records();
    Notify_Project_Proc(APINotify_ConvertUnId, 0);
    EXPECT_TRUE(Records() == again);
}


// The site objects of an old project named their parts, terrain and road by
// the elements' unique identifiers in parameters; converted, their records
// name them by GUID, in the same undo step as the terrain.
class ConvertObjectsTest : public ConvertUnIdTest {
protected:
    std::uint32_t UnId(const API_Guid& g) { return Host().Project().Find(g)->unId; }
    // Places an object of the named library part and fills the given parameters. The part must be
    // in an active library, otherwise its index is not positive and the check reports the name.
    API_Guid Part(const char* name, std::initializer_list<std::pair<const char*, long>> ids,
                  HostModel::DbKey db = HostModel::kFloorPlan)
    {
        API_Element e{};
        e.header.typeID = API_ElemType_Object;
        e.header.layer = 1;
        e.object.libInd = static_cast<std::int32_t>(VF_LibPart::Index(name, API_LibTypeObject));
        EXPECT_GT(e.object.libInd, 0) << name;
        const API_Guid g = Host().AddElement(e, {}, db);
        for (const auto& [param, value] : ids)
            SetParam(g, param, static_cast<double>(value));
        return g;
    }
    // Writes straight into the stored element, which adds no undo step. The parameter must already
    // exist on the part: a misspelt name fails the test instead of passing unnoticed.
    void SetParam(const API_Guid& g, const char* name, double value)
    {
        HostModel::ElementRec* rec = Host().Project().Find(g);
        ASSERT_NE(rec, nullptr);
        bool found = false;
        for (HostModel::StoredParam& p : rec->memo->params)
            if (std::strcmp(p.rec.name, name) == 0) {
                // Parameters hold numbers as doubles, and a double represents every 32-bit
                // identifier exactly.
                p.rec.value.real = value;
                found = true;
            }
        EXPECT_TRUE(found) << name;
    }
    // Builds the old record byte by byte and stores it under the old version number. The buffer
    // starts as zeros, so bytes that WriteOldRecord leaves alone have a fixed value.
    void OldRecord(const API_Guid& g, Entities kind, const std::string& id = "")
    {
        UserData ud;
        ud.Reset();
        ud.contourLineID = VF_String(id.c_str(), VF_String::EncASCII);
        std::vector<char> bytes(UserData::kOldSize, 0);
        ud.WriteOldRecord(kind, bytes.data());
        Host().SetUserData(g, bytes, UserData::kOldVersion);
    }
    // Checks that the record is in the current form and of the given kind, then hands back its
    // contents for the caller to compare.
    UserData Current(const API_Guid& g, Entities kind)
    {
        UserData ud;
        EXPECT_EQ(Record(g).Version(), UserData::kVersion);
        EXPECT_TRUE(ud.IsEntity(kind, Read(g).header, true));
        return ud;
    }
    static std::string Str(const VF_String& s)
    {
        const VF_CString c = s.ToCStr(VF_String::EncASCII);
        // A null pointer becomes an empty string, since a std::string must not be built from null.
        return c.Get() != nullptr ? c.Get() : "";
    }
    static std::string Id(const API_Guid& g) { return Str(GuidText(g)); }
};

TEST_F(ConvertObjectsTest, SiteObjectsNameTheirPartsTerrainAndRoadByGuid)
{
    OldProject();
    // Part looks library parts up by name, so the folder has to be active before the first object
    // is placed.
    ASSERT_EQ(HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library"), NoError);
    const long terrain = static_cast<long>(UnId(mesh));

    // A contour object of a terrain that was not converted keeps its old
    // record (one of the converted terrain is drawn again, which the
    // example's runner check follows).
    const API_Guid stray = Part("ZR_CONTOURLINES", {{"IDterrain", terrain}});
    OldRecord(stray, EntContourLine, "999999_7");

    // The three parts refer to one another, so all are placed first and linked afterwards: a
    // unique identifier exists only once its element does.
    const API_Guid cut = Part("ZR_ROAD", {}), fill = Part("ZR_ROAD", {}), result = Part("ZR_ROAD", {});
    for (const API_Guid& g : {cut, fill, result}) {
        // Each of the three gets the same five links, its own included. IDoriginal names the
        // result part, which is why objectID must be the result's GUID for all three.
        for (const auto& [param, of] : {std::pair{"IDterrain", mesh}, std::pair{"IDresult", result},
                                        std::pair{"IDfill", fill}, std::pair{"IDcut", cut},
                                        std::pair{"IDoriginal", result}})
            SetParam(g, param, UnId(of));
        OldRecord(g, EntRoad);
    }
    // Cross-sections had no record: one in the plan, one in a section view.
    const API_Guid section = Part("ZR_ROAD", {{"sezione", 1}, {"IDoriginal", UnId(result)}});
    const API_WindowInfo view = Host().AddSectionDatabase();
    // The conversion has to look beyond the floor plan: this cross-section lives in the section
    // view's own database.
    const API_Guid viewSection = Part("ZR_ROAD", {{"sezione", 1}, {"IDoriginal", UnId(result)}},
                                      HostModel::DbKey{API_WindowType_Section, view.databaseUnId});
    // A cross-section in the current form keeps its record: its parameter
    // is a flag, no unique identifier.
    const API_Guid currentSection = Part("ZR_ROAD", {{"sezione", 1}, {"IDoriginal", 0}});
    {
        UserData ud;
        ud.objectID = GuidText(result);
        std::vector<char> bytes(UserData::kSize, 0);
        ud.WriteRecord(EntSection, bytes.data());
        Host().SetUserData(currentSection, bytes, UserData::kVersion);
    }
    const HostModel::UserDataRec currentBefore = Record(currentSection);
    // A plateau without a fill part (-1): its fill is the null GUID.
    const API_Guid plateau = Part("ZR_PLATEAU", {{"IDterrain", terrain}, {"IDresult", -1}, {"IDfill", -1}});
    // The plateau is its own result and cut part, and its identifier is known only after placing.
    // The -1 given above for IDresult just holds the place, while the one for IDfill stays.
    SetParam(plateau, "IDresult", UnId(plateau));
    SetParam(plateau, "IDcut", UnId(plateau));
    OldRecord(plateau, EntDigging);
    const API_Guid basin = Part("ZR_BASIN", {{"IDterrain", terrain}});
    OldRecord(basin, EntBasin);
    const API_Guid marker = Part("ZR_LEVEL_MARKER", {});
    OldRecord(marker, EntLevelMarker);

    // Counted after all objects are placed and given their records, so that only the conversion
    // can add to the history.
    const std::size_t steps = HostModel::Undo::History().size();
    const HostModel::UserDataRec roadBefore = Record(cut), plateauBefore = Record(plateau);
    Notify_Project_Proc(APINotify_ConvertUnId, 0);

    for (const API_Guid& g : {cut, fill, result}) {
        const UserData ud = Current(g, EntRoad);
        EXPECT_EQ(Str(ud.resultID), Id(result));
        EXPECT_EQ(Str(ud.fillID), Id(fill));
        EXPECT_EQ(Str(ud.cutID), Id(cut));
        EXPECT_EQ(Str(ud.attachTerrainID), Id(mesh));
        EXPECT_EQ(Str(ud.objectID), Id(result));
    }
    EXPECT_EQ(Str(Current(section, EntSection).objectID), Id(result));
    API_WindowInfo plan{};
    plan.typeID = API_WindowType_FloorPlan;
    // The section view is made the current database to read its cross-section, and the plan is
    // brought back before the remaining objects are read.
    ASSERT_EQ(VF_Database::Restore(view), NoError);
    EXPECT_EQ(Str(Current(viewSection, EntSection).objectID), Id(result));
    ASSERT_EQ(VF_Database::Restore(plan), NoError);
    EXPECT_TRUE(Record(currentSection) == currentBefore);
    const UserData p = Current(plateau, EntDigging);
    EXPECT_EQ(Str(p.resultID), Id(plateau));
    // A part known to be absent is written as the null GUID's text. The level marker further down
    // has no terrain parameter set, and its terrain field stays empty instead.
    EXPECT_EQ(Str(p.fillID), Id(APINULLGuid));
    EXPECT_EQ(Str(p.attachTerrainID), Id(mesh));
    EXPECT_EQ(Str(Current(basin, EntBasin).attachTerrainID), Id(mesh));
    EXPECT_TRUE(Str(Current(marker, EntLevelMarker).attachTerrainID).empty());

    // The stray object's generated part is renamed after the terrain all the
    // same, with its own stamp; its record stays old.
    EXPECT_EQ(Record(stray).Version(), UserData::kOldVersion);
    // The generated part's name is kept in a parameter, not in the record, so it is read from the
    // element's memo. The memo's handles are released once the name has been taken out.
    API_ElementMemo memo{};
    ASSERT_EQ(ACAPI_Element_GetMemo(stray, &memo, APIMemoMask_AddPars), NoError);
    VF_Params params(memo.params);
    VF_String name;
    EXPECT_TRUE(params.GetSetStringParam(name, VF_String("macro_name", VF_String::EncASCII), 0));
    ACAPI_DisposeElemMemoHdls(&memo);
    // The new name joins the GUID of the terrain in IDterrain with the 7 from the old record's
    // 999999_7. The 999999 itself plays no part in it.
    EXPECT_EQ(Str(name), Str(BaseCls::LPName(GuidText(mesh) + VF_String("7", VF_String::EncASCII))));
    EXPECT_EQ(Str(name).size(), 45u);

    // The conversion was one step: one undo brings every old record back.
    EXPECT_EQ(HostModel::Undo::History().size(), steps + 1);
    ASSERT_EQ(Host().Undo(), NoError);
    EXPECT_TRUE(Record(cut) == roadBefore);
    EXPECT_TRUE(Record(plateau) == plateauBefore);
}

}  // namespace
