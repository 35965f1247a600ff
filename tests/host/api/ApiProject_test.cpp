/*
 * Exercises the host's attribute, module data, environment, database and element calls against the
 * project that the fixture supplies as `host`. The tests set state through `host` or an API call,
 * then read it back through the API and compare. Four-character selectors pick the operation and
 * results return in the caller's structs, so a struct is often reused and carries the index or
 * guid left by an earlier call. Handles and the project location that come back belong to the
 * caller, which is why the tests release them.
 */
#include <cstring>

#include "host/types/ApiAttributes.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/io/Location.hpp"
#include "host/model/Project.hpp"
#include "tests/host/model/HostDbFixture.hpp"

namespace {

// The struct starts zeroed and the copy stops one byte short of the array, so the name stays
// null-terminated even when a longer one is cut.
API_Attribute Layer(const char* name, std::int32_t flags = 0)
{
    API_Attribute a{};
    a.header.typeID = API_AttrType_Layer;
    a.header.flags = flags;
    std::strncpy(a.header.name, name, sizeof a.header.name - 1);
    return a;
}

TEST_F(HostDbTest, LayersAreCreatedFoundByNameModifiedAndDeleted)
{
    API_Attribute ops = Layer("Operators", 0x11);
    ASSERT_EQ(ACAPI_Attribute_Create(&ops, nullptr), NoError);
    // A new project holds one layer, so the first one created gets index 2.
    EXPECT_EQ(ops.header.index, 2);

    API_Attribute again = Layer("Operators");
    EXPECT_EQ(ACAPI_Attribute_Create(&again, nullptr), APIERR_ATTREXIST);
    EXPECT_EQ(again.header.index, 2);  // the existing layer's index comes back
    API_Attribute empty = Layer("");
    EXPECT_EQ(ACAPI_Attribute_Create(&empty, nullptr), APIERR_BADNAME);

    // by name, through the UTF-16 name that wins over the C name
    GS::UniString uni("Operators");
    // No layer is called "ignored", so the lookup can only succeed through the UTF-16 name. The
    // Get then overwrites the C name with the stored one.
    API_Attribute byName = Layer("ignored");
    byName.header.uniStringNamePtr = &uni;
    ASSERT_EQ(ACAPI_Attribute_Get(&byName), NoError);
    EXPECT_EQ(byName.header.index, 2);
    EXPECT_EQ(byName.header.flags, 0x11);
    EXPECT_STREQ(byName.header.name, "Operators");
    API_Attribute missing = Layer("Nowhere");
    EXPECT_EQ(ACAPI_Attribute_Get(&missing), APIERR_BADNAME);
    API_Attribute beyond{};
    beyond.header.typeID = API_AttrType_Layer;
    // A non-zero index past the end gives APIERR_BADINDEX, while index 0 with an unknown name, as
    // in the lookup before, gives APIERR_BADNAME.
    beyond.header.index = 9;
    EXPECT_EQ(ACAPI_Attribute_Get(&beyond), APIERR_BADINDEX);

    // the refusal switch stops flag changes only
    host->RefuseLayerFlagChanges(true);
    byName.header.uniStringNamePtr = nullptr;
    // The stored flags are 0x11, so 0 is a real change for the switch to refuse. The same struct
    // goes through once the switch is off.
    byName.header.flags = 0;
    EXPECT_EQ(ACAPI_Attribute_Modify(&byName, nullptr), APIERR_REFUSEDCMD);
    host->RefuseLayerFlagChanges(false);
    ASSERT_EQ(ACAPI_Attribute_Modify(&byName, nullptr), NoError);

    // deleting a layer moves its elements to layer 1; layer 1 stays
    const API_Guid g = host->AddHotspot(0, 0, 2);
    ASSERT_EQ(ACAPI_Attribute_Delete(byName.header), NoError);
    EXPECT_EQ(Read(g).header.layer, 1);
    // Index 2 now answers APIERR_DELETED, not the APIERR_BADINDEX that 9 gave: a deleted index
    // stays distinguishable from one that was never in use.
    EXPECT_EQ(ACAPI_Attribute_Get(&byName), APIERR_DELETED);
    API_Attr_Head first{};
    first.typeID = API_AttrType_Layer;
    first.index = 1;
    EXPECT_EQ(ACAPI_Attribute_Delete(first), APIERR_REFUSEDPAR);
}

TEST_F(HostDbTest, ANewProjectHasTheStockAttributeTable)
{
    const std::pair<API_AttrTypeID, API_AttributeIndex> counts[] = {
        {API_AttrType_Pen, 255},     {API_AttrType_Layer, 1},     {API_AttrType_Linetype, 10},
        {API_AttrType_Filltype, 80}, {API_AttrType_Material, 150}, {API_AttrType_BuildingMaterial, 20},
        {API_AttrType_Font, 3},      {API_AttrType_Profile, 0}};
    for (const auto& [type, n] : counts) {
        // Starting from -1 proves that the call writes the count even when it is 0, as for
        // profiles.
        API_AttributeIndex got = -1;
        ASSERT_EQ(ACAPI_Attribute_GetNum(type, &got), NoError);
        EXPECT_EQ(got, n) << "type " << type;
    }
    API_Attribute fill{};
    fill.header.typeID = API_AttrType_Filltype;
    fill.header.index = 65;
    ASSERT_EQ(ACAPI_Attribute_Get(&fill), NoError);
    EXPECT_EQ(fill.filltype.kind, 3);

    // pens come in distinct colours
    API_Attribute a{}, b{};
    a.header.typeID = b.header.typeID = API_AttrType_Pen;
    int same = 0;
    for (int i = 1; i <= 255; ++i) {
        a.header.index = i;
        ACAPI_Attribute_Get(&a);
        // Starting at i + 1 compares each pair once and never a pen with itself, which makes 255 *
        // 254 / 2 = 32385 comparisons.
        for (int j = i + 1; j <= 255; ++j) {
            b.header.index = j;
            ACAPI_Attribute_Get(&b);
            same += std::memcmp(&a.pen.rgb, &b.pen.rgb, sizeof a.pen.rgb) == 0;
        }
    }
    EXPECT_EQ(same, 0);

    API_AttributeDef defs{};
    ASSERT_EQ(ACAPI_Attribute_GetDef(API_AttrType_Linetype, 3, &defs), NoError);
    ASSERT_NE(defs.ltype_dashItems, nullptr);
    EXPECT_GT((*defs.ltype_dashItems)[0].dash, 0);
    // The definition handles were allocated for the caller, so they have to be disposed here.
    ACAPI_DisposeAttrDefsHdls(&defs);
}

TEST_F(HostDbTest, ModuleDataIsCopiedInAndOut)
{
    API_ModulData md{};
    EXPECT_EQ(ACAPI_ModulData_Get(&md, ""), APIERR_NOMODULEDATA);
    EXPECT_EQ(ACAPI_ModulData_Delete(""), APIERR_NOMODULEDATA);
    md.dataVersion = 1;
    md.platformSign = 0x6D6D;
    md.dataHdl = BMAllocateHandle(4, ALLCLEAR, 0);
    // Four bytes take in the terminator after "abc", which lets the copy read back later be
    // compared as a C string.
    std::memcpy(*md.dataHdl, "abc", 4);
    ASSERT_EQ(ACAPI_ModulData_Store(&md, ""), NoError);  // no undo step needed
    // Overwriting and then killing the caller's handle would spoil the later read if the host had
    // kept the handle itself instead of its contents.
    std::memcpy(*md.dataHdl, "xyz", 4);                   // the host kept its own copy
    BMKillHandle(md.dataHdl);

    API_ModulData back{};
    ASSERT_EQ(ACAPI_ModulData_Get(&back, ""), NoError);
    ASSERT_EQ(BMGetHandleSize(back.dataHdl), 4);
    EXPECT_STREQ(*back.dataHdl, "abc");
    EXPECT_EQ(back.platformSign, 0x6D6D);
    // Get hands out a handle of its own, which the caller frees. Deleting the stored data
    // afterwards is a separate step.
    BMKillHandle(back.dataHdl);
    EXPECT_EQ(ACAPI_ModulData_Delete(""), NoError);
    EXPECT_EQ(ACAPI_ModulData_Get(&back, ""), APIERR_NOMODULEDATA);
}

TEST_F(HostDbTest, StoriesAreListedAndMadeCurrent)
{
    host->AddStory(1, 3.5, "Upper");
    // Added after the upper story, yet listed before it: the list runs from firstStory to
    // lastStory, here -1, 0, 1.
    host->AddStory(-1, -3.0, "Basement");
    API_StoryInfo info{};
    ASSERT_EQ(ACAPI_Environment('GSTO', &info), NoError);
    EXPECT_EQ(info.firstStory, -1);
    EXPECT_EQ(info.lastStory, 1);
    EXPECT_EQ(info.actStory, 0);
    ASSERT_EQ(BMGetHandleSize(reinterpret_cast<GSHandle>(info.data)), 3 * static_cast<GSSize>(sizeof(API_StoryType)));
    // A story's slot is its index minus firstStory, so story 1 sits at 1 - (-1) = 2.
    EXPECT_EQ((*info.data)[2].level, 3.5);
    EXPECT_EQ((*info.data)[2].uName[0], 'U');
    // The data handle must go before info is reused, because the next 'GSTO' call puts a new one
    // in its place.
    BMKillHandle(reinterpret_cast<GSHandle>(info.data));

    API_StoryCmdType cmd{};
    cmd.index = 1;
    ASSERT_EQ(ACAPI_Environment('CSTO', &cmd), NoError);
    // Story 5 lies outside -1 to 1. The refused call leaves the current story at 1, as the next
    // query confirms.
    cmd.index = 5;
    EXPECT_EQ(ACAPI_Environment('CSTO', &cmd), APIERR_INVALFLOOR);
    ASSERT_EQ(ACAPI_Environment('GSTO', &info), NoError);
    EXPECT_EQ(info.actStory, 1);
    BMKillHandle(reinterpret_cast<GSHandle>(info.data));
}

TEST_F(HostDbTest, RenderingEnginesAreListedAndChosen)
{
    ASSERT_GE(EXPGetRendCount(), 2);
    API_RendEngineID second{}, current{};
    ASSERT_EQ(EXPGetRendMDID(2, &second), NoError);
    // Engine indices start at 1, so 0 is out of range while 2 is the second engine.
    EXPECT_EQ(EXPGetRendMDID(0, &second), APIERR_BADINDEX);
    // Fetched again so that whatever the refused call left in the struct does not matter.
    ASSERT_EQ(EXPGetRendMDID(2, &second), NoError);
    ASSERT_EQ(ACAPI_Environment('CREN', &second), NoError);
    ASSERT_EQ(ACAPI_Environment('GREN', &current), NoError);
    EXPECT_EQ(current.localID, second.localID);
    GS::UniString name;
    ASSERT_EQ(EXPGetRendMenuStr(current, &name), NoError);
    EXPECT_FALSE(name.IsEmpty());
}

TEST_F(HostDbTest, ElementTypeTablesAnswerNeigKindsAndNames)
{
    struct Row {
        API_NeigID neig;
        GSErrCode err;
        API_ElemTypeID type;
    } rows[] = {{API_Neig_Hotspot, NoError, API_ElemType_Hotspot},
                {API_Neig_Object, NoError, API_ElemType_Object},
                {API_NeigID(12), NoError, API_ElemType_Door},
                {API_NeigID(999), APIERR_BADPARS, API_ElemType_None}};
    for (const Row& r : rows) {
        // Reset for each row, so the failing row's expected API_ElemType_None cannot be confused
        // with the type found for the row before.
        API_ElemTypeID type = API_ElemType_None;
        // The call takes non-const pointers. The cast is legal because rows itself is not const,
        // only the loop's reference to it.
        EXPECT_EQ(ACAPI_Goodies('NTOE', const_cast<API_NeigID*>(&r.neig), &type), r.err);
        EXPECT_EQ(type, r.type);
    }
    API_ElemTypeID mesh = API_ElemType_Mesh;
    GS::UniString name;
    ASSERT_EQ(ACAPI_Goodies('GETN', &mesh, &name), NoError);
    EXPECT_EQ(name, GS::UniString("Mesh"));
}

TEST_F(HostDbTest, ProjectInformationOfAnUntitledAndASavedProject)
{
    API_ProjectInfo info{};
    ASSERT_EQ(ACAPI_Environment('PROJ', &info), NoError);
    EXPECT_TRUE(info.untitled);
    // An untitled project has no file, so callers must expect a null location even though the call
    // succeeds.
    EXPECT_EQ(info.location, nullptr);

    host->Project().untitled = false;
    host->Project().projectPath = u"/home/projects/Site/Site.json";
    ASSERT_EQ(ACAPI_Environment('PROJ', &info), NoError);
    ASSERT_NE(info.location, nullptr);
    EXPECT_EQ(info.location->ToUTF8(), "/home/projects/Site/Site.json");
    // The location is a heap object that passes to the caller.
    delete info.location;
}

TEST_F(HostDbTest, WorksheetsHaveUniqueReferenceIds)
{
    API_DatabaseInfo ws{};
    const char16_t* name = u"Plan A";
    // The loop leaves out the terminator, which the zeroed struct already supplies.
    for (int i = 0; name[i]; ++i)
        ws.name[i] = name[i];
    ws.ref[0] = 'W';
    ws.ref[1] = '1';
    ASSERT_EQ(ACAPI_Database('WSNW', &ws), NoError);
    EXPECT_EQ(ws.typeID, API_WindowType_Worksheet);
    // Copied after the creation, so it repeats both the name and the reference of the existing
    // worksheet.
    API_DatabaseInfo dup = ws;
    EXPECT_EQ(ACAPI_Database('WSNW', &dup), APIERR_NAMEALREADYUSED);
    API_DatabaseInfo blank{};
    EXPECT_EQ(ACAPI_Database('WSNW', &blank), APIERR_BADNAME);

    GS::Array<API_Guid> ids;
    ASSERT_EQ(ACAPI_Database('WSLS', &ids), NoError);
    EXPECT_EQ(ids, (GS::Array<API_Guid>{ws.databaseUnId}));
    API_DatabaseInfo info{};
    info.typeID = API_WindowType_Worksheet;
    // Type and id are enough to find the worksheet. The call fills in the name, whose sixth
    // character is the 'A' of "Plan A".
    info.databaseUnId = ws.databaseUnId;
    ASSERT_EQ(ACAPI_Database('DBIF', &info), NoError);
    EXPECT_EQ(info.name[5], 'A');

    API_WindowInfo win{};
    win.typeID = API_WindowType_Worksheet;
    win.databaseUnId = ws.databaseUnId;
    ASSERT_EQ(ACAPI_Automate('CHWD', &win), NoError);
    API_WindowInfo now{};
    ACAPI_Database('GWIN', &now);
    EXPECT_EQ(now.databaseUnId, ws.databaseUnId);
}

TEST_F(HostDbTest, GroupingGivesOneNewGroupAndInformationStringsReadBack)
{
    const API_Guid a = host->AddHotspot(0, 0);
    const API_Guid b = host->AddHotspot(1, 0);
    GS::Array<API_Guid> both{a, b};
    // Grouping changes elements and so needs an undo step. Without one the call is refused and
    // also logs one violation, which is taken off the log here.
    EXPECT_EQ(ACAPI_Element_Tool(both, 'GRUP'), APIERR_NEEDSUNDOSCOPE);
    EXPECT_EQ(TakeViolations(), 1u);
    ASSERT_EQ(Step([&] { return ACAPI_Element_Tool(both, 'GRUP'); }), NoError);
    // The null check matters: two ungrouped elements would also have equal group guids.
    EXPECT_NE(Read(a).header.groupGuid, APINULLGuid);
    EXPECT_EQ(Read(a).header.groupGuid, Read(b).header.groupGuid);

    host->Project().Find(a)->memo->infoString = u"SP-12";
    GS::UniString info;
    API_Guid guid = a;
    ASSERT_EQ(ACAPI_Database('GEIS', &guid, &info), NoError);
    EXPECT_EQ(info, GS::UniString("SP-12"));
    guid = b;
    // An element without an information string is no error. The same variable still held "SP-12",
    // so this also shows that the call clears old text.
    ASSERT_EQ(ACAPI_Database('GEIS', &guid, &info), NoError);
    EXPECT_TRUE(info.IsEmpty());

    std::int32_t before = host->Project().rebuildCount;
    bool regenerate = false;
    ASSERT_EQ(ACAPI_Automate('RBLD', &regenerate), NoError);
    // The rebuild is counted even with the flag set to false.
    EXPECT_EQ(host->Project().rebuildCount, before + 1);
}

}  // namespace
