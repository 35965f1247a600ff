// The importer base: the file-name test of the file dialog, progress phases,
// and survey-point creation (offset, clip window, own numbering across
// 99999, one undo step, a failing creation).
#include "addon/3_import/base/BaseFile.hpp"

#include "host/api/Progress.hpp"
#include "host/types/CallLog.hpp"
#include "tests/addon/3_import/ImportFixture.hpp"

#include <algorithm>
#include <cmath>
#include <random>

using namespace HostScript;

namespace {

// Case is ignored, only the text after the last dot counts, and that dot must be in the file name
// itself: "/old.data/survey" has none, and "/data/survey." has nothing after it.
TEST(ImportBase, ExtensionsOfChosenFiles)
{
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
    // 250000 is split into two full phases and the 50000 left over, while an exact multiple gets
    // no empty phase at its end. The parentheses around the vector are needed because the macro
    // would otherwise split its arguments at the commas.
    EXPECT_EQ(PhaseSteps(250000, 100000), (std::vector<int>{100000, 100000, 50000}));
    EXPECT_EQ(PhaseSteps(200000, 100000), (std::vector<int>{100000, 100000}));
    EXPECT_TRUE(PhaseSteps(0, 100000).empty());
}

// The near filter as written down: each chunk sorted by X, then code text,
// then file order, and each point compared with every point kept before it;
// the kept points of several chunks filtered once more together.
std::vector<ImportPoint> PlainFilter(std::vector<ImportPoint> pts, const std::vector<std::size_t>& ends,
                                     const ImportTexts& texts, double d)
{
    // One greedy pass over a single chunk. A dropped point drops no others: with d = 0.1 and equal
    // Y, X values 0, 0.08 and 0.16 leave 0 and 0.16, as 0.08 is gone before 0.16 is compared.
    const auto run = [&](std::vector<ImportPoint> in) {
        std::vector<std::size_t> order(in.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        // The stable sort supplies the last rule, file order, for points alike in X and code.
        // Since 0 and -0 compare equal, they tie here and the code decides.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            if (in[a].x != in[b].x)
                return in[a].x < in[b].x;
            return texts.Get(in[a].code) < texts.Get(in[b].code);
        });
        std::vector<ImportPoint> kept;
        for (std::size_t k : order) {
            const ImportPoint& p = in[k];
            // The neighbourhood is a square with its border included, not a circle: both
            // differences have to be at most d.
            if (std::none_of(kept.begin(), kept.end(), [&](const ImportPoint& q) {
                    return std::fabs(p.x - q.x) <= d && std::fabs(p.y - q.y) <= d;
                }))
                kept.push_back(p);
        }
        return kept;
    };
    std::vector<ImportPoint> all;
    std::size_t first = 0;
    // Each entry of ends is one past the last point of its chunk, and the next chunk starts there.
    for (std::size_t end : ends) {
        const auto kept = run(std::vector<ImportPoint>(pts.begin() + first, pts.begin() + end));
        all.insert(all.end(), kept.begin(), kept.end());
        first = end;
    }
    // Points of different chunks have not met yet: 0 and 0.05 with d = 0.1 both survive in chunks
    // of their own, and the second pass drops one. With a single chunk there is nothing left to
    // compare.
    return ends.size() >= 2 ? run(all) : all;
}

// Points on a coarse lattice with jitter, so that X ties, codes that differ
// only by number, -0, negative and large coordinates all occur.
TEST(ImportBase, NearFilterKeepsWhatComparingEveryKeptPointKeeps)
{
    std::mt19937 random(18);
    ImportTexts texts;
    const ImportTexts::Id codes[] = {0, texts.Add("B"), texts.Add("A"), texts.Add("B"), texts.Add("AA")};
    struct Case {
        // The last two cases are the extremes: 1e-7 removes practically only coinciding points,
        // while 1e6 exceeds the whole extent of about 18, so a single point remains.
        double origin, step, d;
        std::size_t count, chunk;
    } cases[] = {
        {0, 0.05, 0.1, 3000, 3000},     {-1.0, 0.05, 0.1, 3000, 700}, {6.5e6, 0.25, 0.25, 2500, 1000},
        {-50, 1.0, 3.0, 2000, 333},     {0, 0.5, 1e-7, 1500, 1500},   {0, 0.3, 1e6, 500, 100},
    };
    for (const Case& c : cases) {
        LargeVector<ImportPoint> pts;
        for (std::size_t k = 0; k < c.count; ++k) {
            // About one point in four is shifted in X, by -0.05 to 0.0499; Y stays on the lattice.
            const double jitter = random() % 4 == 0 ? (static_cast<double>(random() % 1000) - 500) * 1e-4 : 0;
            double x = c.origin + static_cast<double>(random() % 60) * c.step + jitter;
            const double y = c.origin + static_cast<double>(random() % 60) * c.step;
            if (x == 0 && random() % 2 == 0)
                x = -0.0;
            // Z carries the index of the point, so the comparison at the end also shows which of
            // several points at the same place was kept.
            pts.push_back({x, y, static_cast<double>(k), codes[random() % 5], 0});
        }
        const std::vector<std::size_t> ends = EvenChunks(pts.size(), c.chunk);
        // The expected result is taken from a copy first, because FilterNear changes pts in place.
        const auto want = PlainFilter(std::vector<ImportPoint>(pts.begin(), pts.end()), ends, texts, c.d);
        FilterNear(pts, ends, texts, c.d, {});
        ASSERT_EQ(pts.size(), want.size()) << c.origin << " " << c.d << " " << c.chunk;
        for (std::size_t k = 0; k < want.size(); ++k)
            ASSERT_TRUE(pts[k].x == want[k].x && pts[k].y == want[k].y && pts[k].z == want[k].z) << k;
    }
}

class ImportBaseTest : public ImportFixture {};

// Three points with their codes and comments in `texts`.
std::vector<ImportPoint> Three(ImportTexts& texts)
{
    // The ids in the points refer to this store, so the same texts object must be handed to
    // CreateSurveyPoints along with them.
    texts.Clear();
    const auto point = [&](double x, double y, double z, const char* code, const char* comment) {
        return ImportPoint{x, y, z, texts.Add(code), texts.Add(comment)};
    };
    return {point(100, 200, 1.5, "A", "first"), point(110, 205, 2.5, "B", ""), point(130, 230, 3.5, "C", "x")};
}

// The offset is subtracted from X and Y only: 110 - 100 = 10 and 205 - 200 = 5, while the height
// stays 2.5. The importer's pen reaches both the points made and gMain's own settings.
TEST_F(ImportBaseTest, PointsLandAtTheirCoordinatesLessTheOffsetWithTheirCodes)
{
    BaseFileCls importer;
    importer.pointData.Default();
    importer.pointData.pen = 7;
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
    EXPECT_EQ(gMain.pointData.pen, 7);
    // One progress phase named with its count.
    EXPECT_EQ(HostProgress::Current().phases.size(), 1u);
    EXPECT_EQ(HostProgress::Current().phases[0].steps, 3);
    EXPECT_FALSE(HostProgress::Current().open);
    // One undo removes the whole import.
    EXPECT_EQ(Host().Undo(), NoError);
    EXPECT_TRUE(Points().empty());
}

// The window is given as least X, least Y, greatest X, greatest Y. Of the four points (130, 230)
// lies outside and uses up no number, so the other three get 99998, 99999 and, past the limit, 0.
// Their codes from the file are replaced because the last argument is true, and gMain keeps 1 as
// the next number.
TEST_F(ImportBaseTest, ClipWindowKeepsItsBordersAndOwnNumberingWrapsAt100000)
{
    BaseFileCls importer;
    importer.pointData.Default();
    importer.pointData.codePrefix = VF_String("P", VF_String::EncASCII);
    importer.pointData.codeNumber = 99998;
    importer.clipOn = true;
    importer.clip[0] = 100;
    importer.clip[1] = 200;
    importer.clip[2] = 110;
    importer.clip[3] = 205;  // the second point lies on the corner
    ImportTexts texts;
    std::vector<ImportPoint> pts = Three(texts);
    pts.push_back({105, 201, 0, texts.Add("D"), 0});
    ASSERT_TRUE(CreateSurveyPoints(importer, pts, texts, true));
    const auto made = Points();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].code, "P99998");
    EXPECT_EQ(made[1].code, "P99999");
    EXPECT_EQ(made[2].code, "P0");
    EXPECT_EQ(gMain.pointData.codeNumber, 1);
    EXPECT_EQ(Text(gMain.pointData.codePrefix), "P");
}

// The injected error lets one point through before creation fails. That point remains in the
// project until the undo, which shows that the partial import is still one undo step.
TEST_F(ImportBaseTest, AFailedCreationEndsThePhaseAndReportsFailure)
{
    BaseFileCls importer;
    importer.pointData.Default();
    HostCalls::InjectFailure("ACAPI_Element_Create", APIERR_GENERAL, 1, 1);
    ImportTexts texts;
    EXPECT_FALSE(CreateSurveyPoints(importer, Three(texts), texts, false));
    EXPECT_EQ(Points().size(), 1u);
    EXPECT_EQ(Host().Undo(), NoError);
    EXPECT_TRUE(Points().empty());
}

// The flag has to be off again even when there are no points; left on, it would mark later work in
// the host as the add-on's own creation.
TEST_F(ImportBaseTest, NothingToCreateSucceedsAndClearsTheCreatingFlag)
{
    BaseFileCls importer;
    EXPECT_TRUE(CreateSurveyPoints(importer, {}, ImportTexts(), false));
    EXPECT_FALSE(static_cast<bool>(gIsCreating));
}

}  // namespace
