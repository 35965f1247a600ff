/*
 * Finds the polygon counts inside an element by its type, and resizes the per-edge tables of a
 * memo so that they fit a changed number of edges.
 */
#include "framework/geometry/VF_PolyElement.hpp"

#include <cstring>

#include "framework/core/quendra.hpp"
#include "host/gsroot/Memory.hpp"

API_Polygon* VF_PolygonOfElement(API_Element& e)
{
    switch (quendra::ElementHelpers::GetTypeId(e)) {
    case API_ElemType_Wall:
        return &e.wall.poly;
    case API_ElemType_Roof:
        return &e.roof.poly;
    case API_ElemType_Drawing:
        return &e.drawing.poly;
    case API_ElemType_Detail:
        return &e.detail.poly;
    case API_ElemType_Worksheet:
        return &e.worksheet.poly;
    case API_ElemType_Slab:
        return &e.slab.poly;
    case API_ElemType_Mesh:
        return &e.mesh.poly;
    case API_ElemType_Zone:
        return &e.zone.poly;
    case API_ElemType_Hatch:
        return &e.hatch.poly;
    case API_ElemType_PolyLine:
        return &e.polyLine.poly;
    case API_ElemType_InteriorElevation:
        return &e.interiorElevation.poly;
    default:
        return nullptr;
    }
}

const API_Polygon* VF_PolygonOfElement(API_Element const& e)
{
    // The cast only lets both overloads share one switch, which takes an address and writes
    // nothing; the result is const again.
    return VF_PolygonOfElement(const_cast<API_Element&>(e));
}

namespace {

template <typename T>
void ResizeTable(T**& table, long count)
{
    if (table == nullptr)
        return;
    // The old entry count comes from the handle's size in bytes, as the table stores no count.
    const long old = BMGetHandleSize(reinterpret_cast<GSHandle>(table)) / static_cast<long>(sizeof(T));
    const long long bytes = static_cast<long long>(count) * static_cast<long long>(sizeof(T));
    if (count < 0 || bytes > INT32_MAX)
        return;
    GSHandle h = BMReallocHandle(reinterpret_cast<GSHandle>(table), static_cast<GSSize>(bytes), ALLCLEAR, 0);
    if (h == nullptr)
        return;
    table = reinterpret_cast<T**>(h);
    // Entry 1 is the pattern, so the table must have had one. Growing from 5 to 7 fills entries 5
    // and 6; shrinking copies nothing.
    for (long i = old; i < count && old > 1; ++i)
        std::memcpy(&(*table)[i], &(*table)[1], sizeof(T));
}

}  // namespace

void VF_ResizeEdgeTables(API_ElementMemo& memo, long count)
{
    ResizeTable(memo.edgeSides, count);
    ResizeTable(memo.edgeAttrs, count);
}
