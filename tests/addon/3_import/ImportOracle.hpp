// Running the independent readers the import tests compare with.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/Oracles.hpp"

namespace ImportOracle {

namespace fs = std::filesystem;

inline const fs::path kData = fs::path(LANTOVA_SOURCE_DIR) / "../shared/data";

inline std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string Run(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buf[65536];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    status = pclose(pipe);
    return out;
}

// ezdxf's dump (oracles/dxf_dump_ezdxf.py) of every drawing, each after a line
// "@@<path>": one interpreter for all of them, since its start-up dominates.
inline std::string EzdxfDump(const std::vector<std::string>& drawings, int& status)
{
    std::string command = Oracles::kPython + " -c 'import runpy, sys\nfor f in sys.argv[1:]:\n"
                                             "    print(\"@@\" + f, flush=True)\n"
                                             "    sys.argv = [\"dump\", f]\n    runpy.run_path(\"" +
                          (kData / "oracles/dxf_dump_ezdxf.py").string() + "\")\n' 2>/dev/null";
    for (const auto& d : drawings)
        command += " '" + d + "'";
    return Run(command, status);
}

}  // namespace ImportOracle
