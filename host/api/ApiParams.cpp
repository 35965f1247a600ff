/*
 * Disposes a parameter handle through HostParams, unless Enter answers with an error first.
 */
#include "host/types/ApiParams.hpp"

#include "host/types/CallLog.hpp"

GSErrCode ACAPI_DisposeAddParHdl(API_AddParType*** handle)
{
    if (GSErrCode e = HostCalls::Enter("ACAPI_DisposeAddParHdl"))
        return e;
    return HostParams::Dispose(handle);
}
