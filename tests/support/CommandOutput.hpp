// What an oracle program prints, for the tests that read its verdicts.
#pragma once

#include <cstdio>
#include <string>

namespace Oracles {

// What a command prints on its standard output.
inline std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, pipe) != nullptr)
            out += buf;
        pclose(pipe);
    }
    return out;
}

}  // namespace Oracles
