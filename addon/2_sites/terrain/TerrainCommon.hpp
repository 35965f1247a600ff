// What the terrain commands share: the current story, the undo step's name,
// the survey points of the project with their levels, and the test whether a
// picked neighbour is a survey point.
#pragma once

#include "addon/2_sites/base/SiteSteps.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/core/VF_String.hpp"
#include "host/types/ApiElements.hpp"

#include <cstddef>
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
using SiteSteps::Undoable;

// Runs `make` as one undoable step that the host rolls back when it fails;
// a failure shows alert 43 at once. True when the element was made.
bool MakeInStep(const std::function<bool()>& make);

// True when any of the change flags is set.
template <std::size_t N>
bool AnySet(const unsigned char (&flags)[N])
{
    for (unsigned char f : flags)
        if (f != 0)
            return true;
    return false;
}

// The settings dialog of a command object: OK takes the dialog's change
// flags; the extra button goes on with the record as it was; Cancel answers
// true (stop).
template <class Dlg, class Record, std::size_t N>
bool RunSettingsDialog(Record& record, unsigned char (&changes)[N])
{
    Dlg dlg;
    const Record before = record;
    if (dlg.ShowDialog(&record)) {
        for (std::size_t i = 0; i < N; ++i)
            changes[i] = dlg.changes.flag[i];
        return false;
    }
    if (dlg.base.extraButton) {
        record = before;
        return false;
    }
    return true;
}

struct SurveyPoint {
    API_Coord pos;
    double level;
    API_Guid guid;
    std::int16_t story;
    bool onPlan = false;    // on a shown layer of the current story
    bool readable = true;   // its record reads whole (else level 0)
};
// A survey point as the terrain's lists hold it: its plan position and level.
struct PointLevel {
    double x, y, level;
};
// The survey points of the current database in the host's order; with
// `planFilters` only those on a shown layer of the current story.
bool SurveyPoints(std::vector<SurveyPoint>& out, bool planFilters);
// Every hotspot tagged as a survey point, in one pass over the project: also
// those whose record does not read whole (`readable` false, level 0), each
// marked whether it lies on the plan. A command that needs several views of
// the points reads them once through this.
void AllSurveyPoints(std::vector<SurveyPoint>& out);
// The same points, compactly: position and level of each, and in `onPlan`
// whether it lies on a shown layer of the current story. A command that reads
// every survey point of a large site holds half the bytes this way.
void AllSurveyPoints(std::vector<PointLevel>& out, std::vector<bool>& onPlan);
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
