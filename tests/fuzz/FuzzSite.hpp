// What the site entry points share: the library parts found and their
// stand-ins drawing, a small tagged terrain, and the checks every placed part
// must pass whatever the input did. An entry point that includes this names
// the stand-ins' sources on its "fuzz-sources" line.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "addon/1_vocabulary/UserData.hpp"
#include "host/api/Api3D.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/library/Library.hpp"
#include "host/script/SimHost.hpp"
#include "standins/AreaStandIns.hpp"
#include "standins/BandStandIns.hpp"
#include "standins/LinearStandIns.hpp"
#include "standins/MarkerStandIns.hpp"
#include "standins/RoadStandIns.hpp"
#include "standins/TerrainAreaStandIns.hpp"
#include "standins/TerrainStandIns.hpp"
#include "standins/TreeStandIns.hpp"

namespace Fuzz {

// The add-on's library parts in the active library, their stand-ins drawing
// (the process's, as the module's are once loaded).
inline bool WireSiteParts()
{
    if (HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library") != NoError)
        return false;
    static const bool registered = [] {
        RegisterAreaStandIns();
        RegisterBandStandIns();
        RegisterLinearStandIns();
        RegisterMarkerStandIns();
        RegisterRoadStandIns();
        RegisterTerrainAreaStandIns();
        RegisterTerrainStandIns();
        RegisterTreeStandIns();
        return true;
    }();
    return registered;
}

// A bowl of 7 x 7 points over (0, 0)-(60, 60), tagged as the add-on's terrain.
inline void BowlTerrain(SimHost& host)
{
    auto bowl = [](double x, double y) { return 100.0 + ((x - 30) * (x - 30) + (y - 30) * (y - 30)) / 100.0; };
    const std::vector<API_Coord> outline = {{0, 0}, {60, 0}, {60, 60}, {0, 60}, {0, 0}};
    std::vector<double> heights;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        heights.push_back(bowl(outline[i].x, outline[i].y));
    std::vector<API_Coord3D> inside;
    for (double x = 10; x < 60; x += 10)
        for (double y = 10; y < 60; y += 10)
            inside.push_back({x, y, bowl(x, y)});
    const API_Guid g = host.AddMesh(outline, heights, inside, 3.0);
    ACAPI_CallUndoableCommand(GS::UniString("terrain"), [&] {
        API_Element e{};
        e.header.guid = g;
        if (ACAPI_Element_Get(&e) != NoError)
            return APIERR_GENERAL;
        UserData ud;
        ud.terrainGuid = g;
        return ud.LinkEntity(EntTerrain, e.header) ? NoError : APIERR_GENERAL;
    });
    host.EndAction();
}

// The placed parts (library-part objects) of the project.
inline std::vector<API_Guid> PlacedParts()
{
    GS::Array<API_Guid> guids;
    std::vector<API_Guid> out;
    if (ACAPI_Element_GetElemList(API_ElemType_Object, &guids) == NoError)
        for (const API_Guid& g : guids)
            out.push_back(g);
    return out;
}

// Whether a placed part has a body in the 3D model.
inline bool HasBody(const API_Guid& guid)
{
    API_Elem_Head head{};
    head.guid = guid;
    API_ElemInfo3D info{};
    return ACAPI_Element_Get3DInfo(head, &info) == NoError && info.firstBody <= info.lastBody;
}

// Every real number a placed part holds, arrays included, is finite;
// otherwise the input is a finding.
inline void CheckPartNumbers()
{
    const std::vector<API_Guid> guids = PlacedParts();
    if (std::getenv("LANTOVA_FUZZ_SAY") != nullptr)
        std::fprintf(stderr, "%u placed parts\n", static_cast<unsigned>(guids.size()));
    for (const API_Guid& g : guids) {
        API_ElementMemo memo{};
        if (ACAPI_Element_GetMemo(g, &memo, APIMemoMask_AddPars) != NoError)
            continue;
        const std::size_t n = memo.params == nullptr ? 0 : BMGetHandleSize(reinterpret_cast<GSHandle>(memo.params)) / sizeof(API_AddParType);
        for (std::size_t k = 0; k < n; ++k) {
            const API_AddParType& p = (*memo.params)[k];
            if (p.typeID == APIParT_CString || p.typeID == APIParT_Title || p.typeID == APIParT_Separator)
                continue;
            if (p.typeMod == API_ParArray) {
                if (p.value.array == nullptr)
                    continue;
                const auto* values = reinterpret_cast<const double*>(*p.value.array);
                const std::size_t count = static_cast<std::size_t>(std::max(p.dim1, 0) * std::max(p.dim2, 0));
                if (BMGetHandleSize(p.value.array) >= static_cast<GSSize>(count * sizeof(double)))
                    for (std::size_t i = 0; i < count; ++i)
                        if (!std::isfinite(values[i]))
                            std::abort();
            } else if (!std::isfinite(p.value.real)) {
                std::abort();
            }
        }
        ACAPI_DisposeElemMemoHdls(&memo);
    }
}

}  // namespace Fuzz
