// The project file: lossless, deterministic, and refusing bad documents
// without touching the open project.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/types/ApiNotify.hpp"
#include "host/api/ApiSave.hpp"
#include "host/api/Selectors.hpp"
#include "host/library/Library.hpp"
#include "host/model/Notifications.hpp"
#include "host/model/ProjectFile.hpp"
#include "host/model/ProjectFileJson.hpp"
#include "host/model/ProjectStore.hpp"
#include "tests/host/model/HostDbFixture.hpp"
#include "tests/support/PartFiles.hpp"

namespace {

namespace fs = std::filesystem;
using HostModel::Project;

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream b;
    b << in.rdbuf();
    return b.str();
}

std::vector<int> gEvents;
GSErrCode OnProject(API_NotifyEventID id, std::int32_t)
{
    gEvents.push_back(id);
    return NoError;
}

class ProjectFileTest : public HostDbTest {
protected:
    // A project with something of everything the file keeps.
    void Fill()
    {
        host->AddStory(1, 3.0, "First");
        const API_AttributeIndex hidden = host->AddLayer("Hidden", APILay_Hidden);
        const API_Guid h = host->AddHotspot(1.5, -2.25);
        std::vector<char> bytes(750);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7);
        host->SetUserData(h, bytes);
        host->AddLine({0, 0}, {10, 5}, hidden);
        const API_Guid mesh = host->AddPolygonElement(API_ElemType_Mesh, {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}}, 1,
                                                      {1.0, 2.0, 3.0, 4.0});
        const API_Guid slab = host->AddPolygonElement(API_ElemType_Slab, {{1, 1}, {2, 1}, {2, 2}, {1, 1}});
        host->AddSolidLink(mesh, slab, APISolid_Subtract, 3, 100, 2);
        host->AddWorksheet("Sheet", "W1");
        host->Project().moduleData[u"Settings"] = HostModel::ModuleData{3, 0x6D6D, {'a', '\0', 'b'}};
        // A record byte no field names, and text that is not valid UTF-16.
        HostModel::ElementRec* rec = host->Project().Find(h);
        rec->elem.hotspot.reserved1 = 0x12345;
        rec->memo->infoString = std::u16string(u"ID-") + char16_t(0xD800);
    }
};

TEST_F(ProjectFileTest, WriteReadWriteGivesTheSameBytesAndTheSameProject)
{
    Fill();
    const std::string first = HostModel::WriteProjectText(host->Project());
    Project back;
    std::string error;
    ASSERT_TRUE(HostModel::ReadProjectText(first, back, error)) << error;
    EXPECT_EQ(HostModel::WriteProjectText(back), first);

    ASSERT_EQ(back.elements.size(), host->Project().elements.size());
    auto a = host->Project().elements.begin();
    for (auto b = back.elements.begin(); b != back.elements.end(); ++a, ++b) {
        const API_Element ea = HostModel::ElemOf(a->second);
        const API_Element eb = HostModel::ElemOf(b->second);
        EXPECT_EQ(0, std::memcmp(&ea, &eb, sizeof(API_Element)))
            << "element " << a->first << " differs";
        EXPECT_EQ(a->second.userData, b->second.userData);
        EXPECT_EQ(a->second.memo->infoString, b->second.memo->infoString);
        EXPECT_EQ(a->second.memo->meshPolyZ, b->second.memo->meshPolyZ);
        EXPECT_EQ(a->second.unId, b->second.unId);
    }
    EXPECT_TRUE(back.attributes == host->Project().attributes);
    EXPECT_EQ(back.links.All(), host->Project().links.All());
    EXPECT_EQ(back.moduleData.at(u"Settings").bytes, (std::vector<char>{'a', '\0', 'b'}));
    EXPECT_EQ(back.stories.size(), 2u);
    EXPECT_EQ(back.databases.size(), 1u);
}

// The writer streams the document itself; the JSON library is the oracle for
// its layout: parsing and dumping our text gives our text back, escapes and
// number forms included.
TEST_F(ProjectFileTest, TheWrittenTextIsTheJsonLibrarysOwnDump)
{
    Fill();
    host->AddStory(2, -0.0, "q\"b\\s\n\t\x01\x1f\x7f/ \xc3\xa9 \xf0\x9d\x84\x9e");
    host->AddStory(3, 1e21, "big");
    host->AddStory(4, 1e-300, "small");
    host->AddStory(5, 0.1 + 0.2, "sum");
    const std::string text = HostModel::WriteProjectText(host->Project());
    EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(1) + "\n", text);
    Project back;
    std::string error;
    ASSERT_TRUE(HostModel::ReadProjectText(text, back, error)) << error;
    EXPECT_EQ(HostModel::WriteProjectText(back), text);
}

// User data are written as standard padded base64 at every length: the
// writer takes several bytes at a time and the rest one group at a time, so
// the lengths around its steps and a record's 750 bytes are the ones that
// matter. The oracle is a plain encoder of the test support.
TEST(ProjectFileJson, BytesOfEveryLengthAreStandardBase64)
{
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 40; ++n)
        lengths.push_back(n);
    for (std::size_t n : {749, 750, 751, 4096})
        lengths.push_back(n);
    for (const std::size_t n : lengths) {
        std::string bytes(n, '\0');
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<char>((i * 151 + n * 7 + 13) & 0xFF);
        std::string text;
        HostModel::JsonOut out(text);
        out.Base64(bytes.data(), bytes.size());
        EXPECT_EQ(text, '"' + PartFiles::Base64(bytes) + '"') << n;
    }
}

TEST_F(ProjectFileTest, SaveOpenSendsTheEventsAndSavingAgainGivesTheSameFile)
{
    Fill();
    gEvents.clear();
    HostModel::Notify::CatchProjectEvent(-1, OnProject);
    std::string error;
    ASSERT_TRUE(host->UserSaveProject("Site", error)) << error;
    const std::string path = HostModel::ProjectFilePath("Site");
    EXPECT_FALSE(host->Project().untitled);
    ASSERT_TRUE(host->UserOpenProject(path, error)) << error;
    const std::string again = host->Home() + "/again.json";
    ASSERT_TRUE(host->UserSaveProjectAs(again, error)) << error;
    EXPECT_EQ(Slurp(path), Slurp(again));
    EXPECT_EQ(gEvents, (std::vector<int>{APINotify_PreSave, APINotify_Close, APINotify_Open, APINotify_PreSave}));
    HostModel::Notify::CatchProjectEvent(0, nullptr);
}

// Parts generated into the untitled project's embedded library (a terrain's
// body) are named by its elements: saved under a name, the project takes them
// along, and they stay loaded and found.
TEST_F(ProjectFileTest, SavingUnderANameTakesTheEmbeddedLibraryAlong)
{
    const fs::path before = HostLibrary::EmbeddedFolder();
    ASSERT_FALSE(before.empty());
    fs::create_directories(before / "sub");
    std::ofstream(before / "CL0000part.gsm", std::ios::binary) << "generated body";
    std::ofstream(before / "sub" / "more.gsm", std::ios::binary) << "more";
    std::string error;
    ASSERT_TRUE(host->UserSaveProject("Carried", error)) << error;
    const fs::path rfs = fs::path(HostModel::ProjectFilePath("Carried")).parent_path() / "rfs";
    EXPECT_EQ(fs::canonical(HostLibrary::EmbeddedFolder()), fs::canonical(rfs));
    EXPECT_EQ(Slurp((rfs / "CL0000part.gsm").string()), "generated body");
    EXPECT_EQ(Slurp((rfs / "sub" / "more.gsm").string()), "more");
    // Saved again under its own name: nothing to copy onto itself.
    ASSERT_TRUE(host->UserSaveProject("Carried", error)) << error;
    EXPECT_EQ(Slurp((rfs / "CL0000part.gsm").string()), "generated body");
    // A new name whose library folder cannot be made: an error, not a silent loss.
    fs::create_directories(fs::path(host->Home()) / "projects" / "Blocked");
    std::ofstream(fs::path(host->Home()) / "projects" / "Blocked" / "rfs", std::ios::binary) << "a file, not a folder";
    EXPECT_FALSE(host->UserSaveProject("Blocked", error));
    EXPECT_NE(error.find("embedded library"), std::string::npos) << error;
}

TEST_F(ProjectFileTest, AnOldProjectGetsTheUniqueIdConversionRightAfterOpening)
{
    host->AddHotspot(1, 1);
    std::string text = HostModel::WriteProjectText(host->Project());
    text.replace(text.find("\"untitled\""), 0, "\"oldProject\": true, ");
    const std::string path = host->Home() + "/old.json";
    std::ofstream(path, std::ios::binary) << text;
    gEvents.clear();
    HostModel::Notify::CatchProjectEvent(-1, OnProject);
    std::string error;
    ASSERT_TRUE(host->UserOpenProject(path, error)) << error;
    EXPECT_EQ(gEvents, (std::vector<int>{APINotify_Close, APINotify_Open, APINotify_ConvertUnId}));
    EXPECT_EQ(host->Project().elements.size(), 1u);
    HostModel::Notify::CatchProjectEvent(0, nullptr);
}

// The add-on's save command of the plan-file type writes the project file.
TEST_F(ProjectFileTest, TheSaveCommandWritesThePlanFile)
{
    host->AddHotspot(1, 1);
    IO::Location where((host->Home() + "/saved.json").c_str());
    API_FileSavePars pars{};
    pars.fileTypeID = APIFType_PlanFile;
    pars.file = &where;
    EXPECT_EQ(ACAPI_Automate('SAVE', &pars), NoError);
    HostModel::Project back;
    std::string error;
    EXPECT_TRUE(HostModel::ReadProjectFile(host->Home() + "/saved.json", back, error)) << error;
    EXPECT_EQ(back.elements.size(), 1u);
    // A folder where the file should go: refused, and nothing claims success.
    std::filesystem::create_directories(host->Home() + "/blocker");
    IO::Location blocked((host->Home() + "/blocker").c_str());
    pars.file = &blocked;
    EXPECT_EQ(ACAPI_Automate('SAVE', &pars), APIERR_GENERAL);
    EXPECT_FALSE(HostSave::Requests().back().error.empty());
}

TEST_F(ProjectFileTest, AProjectNameWithAPathSeparatorIsRefused)
{
    std::string error;
    for (const char* name : {"a/b", "..", "a\\b", ""}) {
        EXPECT_FALSE(host->UserSaveProject(name, error)) << name;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(fs::exists(fs::path(host->Home()) / "projects" / "a"));
}

TEST_F(ProjectFileTest, AFailedSaveLeavesTheOldFileWhole)
{
    Fill();
    std::string error;
    const std::string path = host->Home() + "/p.json";
    ASSERT_TRUE(host->UserSaveProjectAs(path, error));
    const std::string before = Slurp(path);
    host->AddHotspot(9, 9);
    HostModel::FailNextProjectWrite(100);
    EXPECT_FALSE(host->UserSaveProjectAs(path, error));
    EXPECT_EQ(Slurp(path), before);
    EXPECT_FALSE(fs::exists(path + ".saving"));
}

// A save streams the document into the file a piece at a time: a project of
// many pieces gives the file the same bytes as the text, and a failure after
// the first pieces still leaves the old file whole.
TEST_F(ProjectFileTest, AStreamedSaveWritesTheTextsBytesAndFailsWhole)
{
    Fill();
    std::vector<char> bytes(3000, 'x');
    for (int i = 0; i < 200; ++i)
        host->SetUserData(host->AddHotspot(i * 0.5, -i * 0.25), bytes);
    const std::string text = HostModel::WriteProjectText(host->Project());
    ASSERT_GT(text.size(), std::size_t{5} << 16);
    const std::string path = host->Home() + "/big.json";
    std::string error;
    ASSERT_TRUE(HostModel::WriteProjectFile(host->Project(), path, error)) << error;
    EXPECT_EQ(Slurp(path), text);

    host->AddHotspot(9, 9);
    for (const long after : {long{3} << 16, static_cast<long>(text.size()) + 1000}) {
        HostModel::FailNextProjectWrite(after);
        EXPECT_FALSE(HostModel::WriteProjectFile(host->Project(), path, error)) << after;
        EXPECT_EQ(Slurp(path), text) << after;
        EXPECT_FALSE(fs::exists(path + ".saving")) << after;
    }
}

// Each broken document is refused with a reason naming where; the open
// project stays as it was.
TEST_F(ProjectFileTest, BadDocumentsAreRefusedNamingWhere)
{
    Fill();
    const std::string good = HostModel::WriteProjectText(host->Project());
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const auto at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? s : s.replace(at, from.size(), to);
    };
    const std::string firstGuid = good.substr(good.find("\"header.guid\": \"") + 16, 36);
    const std::string secondGuidAt = good.substr(good.find("\"header.guid\": \"", good.find(firstGuid) + 40) + 16, 36);
    struct Case {
        const char* what;
        std::string text;
        const char* where;
    };
    std::string huge = "\"data\": \"" + std::string(1400000, 'A') + "\"";
    const std::vector<Case> cases = {
        {"malformed", "{ \"format\": ", "byte"},
        {"truncated", good.substr(0, good.size() / 2), "byte"},
        {"other version", replaced("\"version\": 1", "\"version\": 2"), "version"},
        {"not a project", replaced("lantova-project", "something-else"), "format"},
        {"a wrong type", replaced("\"currentStory\": 0", "\"currentStory\": \"0\""), "currentStory"},
        {"an unknown field", replaced("\"untitled\"", "\"untitledX\""), "unknown field"},
        {"duplicate GUIDs", replaced(secondGuidAt, firstGuid), "duplicate GUID"},
        {"bad base64", replaced("\"data\": \"", "\"data\": \"*"), "base64"},
        {"user data over 1 MB", [&] {
             std::string s = good;
             const auto at = s.find("\"data\": \"");
             const auto end = s.find('"', at + 9);
             return s.replace(at, end - at + 1, huge);
         }(), "over 1 MB"},
        {"a dangling link", replaced("\"target\": \"", "\"target\": \"0"), "target"},
        {"counts that do not match", replaced("\"mesh.poly.nCoords\": 5", "\"mesh.poly.nCoords\": 7"), "memo"},
        {"an unsupported type", replaced("\"header.typeID\": 24", "\"header.typeID\": 76"), "typeID"},
        {"deep nesting", std::string(100000, '['), "nested"},
        {"a record field named twice", replaced("\"header.layer\": ", "\"header.layer\": 1, \"header.layer\": "),
         "appears twice"},
        {"a member named twice", replaced("\"untitled\": ", "\"untitled\": false, \"untitled\": "), "appears twice"},
        {"a lone surrogate", replaced("\"First\"", "\"\\ud800\""), "byte"},
        {"a text not UTF-8", replaced("\"First\"", "\"\xff\""), "byte"},
        {"a number beyond doubles", replaced("\"level\": 3.0", "\"level\": 1e999"), "out of range"},
        {"text after the document", good + "{}", "byte"},
    };
    const std::string before = HostModel::WriteProjectText(host->Project());
    for (const Case& c : cases) {
        Project out;
        std::string error;
        EXPECT_FALSE(HostModel::ReadProjectText(c.text, out, error)) << c.what;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.what << ": " << error;
    }
    // Through the user's open: the project is untouched and no event is sent.
    const std::string path = host->Home() + "/bad.json";
    std::ofstream(path) << cases[1].text;
    gEvents.clear();
    HostModel::Notify::CatchProjectEvent(-1, OnProject);
    std::string error;
    EXPECT_FALSE(host->UserOpenProject(path, error));
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
    EXPECT_TRUE(gEvents.empty());
    EXPECT_EQ(HostModel::WriteProjectText(host->Project()), before);
    HostModel::Notify::CatchProjectEvent(0, nullptr);
}

// Every prefix length class and a byte flip at many places: refused or read,
// never a crash (the sanitizers watch).
TEST_F(ProjectFileTest, TruncatedAndFlippedDocumentsNeverCrash)
{
    host->AddHotspot(1, 2);
    host->AddPolygonElement(API_ElemType_Mesh, {{0, 0}, {4, 0}, {4, 4}, {0, 0}}, 1, {1.0, 2.0, 3.0});
    const std::string good = HostModel::WriteProjectText(host->Project());
    const std::size_t step = std::max<std::size_t>(1, good.size() / 30);
    for (std::size_t n = 0; n < good.size(); n += step) {
        Project out;
        std::string error;
        HostModel::ReadProjectText(good.substr(0, n), out, error);
        std::string flipped = good;
        flipped[n] = static_cast<char>(flipped[n] ^ 0x5A);
        HostModel::ReadProjectText(flipped, out, error);
        flipped[n] = '9';
        HostModel::ReadProjectText(flipped, out, error);
    }
}

}  // namespace
