#include "framework/core/VF_Database.hpp"
#include "tests/framework/core/ProjectFixture.hpp"

#include <cstdint>

namespace {

class VFDatabaseTest : public ProjectFixture {};

// Stories whose indices leave gaps: the list holds fewer entries than its
// ends span, and a lookup must neither read past it nor miss the last story.
TEST_F(VFDatabaseTest, StoryLevelFindsStoriesOfAListWithGapsAndLeavesTheLevelForOthers)
{
    Host().AddStory(5, 12.5, "Roof");
    Host().AddStory(-3, -9.0, "Cellar");
    const struct {
        std::int16_t floor;
        bool found;
        double level;
    } cases[] = {
        {-3, true, -9.0}, {0, true, 0.0}, {5, true, 12.5}, {2, false, 77.0}, {6, false, 77.0}, {-4, false, 77.0},
    };
    for (const auto& c : cases) {
        double level = 77.0;
        EXPECT_EQ(VF_Database::StoryLevel(c.floor, level), c.found) << c.floor;
        EXPECT_EQ(level, c.level) << c.floor;
    }
}

TEST_F(VFDatabaseTest, StoryLevelFailsWhenTheHostCannotListTheStories)
{
    SimHost::InjectCallFailure("ACAPI_Environment 'GSTO'", APIERR_GENERAL);
    double level = 77.0;
    EXPECT_FALSE(VF_Database::StoryLevel(0, level));
    EXPECT_EQ(level, 77.0);
}

}  // namespace
