// The attribute tables of the project (pens, layers, line types, fills,
// materials, profiles, fonts, building materials), with names kept as UTF-16.
#pragma once

#include <cstddef>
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
    AttrRec* Get(API_AttrTypeID type, API_AttributeIndex index)
    {
        std::vector<AttrRec>* table = last_.table;
        if (table == nullptr || last_.type != type) {
            table = TableOf(type);
            if (table == nullptr)
                return nullptr;
        }
        if (index < 1 || index > static_cast<API_AttributeIndex>(table->size()))
            return nullptr;
        return &(*table)[static_cast<std::size_t>(index - 1)];
    }
    const AttrRec* Get(API_AttrTypeID type, API_AttributeIndex index) const
    {
        return const_cast<Attributes*>(this)->Get(type, index);
    }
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

    // Entries are added and their tables changed freely, but an entry is
    // never erased on its own: Get keeps the last table it found (Reset and
    // a copy or move of the whole forget it).
    std::map<std::int32_t, std::vector<AttrRec>> tables;

private:
    // The table of this type, kept as the last one found; null when none.
    std::vector<AttrRec>* TableOf(API_AttrTypeID type);
    // Every element made looks up its layer: the table is kept at hand rather
    // than searched for in the map each time.
    struct LastTable {
        API_AttrTypeID type{};
        std::vector<AttrRec>* table = nullptr;
        LastTable() = default;
        LastTable(const LastTable&) noexcept {}
        LastTable(LastTable&& o) noexcept { o.table = nullptr; }
        LastTable& operator=(const LastTable&) noexcept
        {
            table = nullptr;
            return *this;
        }
        LastTable& operator=(LastTable&& o) noexcept
        {
            table = nullptr;
            o.table = nullptr;
            return *this;
        }
    };
    LastTable last_;
};

bool operator==(const AttrRec& a, const AttrRec& b);

}  // namespace HostModel
