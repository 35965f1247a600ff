// Solid-element links: a target body changed by an operator body. The host
// keeps the registry here; the 3D model applies the links in link order
// (time, then sub-time).
#pragma once

#include <cstdint>

#include "host/types/ApiBase.hpp"
#include "host/types/ApiErrors.hpp"
#include "host/gsroot/Array.hpp"

enum API_SolidOperationID : std::int32_t {
    APISolid_Subtract = 'SSUU',      // subtract, operator extruded upwards
    APISolid_Add = 'SADD',           // add
    APISolid_SubtractDown = 'SSUD',  // subtract, operator extruded downwards
};

using GSTime = std::int32_t;

GSErrCode ACAPI_Element_SolidLink_Create(const API_Guid& guid_Target, const API_Guid& guid_Operator,
                                         API_SolidOperationID operation, std::uint32_t linkFlags);
GSErrCode ACAPI_Element_SolidLink_Remove(const API_Guid& guid_Target, const API_Guid& guid_Operator);
// Operators in link order, deleted ones included.
GSErrCode ACAPI_Element_SolidLink_GetOperators(const API_Guid& guid_Target, GS::Array<API_Guid>* operators);
GSErrCode ACAPI_Element_SolidLink_GetTargets(const API_Guid& guid_Operator, GS::Array<API_Guid>* targets);
GSErrCode ACAPI_Element_SolidLink_GetTime(const API_Guid& guid_Target, const API_Guid& guid_Operator,
                                          GSTime* linkTime, std::uint32_t* linkSubTime);
GSErrCode ACAPI_Element_SolidLink_GetOperation(const API_Guid& guid_Target, const API_Guid& guid_Operator,
                                               API_SolidOperationID* operation);
GSErrCode ACAPI_Element_SolidLink_GetFlags(const API_Guid& guid_Target, const API_Guid& guid_Operator,
                                           std::uint32_t* linkFlags);
