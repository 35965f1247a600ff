// The shapefile import command driven by the scripted user: the choice, the
// file, the terrain options with their window page, and what lands in the
// project.
#include "addon/3_import/shape/ShapeTerrain.hpp"

#include "addon/3_import/shape/ShapeDlg.hpp"
#include "host/answers/Answers.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/DialogManager.hpp"
#include "tests/addon/3_import/ShapeFixture.hpp"

using namespace HostScript;

namespace {

class ShapeImportTest : public ShapeFixture {
protected:
    std::string Masspntz() { return CopySample("shapelib", "masspntz"); }
};

constexpr short kPage = 32573;

TEST_F(ShapeImportTest, TerrainDataFromMasspntzGivesEveryPoint)
{
    ExpectDialog(32530, {Act::Click(5)});
    ExpectFiles({Masspntz()});
    ExpectDialog(32572, {Act::TypeReal(7, 0.0), Act::Click(1)});
    gMain.ImportSHAPE();
    const auto points = Points();
    ASSERT_EQ(points.size(), 815u);
    EXPECT_TRUE(Lines().empty());
    // OK without touching the origin: the offset is 0, 0.
    EXPECT_DOUBLE_EQ(gOffset.x, 0.0);
    EXPECT_GT(points[0].x, 6294340.0);
    // One undo removes the whole import.
    EXPECT_EQ(Host().Undo(), NoError);
    EXPECT_TRUE(Points().empty());
}

TEST_F(ShapeImportTest, OriginAndClipWindowFromTheWindowPage)
{
    ExpectDialog(32530, {Act::Click(5)});
    ExpectFiles({Masspntz()});
    ExpectDialog(32572,
                 {Act::TypeReal(7, 0.0), Act::Run([](short) {
                      // The page is a dialog of its own: the user types into it.
                      HostDialogs::TypeReal(kPage, 16, 100.0);  // x min shown as 100
                      HostDialogs::TypeReal(kPage, 19, 0.0);
                      HostDialogs::Toggle(kPage, 12);  // clip on
                      EXPECT_TRUE(DGIsItemVisible(kPage, 17));
                      EXPECT_FALSE(DGIsItemVisible(kPage, 16));
                      // A y min typed above the y max swaps them; an x max beyond
                      // the data is pulled back to its edge.
                      HostDialogs::TypeReal(kPage, 20, 600.0);
                      HostDialogs::TypeReal(kPage, 26, 0.0);
                      EXPECT_DOUBLE_EQ(DGGetItemValDouble(kPage, 20), 0.0);
                      EXPECT_DOUBLE_EQ(DGGetItemValDouble(kPage, 26), 600.0);
                      HostDialogs::TypeReal(kPage, 17, 100.0);
                      HostDialogs::TypeReal(kPage, 23, 1e9);
                      EXPECT_DOUBLE_EQ(DGGetItemValDouble(kPage, 23), DGGetItemValDouble(kPage, 22));
                  }),
                  Act::Click(1)});
    gMain.ImportSHAPE();
    EXPECT_NEAR(gOffset.x, 6294340.12 - 100.0, 1e-6);
    EXPECT_NEAR(gOffset.y, 1978439.78, 1e-6);
    const auto points = Points();
    ASSERT_FALSE(points.empty());
    EXPECT_LT(points.size(), 815u);
    for (const auto& p : points) {
        EXPECT_GE(p.x, 100.0 - 1e-6);
        EXPECT_LE(p.y, 600.0 + 1e-6);
    }
}

TEST_F(ShapeImportTest, ChoicesCancelAndOptionRules)
{
    // Cancel: nothing at all.
    ExpectDialog(32530, {Act::Click(2)});
    gMain.ImportSHAPE();
    // Objects: the file dialog follows; cancelling it ends the import.
    Load();
    ExpectDialog(32530, {Act::Click(6)});
    ExpectFilesCancel();
    gMain.ImportSHAPE();
    // Options: the distance filter clears the break-line box; Cancel imports nothing.
    ExpectDialog(32530, {Act::Click(5)});
    ExpectFiles({Masspntz()});
    ExpectDialog(32572, {Act::Toggle(8), Act::Toggle(9), Act::Run([](short d) {
                             EXPECT_EQ(DGGetItemValLong(d, 8), 0);
                             // masspntz's table has no number with decimals.
                             EXPECT_EQ(DGPopUpGetItemCount(d, 11), 1);
                             EXPECT_EQ(DGPopUpGetItemText(d, 11, 1).ToCStr(GS::CC_UTF8), std::string("----"));
                         }),
                         Act::Click(2)});
    gMain.ImportSHAPE();
    EXPECT_TRUE(Points().empty());
}

}  // namespace
