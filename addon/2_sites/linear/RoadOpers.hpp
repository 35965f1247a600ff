// The solid links of a terrain, as a band object's update needs them: the
// heights under a band must come from the terrain without the band's own cut
// and fill and without anything linked after it. The links are read into
// records, put in link order, and a temporary copy of the terrain mesh gets
// only the links older than the band's own parts.
#pragma once

#include <cstdint>

#include "framework/core/VF_List.hpp"
#include "host/gsroot/Array.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/ApiSolidLink.hpp"

struct RoadOperData {
    API_Guid oper;
    std::int32_t time;
    std::uint32_t subTime;
    std::int32_t operation;
    std::uint32_t flags;
    std::uint8_t own;  // 1: one of the band's own parts

    static bool SortTime(const RoadOperData& a, const RoadOperData& b) { return a.time < b.time; }
    static bool SortSubTime(const RoadOperData& a, const RoadOperData& b) { return a.subTime < b.subTime; }
};

namespace RoadOpers {

// The terrain's operators; "no operators" counts as an empty list.
bool Read(const API_Guid& terrain, GS::Array<API_Guid>& operators);
// Unlinks operators whose elements are gone, then reads the list again.
bool RemoveDeleted(const API_Guid& terrain, GS::Array<API_Guid>& operators);
// One record per operator (null ones skipped), own = 1 for the band's parts,
// then in link order.
bool Store(const API_Guid& terrain, const GS::Array<API_Guid>& operators, const API_Guid own[3],
           VF_List<RoadOperData>& records);
// By link time, and within one time by sub-time.
void Order(VF_List<RoadOperData>& records);
// A new mesh made from the terrain (tagged as a terrain) that carries the
// links before the first of the band's own, in order. `created` tells
// whether the copy exists, also when a later step failed.
bool CopyTerrain(API_Element& terrain, const VF_List<RoadOperData>& records, API_Element& copy, bool& created);
// Deletes the copy made by CopyTerrain; false when the host refuses (the
// copy would stay in the project as a second terrain).
bool DeleteCopy(API_Element& copy);

}  // namespace RoadOpers
