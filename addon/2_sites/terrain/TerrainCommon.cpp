/*
 * Gathers the project's survey points for the terrain commands and wraps the making of an element
 * in an undo step. Both AllSurveyPoints overloads hand a visitor and a reserve step to
 * ScanSurveyPoints, which reads the levels from the records and settles whether a point lies on
 * the plan, using CurrentStory and a per-layer cache. SurveyPoints narrows that list and PointAt
 * searches it. Nothing is kept between calls, so a new scan reflects the project as it stands.
 */
#include "addon/2_sites/terrain/TerrainCommon.hpp"

#include "addon/1_vocabulary/EntityScan.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/LargePages.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/types/ApiAttributes.hpp"
#include "host/types/ApiDatabase.hpp"

#include <cstring>
#include <unordered_map>

namespace TerrainCommon {

VF_String Text(short list, long index)
{
    // The language number is added to the list number: list 32540 in language 2 reads list 32542.
    return VF_Resource_GetString(static_cast<short>(list + gVF_Language), index);
}

// The entry is found by its story index, not by its position in the list, since the first story
// need not be 0. When none matches, story and level keep what the caller put in.
bool CurrentStory(std::int16_t& story, double* level)
{
    API_StoryInfo info;
    std::memset(&info, 0, sizeof info);
    const GSErrCode err = ACAPI_Environment('GSTO', &info);
    bool found = false;
    if (err == NoError && info.data != nullptr) {
        const long n = info.lastStory - info.firstStory + 1;
        for (long i = 0; i < n && !found; ++i)
            if ((*info.data)[i].index == info.actStory) {
                story = info.actStory;
                if (level != nullptr)
                    *level = (*info.data)[i].level;
                found = true;
            }
    }
    // The list is the caller's to free, also when no entry matched.
    if (info.data != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle>(info.data));
    return found;
}

bool MakeInStep(const std::function<bool()>& make)
{
    // Starts false, so a step that never gets to call make counts as a failure as well.
    bool made = false;
    Undoable([&] {
        made = make();
        return made ? NoError : APIERR_GENERAL;
    });
    // The alert waits until the step has ended, so it does not stand open inside it.
    if (!made)
        Errors(kErrOperation);
    return made;
}

namespace {

// Every hotspot whose record reads as a survey point, in the host's order:
// visit(element, level, onPlan). `listed` hears how many hotspots there are.
template <class Visit, class Listed>
void ScanSurveyPoints(Visit visit, Listed listed)
{
    // The plan filters (a shown layer, the current story) decided once per
    // layer and story rather than asked of the host for every point.
    std::int16_t story = 0;
    // With no known story every point counts as off the plan.
    const bool storyKnown = CurrentStory(story);
    std::unordered_map<std::int32_t, bool> shown;
    std::int32_t lastLayer = 0;
    bool lastShown = false, anyLayer = false;
    auto layerShown = [&](std::int32_t layer) {
        // Points come in long runs on one layer: the last answer first.
        if (anyLayer && layer == lastLayer)
            return lastShown;
        auto it = shown.find(layer);
        bool visible;
        if (it != shown.end()) {
            visible = it->second;
        } else {
            API_Attribute attr;
            std::memset(&attr, 0, sizeof attr);
            attr.header.typeID = API_AttrType_Layer;
            attr.header.index = layer;
            // A layer the host cannot read counts as hidden.
            visible = ACAPI_Attribute_Get(&attr) == NoError && (attr.header.flags & APILay_Hidden) == 0;
            shown[layer] = visible;
        }
        anyLayer = true;
        lastLayer = layer;
        lastShown = visible;
        return visible;
    };
    // The level is read from the record before the hotspot itself: a hotspot
    // of no survey point is not read at all.
    double level = 0;
    ForEachElementWithUserData(
        API_ElemType_Hotspot,
        [&](API_Element& e, const API_UserData&) {
            // The layer is asked last, so a point on another story costs no layer lookup.
            visit(e, level, storyKnown && e.header.floorInd == story && layerShown(e.header.layer));
            return true;
        },
        0, listed, [&](const API_UserData& record) { return UserData::ReadPointLevel(record, level); });
}

}  // namespace

void AllSurveyPoints(std::vector<SurveyPoint>& out)
{
    out.clear();
    ScanSurveyPoints(
        [&](const API_Element& e, double level, bool onPlan) {
            SurveyPoint p{e.hotspot.pos, level, e.header.guid, e.header.floorInd};
            p.onPlan = onPlan;
            out.push_back(p);
        },
        [&](std::size_t hotspots) {
            // A large site's list is tens of megabytes of fresh memory.
            out.reserve(hotspots);
            // Only after the reserve does data() give the block that the points will fill.
            LargePages::Advise(out.data(), hotspots * sizeof(SurveyPoint));
        });
}

void AllSurveyPoints(std::vector<PointLevel>& out, std::vector<bool>& onPlan)
{
    out.clear();
    onPlan.clear();
    ScanSurveyPoints(
        [&](const API_Element& e, double level, bool plan) {
            out.push_back({e.hotspot.pos.x, e.hotspot.pos.y, level});
            onPlan.push_back(plan);
        },
        [&](std::size_t hotspots) {
            // Sized by all hotspots, an upper bound for the survey points among them, so the
            // pushes do not move the list.
            out.reserve(hotspots);
            LargePages::Advise(out.data(), hotspots * sizeof(PointLevel));
            onPlan.reserve(hotspots);
        });
}

bool SurveyPoints(std::vector<SurveyPoint>& out, bool planFilters)
{
    AllSurveyPoints(out);
    // The points left keep the host's order; an empty result still answers true.
    std::erase_if(out, [&](const SurveyPoint& p) { return !p.readable || (planFilters && !p.onPlan); });
    return true;
}

// A linear search; the pointer goes into the caller's list and lasts only until that list changes.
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
    // The cheap test comes first, so other picks are not loaded as elements.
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
