// Stand-in modules loaded from library folders: what a module registers is
// found by part name and draws the part's body; modules that cannot be used
// are notes (and violations in strict mode), never a crash; only the files a
// folder's listing names with the module suffix are ever loaded.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "host/library/Hooks.hpp"
#include "host/library/StandInModule.hpp"
#include "host/model3d/PartBodies.hpp"
#include "host/model3d/SolidOps.hpp"
#include "tests/host/library/LibraryFixture.hpp"

namespace {

namespace fs = std::filesystem;
using LibFixture::U;

const fs::path kModules = LANTOVA_TEST_MODULES;

fs::path Module(const char* variant) { return kModules / (std::string("TestStandIns") + variant + ".so"); }

class StandInModuleTest : public LibFixture::Test {
protected:
    void TearDown() override
    {
        HostLibrary::SetStrictModules(false);
        HostLog::ClearViolations();
        LibFixture::Test::TearDown();
    }

    // A library folder holding the part the box module draws and the given files.
    fs::path Folder(const char* name, const std::vector<std::pair<std::string, fs::path>>& copies)
    {
        const fs::path lib = Home() / name;
        LibFixture::WritePart(lib / "ModuleBox.gsm", LibFixture::Id(0x51), LibFixture::kRootId,
                              "A length 0 - 2 \"\"\nB length 0 - 3 \"\"\nZZYZX length 0 - 4 \"\"\n");
        for (const auto& [as, from] : copies)
            fs::copy_file(from, lib / as, fs::copy_options::overwrite_existing);
        return lib;
    }

    static bool NoteNames(const std::string& file, const std::string& why)
    {
        for (const std::string& n : HostLibrary::Notes())
            if (n.find(file) != std::string::npos && n.find(why) != std::string::npos)
                return true;
        return false;
    }
};

}  // namespace

TEST_F(StandInModuleTest, AModuleInAFolderRegistersItsStandInsWhenTheFolderIsLoaded)
{
    ASSERT_TRUE(fs::exists(Module("Box"))) << "the test modules are built with host_tests";
    const fs::path lib = Folder("lib", {{"standins.so", Module("Box")}});
    EXPECT_EQ(HostStandIn::Find(U("ModuleBox")), nullptr);
    ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    const HostStandIn::Entry* e = HostStandIn::Find(U("modulebox"));
    ASSERT_NE(e, nullptr);
    ASSERT_NE(e->draw3D, nullptr);
    EXPECT_EQ(e->draw2D, nullptr);
    EXPECT_TRUE(HostLibrary::Notes().empty());

    // The module's function draws the part: a 2 x 3 x 4 box, turned a
    // quarter and moved as placed.
    const HostLibrary::Part* part = HostLibrary::FindByName(U("ModuleBox"), HostLibrary::kTypeObject);
    ASSERT_NE(part, nullptr);
    Model3D::Placement at;
    at.x = 10, at.z = 1, at.angle = std::acos(-1.0) / 2;
    const Model3D::PartBodyResult r = Model3D::PlacedPartBody(part->index, nullptr, 2, 3, at);
    ASSERT_TRUE(r.hasBody) << r.problem;
    const Model3D::Box3 box = Model3D::BoundingBox(r.body);
    EXPECT_NEAR(box.xMin, 7, 1e-12);
    EXPECT_NEAR(box.yMax, 2, 1e-12);
    EXPECT_NEAR(box.zMax, 5, 1e-12);
    EXPECT_NEAR(Model3D::MeasureBody(r.body).volume, 24, 1e-12);

    // Scanning again does not register it again; a fresh run does, once the
    // folder is loaded again.
    const std::uint64_t registrations = HostStandIn::RegistrationCount();
    HostLibrary::Rescan();
    EXPECT_EQ(HostStandIn::RegistrationCount(), registrations);
    HostLibrary::Reset();
    EXPECT_EQ(HostStandIn::Find(U("ModuleBox")), nullptr);
    ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    EXPECT_NE(HostStandIn::Find(U("ModuleBox")), nullptr);
}

// Each module that cannot be used is named in a note with the reason, is a
// violation in strict mode, and leaves nothing registered.
TEST_F(StandInModuleTest, ModulesThatCannotBeUsedAreNotesAndViolationsInStrictMode)
{
    const fs::path lib = Home() / "broken";
    fs::create_directories(lib);
    LibFixture::WriteText(lib / "text.so", "not a shared library at all\n");
    LibFixture::WriteText(lib / "empty-file.so", "");
    {
        // The head of a real module: its program headers lie beyond the end.
        std::ifstream in(Module("Box"), std::ios::binary);
        std::string head(100, '\0');
        in.read(head.data(), 100);
        LibFixture::WriteText(lib / "truncated.so", head);
    }
    fs::copy_file(Module("Empty"), lib / "empty.so");
    fs::copy_file(Module("Throwing"), lib / "throwing.so");
    fs::copy_file(Module("NoFunction"), lib / "nofunction.so");
    struct Case {
        const char* file;
        const char* why;
    };
    const Case cases[] = {
        {"text.so", "not a shared library"},
        {"empty-file.so", "not a shared library"},
        {"truncated.so", "program headers lie beyond the end of the file"},
        {"empty.so", "registers no stand-in"},
        {"throwing.so", "its registration function failed: the module is broken"},
        {"nofunction.so", "has no registration function LantovaRegisterStandIns"},
    };
    HostLibrary::SetStrictModules(true);
    ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    for (const Case& c : cases)
        EXPECT_TRUE(NoteNames(c.file, c.why)) << c.file;
    // The throwing module registered its part before it failed: that is undone.
    EXPECT_EQ(HostStandIn::Find(U("ModuleBox")), nullptr);
    EXPECT_EQ(HostLog::TakeViolations().size(), std::size(cases));
    for (const HostLibrary::ModuleState& m : HostLibrary::Modules())
        EXPECT_FALSE(m.registered) << m.file;

    // Outside strict mode the same modules are notes only.
    HostLibrary::Reset();
    ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    EXPECT_EQ(HostLibrary::Modules().size(), std::size(cases));
    EXPECT_TRUE(HostLog::TakeViolations().empty());
}

// Only files the folder lists with the exact suffix are loaded, and never
// those of the project's embedded library, which travels with projects.
TEST_F(StandInModuleTest, OnlyListedFilesWithTheSuffixOutsideTheEmbeddedLibraryAreLoaded)
{
    const fs::path lib = Folder("named", {{"standins.so.1", Module("Box")},
                                          {"standins.SO", Module("Box")},
                                          {"standins.so.txt", Module("Box")}});
    const fs::path embedded = Folder("embedded", {{"standins.so", Module("Box")}});
    HostLibrary::SetEmbeddedFolder(embedded);
    ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    EXPECT_TRUE(HostLibrary::Modules().empty());
    EXPECT_EQ(HostStandIn::Find(U("ModuleBox")), nullptr);

    // A module in a subfolder of an active library is listed like its parts.
    const fs::path nested = Folder("nested", {});
    fs::create_directories(nested / "code");
    fs::copy_file(Module("Box"), nested / "code" / "standins.so");
    ASSERT_EQ(HostLibrary::AddActiveFolder(nested), NoError);
    ASSERT_EQ(HostLibrary::Modules().size(), 1u);
    EXPECT_TRUE(HostLibrary::Modules()[0].registered);
    EXPECT_EQ(HostLibrary::Modules()[0].registrations, 1u);
    EXPECT_NE(HostStandIn::Find(U("ModuleBox")), nullptr);
}
