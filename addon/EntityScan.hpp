// One pass over the project's elements of a host type with their add-on
// record: the scans of the queries, the upkeep and the terrain helpers.
#pragma once

#include "host/api/types/ApiElements.hpp"

#include <functional>

// Calls visit(element, record) for every element of the type in the current
// database that can be read and carries user data, in the host's order. The
// record's handle is released after the call; visit answers false to stop.
// `filterBits` (APIFilt_…) keep only the elements that pass all of them, as the
// host's element list decides it. `listed`, when given, hears how many
// elements the list holds before the first visit (room to reserve).
void ForEachElementWithUserData(API_ElemTypeID type,
                                const std::function<bool(API_Element&, const API_UserData&)>& visit,
                                std::uint32_t filterBits = 0,
                                const std::function<void(std::size_t)>& listed = nullptr);
