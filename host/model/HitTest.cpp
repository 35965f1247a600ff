/*
 * Finds the element that a position refers to in one pass over the project's elements, filtered by
 * database, story and layer. The pass keeps two running bests: the nearest hotspot, either an
 * element of its own or a point that PartHotspots takes from a part's symbol, and the nearest line
 * as measured by SegmentDistance. A hotspot within reach beats a line however near the line is.
 * The result struct is written only on a hit.
 */
#include "host/model/HitTest.hpp"

#include <cmath>
#include <cstring>
#include <vector>

#include "host/library/Library.hpp"
#include "host/library/StandIn.hpp"
#include "host/model/Project.hpp"
#include "host/model/ShapePrims.hpp"

namespace HostModel {

namespace {

constexpr double kHotspotReach = 1e-3;     // 1 mm
constexpr double kEdgeReachOfZoom = 0.005;  // 0.5 % of the zoom width

double SegmentDistance(const API_Coord& a, const API_Coord& b, double x, double y)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // The projection is a fraction of the segment, held to 0..1 so that the segment counts and not
    // the endless line through it. From (0,0) to (10,0), the point (12,1) gives 1.2, cut to 1, and
    // a distance of about 2.24 instead of 1. A zero-length segment is measured from its start,
    // which avoids dividing by zero.
    double t = len2 > 0 ? ((x - a.x) * dx + (y - a.y) * dy) / len2 : 0.0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    return std::hypot(a.x + t * dx - x, a.y + t * dy - y);
}

// The hotspots of a placed part's symbol, numbered from 1 as its symbol
// emits them. Only stand-ins and symbol sections have hotspots: the top view
// of a part's script, which may be a whole terrain, is not drawn to find none.
std::vector<API_Coord> PartHotspots(const ElementRec& rec)
{
    std::vector<API_Coord> out;
    const HostLibrary::Part* part = HostLibrary::Get(rec.elem.object.libInd);
    if (part == nullptr ||
        (HostStandIn::Find(part->name) == nullptr && part->Data().FindFirst(HostLibrary::kSectSymbol) == nullptr))
        return out;
    // Cleared first because MemoToApi disposes the whole memo when it fails; for the same reason
    // the early return below has nothing to free.
    API_ElementMemo memo{};
    if (MemoToApi(rec.memo, rec.elem.header.typeID, APIMemoMask_AddPars, memo) != NoError)
        return out;
    for (const HostShapePrims::Prim& p : HostShapePrims::Generate(rec.elem, memo, nullptr))
        if (p.elem.header.typeID == API_PrimPointID)
            out.push_back(p.elem.point.loc);
    DisposeMemo(memo);
    return out;
}

}  // namespace

bool HitTest(const API_Coord3D& pos, API_Neig& neig)
{
    Project& p = TheProject();
    const DbKey list = Project::ListKey(p.currentDb);
    // A zoom box 20 m wide gives a reach of 0.1 m.
    const double edgeReach = kEdgeReachOfZoom * std::abs(p.zoomBox.xMax - p.zoomBox.xMin);
    const ElementRec* hot = nullptr;
    std::int32_t hotIndex = 1;  // a part's hotspot number
    const ElementRec* line = nullptr;
    double hotBest = kHotspotReach, lineBest = edgeReach;
    for (auto&& [order, rec] : p.elements) {
        const API_Elem_Head& h = rec.elem.header;
        if (!(Project::ListKey(rec.db) == list) || h.floorInd != p.currentStory ||
            p.attributes.LayerHidden(h.layer))
            continue;
        if (h.typeID == API_ElemType_Hotspot) {
            const double d = std::hypot(rec.elem.hotspot.pos.x - pos.x, rec.elem.hotspot.pos.y - pos.y);
            // The null test lets a hotspot exactly at the limit count; later ones must be strictly
            // nearer, so the first of equals stays.
            if (d <= hotBest && (hot == nullptr || d < hotBest)) {
                hot = &rec;
                hotIndex = 1;
                hotBest = d;
            }
        } else if (h.typeID == API_ElemType_Object || h.typeID == API_ElemType_Lamp) {
            const std::vector<API_Coord> spots = PartHotspots(rec);
            for (std::size_t i = 0; i < spots.size(); ++i) {
                const double d = std::hypot(spots[i].x - pos.x, spots[i].y - pos.y);
                if (d <= hotBest && (hot == nullptr || d < hotBest)) {
                    hot = &rec;
                    hotIndex = static_cast<std::int32_t>(i + 1);
                    hotBest = d;
                }
            }
        } else if (h.typeID == API_ElemType_Line && hot == nullptr) {
            const double d = SegmentDistance(rec.elem.line.begC, rec.elem.line.endC, pos.x, pos.y);
            if (d <= lineBest && (line == nullptr || d < lineBest)) {
                line = &rec;
                lineBest = d;
            }
        }
    }
    const ElementRec* found = hot != nullptr ? hot : line;
    if (found == nullptr)
        return false;
    // Fields not set below are zero, whatever the caller had in them.
    std::memset(&neig, 0, sizeof neig);
    neig.neigID = API_Neig_Line;
    if (hot != nullptr)
        neig.neigID = hot->elem.header.typeID == API_ElemType_Object ? API_Neig_Object
                      : hot->elem.header.typeID == API_ElemType_Lamp ? API_Neig_Lamp
                                                                     : API_Neig_Hotspot;
    neig.guid = found->elem.header.guid;
    neig.inIndex = hot != nullptr ? hotIndex : 1;
    neig.elemPartType = hot != nullptr ? 1 : 0;
    return true;
}

}  // namespace HostModel
