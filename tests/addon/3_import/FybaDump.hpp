// The groups libfyba's small dumper prints for a SOSI file, the independent
// reading the SOSI tests compare with.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Fyba {

// One group of a dump: "#<number> <keyword> ..." then "x y [z|NA] ...".
struct Group {
    std::string keyword;
    std::string header;
    std::vector<std::vector<std::string>> points;
};

inline std::map<std::string, Group> ParseDump(const std::string& dump)
{
    std::map<std::string, Group> out;
    std::istringstream in(dump);
    std::string line;
    Group* g = nullptr;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        std::istringstream w(line);
        if (line[0] == '#') {
            std::string id, kw;
            w >> id >> kw;
            g = &out[id.substr(1)];
            g->keyword = kw;
            g->header = line;
            continue;
        }
        if (!g)
            continue;
        std::vector<std::string> v;
        std::string s;
        while (w >> s)
            v.push_back(s);
        if (v.size() >= 2)
            g->points.push_back(v);
    }
    return out;
}

}  // namespace Fyba
