// The importer base: the file-name test of the file dialog, progress phases,
// and survey-point creation (offset, clip window, own numbering across
// 99999, one undo step, a failing creation).
#include "import/base/BaseFile.hpp"

#include "host/api/Progress.hpp"
#include "host/api/types/CallLog.hpp"
#include "tests/import/ImportFixture.hpp"

using namespace HostScript;

namespace {

TEST(ImportBase, ExtensionsOfChosenFiles)
{
    // Letter case is ignored, only what follows the last dot counts, and that dot must be in the
    // file name: /old.data/survey has no extension although its folder has a dot.
    struct Case {
        const char* path;
        bool ok;
    } cases[] = {
        {"/data/survey.TXT", true},   {"/data/survey.txt", true},    {"/data/survey.txt.bak", false},
        {"/data/survey", false},      {"/old.data/survey", false},   {"/data/survey.", false},
        {"/data/x.asc", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaseFileCls::HasExtension(VF_String(c.path, VF_String::EncUTF8), "TXT"), c.ok) << c.path;
}

TEST(ImportBase, PhasesOfAHundredThousand)
{
    // Full phases come first and the rest last: 250000 is two of 100000 and one of 50000. An exact
    // multiple leaves no empty phase at the end, and zero steps give no phase at all.
    EXPECT_EQ(PhaseSteps(250000, 100000), (std::vector<int>{100000, 100000, 50000}));
    EXPECT_EQ(PhaseSteps(200000, 100000), (std::vector<int>{100000, 100000}));
    EXPECT_TRUE(PhaseSteps(0, 100000).empty());
}

class ImportBaseTest : public ImportFixture {};

// Three points with their codes and comments in `texts`.
std::vector<ImportPoint> Three(ImportTexts& texts)
{
    texts.Clear();
    // A point holds what Add returns rather than the text, so the same ImportTexts has to be
    // handed over together with the points.
    const auto point = [&](double x, double y, double z, const char* code, const char* comment) {
        return ImportPoint{x, y, z, texts.Add(code), texts.Add(comment)};
    };
    return {point(100, 200, 1.5, "A", "first"), point(110, 205, 2.5, "B", ""), point(130, 230, 3.5, "C", "x")};
}

TEST_F(ImportBaseTest, PointsLandAtTheirCoordinatesLessTheOffsetWithTheirCodes)
{
    BaseFileCls importer;
    importer.pointData.Default();
    importer.pointData.pen = 7;
    // The offset is taken from x and y but not from z: the second point, (110, 205, 2.5), lands at
    // (10, 5, 2.5).
    gOffset = {100, 200};
    ImportTexts texts;
    ASSERT_TRUE(CreateSurveyPoints(importer, Three(texts), texts, false));
    const auto made = Points();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_DOUBLE_EQ(made[1].x, 10);
    EXPECT_DOUBLE_EQ(made[1].y, 5);
    EXPECT_DOUBLE_EQ(made[1].z, 2.5);
    EXPECT_EQ(made[0].code, "A");
    EXPECT_EQ(made[0].comment, "first");
    EXPECT_EQ(made[2].pen, 7);
    // The pen was set on the local importer alone; an import hands its point settings on to gMain.
    EXPECT_EQ(gMain.pointData.pen, 7);
    // One progress phase named with its count.
    EXPECT_EQ(HostProgress::Current().phases.size(), 1u);
    EXPECT_EQ(HostProgress::Current().phases[0].steps, 3);
    EXPECT_FALSE(HostProgress::Current().open);
    // One undo removes the whole import.
    EXPECT_EQ(Host().Undo(), NoError);
    EXPECT_TRUE(Points().empty());
}

TEST_F(ImportBaseTest, ClipWindowKeepsItsBordersAndOwnNumberingWrapsAt100000)
{
    BaseFileCls importer;
    importer.pointData.Default();
    importer.pointData.codePrefix = VF_String("P", VF_String::EncASCII);
    // Two numbers below the wrap, so that three kept points cross it: 99998, 99999, then 0, which
    // leaves 1 as the next number.
    importer.pointData.codeNumber = 99998;
    importer.clipOn = true;
    // The window is given as least x, least y, greatest x, greatest y. The first point lies on its
    // lower corner and is kept too; the third, (130, 230), is outside.
    importer.clip[0] = 100;
    importer.clip[1] = 200;
    importer.clip[2] = 110;
    importer.clip[3] = 205;  // the second point lies on the corner
    ImportTexts texts;
    std::vector<ImportPoint> pts = Three(texts);
    pts.push_back({105, 201, 0, texts.Add("D"), 0});
    // With true as the last argument the points' own codes are replaced by prefix and number. The
    // clipped point uses up no number, so D, the fourth in the list, becomes P0.
    ASSERT_TRUE(CreateSurveyPoints(importer, pts, texts, true));
    const auto made = Points();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].code, "P99998");
    EXPECT_EQ(made[1].code, "P99999");
    EXPECT_EQ(made[2].code, "P0");
    EXPECT_EQ(gMain.pointData.codeNumber, 1);
    EXPECT_EQ(Text(gMain.pointData.codePrefix), "P");
}

TEST_F(ImportBaseTest, AFailedCreationEndsThePhaseAndReportsFailure)
{
    BaseFileCls importer;
    importer.pointData.Default();
    // One creation passes and the next one fails. The injection is then used up, so a loop that
    // went on would create the third point and leave two instead of one.
    HostCalls::InjectFailure("ACAPI_Element_Create", APIERR_GENERAL, 1, 1);
    ImportTexts texts;
    EXPECT_FALSE(CreateSurveyPoints(importer, Three(texts), texts, false));
    EXPECT_EQ(Points().size(), 1u);
    // The point made before the failure stays in the project, but as an undo step of its own that
    // takes it away.
    EXPECT_EQ(Host().Undo(), NoError);
    EXPECT_TRUE(Points().empty());
}

TEST_F(ImportBaseTest, NothingToCreateSucceedsAndClearsTheCreatingFlag)
{
    BaseFileCls importer;
    EXPECT_TRUE(CreateSurveyPoints(importer, {}, ImportTexts(), false));
    // The flag must be down again on the path without points as well, where no element is created.
    EXPECT_FALSE(static_cast<bool>(gIsCreating));
}

}  // namespace
