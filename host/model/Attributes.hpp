// The attribute tables of the project (pens, layers, line types, fills,
// materials, profiles, fonts, building materials), with names kept as UTF-16.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/types/ApiAttributes.hpp"

namespace HostModel {

struct AttrRec {
    API_Attribute attr{};  // name fields are rebuilt from `name` on output
    std::u16string name;
    bool deleted = false;
    std::vector<API_DashItems> dashItems;
    std::vector<API_LineItems> lineItems;
    std::vector<char> profileExtension;
    bool hasProfileExtension = false;
};

class Attributes {
public:
    // The table of a new project.
    void Reset();

    // Index i lives at entry i - 1; null when out of range.
    AttrRec* Get(API_AttrTypeID type, API_AttributeIndex index);
    const AttrRec* Get(API_AttrTypeID type, API_AttributeIndex index) const;
    // Index of the live attribute with exactly this name, 0 when none.
    API_AttributeIndex FindByName(API_AttrTypeID type, const std::u16string& name) const;
    API_AttributeIndex Count(API_AttrTypeID type) const;
    // Appends at the next free index and answers it.
    API_AttributeIndex Add(API_AttrTypeID type, AttrRec rec);

    // Layer state helpers used by the element policies.
    bool LayerExists(API_AttributeIndex index) const;
    bool LayerLocked(API_AttributeIndex index) const;
    bool LayerHidden(API_AttributeIndex index) const;

    bool operator==(const Attributes& o) const;

    std::map<std::int32_t, std::vector<AttrRec>> tables;
};

bool operator==(const AttrRec& a, const AttrRec& b);

}  // namespace HostModel
