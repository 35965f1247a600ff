// The load sequence of an add-on, one routine for the runner and the tests:
// the environment record, CheckEnvironment, RegisterInterface, Initialize;
// later FreeData before unloading. The entry points come as function
// pointers, so a test can load fake ones and the runner the plug-in's.
#pragma once

#include <cstdint>
#include <string>

#include "host/api/ApiEnvironment.hpp"

namespace HostAddon {

struct EntryPoints {
    std::int32_t (*checkEnvironment)(API_EnvirParams*) = nullptr;
    GSErrCode (*registerInterface)() = nullptr;
    GSErrCode (*initialize)() = nullptr;
    GSErrCode (*freeData)() = nullptr;
};

struct LoadResult {
    bool loaded = false;          // CheckEnvironment answered a kind to load and RegisterInterface succeeded
    std::int32_t addonType = 0;   // CheckEnvironment's answer
    GSErrCode registerError = NoError;
    GSErrCode initializeError = NoError;  // logged; what was installed before it stays
    std::string name;             // what the add-on wrote into the record (UTF-8)
    std::string description;
    std::string problem;          // why it did not load, for the runner's report
};

// Runs the sequence; each entry point ends like a user action (its batch of
// notifications is delivered). A missing entry point stops it.
LoadResult Load(const EntryPoints& entry);
// FreeData, once, for an add-on that loaded.
GSErrCode Unload(const EntryPoints& entry);

}  // namespace HostAddon
