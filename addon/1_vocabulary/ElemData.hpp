// A host element with its add-on kind: the item of the element lists the
// queries fill and the site objects and layers take.
#pragma once

#include "addon/1_vocabulary/Entities.hpp"
#include "host/types/ApiElements.hpp"

struct ElemData {
    API_Element element;
    Entities kind;
};
