// The host's picture decoders and encoders, shared by 'CPIC', 'CMPI', GX::Image
// and the rendered pictures of 'REND'. Every reader treats its bytes as hostile:
// sizes are checked against the bytes present and against the caps below
// before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/gsroot/Memory.hpp"

namespace HostPictures {

// 16384 × 16384 pixels at most, and 64 megapixels in all: 64 M × 4 B = 256 MB
// for the largest raster the host ever builds.
constexpr std::uint32_t kMaxSide = 16384;
constexpr std::uint64_t kMaxPixels = 64ull * 1024 * 1024;
bool SizeAllowed(std::uint64_t width, std::uint64_t height);

enum class Kind { Unknown, Bmp, Png, Gif, Jpeg, Tiff };
// The kind of a picture from its first bytes.
Kind Sniff(const unsigned char* data, std::size_t size);

// A decoded picture: rows from the top, 4 bytes per pixel (blue, green, red, alpha).
struct Raster {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool hasAlpha = false;
    std::vector<unsigned char> bgra;
};

// PNG (libpng's simplified interface).
bool PngSize(const unsigned char* data, std::size_t size, std::uint32_t& width, std::uint32_t& height);
bool DecodePng(const unsigned char* data, std::size_t size, Raster& out);
// A 24-bit bottom-up BMP in a new handle, decoded straight into it; null on failure.
GSHandle PngToBmpHandle(const unsigned char* data, std::size_t size);
bool EncodePng(const Raster& raster, std::vector<unsigned char>& out);

// BMP (the host's own codec): uncompressed 1, 4, 8, 16, 24 and 32 bits,
// information headers of 40 bytes or more.
bool BmpSize(const unsigned char* data, std::size_t size, std::uint32_t& width, std::uint32_t& height);
bool DecodeBmp(const unsigned char* data, std::size_t size, Raster& out);
// 24 bits, or 32 when the raster has alpha; rows bottom-up.
bool EncodeBmp(const Raster& raster, std::vector<unsigned char>& out);

// Sizes read from headers only.
bool GifSize(const unsigned char* data, std::size_t size, std::uint32_t& width, std::uint32_t& height);
bool JpegSize(const unsigned char* data, std::size_t size, std::uint32_t& width, std::uint32_t& height);
bool TiffSize(const unsigned char* data, std::size_t size, std::uint32_t& width, std::uint32_t& height);
// The size of any picture the host can read; false when it cannot.
bool PictureSize(const unsigned char* data, std::size_t size, std::uint32_t& width, std::uint32_t& height);

// Small valid pictures for rendering: an uncompressed TIFF of the raster, and
// fixed JPEG and GIF pictures of kFixedSide × kFixedSide pixels.
bool EncodeTiff(const Raster& raster, std::vector<unsigned char>& out);
constexpr std::uint32_t kFixedSide = 8;
std::vector<unsigned char> FixedJpeg();
std::vector<unsigned char> FixedGif();

// A new handle holding the bytes; null on failure.
GSHandle HandleOf(const std::vector<unsigned char>& bytes);

}  // namespace HostPictures
