/*
 * Runs VF_General against a simulated host and looks at what reached that host: stored module
 * data, the current rendering engine, opened documents and launched addresses. Tests prepare the
 * project by writing straight into Host().Project(), call one function, then compare its result
 * with the host's state or call log. Host failures are injected by call name just before the call
 * they should hit. The record of launches is shared state, so the fixture empties it around each
 * test.
 */
#include "framework/core/VF_General.hpp"
#include "host/script/SimHost.hpp"
#include "tests/framework/core/ProjectFixture.hpp"
#include "tests/framework/core/TextHelpers.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class VFGeneralTest : public ProjectFixture {
protected:
    // The base class goes first here and last in TearDown. The launch record is cleared at both
    // ends because the tests count its entries from zero.
    void SetUp() override
    {
        ProjectFixture::SetUp();
        SimHost::ClearLaunches();
    }
    void TearDown() override
    {
        SimHost::ClearLaunches();
        ProjectFixture::TearDown();
    }
    // Gives back the raw stored bytes, or an empty vector when the project has no such entry, so
    // that a missing entry shows up as a plain mismatch.
    std::vector<char> StoredBytes()
    {
        const auto& data = Host().Project().moduleData;
        auto it = data.find(u"");
        return it == data.end() ? std::vector<char>{} : it->second.bytes;
    }
};

TEST_F(VFGeneralTest, ModuleDataRoundTripAndDeletion)
{
    ASSERT_TRUE(VF_General::DoModuleDataStore(U(u"abc")));
    // The text is stored with its terminating zero: three characters make four bytes.
    EXPECT_EQ(StoredBytes(), (std::vector<char>{'a', 'b', 'c', 0}));
    EXPECT_EQ(Host().Project().moduleData.at(u"").platformSign, 0x6D6D);
    VF_String text;
    ASSERT_TRUE(VF_General::DoModuleDataRead(text));
    EXPECT_EQ(S(text), u"abc");

    // This store takes the entry away. The read after it fails and also clears text, which still
    // held "abc".
    ASSERT_TRUE(VF_General::DoModuleDataStore(U(u"")));
    EXPECT_FALSE(VF_General::DoModuleDataRead(text));
    EXPECT_EQ(S(text), u"");
    EXPECT_TRUE(VF_General::DoModuleDataStore(U(u"")));  // nothing to delete is fine
}

// The old data used to be deleted before the new one was stored: a failed
// store lost the project's coordinate offset.
TEST_F(VFGeneralTest, FailedStoreKeepsTheOldData)
{
    ASSERT_TRUE(VF_General::DoModuleDataStore(U(u"X=100;Y=200")));
    // The failure is injected after the first store has succeeded, so there is old data that could
    // be lost.
    SimHost::InjectCallFailure("ACAPI_ModulData_Store", APIERR_MEMFULL);
    EXPECT_FALSE(VF_General::DoModuleDataStore(U(u"X=1;Y=2")));
    VF_String text;
    ASSERT_TRUE(VF_General::DoModuleDataRead(text));
    EXPECT_EQ(S(text), u"X=100;Y=200");
}

// A foreign project's module data used to be copied into a 10,240-byte buffer.
TEST_F(VFGeneralTest, LargeModuleDataFromAnotherProjectIsReadWhole)
{
    std::vector<char> bytes(20000, 'q');
    bytes.push_back(0);
    bytes.push_back('z');  // after the terminator: not part of the text
    Host().Project().moduleData[u""] = SimHost::ModuleData{1, 0x6D6D, bytes};
    VF_String text;
    ASSERT_TRUE(VF_General::DoModuleDataRead(text));
    EXPECT_EQ(text.GetLength(), 20000u);
    // Here no zero ends the data, so its size must bound the text. A reader that looked for the
    // terminator alone would run past the five bytes.
    Host().Project().moduleData[u""] = SimHost::ModuleData{1, 0x6D6D, {'n', 'o', 'e', 'n', 'd'}};
    ASSERT_TRUE(VF_General::DoModuleDataRead(text));
    EXPECT_EQ(S(text), u"noend");
}

TEST_F(VFGeneralTest, ProjectTitle)
{
    VF_String title;
    bool untitled = false;
    ASSERT_TRUE(VF_General::HostProjectTitle(title, &untitled));
    EXPECT_TRUE(untitled);
    EXPECT_EQ(S(title), u"");

    Host().Project().untitled = false;
    // The title is the last part of the path with its extension, cut to 255 characters: of 300 n's
    // and ".json" just 255 n's remain.
    Host().Project().projectPath = u"/home/p/" + std::u16string(300, u'n') + u".json";
    ASSERT_TRUE(VF_General::HostProjectTitle(title, &untitled));
    EXPECT_FALSE(untitled);
    EXPECT_EQ(S(title), std::u16string(255, u'n'));
    Host().Project().projectPath = u"/home/p/Site Plan.json";
    // The untitled flag is optional; null is accepted.
    ASSERT_TRUE(VF_General::HostProjectTitle(title, nullptr));
    EXPECT_EQ(S(title), u"Site Plan.json");
}

TEST_F(VFGeneralTest, RenderingEnginesAreChosenByMenuName)
{
    auto& p = Host().Project();
    // An engine is found by part of its menu name, ignoring case, and the second number of its
    // entry is what currentEngine holds. "photo engine" fits both the entries numbered 2 and 3,
    // and the first of them is taken.
    p.engines = {{{1, 1, {0, 0}}, u"Basic Engine"}, {{7, 2, {0, 0}}, u"Photo Engine A"}, {{7, 3, {0, 0}}, u"PHOTO engine B"}};
    p.currentEngine = 1;
    EXPECT_EQ(VF_General::CheckCurrentRenderingEngine(U(u"basic")), 1);
    EXPECT_EQ(VF_General::CheckCurrentRenderingEngine(U(u"photo")), 0);
    ASSERT_TRUE(VF_General::SetRenderingEngine(U(u"photo engine")));
    EXPECT_EQ(p.currentEngine, 2);
    // The log is emptied because the previous call did switch engines. Engine 2 already fits
    // "Photo", so the call must succeed without another 'CREN' request.
    SimHost::ClearCallLog();
    ASSERT_TRUE(VF_General::SetRenderingEngine(U(u"Photo")));
    EXPECT_TRUE(SimHost::CallsNamed("ACAPI_Environment 'CREN'").empty());
    EXPECT_FALSE(VF_General::SetRenderingEngine(U(u"Raytracer")));
    // The check has three answers: 1 for a match, 0 for another engine, -1 when the host cannot
    // say which engine is current.
    SimHost::InjectCallFailure("ACAPI_Environment 'GREN'", APIERR_GENERAL);
    EXPECT_EQ(VF_General::CheckCurrentRenderingEngine(U(u"basic")), -1);
}

// Documents were opened with a shell command built from the path: a quote
// in the path ended the argument and ran what followed.
TEST_F(VFGeneralTest, DocumentsOpenWithThePathAsOneArgument)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "fwdb-launch-test";
    std::filesystem::create_directories(dir);
    // The name carries a quote, a semicolon, an ampersand and spaces, each of which a shell would
    // treat specially. The path must reach the host unchanged.
    const std::string path = (dir / "it's; touch pwned & a b.pdf").string();
    // The file has to exist, since a missing path is refused before anything is opened.
    std::ofstream(path) << "x";
    // Widening byte by byte is right for ASCII paths only.
    const std::u16string path16(path.begin(), path.end());
    EXPECT_TRUE(VF_General::LaunchDocByPath(U(path16.c_str())));
    ASSERT_EQ(SimHost::OpenedDocuments().size(), 1u);
    EXPECT_EQ(SimHost::OpenedDocuments()[0], path);
    EXPECT_TRUE(VF_General::LaunchDocByLoc(VF_Location(U(path16.c_str()))));
    EXPECT_EQ(SimHost::OpenedDocuments().back(), path);

    VF_Location folder(VF_String(dir.string().c_str(), VF_String::EncPlatform));
    EXPECT_TRUE(VF_General::OpenFolderByLoc(folder));
    EXPECT_EQ(SimHost::OpenedDocuments().back(), dir.string());

    const std::u16string missing = path16 + u".missing";
    EXPECT_FALSE(VF_General::LaunchDocByPath(U(missing.c_str())));
    // A plain file is refused as a folder. Neither refusal adds to the record, which stays at the
    // three successful opens.
    VF_Location file(U(path16.c_str()));
    EXPECT_FALSE(VF_General::OpenFolderByLoc(file));
    EXPECT_EQ(SimHost::OpenedDocuments().size(), 3u);
    std::filesystem::remove_all(dir);
}

TEST_F(VFGeneralTest, URLsAreCutTo255Bytes)
{
    // The address has 20 + 280 = 300 characters, so the launched one keeps the first 20 and 235 of
    // the a's.
    const std::u16string url = u"https://example.org/" + std::u16string(280, u'a');
    ASSERT_TRUE(VF_General::LaunchURLByPath(U(url.c_str())));
    ASSERT_EQ(SimHost::LaunchedURLs().size(), 1u);
    EXPECT_EQ(SimHost::LaunchedURLs()[0], std::string(url.begin(), url.begin() + 255));
    SimHost::FailURLLauncher(APIERR_GENERAL);
    EXPECT_FALSE(VF_General::LaunchURLByPath(U(u"https://example.org")));
}

TEST_F(VFGeneralTest, GuidTexts)
{
    const API_Guid g = VF_General::StringToGuid(U(u"{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"));
    EXPECT_EQ(g.time_low, 0x0F1E2D3Cu);
    // The last text is one digit short in its final group. Malformed texts give the null guid, not
    // a partly filled one.
    for (const char16_t* bad : {u"", u"not a guid", u"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F"}) {
        const API_Guid n = VF_General::StringToGuid(U(bad));
        EXPECT_EQ(n, APINULLGuid);
    }
    EXPECT_EQ(VF_General::StringToGuid(VF_String()), APINULLGuid);
}

}  // namespace
