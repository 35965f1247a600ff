// Pictures as the add-on sees them: picture handles with a host storage format,
// the MIME picture record, the conversion selectors 'CPIC' and 'CMPI'
// (ACAPI_Goodies), `GX::Image` over a picture handle, `DG::Image` for picture
// items and the native image a drawing context draws.
//
// The host really decodes PNG and BMP (PNG to BMP and BMP to PNG convert for
// real) and reads the sizes of GIF, JPEG and TIFF pictures from their headers.
// Every other conversion answers APIERR_NOTSUPPORTED unless a test registered
// its result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/types/ApiErrors.hpp"
#include "host/gsroot/Memory.hpp"

enum API_PictureFormat : std::int32_t {
    APIPictForm_Default = 0,
    APIPictForm_Bitmap = 1,
    APIPictForm_GIF = 2,
    APIPictForm_TIFF = 3,
    APIPictForm_JPEG = 4,
    APIPictForm_PICT = 5,
};

struct API_PictureHandle {
    API_PictureFormat storageFormat;
    std::int32_t reserved0;
    GSHandle pictHdl;
};

// 'CMPI': converts the input handle from one MIME type to another. With
// `mimePrefixed` set and no input type, the input bytes start with their MIME
// text and its NUL.
struct API_MimePicture {
    char mimeTypeIn[128];
    GSHandle inputHandle;
    char mimeTypeOut[128];
    GSHandle outputHandle;  // the converted picture; the caller frees it
    bool mimePrefixed;
    std::uint8_t reserved0[3];
    std::int32_t reserved1;  // the add-on passes -1
    std::int32_t reserved[4];
};

namespace NewDisplay {

// A picture ready to draw: its size in pixels (0 × 0 when it could not be read).
class NativeImage {
public:
    NativeImage() = default;
    NativeImage(std::uint32_t width, std::uint32_t height) : width_(width), height_(height) {}
    std::uint32_t GetWidth() const { return width_; }
    std::uint32_t GetHeight() const { return height_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }

private:
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

}  // namespace NewDisplay

namespace GX {

// A picture read from a handle. The type hint is accepted and ignored: the host
// always recognises the picture from its bytes. A picture that cannot be read
// has size 0 × 0.
class Image {
public:
    explicit Image(GSHandle data, std::int32_t fileTypeHint = 0);
    std::uint32_t GetWidth() const { return width_; }
    std::uint32_t GetHeight() const { return height_; }
    NewDisplay::NativeImage ToNativeImage(double resolutionFactor = 1.0, bool forceCopy = false) const;

private:
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
};

}  // namespace GX

namespace DG {

// A picture item's image: refers to a handle it does not own.
class Image {
public:
    Image() = default;
    explicit Image(GSHandle data) : data_(data) {}
    GSHandle GetData() const { return data_; }
    bool IsEmpty() const { return data_ == nullptr; }

private:
    GSHandle data_ = nullptr;
};

}  // namespace DG

// The item keeps a copy of the image's bytes.
void DGSetItemImage(short dialId, short item, const DG::Image& image);
// A new handle with a copy of the item's bytes (the caller frees it); an empty
// image when the item has none.
DG::Image DGGetItemImage(short dialId, short item);

// One picture drawn into a dialog item through a native drawing context.
struct HostDrawnImage {
    short dialId = 0;
    short item = 0;
    short row = 0;       // list cells and list-view items; 0 for a user item
    short tabField = 0;  // list cells
    std::uint32_t width = 0;   // the native image's size
    std::uint32_t height = 0;
    double scaleX = 0.0;
    double scaleY = 0.0;
    double angle = 0.0;
    double x = 0.0;
    double y = 0.0;
    double opacity = 0.0;
    std::int32_t filtering = 0;
};

namespace NewDisplay {

// The one drawing call behind every native context that draws a picture:
// records it for the item it belongs to.
void RecordDrawImage(const HostDrawnImage& drawn);

}  // namespace NewDisplay

// Test hooks of pictures.
namespace HostPictures {

// The picture conversions behind 'CPIC' and 'CMPI'.
GSErrCode ConvertPictureSelector(void* p1, void* p2, void* p3);
GSErrCode ConvertMimeSelector(void* p1, void* p2, void* p3);

const std::vector<HostDrawnImage>& DrawnImages();
void ClearDrawnImages();
// The bytes an item's image holds (empty when none).
std::vector<unsigned char> ItemImage(short dialId, short item);
// Makes a conversion the host does not provide answer these bytes.
void RegisterConversion(API_PictureFormat from, API_PictureFormat to, const std::vector<unsigned char>& result);
void RegisterMimeConversion(const std::string& from, const std::string& to, const std::vector<unsigned char>& result);
void Reset();

}  // namespace HostPictures
