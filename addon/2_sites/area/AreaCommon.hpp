// What the plateau, retaining-wall and wall tools share: the level of a
// story, a placed part's template from the object defaults and its library
// part's parameters, and the way a part's own node coordinates turn into plan
// coordinates and back (mirror, then turn, then move).
#pragma once

#include "framework/core/VF_CoordLong.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiElements.hpp"

#include <cstdint>
#include <functional>

namespace AreaCommon {

// The level of the story with that index; false when the host's story list
// cannot be read or holds no such story (the command then fails: a part
// placed at a made-up level would stand nowhere near the terrain).
bool StoryLevel(std::int16_t index, double& level);

// The object tool's defaults with the library part's own parameters in the
// memo (which the caller disposes); false when either is missing.
bool PartTemplate(long libIndex, API_Element& element, API_ElementMemo& memo);

// The element ID text of a placed element, read from its memo.
bool ElementID(const API_Guid& guid, VF_String& id);
// Replaces the memo's element ID text.
void SetMemoID(API_ElementMemo& memo, const VF_String& id);

// Part coordinates to plan coordinates and back, for a placed object that
// may be turned and mirrored.
API_Coord ToPlan(const API_Element& part, API_Coord local);
API_Coord ToPart(const API_Element& part, API_Coord plan);

// Runs the body as one undoable step named as every site tool names its own.
GSErrCode Undoable(const std::function<GSErrCode()>& body);

}  // namespace AreaCommon
