// What the terrain commands share: the current story, the undo step's name,
// the survey points of the project with their levels, and the test whether a
// picked neighbour is a survey point.
#pragma once

#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/api/types/ApiElements.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace TerrainCommon {

// The string lists of prompts, progress titles, undo names and messages.
constexpr short kPrompts = 32530;
constexpr short kProgress = 32540;
constexpr short kUndoNames = 32560;
constexpr short kMessages = 32580;

// String `index` of the localized list `list` in the interface language.
VF_String Text(short list, long index);

// The current story index and its level; false when the host cannot say or
// the story list has no entry for it.
bool CurrentStory(std::int16_t& story, double* level = nullptr);
// Runs the body as one undoable step named by string 2 of the undo list.
GSErrCode Undoable(const std::function<GSErrCode()>& body);

struct SurveyPoint {
    API_Coord pos;
    double level;
    API_Guid guid;
    std::int16_t story;
};
// The survey points of the current database in the host's order; with
// `planFilters` only those on a shown layer of the current story.
bool SurveyPoints(std::vector<SurveyPoint>& out, bool planFilters);
// The first survey point within 1e-7 of the position in x and y, or null.
const SurveyPoint* PointAt(const std::vector<SurveyPoint>& points, double x, double y);
// True when the picked neighbour is a hotspot that carries the survey-point record.
bool IsSurveyPointNeig(const API_Neig& neig);
bool IsHotspotNeig(const API_Neig& neig);

inline bool SamePlan(double ax, double ay, double bx, double by, double tol = 1e-7)
{
    const double dx = ax - bx, dy = ay - by;
    return dx < tol && dx > -tol && dy < tol && dy > -tol;
}

}  // namespace TerrainCommon
