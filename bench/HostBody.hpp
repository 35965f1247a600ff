// What the benches read of a body the host built: the polygon count of an
// element's first 3D body, so a run shows the body it timed is the one meant.
#pragma once

#include <cstdint>

#include "host/api/Api3D.hpp"

// 0 when the host has no body for the element.
inline std::int32_t HostBodyPolygons(const API_Elem_Head& head)
{
    API_ElemInfo3D info{};
    if (ACAPI_Element_Get3DInfo(head, &info) != NoError)
        return 0;
    API_Component3D body{};
    body.header.typeID = API_3DBody;
    body.header.index = info.firstBody;
    return ACAPI_3D_GetComponent(&body) == NoError ? body.body.nPgon : 0;
}
