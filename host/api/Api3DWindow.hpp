// The 3D window's settings ('GW3D'/'CW3D', 'GP3D'/'CP3D', 'GD3S'/'CD3S' of
// ACAPI_Environment; the rendering effects and image settings behind 'GREN' and
// 'CREN' with a settings kind), what the 3D window shows ('SS3D', 'SA3D' of
// ACAPI_Automate) and rendering into a picture file ('REND'). Settings are
// stored and read back; they change no geometry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/types/ApiBase.hpp"
#include "host/types/ApiErrors.hpp"
#include "host/api/ApiSave.hpp"

struct API_3DWindowInfo {
    std::int32_t viewMode;
    std::int32_t reserved0;
    double scale;  // the second value: the window's scale
    double hSize;
    double vSize;
    std::int32_t reserved[8];
};

struct API_3DProjectionInfo {
    double azimuth;
    double elevation;
    double viewCone;
    std::int32_t projectionMode;  // 3: the parallel top view
    std::int32_t reserved0;
    double transformation[12];
    double inverse[12];
    std::int32_t reserved[8];
};

struct API_RendEffects {
    bool shadows;
    bool antialias;
    std::uint8_t reserved0[6];
    double sunStrength;
    std::int32_t reserved[8];
};

struct API_RendImage {
    std::int32_t width;
    std::int32_t height;
    double resolution;
    std::int32_t reserved[8];
};

struct API_3DStyle {
    std::int32_t mode;
    std::int32_t reserved0;
    std::int32_t reserved[8];
};

// The second argument of 'GREN' and 'CREN' when they read or set rendering
// settings instead of the engine: a pointer to one of these.
enum API_RendSetKind : std::int32_t {
    APIRendSet_Effects = 0,
    APIRendSet_Image = 1,
};

// 'REND' takes the API_FileSavePars of the picture and this record.
struct API_SavePars_Picture {
    std::int32_t colorDepth;
    std::int32_t reserved[7];
};

namespace Host3DWindow {

// Rendering settings for 'GREN'/'CREN' with a settings kind.
GSErrCode GetRendering(void* record, std::int32_t kind);
GSErrCode SetRendering(const void* record, std::int32_t kind);

// Test hooks.
struct State {
    API_3DWindowInfo window{};
    API_3DProjectionInfo projection{};
    API_RendEffects effects{};
    API_RendImage image{};
    API_3DStyle style{};
    bool showsSelection = false;          // after 'SS3D', until 'SA3D'
    std::vector<API_Guid> shown;          // the selection 'SS3D' took
    std::vector<std::string> renders;     // files written by 'REND'
    int redraws = 0;
};
State& Current();
void Reset();
void RegisterSelectors();

}  // namespace Host3DWindow
