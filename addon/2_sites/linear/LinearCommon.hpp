// What the linear site tools besides the road share: the side the user
// points to, the story's level, the operators layer made usable while parts
// are placed on it, a placed part's frame (its local node lists to the plan
// and back), the level-across rule of a band laid on one reference edge,
// and the prepared object element of a part with its parameters.
#pragma once

#include <cstdint>
#include <functional>

#include "addon/2_sites/base/SiteSteps.hpp"
#include "framework/core/VF_CoordLong.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "framework/core/VF_Attribute.hpp"
#include "host/api/GraphicInput.hpp"
#include "host/types/ApiElements.hpp"

namespace Linear {

using SiteSteps::kNoStoryLevel;
using SiteSteps::StoryLevel;
using SiteSteps::Undoable;

// True when q lies to the left of the directed line p0 -> p1 (cross product
// above 0); a point on the line is on the right.
bool LeftOf(const API_Coord& p0, const API_Coord& p1, const API_Coord& q);

// Asks for one point with the side prompt and the arrow feedback from the
// first segment of `nodes`: 1 a point was given (`left` set), 0 the user
// cancelled, -1 the input failed otherwise.
int AskSide(const VF_List<VF_CoordLong>& nodes, bool& left);

// The arrow feedback of a side pick, for any tool that asks for a side: after
// ArmSideArrow(first segment), SideArrow as the point input's rubber-line
// callback draws an arrow from the segment's first node across it towards the
// cursor (shaft to 1.1 u, head 0.4 u wide, tip at 1.5 u; u is 0.025 of the
// zoom's width).
void ArmSideArrow(API_Coord p0, API_Coord p1);
void SideArrow(const API_RubberLineInfo* info);

using SiteSteps::OperatorsLayerScope;

// A placed part's node lists between its frame and the plan: to the plan,
// x negated when mirrored, turned by its angle, moved by its position; back
// to its frame the other way round.
void ToPlan(const API_Element& part, VF_List<VF_Coord3DLong>& nodes);
void ToLocal(const API_Element& part, VF_List<VF_Coord3DLong>& nodes);

// A band level across its width: every node of `other` takes the height of
// the reference edge at the node's projection onto it (the nearest point of
// the reference polyline in plan). Nodes pair by place, not by index, so
// edges of different node counts stay level across.
void LevelAcross(const VF_List<VF_Coord3DLong>& reference, VF_List<VF_Coord3DLong>& other);

}  // namespace Linear
