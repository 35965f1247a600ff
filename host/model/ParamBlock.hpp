// The host's own copy of a parameter block: what it keeps for a placed part
// or a tool default, without any live memory handle, so that a stored project
// holds no handles of the registry and can be copied for undo.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/types/ApiErrors.hpp"
#include "host/types/ApiParams.hpp"

namespace HostModel {

struct StoredParam {
    API_AddParType rec{};          // value.array and valueDescs are null here
    std::vector<char> arrayBytes;  // the array handle's bytes for array parameters
    std::vector<char> descBytes;   // the value-list handle's bytes, when any
    bool hasDescs = false;

    bool IsArray() const { return rec.dim1 != 0 && rec.dim2 != 0; }
};

using ParamBlock = std::vector<StoredParam>;

// Copies a handle of parameter records (null: an empty block). False for a
// handle whose size is not a whole number of records.
bool ParamsFromHandle(API_AddParType** handle, ParamBlock& out);
// A new handle the caller owns (null for an empty block); APIERR_MEMFULL when
// an allocation fails (nothing is left allocated then).
GSErrCode ParamsToHandle(const ParamBlock& block, API_AddParType**& out);

// Index of a parameter by name (exact C text), -1 when absent.
int FindParam(const ParamBlock& block, const char* name);
// Sets a scalar number parameter when present; false when absent or not a scalar number.
bool SetRealParam(ParamBlock& block, const char* name, double value);
bool GetRealParam(const ParamBlock& block, const char* name, double& value);

}  // namespace HostModel
