// What the tools that place things on the terrain without tagging them share:
// a story's level, making a story current, and the C names of the texts
// they show.
#pragma once

#include <cstdint>

namespace PlacedCommon {

// A level that stands for a story the story list does not hold.
constexpr double kNoStoryLevel = 1.79769313486231e308;

// The level of the story with that index; kNoStoryLevel when the list cannot
// be read or holds no such story.
double StoryLevel(std::int16_t index);
// Makes the story current; false when the host refuses.
bool GoToStory(std::int16_t index);

}  // namespace PlacedCommon
