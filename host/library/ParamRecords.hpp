// Parameter lines of a part file to and from the host's 1600-byte parameter records.
#pragma once

#include <vector>

#include "host/types/ApiErrors.hpp"
#include "host/types/ApiParams.hpp"
#include "host/library/PartFile.hpp"

namespace HostLibrary {

// A new handle of count records (array values in handles of their own); the
// caller frees it with ACAPI_DisposeAddParHdl (the host with HostParams::Dispose). APIERR_MEMFULL when an allocation fails.
GSErrCode ParamsToHandle(const std::vector<ParamDef>& params, API_AddParType*** out);
// Reads records given by the add-on; APIERR_BADPARS for a malformed record
// (unknown kind, bad name, array handle shorter than its dimensions).
GSErrCode HandleToParams(API_AddParType** handle, std::vector<ParamDef>& out);

}  // namespace HostLibrary
