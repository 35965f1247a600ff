/*
 * Keeps the settings of the 3D window in one static record and answers the selector calls that
 * read, replace or use it. The Get and Set handlers copy whole records between that state and the
 * caller's pointer, while the others change what is shown, count redraws or write a picture.
 * RegisterSelectors makes the handlers callable; GetRendering and SetRendering are called directly
 * with a settings kind. Reset has to run for the starting values to apply: before it the window's
 * scale and the image size are zero.
 */
#include "host/api/Api3DWindow.hpp"

#include <fstream>

#include "host/api/Selectors.hpp"
#include "host/dg/PictureCodecs.hpp"
#include "host/model/Project.hpp"

namespace Host3DWindow {

namespace {

// The state is built on the first call, so it is ready even if another static object's constructor
// asks for it.
State& TheState()
{
    static State s;
    return s;
}

// The record type comes from the state field passed as value. The caller's pointer carries no
// type, so it must point to a record of exactly that type.
template <class T>
GSErrCode Get(void* p, const T& value)
{
    if (p == nullptr)
        return APIERR_BADPARS;
    *static_cast<T*>(p) = value;
    return NoError;
}

// Replaces the whole record, reserved fields included; to change one field a caller reads the
// record first and sends it back.
template <class T>
GSErrCode Set(const void* p, T& value)
{
    if (p == nullptr)
        return APIERR_BADPARS;
    value = *static_cast<const T*>(p);
    return NoError;
}

GSErrCode GetWindow(void* p, void*, void*) { return Get(p, TheState().window); }
GSErrCode SetWindow(void* p, void*, void*) { return Set(p, TheState().window); }
GSErrCode GetProjection(void* p, void*, void*) { return Get(p, TheState().projection); }
GSErrCode SetProjection(void* p, void*, void*) { return Set(p, TheState().projection); }
GSErrCode GetStyle(void* p, void*, void*) { return Get(p, TheState().style); }
GSErrCode SetStyle(void* p, void*, void*) { return Set(p, TheState().style); }

GSErrCode ShowSelection(void*, void*, void*)
{
    auto& p = HostModel::TheProject();
    TheState().showsSelection = true;
    // Takes a copy of the floor plan's selection, so later changes to that selection do not alter
    // what is shown.
    TheState().shown = p.selection[HostModel::kFloorPlan];
    return NoError;
}

GSErrCode ShowAll(void*, void*, void*)
{
    TheState().showsSelection = false;
    TheState().shown.clear();
    return NoError;
}

GSErrCode Redraw(void*, void*, void*)
{
    ++TheState().redraws;
    return NoError;
}

// A 64 × 48 colour ramp, the picture every render writes (JPEG and GIF have
// fixed pictures of their own, as the host does not encode them).
HostPictures::Raster RenderedRaster()
{
    HostPictures::Raster r;
    r.width = 64;
    r.height = 48;
    r.bgra.resize(64 * 48 * 4);
    for (std::uint32_t y = 0; y < r.height; ++y)
        for (std::uint32_t x = 0; x < r.width; ++x) {
            unsigned char* p = &r.bgra[(y * r.width + x) * 4];
            // Bytes are blue, green, red, alpha. Pixel x = 10, y = 20 starts at (20 * 64 + 10) * 4
            // = 5160 and gets blue 40, green 100. The largest values, 4 * 63 = 252 and 5 * 47 =
            // 235, still fit a byte.
            p[0] = static_cast<unsigned char>(4 * x), p[1] = static_cast<unsigned char>(5 * y), p[2] = 128, p[3] = 255;
        }
    return r;
}

GSErrCode Render(void* p1, void*, void*)
{
    const auto* pars = static_cast<const API_FileSavePars*>(p1);
    if (pars == nullptr || pars->file == nullptr)
        return APIERR_BADPARS;
    std::vector<unsigned char> bytes;
    const HostPictures::Raster raster = RenderedRaster();
    bool ok = true;
    switch (pars->fileTypeID) {
    case APIFType_PNGFile: ok = HostPictures::EncodePng(raster, bytes); break;
    case APIFType_BMPFile: ok = HostPictures::EncodeBmp(raster, bytes); break;
    case APIFType_TIFFFile: ok = HostPictures::EncodeTiff(raster, bytes); break;
    case APIFType_JPEGFile: bytes = HostPictures::FixedJpeg(); break;
    case APIFType_GIFFile: bytes = HostPictures::FixedGif(); break;
    // Returns before the file is opened, so an unsupported type does not truncate an existing
    // picture.
    default: return APIERR_BADPARS;
    }
    const std::string path = pars->file->ToUTF8();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffered bytes, so the stream is tested afterwards to catch a write that
    // fails only then.
    out.close();
    if (!ok || !out)
        return APIERR_GENERAL;
    TheState().renders.push_back(path);
    return NoError;
}

}  // namespace

// The kind decides which record type the untyped pointer must have; an unknown kind copies
// nothing.
GSErrCode GetRendering(void* record, std::int32_t kind)
{
    if (kind == APIRendSet_Effects)
        return Get(record, TheState().effects);
    if (kind == APIRendSet_Image)
        return Get(record, TheState().image);
    return APIERR_BADPARS;
}

GSErrCode SetRendering(const void* record, std::int32_t kind)
{
    if (kind == APIRendSet_Effects)
        return Set(record, TheState().effects);
    if (kind == APIRendSet_Image)
        return Set(record, TheState().image);
    return APIERR_BADPARS;
}

State& Current() { return TheState(); }

void Reset()
{
    // Assigning a fresh State also empties the lists and counters. The image size set below equals
    // that of the rendered ramp.
    TheState() = State{};
    TheState().window.scale = 1.0;
    TheState().image.width = 64;
    TheState().image.height = 48;
}

void RegisterSelectors()
{
    RegisterSelector(SelectorFamily::Environment, 'GW3D', GetWindow);
    RegisterSelector(SelectorFamily::Environment, 'CW3D', SetWindow);
    RegisterSelector(SelectorFamily::Environment, 'GP3D', GetProjection);
    RegisterSelector(SelectorFamily::Environment, 'CP3D', SetProjection);
    RegisterSelector(SelectorFamily::Environment, 'GD3S', GetStyle);
    RegisterSelector(SelectorFamily::Environment, 'CD3S', SetStyle);
    RegisterSelector(SelectorFamily::Automate, 'SS3D', ShowSelection);
    RegisterSelector(SelectorFamily::Automate, 'SA3D', ShowAll);
    RegisterSelector(SelectorFamily::Automate, 'RDRW', Redraw);
    RegisterSelector(SelectorFamily::Automate, 'REND', Render);
}

}  // namespace Host3DWindow
