// Library-part parameter records. A parameter handle holds count x 1600 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/types/ApiErrors.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/gsroot/UniString.hpp"

// Parameter kinds. Only the text kind (12) differs in storage: every other kind
// keeps its value (integer, length, angle, attribute index, boolean ...) as a double.
enum API_AddParID : std::int32_t {
    APIParT_Integer = 1,
    APIParT_Length = 2,
    APIParT_Angle = 3,
    APIParT_RealNum = 4,
    APIParT_LightSw = 5,
    APIParT_ColRGB = 6,
    APIParT_Intens = 7,
    APIParT_LineTyp = 8,
    APIParT_Mater = 9,
    APIParT_FillPat = 10,
    APIParT_PenCol = 11,
    APIParT_CString = 12,
    APIParT_Boolean = 13,
    APIParT_Separator = 14,
    APIParT_Title = 15,
};

constexpr std::uint8_t API_ParFlg_Hidden = 0x80;

struct API_AddParType {
    API_AddParID typeID;         // kind
    std::int32_t typeMod;        // array flag: set by the host when dim1 and dim2 are both non-zero
    std::int16_t index;
    std::uint8_t flags;          // API_ParFlg_Hidden hides the parameter
    std::uint8_t reserved0;
    char name[32];               // C text in the application encoding
    GS::UniChar uDescname[128];  // UTF-16 description
    std::int32_t dim1;
    std::int32_t dim2;
    std::int32_t padding0;
    union {
        double real;
        GS::UniChar uStr[256];  // scalar text with its terminator
        GSHandle array;         // dim1 x dim2 doubles, or as many terminated UTF-16 texts back to back
        char raw[512];
    } value;
    GSHandle valueDescs;  // value lists the part defines; owned beside the value, null when none
    char reserved1[768];
};
static_assert(sizeof(API_AddParType) == 1600, "a parameter record is 1600 bytes");
static_assert(offsetof(API_AddParType, value) % 8 == 0, "the value is 8-byte aligned");

constexpr std::int32_t API_ParArray = 2;  // typeMod of an array parameter

// Frees a parameter handle the host handed out: the array handle and the value
// lists of every record, then the handle itself; *handle becomes null. A null
// handle is fine. A handle the host does not know is a violation (APIERR_BADPARS).
GSErrCode ACAPI_DisposeAddParHdl(API_AddParType*** handle);

namespace HostParams {
// What ACAPI_DisposeAddParHdl does, for the host's own handles: not logged,
// never failed by injection.
GSErrCode Dispose(API_AddParType*** handle);
}  // namespace HostParams
