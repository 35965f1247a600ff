// PNG through libpng's simplified interface, the only file of the host that
// includes png.h. The simplified interface keeps libpng's error recovery inside
// libpng, so no long jump ever crosses a C++ frame of ours.
#include "host/dg/PictureCodecs.hpp"

#include <png.h>

#include <cstring>

namespace HostPictures {

namespace {

// A png_image whose resources are released whatever path leaves the scope.
struct PngReader {
    png_image image;
    PngReader() { std::memset(&image, 0, sizeof image), image.version = PNG_IMAGE_VERSION; }
    ~PngReader() { png_image_free(&image); }
    bool Begin(const unsigned char* data, std::size_t size)
    {
        return data != nullptr && size >= 8 && png_image_begin_read_from_memory(&image, data, size) != 0 &&
               SizeAllowed(image.width, image.height);
    }
};

std::uint32_t BmpRowSize(std::uint32_t width) { return (width * 3u + 3u) & ~3u; }

void PutLE32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

bool PngSize(const unsigned char* data, std::size_t size, std::uint32_t& width, std::uint32_t& height)
{
    PngReader r;
    if (!r.Begin(data, size))
        return false;
    width = r.image.width;
    height = r.image.height;
    return true;
}

bool DecodePng(const unsigned char* data, std::size_t size, Raster& out)
{
    PngReader r;
    if (!r.Begin(data, size))
        return false;
    out.hasAlpha = (r.image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    r.image.format = PNG_FORMAT_BGRA;
    out.width = r.image.width;
    out.height = r.image.height;
    out.bgra.assign(static_cast<std::size_t>(out.width) * out.height * 4u, 0);
    if (png_image_finish_read(&r.image, nullptr, out.bgra.data(), 0, nullptr) == 0) {
        out = Raster{};
        return false;
    }
    return true;
}

GSHandle PngToBmpHandle(const unsigned char* data, std::size_t size)
{
    PngReader r;
    if (!r.Begin(data, size))
        return nullptr;
    const std::uint32_t w = r.image.width;
    const std::uint32_t h = r.image.height;
    const std::uint64_t rowSize = BmpRowSize(w);
    const std::uint64_t total = 54 + rowSize * h;
    if (total > 0x7fffffffull)
        return nullptr;
    GSHandle bmp = BMAllocateHandle(static_cast<GSSize>(total), ALLCLEAR, 0);
    if (bmp == nullptr)
        return nullptr;
    auto* p = reinterpret_cast<unsigned char*>(*bmp);
    p[0] = 'B', p[1] = 'M';
    PutLE32(p + 2, static_cast<std::uint32_t>(total));
    PutLE32(p + 10, 54);
    PutLE32(p + 14, 40);
    PutLE32(p + 18, w);
    PutLE32(p + 22, h);
    p[26] = 1;
    p[28] = 24;
    PutLE32(p + 34, static_cast<std::uint32_t>(rowSize * h));
    PutLE32(p + 38, 2835);  // 72 dots per inch
    PutLE32(p + 42, 2835);
    // Transparent pixels go onto white; a negative stride asks libpng for the
    // bottom row first, which is the BMP row order, so no copy follows.
    r.image.format = PNG_FORMAT_BGR;
    png_color white{255, 255, 255};
    if (png_image_finish_read(&r.image, &white, p + 54, -static_cast<png_int_32>(rowSize), nullptr) == 0) {
        BMKillHandle(bmp);
        return nullptr;
    }
    return bmp;
}

bool EncodePng(const Raster& raster, std::vector<unsigned char>& out)
{
    if (!SizeAllowed(raster.width, raster.height) ||
        raster.bgra.size() != static_cast<std::size_t>(raster.width) * raster.height * 4u)
        return false;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = raster.width;
    image.height = raster.height;
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t bytes = 0;
    const png_int_32 stride = static_cast<png_int_32>(raster.width * 4u);
    if (!raster.hasAlpha) {
        // Drop the alpha byte so the file holds three channels.
        std::vector<unsigned char> bgr(static_cast<std::size_t>(raster.width) * raster.height * 3u);
        for (std::size_t i = 0, j = 0; i < raster.bgra.size(); i += 4, j += 3)
            std::memcpy(&bgr[j], &raster.bgra[i], 3);
        image.format = PNG_FORMAT_BGR;
        const png_int_32 s3 = static_cast<png_int_32>(raster.width * 3u);
        if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, bgr.data(), s3, nullptr))
            return false;
        out.resize(bytes);
        return png_image_write_to_memory(&image, out.data(), &bytes, 0, bgr.data(), s3, nullptr) != 0 &&
               (out.resize(bytes), true);
    }
    if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, raster.bgra.data(), stride, nullptr))
        return false;
    out.resize(bytes);
    return png_image_write_to_memory(&image, out.data(), &bytes, 0, raster.bgra.data(), stride, nullptr) != 0 &&
           (out.resize(bytes), true);
}

}  // namespace HostPictures
