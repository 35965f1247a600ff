// The neighbour record (API_Neig) that names an element in the host's
// selection calls. Its kind and element-part index follow from the element
// type alone, so element creation and the selection both build it here.
#pragma once

#include "host/types/ApiElements.hpp"

class VF_Neig {
public:
    // The record for the element with that header; false (neighbour kind 0)
    // for a type the host gives no neighbour record.
    static bool FromHeader(API_Neig& neig, API_Elem_Head const& head);
};
