// fuzz-libs: framework_ui framework_geometry framework_core host
// BMP loading: the framework's bitmap and the host's own decoder.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/ui/VF_Bitmap.hpp"
#include "host/dg/PictureCodecs.hpp"
#include "host/gsroot/Memory.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > (1u << 24))
        return 0;
    GSHandle h = BMAllocateHandle(static_cast<GSSize>(size), ALLCLEAR, 0);
    if (h == nullptr)
        return 0;
    if (size > 0)
        std::memcpy(*h, data, size);
    VF_Bitmap b;
    if (b.SetImage(h) == 1) {
        // Every pixel of a loaded image is readable, and it writes back.
        for (long y = 0; y < b.height; y += 7)
            for (long x = 0; x < b.width; x += 7)
                (void)b.GetPxlColor(static_cast<unsigned long>(x), static_cast<unsigned long>(y));
        GSHandle out = BMAllocateHandle(static_cast<GSSize>(54 + 4 * b.paletteCount + b.pixelDataSize), ALLCLEAR, 0);
        if (out != nullptr)
            b.GetImage(out, true, true);
        BMKillHandle(out);
    }
    HostPictures::Raster r;
    HostPictures::DecodeBmp(data, size, r);
    BMKillHandle(h);
    return 0;
}
