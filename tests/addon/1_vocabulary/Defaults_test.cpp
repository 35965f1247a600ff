// The defaults at a palette opening, storing and going back, through the
// shipped preferences part, preferences files written here, and the
// localizator part in the library folder beside the add-on.
#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "addon/1_vocabulary/parts/PrefsLP.hpp"
#include "framework/core/VF_Library.hpp"
#include "framework/core/VF_Preferences.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/io/FileSystem.hpp"
#include "host/io/Hooks.hpp"
#include "host/types/Report.hpp"
#include "tests/addon/PrefsFixture.hpp"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace {

std::string U8(const VF_String& s) { return VF_ToUniString(s).ToCStr(GS::CC_UTF8); }
VF_String Str(const char* s) { return VF_String(s, VF_String::EncUTF8); }

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so callers that compare contents should first make sure there are any.
std::string ReadBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream b;
    b << in.rdbuf();
    return b.str();
}

// Most tests here follow one path: take the part's parameters as items, change some, save them as
// the preferences file and let gMain.InitDefaults read it. Two values tell which way was taken:
// curbData.material is 7 after the preference branch and 6 with the built-ins, and an edited
// road_ID shows whether the file's values arrived.
class DefaultsTest : public PrefsFixture {
protected:
    fs::path PrefsFile() { return fs::path(VF_Preferences::GetDefaultPrefLoc().ToCStr(VF_String::EncUTF8).Get()); }

    // The shipped part's parameters as preference items, changed by `edit`.
    VF_Preferences FromPart()
    {
        // Imported afresh on each call, so the edits of one round do not carry over into the next.
        VF_Preferences p;
        p.ImportFromParams(Params(), true);
        return p;
    }
    // Returns a pointer into p.items, or null for an unknown name. Most callers use it unchecked,
    // so a misspelt name crashes the test rather than failing it.
    static VF_Preferences::VF_Pref_Elem* Item(VF_Preferences& p, const char* name)
    {
        for (long i = 0; i < p.items.GetCount(); ++i)
            if (U8(p.items[i].name) == name)
                return &p.items[i];
        return nullptr;
    }
    // A failed assertion leaves only this helper; the calling test goes on.
    void Save(VF_Preferences& p) { ASSERT_TRUE(p.SavePreferences(VF_Preferences::GetDefaultPrefLoc())); }

    // Every value the store's records put into the part's parameters, by name:
    // all that the preferences carry.
    std::map<std::string, std::string> Carried()
    {
        API_AddParType** copy = nullptr;
        const long index = VF_LibPart::Index("ZR_PREFS", API_LibTypeObject);
        double a = 0, b = 0;
        long count = 0;
        EXPECT_TRUE(VF_LibPart::Params(index, &copy, &a, &b, &count));
        // Works on the parameter handle fetched above, so the values written through lp are what
        // the import below reads back.
        PrefsLP lp(copy);
        Main& m = gMain;
        // The chain stops at the first record that fails, and the later ones then keep the part's
        // own values in the map.
        EXPECT_TRUE(lp.DefaultsPoint(m.pointData, 1) && lp.DefaultsConstraint(m.constraintData, 1) &&
                    lp.DefaultsOutline(m.outlineData, 1) && lp.DefaultsContourLine(m.contourLineData, 1) &&
                    lp.DefaultsTerrain(m.terrainData, 1) && lp.DefaultsDigging(m.diggingData, 1) &&
                    lp.DefaultsRoad(m.roadData, 1) && lp.DefaultsSection(m.sectionData, 1) &&
                    lp.DefaultsSidewalk(m.sideWalkData, 1) && lp.DefaultsBasin(m.basinData, 1) &&
                    lp.DefaultsBuilding(m.buildingData, 1) && lp.DefaultsPaint(m.paintData, 1) &&
                    lp.DefaultsWall(m.wallData, 1) && lp.DefaultsObstacle(m.obstacleData, 1) &&
                    lp.DefaultsMarker(m.markerData, 1) && lp.DefaultsSlope(m.slopeRangeData, 1) &&
                    lp.DefaultsBridge(m.bridgeData, 1) && lp.DefaultsDitch(m.ditchData, 1) &&
                    lp.DefaultsCurb(m.curbData, 1) && lp.DefaultsRailway(m.railwayData, 1) &&
                    lp.DefaultsGradient(m.gradientData, 1) && lp.DefaultsGlobal(m.globalData, 1));
        VF_Preferences p;
        p.ImportFromParams(copy, true);
        ACAPI_DisposeAddParHdl(&copy);
        std::map<std::string, std::string> out;
        for (long i = 0; i < p.items.GetCount(); ++i) {
            const auto& e = p.items[i];
            std::string v;
            // Type 3 holds a text, type 2 a number, and the rest are taken as lists of numbers.
            // std::to_string writes six decimals (0.5 becomes 0.500000), so smaller differences go
            // unnoticed.
            if (e.type == 3)
                v = U8(e.text);
            else if (e.type == 2)
                v = std::to_string(e.real);
            else
                for (long k = 0; k < e.reals.GetCount(); ++k)
                    v += std::to_string(e.reals[k]) + " ";
            out[U8(e.name)] = v;
        }
        return out;
    }
};

TEST_F(DefaultsTest, PreferenceBranchGivesTheBuiltInValueOfEveryCarriedField)
{
    // No preferences file: the built-in values.
    ASSERT_FALSE(fs::exists(PrefsFile()));
    gMain.InitDefaults();
    EXPECT_EQ(U8(gMain.outlineData.id), "OUTLINE");
    EXPECT_EQ(U8(gMain.diggingData.id), "PLATEAU");
    EXPECT_EQ(gMain.curbData.material, 6);
    const auto builtIn = Carried();

    // A file exported from the shipped part: the preference branch.
    VF_Preferences p = FromPart();
    Save(p);
    gMain.InitDefaults();
    EXPECT_EQ(gMain.curbData.material, 7);  // forced by the preference branch alone
    const auto preferred = Carried();

    // Equal sizes together with the lookup of every name below mean that both maps hold the same
    // names.
    ASSERT_EQ(builtIn.size(), preferred.size());
    for (const auto& [name, value] : builtIn) {
        // Left out because the two branches differ here on purpose, as the checks of 6 and 7 above
        // show.
        if (name == "curb_matSimpleProfile")
            continue;
        EXPECT_EQ(preferred.at(name), value) << name;
    }
}

TEST_F(DefaultsTest, EveryLayerFieldTakesTheMeshToolsLayer)
{
    // A newly added layer, so that a field can hardly hold its index by chance.
    const API_AttributeIndex layer = Host().AddLayer("Site");
    API_Element mesh, mask;
    std::memset(&mesh, 0, sizeof mesh);
    mesh.header.typeID = API_ElemType_Mesh;
    ASSERT_EQ(ACAPI_Element_GetDefaults(&mesh, nullptr), NoError);
    mesh.header.layer = layer;
    // Only the layer is marked in the mask, so the remaining mesh defaults stay as they were.
    API_ELEM_MASK_CLEAR(mask);
    API_ELEM_MASK_SET(mask, header, layer);
    ASSERT_EQ(ACAPI_Element_ChangeDefaults(&mesh, nullptr, &mask), NoError);
    // With a complete file in place InitDefaults takes the preference branch, and the layers must
    // still come from the mesh tool.
    VF_Preferences p = FromPart();
    Save(p);
    gMain.InitDefaults();
    // Pairs of a record kind and the number of its layer field. The number differs from kind to
    // kind, for example 1 for points and 23 for slope ranges, so a changed field numbering must be
    // followed here.
    const std::pair<Entities, short> layers[] = {
        {EntPoint, 1},   {EntConstraint, 2}, {EntOutline, 5}, {EntTerrain, 13}, {EntContourLine, 3},
        {EntDigging, 2}, {EntRoad, 0},       {EntSection, 0}, {EntPaint, 1},    {EntWall, 8},
        {EntBuilding, 9}, {EntSideWalk, 0},  {EntBasin, 8},   {EntLevelMarker, 1}, {EntObstacle, 11},
        {EntSlopeRange, 23}, {EntBridge, 10}, {EntRailway, 0}, {EntDitch, 19}, {EntCurb, 11}, {EntGradient, 8}};
    for (const auto& [kind, field] : layers)
        EXPECT_EQ(gMain.GetAttributeIndex(kind, field), layer) << kind;
    // Checked directly, since this record is not reached through the table of kinds.
    EXPECT_EQ(gMain.contourElemsData.layer, layer);
}

TEST_F(DefaultsTest, AFileItemThePartLacksGivesEveryRecordItsBuiltIns)
{
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        VF_Preferences p = FromPart();
        // A valid change that must not arrive: ROAD below shows that one unfit item sets aside the
        // whole file, not just itself.
        Item(p, "road_ID")->text = Str("MYROAD");
        VF_Preferences::VF_Pref_Elem extra;
        extra.type = 2;
        if (c == 0) {
            extra.name = Str("not_in_the_part");
            p.items.AddData(extra, -1);
        } else {
            // Of another type than the part's parameter of that name.
            Item(p, "ZRwall_ID")->type = 2;
        }
        Save(p);
        gMain.InitDefaults();
        EXPECT_EQ(U8(gMain.roadData.id), "ROAD");
        EXPECT_EQ(gMain.curbData.material, 6);
    }
}

TEST_F(DefaultsTest, APartialFileMixesWithThePartsValues)
{
    VF_Preferences p = FromPart();
    VF_Preferences partial;
    // The items are copied, so the edits below change the partial file alone. Their places 0 and 1
    // follow from the order of adding.
    partial.items.AddData(*Item(p, "road_ID"), -1);
    // The spelling is the parameter's own; a corrected one would find no item.
    partial.items.AddData(*Item(p, "ZRwall_heigth"), -1);
    partial.items[0].text = Str("MYROAD");
    partial.items[1].real = 4.5;
    Save(partial);
    gMain.InitDefaults();
    EXPECT_EQ(U8(gMain.roadData.id), "MYROAD");
    EXPECT_DOUBLE_EQ(gMain.wallData.height, 4.5);
    // The bridge is not in the file, so its id comes from the part, while the 7 below shows that
    // the preference branch was still taken.
    EXPECT_EQ(U8(gMain.bridgeData.id), "BRIDGE");
    EXPECT_EQ(gMain.curbData.material, 7);
}

TEST_F(DefaultsTest, ADamagedFileGivesTheBuiltInsAndStaysUntouched)
{
    VF_Preferences p = FromPart();
    // Were a damaged file read even in part, this id could show up in place of ROAD.
    Item(p, "road_ID")->text = Str("MYROAD");
    Save(p);
    const std::string whole = ReadBytes(PrefsFile());
    const std::string damaged[] = {
        whole.substr(0, whole.size() / 2),  // cut short
        "XXXX" + whole.substr(4),           // not a preferences file
        std::string("VFPF\x7f\xff\xff\xff", 8),  // more items than the file can hold
    };
    for (const std::string& bytes : damaged) {
        {
            // The inner block closes the stream, so the bytes are on disk before InitDefaults
            // reads them.
            std::ofstream out(PrefsFile(), std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        gMain.InitDefaults();
        EXPECT_EQ(U8(gMain.roadData.id), "ROAD");
        EXPECT_EQ(gMain.curbData.material, 6);
        // Falling back to the built-ins must not rewrite the user's file.
        EXPECT_EQ(ReadBytes(PrefsFile()), bytes);
    }
}

TEST_F(DefaultsTest, APartLackingAParameterGivesThatKindItsBuiltInsAndAReportLine)
{
    // A part without "ZRwall_ID" in a library searched before the add-on's own.
    const fs::path lib = fs::path(Host().Home()) / "older";
    fs::create_directories(lib);
    std::ifstream in(LANTOVA_SOURCE_DIR "/library/ZR_PREFS.gsm");
    std::ofstream out(lib / "ZR_PREFS.gsm");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("ZRwall_ID ", 0) != 0)
            out << line << "\n";
    // Closed before the folder is added, so that the library finds the complete part.
    out.close();
    ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    // Frees the parameters held by the fixture so that FromPart sees the new part; the assertion
    // on the missing item confirms that it does.
    ACAPI_DisposeAddParHdl(&params_);
    VF_Preferences p = FromPart();
    ASSERT_EQ(Item(p, "ZRwall_ID"), nullptr);
    // This height is in the file, yet 3.0 is expected below: the missing id sends the whole wall
    // record to its built-ins, while the road still takes its value from the file.
    Item(p, "ZRwall_heigth")->real = 4.5;
    Item(p, "road_ID")->text = Str("MYROAD");
    Save(p);
    HostReport::Clear();
    // Clears what an earlier opening may have left, so the wall values checked below come from
    // this InitDefaults.
    gMain.wallData.Reset();
    gMain.InitDefaults();
    EXPECT_EQ(U8(gMain.roadData.id), "MYROAD");
    EXPECT_EQ(U8(gMain.wallData.id), "WALL");
    EXPECT_DOUBLE_EQ(gMain.wallData.height, 3.0);
    EXPECT_EQ(gMain.wallData.resolution, 24);
    std::string report;
    // The lines are joined, so the checks ask only that both texts occur, not that they share a
    // line.
    for (const auto& line : HostReport::Lines())
        report += line.text + "\n";
    EXPECT_THAT(report, HasSubstr("\"ZRwall_ID\""));
    EXPECT_THAT(report, HasSubstr("walls"));
}

TEST_F(DefaultsTest, StoredValuesComeBackAtTheNextOpeningAndLoadGivesThePartsValues)
{
    Load();
    OpenPalette();
    // One change in each of several records: numbers, a text, a list element and a colour. The
    // sidewalk material and the depth colour are among them because the opening must override
    // them.
    gMain.roadData.leftCutAngle = 0.5;
    gMain.terrainData.id = Str("MYTERRAIN");
    gMain.markerData.textSize = 3.5;
    gMain.globalData.cameraDistance = 12.0;
    gMain.sideWalkData.surfaceMat = 9;
    gMain.slopeRangeData.limits[0] = 7;
    gMain.contourLineData.depthColour[2].f_green = 0.5;
    gMain.StoreSettings();
    // The file as the preferences reader sees it.
    VF_Preferences stored;
    // Read by a separate object, so the check does not depend on what gMain holds in memory.
    ASSERT_TRUE(stored.LoadPreferences(VF_Preferences::GetDefaultPrefLoc(), true));
    EXPECT_DOUBLE_EQ(Item(stored, "road_left_cut_angle")->real, 0.5);
    EXPECT_EQ(U8(Item(stored, "terrain_ID")->text), "MYTERRAIN");
    // The file under the temporary name must be gone once the store has succeeded.
    EXPECT_FALSE(fs::exists(PrefsFile().string() + ".writing"));

    gCToolsPlt.DoClose();
    // Overwritten in memory, so the values found after the next opening can only have come from
    // the file.
    gMain.roadData.leftCutAngle = 0;
    gMain.terrainData.id = Str("");
    OpenPalette();
    EXPECT_DOUBLE_EQ(gMain.roadData.leftCutAngle, 0.5);
    EXPECT_EQ(U8(gMain.terrainData.id), "MYTERRAIN");
    EXPECT_DOUBLE_EQ(gMain.markerData.textSize, 3.5);
    EXPECT_DOUBLE_EQ(gMain.globalData.cameraDistance, 12.0);
    EXPECT_EQ(gMain.slopeRangeData.limits[0], 7);
    EXPECT_EQ(gMain.sideWalkData.surfaceMat, 4);  // forced at every opening
    EXPECT_NEAR(gMain.contourLineData.depthColour[2].f_green, 166 / 255.0, 1e-12);  // forced too

    // Spoiled again, so the 4 below is LoadSettings' doing and not left from the opening.
    gMain.sideWalkData.surfaceMat = 9;
    gMain.LoadSettings();
    // 60 degrees in radians, about 1.0472.
    EXPECT_DOUBLE_EQ(gMain.roadData.leftCutAngle, 60 * 0.017453292519943295);
    EXPECT_EQ(U8(gMain.terrainData.id), "TERRAIN");
    EXPECT_EQ(gMain.sideWalkData.surfaceMat, 4);
    EXPECT_EQ(gMain.curbData.material, 6);  // the part's value, nothing forced
    // Opening once more shows that LoadSettings also replaced the stored values; otherwise
    // MYTERRAIN would return from the file.
    gCToolsPlt.DoClose();
    OpenPalette();
    EXPECT_EQ(U8(gMain.terrainData.id), "TERRAIN");
}

TEST_F(DefaultsTest, AFailedWriteIsError49AndLeavesTheFileAndTheRecords)
{
    gMain.InitDefaults();
    // Leaves a good file behind, against which each failed attempt is compared.
    gMain.StoreSettings();
    const std::string before = ReadBytes(PrefsFile());
    ASSERT_FALSE(before.empty());
    // Failing the write and failing the move cover both stages of replacing the file; each is
    // tried through StoreSettings and LoadSettings.
    for (const HostIO::Op op : {HostIO::Op::Write, HostIO::Op::Move}) {
        for (int load = 0; load < 2; ++load) {
            SCOPED_TRACE(load);
            gMain.roadData.id = Str("CHANGED");
            HostIO::InjectFailure(op, "", APIERR_GENERAL, 0, -1);
            // Announced beforehand, because the alert comes up during the call below.
            HostScript::ExpectAlert(1);
            if (load != 0)
                gMain.LoadSettings();
            else
                gMain.StoreSettings();
            HostIO::ResetHooks();
            EXPECT_EQ(ReadBytes(PrefsFile()), before);
            EXPECT_FALSE(fs::exists(PrefsFile().string() + ".writing"));
            // Holds for LoadSettings too: when its write fails, the record is not replaced by the
            // part's values.
            EXPECT_EQ(U8(gMain.roadData.id), "CHANGED");
        }
    }
}

TEST_F(DefaultsTest, StoringWithoutThePartAsksForAFolderAndShowsOnlyTheLibraryAlert)
{
    // Points the package library at a folder without any parts, so that ZR_PREFS cannot be found
    // there.
    HostLibPartApi::SetPackageLibraryFolder(GS::UniString((Host().Home() + "/none").c_str(), GS::CC_UTF8));
    fs::create_directories(Host().Home() + "/none");
    ASSERT_EQ(ACAPI_Register_BuiltInLibrary(), NoError);
    // Both answers are lined up before the call: the question for a folder is cancelled, and a
    // single alert is expected, so a second one about the failed store would be wrong.
    HostScript::ExpectFolderCancel();
    HostScript::ExpectAlert(1);
    gMain.StoreSettings();
    EXPECT_FALSE(fs::exists(PrefsFile()));
}

// Tests of the part that holds the interface language for the library. They read the language back
// from the part and count the host calls logged for updates and rebuilds.
class LocalizatorTest : public PrefsFixture {
protected:
    void SetUp() override
    {
        PrefsFixture::SetUp();
        // The library folder beside the add-on, as the package installs it.
        const fs::path trb = fs::path(HostHome::OwnFile()).parent_path() / "TRB_Library";
        fs::create_directories(trb);
        // Copied anew for every test, since the tests change the language inside the part; without
        // overwriting, one test would start with another's value.
        fs::copy_file(LANTOVA_SOURCE_DIR "/TRB_Library/ZR_Localizator.gsm", trb / "ZR_Localizator.gsm",
                      fs::copy_options::overwrite_existing);
        ASSERT_TRUE(VF_Library::Load(true));
    }
    // The part's language value, or -1 when the part's parameters cannot be read or have no such
    // entry, so a missing part fails the comparisons.
    static double Language()
    {
        const long index = VF_LibPart::Index("ZR_Localizator", API_LibTypeObject);
        API_AddParType** h = nullptr;
        double a = 0, b = 0;
        long count = 0;
        if (!VF_LibPart::Params(index, &h, &a, &b, &count))
            return -1;
        double v = -1;
        for (long i = 0; i < count; ++i)
            if (std::strcmp((*h)[i].name, "language") == 0)
                v = (*h)[i].value.real;
        ACAPI_DisposeAddParHdl(&h);
        return v;
    }
    // Counts from the last ClearLog, so a test must clear the log before the calls it wants to
    // count.
    static std::size_t Updates() { return HostCalls::CallsNamed("ACAPI_LibPart_UpdateSection").size(); }
    static std::size_t Rebuilds() { return HostCalls::CallsNamed("ACAPI_Automate 'RBLD'").size(); }
};

TEST_F(LocalizatorTest, WritesTheNewLanguageOnceAndRebuilds)
{
    // The part stores the interface language plus one: 2 stands for language 1, and language 3
    // below gives 4.
    ASSERT_EQ(Language(), 2);
    HostCalls::ClearLog();
    gVF_Language = 3;
    // The argument is the language before the change; 1 differs from the current 3, so the part is
    // written.
    gMain.UpdLocalizator(1);
    EXPECT_EQ(Language(), 4);
    EXPECT_EQ(Updates(), 1u);
    EXPECT_EQ(Rebuilds(), 1u);
    // Unchanged: nothing is written, whether the caller knows the old
    // language or the part's value decides.
    gMain.UpdLocalizator(3);
    gMain.UpdLocalizator(kLocalizatorUnknownLanguage);
    EXPECT_EQ(Updates(), 1u);
    EXPECT_EQ(Rebuilds(), 1u);
    gVF_Language = 1;
    // The old language is not given, so the part's own 4 is compared with the wanted 2 and the
    // part is written again.
    gMain.UpdLocalizator(kLocalizatorUnknownLanguage);
    EXPECT_EQ(Language(), 2);
}

}  // namespace

namespace {

TEST_F(LocalizatorTest, TheFirstMenuCommandBringsThePartToTheInterfaceLanguage)
{
    gVF_Language = 3;
    // Stored before Load, so that the add-on starts up with this language.
    VF_Language_Write();
    Load();
    HostUser::ChooseMenu(32503, 1);
    EXPECT_EQ(Language(), 4);
    // Cleared after the first command, so the count below covers the second alone, which finds the
    // part up to date.
    HostCalls::ClearLog();
    HostUser::ChooseMenu(32503, 1);
    EXPECT_EQ(Updates(), 0u);
}

}  // namespace
