// The stored numbers a stand-in uses as whole numbers (pens, fills, material
// indices): a project file may hold any double there, so none is converted
// without a check.
#pragma once

#include <cstdint>

#include "host/library/StandIn.hpp"

namespace StoredWhole {

// v truncated toward zero; `fallback` when v is not finite or beyond what 32
// bits hold.
inline std::int32_t Or(double v, std::int32_t fallback)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return fallback;
    return static_cast<std::int32_t>(v);
}

// The part's whole-number parameter `name`; `fallback` also when the part
// lacks it or it is a text.
inline std::int32_t Param(const HostStandIn::Context& ctx, const char* name, std::int32_t fallback)
{
    return Or(ctx.Number(name, fallback), fallback);
}

}  // namespace StoredWhole
