/*
 * Keeps attributes in one vector per type, where an attribute's index is its position plus one.
 * Reset fills the tables with a starting set through Add, which does the numbering. The layer
 * checks go through Get, which turns to TableOf when the table it used last is of another type.
 * Deletion is a flag on the entry, so indices stay stable: FindByName and LayerExists skip flagged
 * entries, while Count and the locked and hidden checks do not look at the flag.
 */
#include "host/model/Attributes.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace HostModel {

namespace {

AttrRec Named(API_AttrTypeID type, API_AttributeIndex index, const std::string& name)
{
    AttrRec r;
    r.attr.header.typeID = type;
    r.attr.header.index = index;
    r.name.assign(name.begin(), name.end());
    return r;
}

// Evenly spread hues with three brightness steps: 255 distinct colours.
API_RGBColor PenColour(int i)
{
    if (i == 1)
        return {0, 0, 0};
    // The golden ratio step keeps neighbouring pens apart in hue. For i = 2 the fraction is 0.236,
    // so h = 1.416, sector 1 and f = 0.416; with v = 0.4 the result is {0.233, 0.4, 0}.
    const double h = std::fmod((i * 0.618033988749895), 1.0) * 6.0;
    const double v = 1.0 - 0.3 * (i % 3);
    const int sector = static_cast<int>(h);
    const double f = h - sector;
    const double q = v * (1 - f), t = v * f;
    switch (sector) {
    case 0: return {v, t, 0};
    case 1: return {q, v, 0};
    case 2: return {0, v, t};
    case 3: return {0, q, v};
    case 4: return {t, 0, v};
    default: return {v, 0, q};
    }
}

}  // namespace

bool operator==(const AttrRec& a, const AttrRec& b)
{
    // Sizes are compared before bytes, so memcmp stays within both vectors; empty ones are skipped
    // since data() may then be null.
    return std::memcmp(&a.attr, &b.attr, sizeof a.attr) == 0 && a.name == b.name && a.deleted == b.deleted &&
           a.dashItems.size() == b.dashItems.size() && a.lineItems.size() == b.lineItems.size() &&
           (a.dashItems.empty() ||
            std::memcmp(a.dashItems.data(), b.dashItems.data(), a.dashItems.size() * sizeof(API_DashItems)) == 0) &&
           (a.lineItems.empty() ||
            std::memcmp(a.lineItems.data(), b.lineItems.data(), a.lineItems.size() * sizeof(API_LineItems)) == 0) &&
           a.profileExtension == b.profileExtension && a.hasProfileExtension == b.hasProfileExtension;
}

bool Attributes::operator==(const Attributes& o) const { return tables == o.tables; }

void Attributes::Reset()
{
    // The kept pointer refers into the map and would dangle after the clear.
    last_.table = nullptr;
    tables.clear();
    for (int i = 1; i <= 255; ++i) {
        AttrRec r = Named(API_AttrType_Pen, i, "Pen " + std::to_string(i));
        r.attr.pen.rgb = PenColour(i);
        r.attr.pen.width = 0.1 + 0.05 * (i % 10);
        Add(API_AttrType_Pen, r);
    }
    Add(API_AttrType_Layer, Named(API_AttrType_Layer, 1, "Default layer"));
    for (int i = 1; i <= 10; ++i) {
        AttrRec r = Named(API_AttrType_Linetype, i, i == 1 ? "Solid line" : "Dashed line " + std::to_string(i - 1));
        r.attr.linetype.type = i == 1 ? API_LtypSolid : API_LtypDashed;
        r.attr.linetype.defineScale = 1.0;
        if (i > 1) {
            // For i = 2 the item holds two lengths of 0.002, and the period is their sum, 0.004.
            r.dashItems = {{0.001 * i, 0.001 * i}};
            r.attr.linetype.period = 0.002 * i;
            r.attr.linetype.nItems = 1;
        }
        Add(API_AttrType_Linetype, r);
    }
    for (int i = 1; i <= 80; ++i) {
        AttrRec r = Named(API_AttrType_Filltype, i, "Fill " + std::to_string(i));
        r.attr.filltype.kind = i == 65 ? 3 : 1;
        Add(API_AttrType_Filltype, r);
    }
    for (int i = 1; i <= 150; ++i) {
        AttrRec r = Named(API_AttrType_Material, i, "Material " + std::to_string(i));
        // Shifted by one so that material 1 does not take the black of pen 1.
        r.attr.material.surfaceRGB = PenColour(i + 1);
        Add(API_AttrType_Material, r);
    }
    for (int i = 1; i <= 20; ++i)
        Add(API_AttrType_BuildingMaterial, Named(API_AttrType_BuildingMaterial, i, "Building material " + std::to_string(i)));
    const char* fonts[] = {"Sans", "Serif", "Mono"};
    for (int i = 0; i < 3; ++i)
        Add(API_AttrType_Font, Named(API_AttrType_Font, i + 1, fonts[i]));
}

std::vector<AttrRec>* Attributes::TableOf(API_AttrTypeID type)
{
    auto it = tables.find(type);
    if (it == tables.end())
        return nullptr;
    last_.type = type;
    // A map node keeps its address when other types are added, and the pointer is to the vector
    // itself, so growth of the table does not break it.
    last_.table = &it->second;
    return last_.table;
}

API_AttributeIndex Attributes::FindByName(API_AttrTypeID type, const std::u16string& name) const
{
    auto it = tables.find(type);
    if (it == tables.end())
        return 0;
    for (std::size_t i = 0; i < it->second.size(); ++i)
        if (!it->second[i].deleted && it->second[i].name == name)
            return static_cast<API_AttributeIndex>(i + 1);
    return 0;
}

API_AttributeIndex Attributes::Count(API_AttrTypeID type) const
{
    auto it = tables.find(type);
    return it == tables.end() ? 0 : static_cast<API_AttributeIndex>(it->second.size());
}

API_AttributeIndex Attributes::Add(API_AttrTypeID type, AttrRec rec)
{
    auto& t = tables[type];
    rec.attr.header.typeID = type;
    // An index the record came with is overwritten. The push_back below may move the entries, so a
    // pointer from Get must not be kept across an Add to the same table.
    rec.attr.header.index = static_cast<API_AttributeIndex>(t.size() + 1);
    t.push_back(std::move(rec));
    return static_cast<API_AttributeIndex>(t.size());
}

bool Attributes::LayerExists(API_AttributeIndex index) const
{
    const AttrRec* r = Get(API_AttrType_Layer, index);
    return r != nullptr && !r->deleted;
}

bool Attributes::LayerLocked(API_AttributeIndex index) const
{
    const AttrRec* r = Get(API_AttrType_Layer, index);
    // A missing layer reads as not locked, so existence has to be checked apart.
    return r != nullptr && (r->attr.header.flags & APILay_Locked) != 0;
}

bool Attributes::LayerHidden(API_AttributeIndex index) const
{
    const AttrRec* r = Get(API_AttrType_Layer, index);
    return r != nullptr && (r->attr.header.flags & APILay_Hidden) != 0;
}

}  // namespace HostModel
