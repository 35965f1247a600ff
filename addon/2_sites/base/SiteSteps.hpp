// The steps every site object's command takes the same way, kept once so
// that a mend reaches every kind: the level of a story, making a story
// current, and saying why nothing was made.
#pragma once

#include <cstdint>

namespace SiteSteps {

// Stands for the level of a story the host's list does not hold.
constexpr double kNoStoryLevel = 1.79769313486231e308;

// The level of the story with that index; false (and kNoStoryLevel) when the
// list cannot be read or holds no such story. A caller that gets false must
// not place anything from the level: it would stand at the end of the
// number range.
bool StoryLevel(std::int16_t floor, double& level);
// Makes the story current; false when the host refuses.
bool GoToStory(std::int16_t floor);

// Writes string `index` of the alert texts into the report window: why a
// command that ends without an error made nothing.
void ReportWhy(long index);
// The texts ReportWhy writes when a sidewalk or a plateau is asked for
// from a selection while the project holds no terrain.
constexpr long kNoTerrainSidewalk = 78, kNoTerrainPlateau = 79;

}  // namespace SiteSteps
