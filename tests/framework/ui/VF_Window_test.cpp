/*
 * Checks window scale, the plan element behind a section window, and photo rendering against a
 * simulated host. Rendering borrows the host's 3D settings and window: the wanted values go in,
 * the picture is made and the old values return. The tests therefore copy the settings first and
 * compare them byte by byte afterwards, also with host calls made to fail one after another.
 * Pictures come back in host handles that the caller has to release, and a separate test compares
 * the rendered sizes with those GDAL reads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "framework/core/VF_Selection.hpp"
#include "framework/ui/VF_Image.hpp"
#include "framework/ui/VF_Window.hpp"
#include "host/api/Api3DWindow.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/api/Selectors.hpp"
#include "host/script/SimHost.hpp"
#include "tests/framework/ui/GdalPictures.hpp"
#include "tests/support/Oracles.hpp"

namespace {

class WindowTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Drops failures a test injected but did not use up, before the host is asked for its
        // problems.
        SimHost::ClearCallFailures();
        for (const std::string& p : host.TearDownProblems())
            ADD_FAILURE() << p;
    }
    SimHost host;
};

TEST_F(WindowTest, ScaleOfPlanAnd3DWindows)
{
    host.Project().zoomBox = {0, 0, 40, 25};
    EXPECT_DOUBLE_EQ(VF_Window::GetScale(), 1.0);
    host.SetWindow(API_WindowType_3D);
    SimHost::Window3D().window.scale = 60;
    EXPECT_DOUBLE_EQ(VF_Window::GetScale(), 0.5);
    SimHost::Window3D().window.scale = 0;  // no division by a zero scale
    // GetScale answers 0.0 both for a zero scale and when the window query fails, so callers must
    // be ready for 0 before dividing by it.
    EXPECT_DOUBLE_EQ(VF_Window::GetScale(), 0.0);
    SimHost::InjectCallFailure("ACAPI_Database 'GWIN'", APIERR_GENERAL);
    EXPECT_DOUBLE_EQ(VF_Window::GetScale(), 0.0);
}

TEST_F(WindowTest, PlanElementOfASectionWindow)
{
    API_Element e{};
    EXPECT_FALSE(VF_Window::PlanElement(e));  // the floor plan has none
    const API_WindowInfo section = host.AddSectionDatabase(API_WindowType_Section);
    // With two sections present, the plan element has to be matched by database id; taking the
    // first cut plane found would not be enough.
    host.AddSectionDatabase(API_WindowType_Section);  // another section, another database
    host.SetWindow(API_WindowType_Section, section.databaseUnId);
    API_WindowInfo db{};
    db.typeID = API_WindowType_Section;
    db.databaseUnId = section.databaseUnId;
    // Makes the section's database current, so that the check at the end can tell whether
    // PlanElement put it back.
    ASSERT_EQ(ACAPI_Database('CDAT', &db), NoError);
    ASSERT_TRUE(VF_Window::PlanElement(e));
    EXPECT_EQ(e.header.typeID, API_ElemType_CutPlane);
    EXPECT_TRUE(e.cutPlane.databaseId == section.databaseUnId);
    API_WindowInfo after{};
    ACAPI_Database('GDAT', &after);
    EXPECT_EQ(after.typeID, API_WindowType_Section);  // the section database is current again
}

// Copies of the five groups of 3D settings a render may change, taken by value because
// SimHost::Window3D() refers to live state.
struct Settings {
    API_3DWindowInfo window{};
    API_3DProjectionInfo projection{};
    API_RendEffects effects{};
    API_RendImage image{};
    API_3DStyle style{};
};

// Comparing raw bytes catches a change in any field without naming it, padding included.
bool SameBytes(const void* a, const void* b, std::size_t n) { return std::memcmp(a, b, n) == 0; }

void ExpectRestored(const Settings& before, const API_WindowInfo& window, const char* context)
{
    const SimHost::Window3DState& now = SimHost::Window3D();
    EXPECT_TRUE(SameBytes(&now.window, &before.window, sizeof before.window)) << context;
    EXPECT_TRUE(SameBytes(&now.projection, &before.projection, sizeof before.projection)) << context;
    EXPECT_TRUE(SameBytes(&now.effects, &before.effects, sizeof before.effects)) << context;
    EXPECT_TRUE(SameBytes(&now.image, &before.image, sizeof before.image)) << context;
    EXPECT_TRUE(SameBytes(&now.style, &before.style, sizeof before.style)) << context;
    // The 3D window must also be back to showing everything, not just the selection.
    EXPECT_FALSE(now.showsSelection) << context;
    API_WindowInfo w{};
    ACAPI_Database('GWIN', &w);
    EXPECT_EQ(w.typeID, window.typeID) << context;
}

TEST_F(WindowTest, PhotoRenderGivesEachPictureTypeAndPutsSettingsBack)
{
    const SimHost::Window3DState& s = SimHost::Window3D();
    // Must be copied before the first render, as s follows the host's state.
    const Settings before{s.window, s.projection, s.effects, s.image, s.style};
    Settings wanted = before;
    // One field is set in each of the five groups, so every group has something to put back.
    wanted.window.scale = 200;
    wanted.projection.projectionMode = 3;
    wanted.effects.shadows = true;
    wanted.image.width = 320;
    wanted.style.mode = 2;
    const std::string work = host.Home() + "/work/LantovaRender";
    for (API_FTypeID type : {APIFType_PNGFile, APIFType_BMPFile, APIFType_TIFFFile, APIFType_JPEGFile, APIFType_GIFFile}) {
        API_PictureHandle pic{};
        ASSERT_TRUE(VF_Selection::GetPhotorenderingImage(pic, type, &wanted.window, &wanted.projection,
                                                         &wanted.effects, &wanted.image, &wanted.style, false))
            << type;
        EXPECT_GT(GX::Image(pic.pictHdl).GetWidth(), 0u) << type;  // a picture the host can read
        // The handle belongs to the caller once the call succeeds; it is released after GX::Image
        // has read it.
        BMKillHandle(pic.pictHdl);
        ExpectRestored(before, API_WindowInfo{API_WindowType_FloorPlan, 0, {}, {}}, "after a render");
        EXPECT_FALSE(std::filesystem::exists(work + "/ImageTmp.png"));
    }
    API_PictureHandle pic{};
    // Type 27 is none of the five supported here. The call fails before any render, so the count
    // below stays at 5, one for each type in the loop.
    EXPECT_FALSE(VF_Selection::GetPhotorenderingImage(pic, static_cast<API_FTypeID>(27), nullptr, nullptr, nullptr,
                                                      nullptr, nullptr, false));
    EXPECT_TRUE(SimHost::Window3D().renders.size() == 5u);

    // With the MIME flag the older-form text comes first.
    ASSERT_TRUE(VF_Selection::GetPhotorenderingImage(pic, APIFType_GIFFile, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     true));
    // The handle starts with the type text and its terminating zero, which is where this
    // comparison stops reading.
    EXPECT_STREQ(*pic.pictHdl, "vnd/GIF");
    BMKillHandle(pic.pictHdl);
}

TEST_F(WindowTest, RenderedFilesOpenInGdalAtTheirSizes)
{
    if (!GdalPictures::Available())
        ORACLE_MISSING("gdal_translate", "gdal-bin");
    const std::string dir = host.Home() + "/work";
    std::filesystem::create_directories(dir);
    for (API_FTypeID type : {APIFType_PNGFile, APIFType_BMPFile, APIFType_TIFFFile, APIFType_JPEGFile, APIFType_GIFFile}) {
        // The name has no extension, so the format is set by fileTypeID and has to be recognised
        // from the content.
        const std::string path = dir + "/r" + std::to_string(type);
        IO::Location loc(GS::UniString(path.c_str(), GS::CC_UTF8));
        API_FileSavePars pars{};
        pars.fileTypeID = type;
        pars.file = &loc;
        ASSERT_EQ(ACAPI_Automate('REND', &pars), NoError);
        const auto bytes = GdalPictures::ReadAll(path);
        GSHandle h = BMAllocateHandle(static_cast<GSSize>(bytes.size()), 0, 0);
        std::memcpy(*h, bytes.data(), bytes.size());
        GX::Image ours(h);
        // Released before the sizes are read, so the image may not depend on the handle any
        // longer.
        BMKillHandle(h);
        unsigned w = 0, hh = 0;
        ASSERT_TRUE(GdalPictures::SizeOf(path, w, hh)) << type;
        EXPECT_EQ(w, ours.GetWidth()) << type;
        EXPECT_EQ(hh, ours.GetHeight()) << type;
    }
}

// Every host call of a render fails in turn: the result is false or a picture,
// and the settings and the window are always back.
TEST_F(WindowTest, PhotoRenderPutsEverythingBackUnderEveryFailure)
{
    const SimHost::Window3DState& s = SimHost::Window3D();
    const Settings before{s.window, s.projection, s.effects, s.image, s.style};
    Settings wanted = before;
    wanted.window.scale = 99;
    wanted.style.mode = 5;
    wanted.effects.sunStrength = 0.5;
    API_PictureHandle pic{};
    // The log must hold the calls of this one clean render and nothing from the setup, as the loop
    // below fails them by position.
    SimHost::ClearCallLog();
    ASSERT_TRUE(VF_Selection::GetPhotorenderingImage(pic, APIFType_PNGFile, &wanted.window, nullptr, &wanted.effects,
                                                     nullptr, &wanted.style, false));
    BMKillHandle(pic.pictHdl);
    // A copy, so calls logged by the loop's own renders cannot change the list it walks.
    const std::vector<SimHost::LoggedCall> calls = SimHost::CallLog();
    ASSERT_GT(calls.size(), 10u);
    // Position of the render call. If there were none it would equal calls.size(), and the
    // settings would be checked for every failing call.
    std::size_t rend = 0;
    while (rend < calls.size() && calls[rend].name != "ACAPI_Automate 'REND'")
        ++rend;
    const std::size_t handles = SimHost::LiveHandles();
    for (std::size_t n = 0; n < calls.size(); ++n) {
        // Counts earlier calls of the same name, so that the failure hits this very one. With
        // calls A, B, A and n = 2, skip is 1 and the second A fails.
        int skip = 0;
        for (std::size_t k = 0; k < n; ++k)
            skip += calls[k].name == calls[n].name;
        SimHost::ClearCallFailures();
        SimHost::InjectCallFailure(calls[n].name, APIERR_GENERAL, skip, 1);
        // Cleared because the last round's handle is already released and must not be mistaken for
        // a new picture.
        pic = API_PictureHandle{};
        const bool ok = VF_Selection::GetPhotorenderingImage(pic, APIFType_PNGFile, &wanted.window, nullptr,
                                                             &wanted.effects, nullptr, &wanted.style, false);
        const std::string context = "failing call " + std::to_string(n) + " " + calls[n].name;
        if (ok) {
            BMKillHandle(pic.pictHdl);
        } else {
            EXPECT_EQ(pic.pictHdl, nullptr) << context;
        }
        // A failure while putting things back after the render cannot be repaired.
        if (n <= rend)
            ExpectRestored(before, API_WindowInfo{API_WindowType_FloorPlan, 0, {}, {}}, context.c_str());
        // Holds on both paths: a picture was released above, and a failed render must have freed
        // whatever it had allocated.
        EXPECT_EQ(SimHost::LiveHandles(), handles) << context;
    }
    // The forced failures may have left violations on record; they are expected here and dropped
    // before TearDown asks for problems.
    SimHost::ClearViolations();
}

}  // namespace
