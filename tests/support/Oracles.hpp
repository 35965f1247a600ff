// The independent programs the tests compare with, and what a test does when
// one is missing. Python oracles run under Debian's own interpreter, which sees
// the modules Debian's packages install; a python3 met first on PATH may be
// another one without them. A missing oracle skips the test, saying what to
// install, except on CI (CI=true) when scripts/deps.sh installs its package:
// there the oracle must be present, and its absence fails the test rather
// than letting it pass without comparing anything.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace Oracles {

// Debian's interpreter, named once for every test (CMake sets it).
inline const std::string kPython = LANTOVA_ORACLE_PYTHON;

// True when Debian's python3 imports every module of `modules` ("numpy, osgeo.gdal").
inline bool PythonHas(const std::string& modules)
{
    return std::system((kPython + " -c 'import " + modules + "' >/dev/null 2>&1").c_str()) == 0;
}

// True when scripts/deps.sh installs every package of `packages` (separated by blanks).
inline bool DepsInstall(const std::string& packages)
{
    std::ifstream deps(LANTOVA_SOURCE_DIR "/scripts/deps.sh");
    std::string words, line;
    while (std::getline(deps, line)) {
        line = line.substr(0, line.find('#'));
        for (char& c : line)
            if (c == '(' || c == ')')
                c = ' ';
        words += " " + line + " ";
    }
    std::istringstream wanted(packages);
    std::string p;
    bool any = false;
    while (wanted >> p) {
        if (words.find(" " + p + " ") == std::string::npos)
            return false;
        any = true;
    }
    return any;
}

// True when a missing oracle from `packages` fails the test instead of skipping it.
inline bool MustRun(const std::string& packages)
{
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true" && DepsInstall(packages);
}

inline std::string Missing(const std::string& what, const std::string& packages)
{
    if (MustRun(packages))
        return what + " missing on CI (CI=true), although scripts/deps.sh installs " + packages +
               ": the oracle must run";
    return what + " missing: install the Debian package(s) " + packages;
}

// For an oracle that checks part of a test: a failure on CI, a note otherwise.
inline void PartMissing(const std::string& what, const std::string& packages)
{
    if (MustRun(packages))
        ADD_FAILURE() << Missing(what, packages);
    else
        std::printf("SKIPPED part of the test: %s\n", Missing(what, packages).c_str());
}

}  // namespace Oracles

// Ends the test because the oracle `what` is missing: skipped, or failed on CI
// when scripts/deps.sh installs `packages`.
#define ORACLE_MISSING(what, packages)                                        \
    do {                                                                      \
        if (::Oracles::MustRun(packages))                                     \
            GTEST_FAIL() << ::Oracles::Missing(what, packages);               \
        GTEST_SKIP() << ::Oracles::Missing(what, packages);                   \
    } while (false)
