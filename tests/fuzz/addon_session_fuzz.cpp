// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// A session script played with the add-on loaded, as the runner plays one:
// the add-on starts (its entry points, its menu, its fonts sorted), a new
// project is made, the script runs, and the add-on is unloaded. Lines that
// name a path with a folder separator are left out, so that what a script
// reads or writes stays in this input's own scratch folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/script/Session.hpp"
#include "tests/fuzz/FuzzAddon.hpp"
#include "tests/fuzz/FuzzSession.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string script = Fuzz::SessionScript(data, size);
    Fuzz::AddonHost h;
    SimHost& host = h.Host();
    if (Fuzz::LoadAddon(host)) {
        host.UserNewProject();
        const std::filesystem::path folder = std::filesystem::path(host.Home()) / "session";
        std::filesystem::create_directories(folder);
        HostSession::Session session(host, folder.string());
        std::vector<std::string> errors;
        if (session.Parse(script, errors))
            session.Run();
        host.EndAction();
    }
    host.UnloadAddon();
    return 0;
}
