/*
 * Gives the terrain commands their localized texts, undo steps, current story and survey points.
 * AllSurveyPoints makes one pass over the tagged hotspots and notes for each whether the plan
 * shows it; SurveyPoints then thins that list without asking the host again. MakeInStep builds on
 * Undoable, which takes its name through Text, so the language must be set before a step is run.
 */
#include "terrain/TerrainCommon.hpp"

#include "addon/EntityScan.hpp"
#include "addon/Errors.hpp"
#include "addon/UserData.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/api/types/ApiAttributes.hpp"
#include "host/api/types/ApiDatabase.hpp"
#include "host/gsroot/Memory.hpp"

#include <cstring>
#include <unordered_map>

namespace TerrainCommon {

VF_String Text(short list, long index)
{
    // Each language has its own list, found by adding its number to the base: with language 2, the
    // undo names at 32560 are read from 32562.
    return VF_Resource_GetString(static_cast<short>(list + gVF_Language), index);
}

bool CurrentStory(std::int16_t& story, double* level)
{
    API_StoryInfo info;
    std::memset(&info, 0, sizeof info);
    const GSErrCode err = ACAPI_Environment('GSTO', &info);
    bool found = false;
    if (err == NoError && info.data != nullptr) {
        // Stories may start below zero: from -1 to 3 there are 5 entries. The entry is found by
        // comparing its index, not by computing its place; without a match, story and level keep
        // the caller's values.
        const long n = info.lastStory - info.firstStory + 1;
        for (long i = 0; i < n && !found; ++i)
            if ((*info.data)[i].index == info.actStory) {
                story = info.actStory;
                if (level != nullptr)
                    *level = (*info.data)[i].level;
                found = true;
            }
    }
    // The handle belongs to this function and is freed on every path, also when the call reported
    // an error.
    if (info.data != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle>(info.data));
    return found;
}

GSErrCode Undoable(const std::function<GSErrCode()>& body)
{
    return ACAPI_CallUndoableCommand(VF_ToUniString(Text(kUndoNames, 2)), body);
}

bool MakeInStep(const std::function<bool()>& make)
{
    bool made = false;
    Undoable([&] {
        made = make();
        // The error code tells the host that the step failed, while made carries the result out of
        // the lambda. It starts as false, so a body that is never run counts as a failure too.
        return made ? NoError : APIERR_GENERAL;
    });
    // Reported after the undoable call has returned, not from inside the step.
    if (!made)
        Errors(kErrOperation);
    return made;
}

void AllSurveyPoints(std::vector<SurveyPoint>& out)
{
    out.clear();
    // The plan filters (a shown layer, the current story) decided once per
    // layer and story rather than asked of the host for every point.
    std::int16_t story = 0;
    const bool storyKnown = CurrentStory(story);
    std::unordered_map<std::int32_t, bool> shown;
    auto layerShown = [&](std::int32_t layer) {
        auto it = shown.find(layer);
        if (it != shown.end())
            return it->second;
        API_Attribute attr;
        std::memset(&attr, 0, sizeof attr);
        attr.header.typeID = API_AttrType_Layer;
        attr.header.index = layer;
        // A layer that cannot be read counts as hidden, and that answer is remembered as well.
        const bool visible = ACAPI_Attribute_Get(&attr) == NoError && (attr.header.flags & APILay_Hidden) == 0;
        return shown[layer] = visible;
    };
    ForEachElementWithUserData(
        API_ElemType_Hotspot,
        [&](API_Element& e, const API_UserData& record) {
            double level = 0;
            if (!UserData::ReadPointLevel(record, level))
                return true;
            SurveyPoint p{e.hotspot.pos, level, e.header.guid, e.header.floorInd};
            // With an unknown current story no point is on the plan, whatever its layer.
            p.onPlan = storyKnown && e.header.floorInd == story && layerShown(e.header.layer);
            out.push_back(p);
            // The hotspot count is an upper bound for the points, as those without a readable
            // level are skipped.
            return true;
        },
        0, [&](std::size_t hotspots) { out.reserve(hotspots); });
}

bool SurveyPoints(std::vector<SurveyPoint>& out, bool planFilters)
{
    AllSurveyPoints(out);
    // The remaining points keep the host's order, on which PointAt's first match depends. An empty
    // result still returns true.
    std::erase_if(out, [&](const SurveyPoint& p) { return !p.readable || (planFilters && !p.onPlan); });
    return true;
}

const SurveyPoint* PointAt(const std::vector<SurveyPoint>& points, double x, double y)
{
    for (const SurveyPoint& p : points)
        if (SamePlan(p.pos.x, p.pos.y, x, y))
            return &p;
    return nullptr;
}

bool IsHotspotNeig(const API_Neig& neig) { return neig.neigID == API_Neig_Hotspot; }

bool IsSurveyPointNeig(const API_Neig& neig)
{
    // The cheap test comes first, so other neighbours are turned away without fetching their
    // element.
    if (!IsHotspotNeig(neig))
        return false;
    API_Element e;
    std::memset(&e, 0, sizeof e);
    if (VF_Element::NeigToElement(neig, e, nullptr) != NoError)
        return false;
    UserData ud;
    return ud.IsEntity(EntPoint, e.header, true);
}

}  // namespace TerrainCommon
