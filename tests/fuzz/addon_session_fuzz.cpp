// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// A session script played with the add-on loaded, as the runner plays one:
// the add-on starts (its entry points, its menu, its fonts sorted), a new
// project is made, the script runs, and the add-on is unloaded. Lines that
// name a path with a folder separator are left out, so that what a script
// reads or writes stays in this input's own scratch folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "addon/4_front/Entry.hpp"
#include "host/script/Session.hpp"
#include "tests/fuzz/FuzzAddon.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string script;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(in, line);)
        if (line.find_first_of("/\\") == std::string::npos)
            script += line + "\n";

    Fuzz::AddonHost h;
    SimHost& host = h.Host();
    HostAddon::EntryPoints entry;
    entry.checkEnvironment = [](API_EnvirParams* e) { return static_cast<std::int32_t>(CheckEnvironment(e)); };
    entry.registerInterface = RegisterInterface;
    entry.initialize = Initialize;
    entry.freeData = FreeData;
    const HostAddon::LoadResult load = host.LoadAddon(entry);
    if (load.loaded) {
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
