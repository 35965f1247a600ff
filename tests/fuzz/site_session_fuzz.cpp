// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// fuzz-sources: standins/AreaStandIns.cpp standins/BandStandIns.cpp standins/BodyClip.cpp standins/ContourTrace.cpp standins/LinearStandIns.cpp standins/MarkerStandIns.cpp standins/PlanMarks.cpp standins/RoadStandIns.cpp standins/TerrainAreaStandIns.cpp standins/TerrainStandIns.cpp standins/TreeStandIns.cpp
// A short session script that places and edits site objects, played with the
// add-on loaded, its library parts found and their stand-ins drawing, on a
// small tagged terrain made before the script starts (a bowl of 7 x 7 points).
// Lines that name a path with a folder separator are left out, as for the
// plain session entry point. Whatever the script does, no number stored in a
// placed part may be other than finite.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/script/Session.hpp"
#include "tests/fuzz/FuzzAddon.hpp"
#include "tests/fuzz/FuzzSession.hpp"
#include "tests/fuzz/FuzzSite.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string script = Fuzz::SessionScript(data, size);
    Fuzz::AddonHost h;
    SimHost& host = h.Host();
    if (Fuzz::LoadAddon(host)) {
        host.UserNewProject();
        if (Fuzz::WireSiteParts()) {
            Fuzz::BowlTerrain(host);
            const std::filesystem::path folder = std::filesystem::path(host.Home()) / "session";
            std::filesystem::create_directories(folder);
            HostSession::Session session(host, folder.string());
            std::vector<std::string> errors;
            if (session.Parse(script, errors))
                session.Run();
            host.EndAction();
            Fuzz::CheckPartNumbers();
            // LANTOVA_FUZZ_SAVE=<file> keeps the project as the script left
            // it: the saved-project entry point's seeds are made so.
            if (const char* keep = std::getenv("LANTOVA_FUZZ_SAVE")) {
                std::string error;
                if (!host.UserSaveProjectAs(keep, error))
                    std::fprintf(stderr, "%s\n", error.c_str());
            }
        }
    }
    host.UnloadAddon();
    return 0;
}
