// What the session entry points share: the script a fuzz input gives, and
// the add-on loaded into the host through its own entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "addon/4_front/Entry.hpp"
#include "host/script/SimHost.hpp"

namespace Fuzz {

// The input's lines, less those that name a path with a folder separator:
// a fuzzed script must not read or write outside its session folder.
inline std::string SessionScript(const std::uint8_t* data, std::size_t size)
{
    std::string script;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string line; std::getline(in, line);)
        if (line.find_first_of("/\\") == std::string::npos)
            script += line + "\n";
    return script;
}

inline bool LoadAddon(SimHost& host)
{
    HostAddon::EntryPoints entry;
    entry.checkEnvironment = [](API_EnvirParams* e) { return static_cast<std::int32_t>(CheckEnvironment(e)); };
    entry.registerInterface = RegisterInterface;
    entry.initialize = Initialize;
    entry.freeData = FreeData;
    return host.LoadAddon(entry).loaded;
}

}  // namespace Fuzz
