// Stand-in modules: a library folder may hold a shared library whose
// registration function (HostStandIn::kModuleRegistrationSymbol) registers the
// stand-ins of parts by name. The library manager loads the modules its
// folders' listings name, once per run.
//
// A module is outside input, and loading one runs its code, so what is loaded
// is narrow: only files the listing of an active or built-in library names
// with the suffix below (never a path built from a part's parameters or any
// other text), and only after the file's head shows a shared object of this
// machine. A module that fails to load, lacks the registration function,
// throws from it or registers nothing is a note (and a violation in strict
// mode); nothing it did is kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace HostLibrary {

constexpr const char* kModuleSuffix = ".so";

// The first bytes of a module file the check reads: the ELF file header.
constexpr std::size_t kModuleHeadBytes = 64;

// Checks a module's head before the dynamic loader sees it: an ELF shared
// object of this machine's class, byte order and architecture, whose program
// headers lie inside the file. `head` is the file's first bytes (fewer when
// the file is shorter), `fileSize` its size. An empty text when it holds,
// else why not.
std::string CheckModuleHeader(std::span<const unsigned char> head, std::uint64_t fileSize);

// Loads the modules not loaded in this run yet, in the order given. Called by
// the library manager with every module its listings named.
void LoadModules(const std::vector<std::filesystem::path>& files);

// Forgets the run's modules (a fresh run): their registrations are removed,
// a later scan runs their registration functions again, strict mode is off.
// The code stays mapped for the process's life (the dynamic loader loads a
// module once).
void UnloadModules();

// --- Test hooks ---
struct ModuleState {
    std::filesystem::path file;
    bool registered = false;     // its registration function ran and registered something
    std::string problem;         // why not, when it did not
    std::uint64_t registrations = 0;
};
// The modules met in this run, in the order they were first met.
std::vector<ModuleState> Modules();
// In strict mode a module that cannot be used is also a violation.
void SetStrictModules(bool on);

}  // namespace HostLibrary
