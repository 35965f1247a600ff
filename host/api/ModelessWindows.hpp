// Modeless windows registered with the host (palettes): the host sends them
// its palette messages -- close, hiding of palettes, disabling of palette
// items -- through their control callback. Here the messages come only when a
// test or the script injects them.
#pragma once

#include <cstdint>
#include <vector>

#include "host/api/types/ApiBase.hpp"

enum API_PaletteMessageID : std::int32_t {
    APIPalMsg_Close = 1,
    APIPalMsg_HideBegin = 2,
    APIPalMsg_HideEnd = 3,
    APIPalMsg_DisableBegin = 4,
    APIPalMsg_DisableEnd = 5,
};

// Registration flags: which messages the window accepts (64 is stored only).
enum API_PaletteFlag : std::int32_t {
    APIPalFlag_Close = 1,
    APIPalFlag_Hide = 2,
    APIPalFlag_Disable = 4,
    APIPalFlag_Other = 64,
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
// Injects a palette message; a message whose flag the window did not
// register is a script error (violation). Answers the callback's result.
GSErrCode SendMessage(std::int32_t referenceID, API_PaletteMessageID message, long long param = 0);
void Reset();

}  // namespace HostPalettes
