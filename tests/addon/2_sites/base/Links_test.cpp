// The terrain data and sibling flags written into placed parts, the solid
// links that let cut and fill parts act on the terrain, and the generated
// part that holds the terrain's body: its name, its rewritten 3D script, and
// a command that stops when the terrain's view cannot be saved, and the
// parts a failed step wrote put back.
#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Guid.hpp"
#include "host/types/CallLog.hpp"

#include "tests/addon/2_sites/base/SiteFixture.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The 3D script the host writes when it saves the 3D view as an object.
const char* const kSavedView =
    "! 3D view saved as tmpCL.gsm\n"
    "MULX 1\n"
    "MULY 1\n"
    "MULZ 1\n"
    "ADDX 0\n"
    "ADDY 0\n"
    "ADDZ 0\n"
    "BINARY 3, 1\n"
    "DEL TOP\n";

// Records what the placement step of the generated part did.
class Placing : public BaseCls {
public:
    bool CreateWithMacro(VF_String& name, short, short, VF_List<CalculationVolume>*, API_Element*) override
    {
        placed = name;
        ++created;
        return succeed;
    }
    bool DeleteOld(bool, bool) override
    {
        ++deleted;
        return true;
    }
    VF_String placed;
    int created = 0, deleted = 0;
    bool succeed = true;
};

}  // namespace

class LinksTest : public SiteFixture {
protected:
    void SetUp() override
    {
        SiteFixture::SetUp();
        SiteLibrary();
        terrain = Terrain();
    }
    // The temporary part as the host would have saved it, in the embedded library.
    void SavedTemporaryPart(const std::string& script)
    {
        const fs::path file = HostLibrary::EmbeddedFolder() / "tmpCL.gsm";
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "LIBPART 1\nOwn-ID: {00000001-0000-4000-8000-000000000000}-{00000000-0000-0000-0000-000000000000}\n"
                               "Parent-ID: \nPlaceable: 1\nTemplate: 0\nStored: 0 0\n--- PARD 0 0\n"
                               "A length 0 - 1 \"\"\nB length 0 - 1 \"\"\n--- 2DSC 0 0\nPROJECT2 3, 270, 2\n--- 3DSC 0 0\n"
                            << script << "--- END\n";
        HostLibrary::Rescan();
    }
    std::string Script(const char* part)
    {
        VF_LibPartSection section;
        int error = 0;
        EXPECT_TRUE(VF_LibPart::Section(VF_LibPart::Index(part, API_LibTypeObject), '3DSC', section, &error, nullptr));
        VF_List<VF_String> lines;
        VF_LibPart::SectionData(section, lines, false);
        if (lines.GetCount() > 0 && lines[lines.GetCount() - 1].IsEmpty())
            lines.DeleteData(lines.GetCount() - 1);  // after the last line feed
        std::string text;
        for (long i = 0; i < lines.GetCount(); ++i) {
            const VF_CString c = lines[i].ToCStr(VF_String::EncUTF8);
            text += std::string(c.Get() != nullptr ? c.Get() : "") + "|";
        }
        return text;
    }
    API_Element terrain{};
};

// The sibling flags: 0 for a sibling, -1 for none; a ditch has no fill flag.
TEST_F(LinksTest, AssignUnIDWritesTheFlagsOfTheKindsSiblings)
{
    API_Element road = PlacePart("ZR_ROAD", "result", 5, 5);
    API_Element ditch = PlacePart("ZR_DITCH", nullptr, 5, 5);
    SetNumber(ditch.header.guid, "IDfill", 7);
    API_Guid some = terrain.header.guid;
    API_Guid none = APINULLGuid;
    InStep([&] {
        BaseCls b;
        EXPECT_TRUE(b.AssignUnID(road, some, some, none, EntRoad));
        EXPECT_TRUE(b.AssignUnID(ditch, some, some, none, EntDitch));
    });
    EXPECT_EQ(Number(road.header.guid, "IDresult"), 0);
    EXPECT_EQ(Number(road.header.guid, "IDcut"), 0);
    EXPECT_EQ(Number(road.header.guid, "IDfill"), -1);
    EXPECT_EQ(Number(ditch.header.guid, "IDresult"), 0);
    EXPECT_EQ(Number(ditch.header.guid, "IDfill"), 7) << "a ditch has no fill part";
}

// Links made twice count as made; removing every link of the terrain leaves
// it without operators; a terrain without links is no failure.
TEST_F(LinksTest, LinksAreMadeOnceAndRemovedWhole)
{
    API_Element cut = PlacePart("ZR_ROAD", "cut", 5, 5);
    API_Element fill = PlacePart("ZR_ROAD", "fill", 5, 5);
    BaseCls b;
    b.terrain = terrain;
    InStep([&] {
        API_Guid c = cut.header.guid, f = fill.header.guid;
        EXPECT_TRUE(b.RemoveLinks(terrain));
        ASSERT_EQ(ACAPI_Element_SolidLink_Create(terrain.header.guid, c, APISolid_Subtract, 1), NoError);
        EXPECT_TRUE(b.CreateLink(c, f));
        EXPECT_TRUE(b.CreateLink(c, f));
    });
    GS::Array<API_Guid> ops;
    ASSERT_EQ(ACAPI_Element_SolidLink_GetOperators(terrain.header.guid, &ops), NoError);
    ASSERT_EQ(ops.GetSize(), 2u);
    API_SolidOperationID op{};
    ASSERT_EQ(ACAPI_Element_SolidLink_GetOperation(terrain.header.guid, fill.header.guid, &op), NoError);
    EXPECT_EQ(op, APISolid_Add);
    InStep([&] { EXPECT_TRUE(b.RemoveLinks(terrain)); });
    EXPECT_NE(ACAPI_Element_SolidLink_GetOperators(terrain.header.guid, &ops), NoError);
    EXPECT_EQ(ops.GetSize(), 0u);
}

// The terrain's skirt, levels and cut polygons go into the parts of the kinds
// that carry them; a wall carries none.
TEST_F(LinksTest, LibPartDataWritesTheTerrainDataOfTheKind)
{
    BaseCls b;
    ASSERT_TRUE(b.FillTerrainData(terrain, true));
    b.skirtMaterial = 9;
    API_AddParType** params = nullptr;
    double a = 0, bb = 0;
    long count = 0;
    ASSERT_TRUE(VF_LibPart::Params(PartIndex("ZR_ROAD"), &params, &a, &bb, &count));
    BaseIDLP lp(params);
    ASSERT_TRUE(b.LibPartData(&lp, EntRoad));
    EXPECT_EQ(lp.kind, EntRoad);
    double v = 0;
    EXPECT_TRUE(lp.DblPar(v, BaseIDLP::kMeshSkirtMaterial, 0));
    EXPECT_EQ(v, 9);
    EXPECT_TRUE(lp.DblPar(v, BaseIDLP::kMeshMaxLevel, 0));
    EXPECT_EQ(v, b.zMax);
    VF_List<long> enne;
    long rows = 0, cols = 0;
    ASSERT_TRUE(lp.LngMatrixPar(enne, rows, cols, BaseIDLP::kCutsEnne, 0));
    EXPECT_EQ(enne[0], b.cutsPoly1.GetCount());
    EXPECT_EQ(enne[1], b.cutsPoly2.GetCount());
    EXPECT_TRUE(b.LibPartData(&lp, EntWall));
    BaseLP plain(params);
    EXPECT_FALSE(b.LibPartData(&plain, EntRoad)) << "a road needs the shared block";
    lp.params.SetHandle(nullptr);
    plain.params.SetHandle(nullptr);
    ACAPI_DisposeAddParHdl(&params);
}

// The generated name: "CL", zeros, and the terrain's identifier at the end.
TEST_F(LinksTest, TheGeneratedNameEndsInTheTerrainIdentifier)
{
    BaseCls b;
    b.terrainUData.terrainID = VF_String("6F1C0A2E-1111-4222-8333-444455556666_123", VF_String::EncASCII);
    VF_String name;
    b.CreateLPName(name);
    const VF_CString c = name.ToCStr(VF_String::EncASCII);
    EXPECT_STREQ(c.Get(), "CL00006F1C0A2E-1111-4222-8333-444455556666123");
    EXPECT_EQ(name.GetLength(), 45u);
}

// The saved view's script placed from the origin and scaled by A and B, its
// numbers in metres with every digit and a decimal point whatever the units;
// a script without an ADDY line keeps the other rewrites.
TEST_F(LinksTest, TheSavedScriptIsRewrittenWithExactNumbers)
{
    BaseCls b;
    b.terrainBox = {12.3456789, -1234567.0078125, 0, 40.0, 30.0, 10};
    SavedTemporaryPart(kSavedView);
    VF_String name("CL0000name", VF_String::EncASCII);
    ASSERT_TRUE(b.CreateLPTmp3DSect(name));
    EXPECT_EQ(Script("tmpCL"), "! 3D view saved as CL0000name.gsm|MULX A/27.6543211|MULY B/1234597.0078125|MULZ 1|"
                               "ADDX -12.3456789|ADDY 1234567.0078125|BINARY 0,1|DEL TOP|");
    SavedTemporaryPart("! 3D view saved as tmpCL.gsm\nMULX 1\nMULY 1\nADDX 0\nADDZ 0\nBINARY 3, 1\n");
    ASSERT_TRUE(b.CreateLPTmp3DSect(name));
    EXPECT_EQ(Script("tmpCL"), "! 3D view saved as CL0000name.gsm|MULX A/27.6543211|MULY B/1234597.0078125|"
                               "ADDX -12.3456789|BINARY 0,1|");
}

// The final part: the temporary part's sections under the generated name,
// beside it, sized to the terrain's extent, its 3D script placed from the
// origin; its plan symbol is the body's top.
TEST_F(LinksTest, TheFinalPartTakesTheTemporaryPartsSectionsAndTheTerrainsSize)
{
    BaseCls b;
    b.terrainBox = {2.0, 3.0, 0, 42.0, 28.0, 10};
    SavedTemporaryPart(kSavedView);
    ASSERT_TRUE(b.CreateLPTmp2DSect());
    const VF_String name("CL0000final", VF_String::EncASCII);
    ASSERT_TRUE(b.CreateLPFinal(name));
    const long index = PartIndex("CL0000final");
    ASSERT_GT(index, 0);
    API_AddParType** params = nullptr;
    double a = 0, bb = 0;
    long count = 0;
    ASSERT_TRUE(VF_LibPart::Params(index, &params, &a, &bb, &count));
    ACAPI_DisposeAddParHdl(&params);
    EXPECT_EQ(a, 40.0);
    EXPECT_EQ(bb, 25.0);
    EXPECT_TRUE(fs::exists(HostLibrary::EmbeddedFolder() / "CL0000final.gsm"));
    EXPECT_EQ(Script("CL0000final"),
              "! 3D view saved as CL0000final.gsm|MULX A/40|MULY B/25|MULZ 1|ADDX -2|ADDY -3|BINARY 0,1|DEL TOP|");
}

// The generated part is written once from the saved view's sections in
// hand: the saved view is left as the host wrote it, its body read once and
// written once more. The generated part is, but for its own unique ID, the
// part the steps one by one make (plan script, 3D script and placeable flag
// written into the saved view, the generated part read back from it).
TEST_F(LinksTest, TheGeneratedPartIsWrittenOnceFromTheSavedView)
{
    auto fileText = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    auto withoutOwnId = [](std::string text) {
        const std::size_t at = text.find("Own-ID: ");
        return at == std::string::npos ? text : text.erase(at, text.find('\n', at) - at);
    };
    struct Made {
        std::string tmp, final;
        std::size_t sectionWrites = 0, bodyReads = 0, saves = 0;
    };
    Placing p;
    ASSERT_TRUE(p.FillTerrainData(terrain, true));
    VF_String name;
    p.CreateLPName(name);
    const fs::path folder = HostLibrary::EmbeddedFolder();
    const fs::path final = folder / (std::string(name.ToCStr(VF_String::EncUTF8).Get()) + ".gsm");
    auto make = [&](bool stepByStep) {
        Made m;
        std::error_code ec;
        fs::remove(folder / "tmpCL.gsm", ec);
        fs::remove(final, ec);
        HostLibrary::Rescan();
        HostCalls::ClearLog();
        HostGuid::SetSeed(977);
        // Without the part's section list the part is made ready step by step.
        if (stepByStep)
            HostCalls::InjectFailure("ACAPI_LibPart_GetSectionList", APIERR_GENERAL);
        VF_Location location;
        EXPECT_TRUE(p.CreateLPTmp(name, location));
        m.sectionWrites = HostCalls::CallsNamed("ACAPI_LibPart_UpdateSection").size();
        EXPECT_TRUE(p.CreateLPFinal(name));
        for (const HostCalls::Call& c : HostCalls::CallsNamed("ACAPI_LibPart_GetSection"))
            m.bodyReads += c.detail.find("BODY") != std::string::npos;
        m.saves = HostCalls::CallsNamed("ACAPI_LibPart_Save").size();
        m.tmp = fileText(folder / "tmpCL.gsm");
        m.final = fileText(final);
        return m;
    };
    const Made steps = make(true);
    const Made once = make(false);
    EXPECT_EQ(steps.sectionWrites, 2u);
    EXPECT_EQ(once.sectionWrites, 0u);
    EXPECT_EQ(once.bodyReads, 1u);
    EXPECT_EQ(once.saves, 1u) << "only the generated part is written after the view was saved";
    EXPECT_NE(steps.tmp.find("Placeable: 0"), std::string::npos);
    EXPECT_NE(steps.tmp.find("--- BODY"), std::string::npos) << "the terrain's body was saved";
    EXPECT_NE(once.tmp.find("Placeable: 1"), std::string::npos) << "the saved view is left as it was saved";
    EXPECT_NE(once.tmp.find("BINARY 3, 1"), std::string::npos);
    EXPECT_NE(once.final.find("BINARY 0,1"), std::string::npos);
    EXPECT_NE(once.final.find("--- BODY"), std::string::npos);
    EXPECT_EQ(withoutOwnId(once.final), withoutOwnId(steps.final));

}

// A temporary part saved over after it was made ready is the one the final
// part is built on (here a view without a body), not the sections it was
// made ready with, and its 3D script is rewritten as well.
TEST_F(LinksTest, TheFinalPartIsBuiltOnATemporaryPartSavedOverSince)
{
    Placing p;
    ASSERT_TRUE(p.FillTerrainData(terrain, true));
    VF_String name;
    p.CreateLPName(name);
    VF_Location location;
    ASSERT_TRUE(p.CreateLPTmp(name, location));
    SavedTemporaryPart(kSavedView);
    p.terrainBox = {2.0, 3.0, 0, 42.0, 28.0, 10};
    ASSERT_TRUE(p.CreateLPFinal(name));
    const std::string made = name.ToCStr(VF_String::EncUTF8).Get();
    EXPECT_EQ(Script(made.c_str()),
              "! 3D view saved as " + made + ".gsm|MULX A/40|MULY B/25|MULZ 1|ADDX -2|ADDY -3|BINARY 0,1|DEL TOP|");
    std::ifstream in(HostLibrary::EmbeddedFolder() / (made + ".gsm"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find("--- BODY"), std::string::npos);
}

// A view that cannot be saved leaves no body to build on: the placement does
// not run, the object tool's settings come back and the model is rebuilt.
TEST_F(LinksTest, AFailedSaveFailsTheGeneratedPart)
{
    Placing p;
    ASSERT_TRUE(p.FillTerrainData(terrain, true));
    HostCalls::ClearLog();
    HostCalls::InjectFailure("ACAPI_Automate 'SAVE'", APIERR_GENERAL);
    EXPECT_FALSE(p.CreateLP(5, false, 0, 0, nullptr, nullptr));
    EXPECT_EQ(p.created, 0);
    EXPECT_EQ(p.deleted, 0);
    EXPECT_FALSE(HostCalls::CallsNamed("ACAPI_Automate 'RBLD'").empty());
    EXPECT_FALSE(HostCalls::CallsNamed("ACAPI_Element_ChangeDefaults").empty()) << "the object tool restored";
}

// The host's undo leaves part files as they are: a placement that fails, or a
// step around it that fails after it, leaves the library as it found it (the
// generated part gone from the disk and from the host's list, the temporary
// part as it was); a step that succeeds keeps both.
TEST_F(LinksTest, AFailedStepPutsTheWrittenPartsBack)
{
    struct Case {
        const char* name;
        bool placed, stepSucceeds, kept;
    };
    const Case cases[] = {
        {"the placement fails", false, true, false},
        {"the step fails after the placement", true, false, false},
        {"both succeed", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavedTemporaryPart(kSavedView);
        const fs::path tmp = HostLibrary::EmbeddedFolder() / "tmpCL.gsm";
        std::stringstream before;
        before << std::ifstream(tmp, std::ios::binary).rdbuf();
        Placing p;
        p.succeed = c.placed;
        ASSERT_TRUE(p.FillTerrainData(terrain, true));
        VF_String name;
        p.CreateLPName(name);
        const std::string final = name.ToCStr(VF_String::EncUTF8).Get();
        std::error_code ec;
        fs::remove(HostLibrary::EmbeddedFolder() / (final + ".gsm"), ec);
        HostLibrary::Rescan();
        const CodeErrs code = SiteSteps::StepOk([&] { return p.CreateLP(5, false, 0, 0, nullptr, nullptr) && c.stepSucceeds; });
        EXPECT_EQ(code == kErrNone, c.kept);
        std::stringstream after;
        after << std::ifstream(tmp, std::ios::binary).rdbuf();
        EXPECT_EQ(after.str() == before.str(), !c.kept) << "the temporary part";
        EXPECT_EQ(fs::exists(HostLibrary::EmbeddedFolder() / (final + ".gsm")), c.kept);
        EXPECT_EQ(PartIndex(final.c_str()) > 0, c.kept) << "the host's list of parts";
        const VF_CString own = VF_LibPart::OwnUnID(PartIndex("tmpCL")).ToCStr(VF_String::EncUTF8);
        EXPECT_NE(after.str().find(std::string("Own-ID: ") + own.Get() + "\n"), std::string::npos)
            << "the part the host reads is the one on the disk";
    }
}
