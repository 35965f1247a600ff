// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// fuzz-sources: standins/AreaStandIns.cpp standins/BandStandIns.cpp standins/BodyClip.cpp standins/ContourTrace.cpp standins/LinearStandIns.cpp standins/MarkerStandIns.cpp standins/PlanMarks.cpp standins/RoadStandIns.cpp standins/TerrainAreaStandIns.cpp standins/TerrainStandIns.cpp standins/TreeStandIns.cpp
// A saved project opened with the add-on loaded and its library parts
// drawing, then every object brought up to date (the Update button, nothing
// selected) and the volumes calculated. The seeds are small projects of a
// terrain and a few site objects, so the mutations land in the objects'
// parameters and user-data records. Whatever they hold: no crash or hang, no
// number other than finite in a placed part, and an update that answers
// success leaves no part it found with a body without one.
// Seeds: LANTOVA_FUZZ_SAVE=<file> build/fuzz/site_session_fuzz <script>, then
// its "libraries" emptied (a project that names folders is passed over) and
// each attribute table cut to its first ten entries; the tools' defaults stay,
// since the update and the calculation make elements from them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/model/ProjectFile.hpp"
#include "host/script/Session.hpp"
#include "tests/fuzz/FuzzAddon.hpp"
#include "tests/fuzz/FuzzSession.hpp"
#include "tests/fuzz/FuzzSite.hpp"

namespace {

// Plays script lines; the number of alerts they showed.
std::size_t Play(SimHost& host, const std::string& folder, const std::string& script)
{
    const std::size_t before = SimHost::Alerts().size();
    HostSession::Session session(host, folder);
    std::vector<std::string> errors;
    if (session.Parse(script, errors))
        session.Run();
    host.EndAction();
    const auto& alerts = SimHost::Alerts();
    if (std::getenv("LANTOVA_FUZZ_SAY") != nullptr)
        for (std::size_t k = before; k < alerts.size(); ++k)
            std::fprintf(stderr, "alert: %s / %s\n", alerts[k].large.c_str(), alerts[k].small.c_str());
    return alerts.size() - before;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        // A project that names library folders would have the host search
        // them: only the add-on's own parts are wired.
        HostModel::Project probe;
        HostModel::ProjectFileInfo info;
        std::string error;
        if (!HostModel::ReadProjectText(text, probe, error, &info) || !info.libraries.empty())
            return 0;
    }
    Fuzz::AddonHost h;
    SimHost& host = h.Host();
    if (Fuzz::LoadAddon(host)) {
        host.UserNewProject();
        const std::filesystem::path folder = std::filesystem::path(host.Home()) / "session";
        std::filesystem::create_directories(folder);
        const std::string file = (folder / "site.json").string();
        std::ofstream(file, std::ios::binary) << text;
        std::string error;
        if (host.UserOpenProject(file, error) && Fuzz::WireSiteParts()) {
            std::vector<API_Guid> bodied;
            for (const API_Guid& g : Fuzz::PlacedParts())
                if (Fuzz::HasBody(g))
                    bodied.push_back(g);
            const bool updated = Play(host, folder.string(), "menu 32501 1\ndialog 32574\nclick 1\nend\npalette 32400 click 6\n") == 0;
            if (std::getenv("LANTOVA_FUZZ_SAY") != nullptr)
                std::fprintf(stderr, "%zu parts with a body, update %s\n", bodied.size(), updated ? "done" : "refused");
            if (updated)
                for (const API_Guid& g : bodied) {
                    API_Element e{};
                    e.header.guid = g;
                    if (ACAPI_Element_Get(&e) == NoError && !Fuzz::HasBody(g))
                        std::abort();
                }
            Fuzz::CheckPartNumbers();
            const bool calculated = Play(host, folder.string(), "palette 32400 click 5\npalette 32404 click 1\n") == 0;
            if (std::getenv("LANTOVA_FUZZ_SAY") != nullptr)
                std::fprintf(stderr, "volumes %s\n", calculated ? "calculated" : "refused");
            Fuzz::CheckPartNumbers();
        }
    }
    host.UnloadAddon();
    return 0;
}
