/*
 * Frees a parameter array and the handles its records own, children first, since the records
 * cannot be read once their block is gone.
 */
#include "host/types/ApiParams.hpp"

#include "host/gsroot/Violations.hpp"

namespace HostParams {

GSErrCode Dispose(API_AddParType*** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return NoError;
    GSHandle h = reinterpret_cast<GSHandle>(*handle);
    const GSSize size = BMGetHandleSize(h);  // an unknown handle is recorded there
    // A size of 0 passes: no records are visited and only the block is freed.
    if (size < 0 || size % static_cast<GSSize>(sizeof(API_AddParType)) != 0) {
        HostLog::RecordViolation("ACAPI_DisposeAddParHdl", "not a parameter handle");
        return APIERR_BADPARS;
    }
    const GSSize count = size / static_cast<GSSize>(sizeof(API_AddParType));
    API_AddParType* recs = **handle;
    for (GSSize i = 0; i < count; ++i) {
        // value.array is taken as a handle only when typeMod marks an array.
        if (recs[i].typeMod == API_ParArray && recs[i].value.array != nullptr)
            BMKillHandle(recs[i].value.array);
        if (recs[i].valueDescs != nullptr)
            BMKillHandle(recs[i].valueDescs);
    }
    BMKillHandle(h);
    *handle = nullptr;
    return NoError;
}

}  // namespace HostParams
