// Modeless windows registered with the host (palettes): the host sends them
// its palette messages -- close, hiding of palettes, disabling of palette
// items -- through their control callback. Here the messages come only when a
// test or the script injects them.
#pragma once

#include <cstdint>
#include <vector>

#include "host/types/ApiBase.hpp"

enum API_PaletteMessageID : std::int32_t {
    APIPalMsg_Close = 1,
    APIPalMsg_HideBegin = 2,
    APIPalMsg_HideEnd = 3,
    APIPalMsg_DisableBegin = 4,
    APIPalMsg_DisableEnd = 5,
};

// Registration flags: the kinds of window in which the palette is offered
// (1 floor plan, 2 section, 4 3D window, 64 worksheet). They are recorded;
// every registered palette takes every palette message.
enum API_PaletteFlag : std::int32_t {
    APIPalFlag_FloorPlan = 1,
    APIPalFlag_Section = 2,
    APIPalFlag_3D = 4,
    APIPalFlag_Worksheet = 64,
};

using APIPaletteControlCallBackProc = GSErrCode (*)(std::int32_t referenceID, API_PaletteMessageID message,
                                                     long long param);

GSErrCode ACAPI_RegisterModelessWindow(std::int32_t referenceID, APIPaletteControlCallBackProc callback,
                                       std::int32_t flags, const API_Guid& guid);
GSErrCode ACAPI_UnregisterModelessWindow(std::int32_t referenceID);

namespace HostPalettes {

struct Registration {
    std::int32_t referenceID;
    APIPaletteControlCallBackProc callback;
    std::int32_t flags;
};

bool IsRegistered(std::int32_t referenceID);
std::vector<Registration> Registered();
// Injects a palette message; a window that is not registered is a script
// error (violation). Answers the callback's result.
GSErrCode SendMessage(std::int32_t referenceID, API_PaletteMessageID message, long long param = 0);
void Reset();

}  // namespace HostPalettes
