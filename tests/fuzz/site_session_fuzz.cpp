// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// fuzz-sources: standins/AreaStandIns.cpp standins/BandStandIns.cpp standins/BodyClip.cpp standins/ContourTrace.cpp standins/LinearStandIns.cpp standins/MarkerStandIns.cpp standins/PlanMarks.cpp standins/RoadStandIns.cpp standins/TerrainAreaStandIns.cpp standins/TerrainStandIns.cpp standins/TreeStandIns.cpp
// A short session script that places and edits site objects, played with the
// add-on loaded, its library parts found and their stand-ins drawing, on a
// small tagged terrain made before the script starts (a bowl of 7 x 7 points).
// Lines that name a path with a folder separator are left out, as for the
// plain session entry point. Whatever the script does, no number stored in a
// placed part may be other than finite.
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "addon/1_vocabulary/UserData.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/library/Library.hpp"
#include "host/library/StandIn.hpp"
#include "host/script/Session.hpp"
#include "standins/AreaStandIns.hpp"
#include "standins/BandStandIns.hpp"
#include "standins/LinearStandIns.hpp"
#include "standins/MarkerStandIns.hpp"
#include "standins/RoadStandIns.hpp"
#include "standins/TerrainAreaStandIns.hpp"
#include "standins/TerrainStandIns.hpp"
#include "standins/TreeStandIns.hpp"
#include "tests/fuzz/FuzzAddon.hpp"
#include "tests/fuzz/FuzzSession.hpp"

namespace {

void Terrain(SimHost& host)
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

// Every real number a placed part holds, arrays included, is finite.
void CheckNumbers()
{
    GS::Array<API_Guid> guids;
    if (ACAPI_Element_GetElemList(API_ElemType_Object, &guids) != NoError)
        return;
    if (std::getenv("LANTOVA_FUZZ_SAY") != nullptr)
        std::fprintf(stderr, "%u placed parts\n", static_cast<unsigned>(guids.GetSize()));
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
                if (p.value.array == nullptr || p.typeID == APIParT_CString)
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string script = Fuzz::SessionScript(data, size);
    Fuzz::AddonHost h;
    SimHost& host = h.Host();
    if (Fuzz::LoadAddon(host)) {
        host.UserNewProject();
        if (HostLibrary::AddActiveFolder(LANTOVA_SOURCE_DIR "/TRB_Library") == NoError) {
            // The stand-ins are the process's, as the module's are once loaded.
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
            (void)registered;
            Terrain(host);
            const std::filesystem::path folder = std::filesystem::path(host.Home()) / "session";
            std::filesystem::create_directories(folder);
            HostSession::Session session(host, folder.string());
            std::vector<std::string> errors;
            if (session.Parse(script, errors))
                session.Run();
            host.EndAction();
            CheckNumbers();
        }
    }
    host.UnloadAddon();
    return 0;
}
