// One pass over the project's elements of a host type with their add-on
// record: the scans of the queries, the upkeep and the terrain helpers.
#pragma once

#include "host/gsroot/Memory.hpp"
#include "host/types/ApiElements.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace EntityScanDetail {
// The GUIDs of the elements of the type in the current database that pass
// every filter of `filterBits`, in the host's order; false when the host
// refuses the list.
bool ListElements(API_ElemTypeID type, std::uint32_t filterBits, GS::Array<API_Guid>& guids);
}  // namespace EntityScanDetail

// Calls visit(element, record) for every element of the type in the current
// database that can be read and carries user data, in the host's order. The
// record's handle is the scan's, refilled for the next element and released
// at the end: visit keeps no copy of it and answers false to stop.
// `filterBits` (APIFilt_…) keep only the elements that pass all of them, as the
// host's element list decides it. `listed` hears how many elements the list
// holds before the first visit (room to reserve). `wanted`, asked of each
// record before its element is read, passes over the elements the scan has
// no use for without reading them: the record comes first, so an element
// without one (the user's own lines, say) costs one call, not two. A
// template, so that a scan of hundreds of thousands of elements calls its
// visitor directly. False when the host refuses the list, or a record or
// element of it (an element without a record is no refusal): the scan goes
// on past a refused element, but a caller that needs every element must not
// take its answer.
template <class Visit, class Listed, class Wanted>
bool ForEachElementWithUserData(API_ElemTypeID type, Visit&& visit, std::uint32_t filterBits, Listed&& listed,
                                Wanted&& wanted)
{
    GS::Array<API_Guid> guids;
    if (!EntityScanDetail::ListElements(type, filterBits, guids))
        return false;
    listed(static_cast<std::size_t>(guids.GetSize()));
    // One element record for the whole scan: the host fills it whole on every
    // read, so it is cleared once rather than per element.
    // One record handle too: the host refills the handle it is given, so a
    // scan of a million elements makes one handle, not one per element.
    API_Element element;
    std::memset(&element, 0, sizeof element);
    API_UserData record;
    std::memset(&record, 0, sizeof record);
    bool ok = true;
    for (GS::USize i = 0; i < guids.GetSize(); ++i) {
        element.header.guid = guids[i];
        const GSErrCode got = ACAPI_Element_GetUserData(&element.header, &record);
        if (got == APIERR_NOUSERDATA)
            continue;
        const API_UserData& held = record;
        if (got == NoError && !wanted(held))
            continue;
        if (got != NoError || ACAPI_Element_Get(&element) != NoError) {
            ok = false;
            continue;
        }
        if (!visit(element, held))
            break;
    }
    if (record.dataHdl != nullptr)
        BMKillHandle(record.dataHdl);
    return ok;
}

template <class Visit, class Listed>
bool ForEachElementWithUserData(API_ElemTypeID type, Visit&& visit, std::uint32_t filterBits, Listed&& listed)
{
    return ForEachElementWithUserData(type, visit, filterBits, listed, [](const API_UserData&) { return true; });
}

template <class Visit>
bool ForEachElementWithUserData(API_ElemTypeID type, Visit&& visit, std::uint32_t filterBits = 0)
{
    return ForEachElementWithUserData(type, visit, filterBits, [](std::size_t) {});
}
