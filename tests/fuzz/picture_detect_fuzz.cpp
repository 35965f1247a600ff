// fuzz-libs: framework_ui framework_geometry framework_core host
// Format detection with reading: the content signatures, the host's sizes of
// every picture kind and the PNG-to-bitmap conversion behind picture files.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/ui/VF_Image.hpp"
#include "host/dg/Pictures.hpp"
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
    const VF_Image_Format f = VF_Image::GetFormat(VF_Location(VF_String("/p/picture.png", VF_String::EncUTF8)), h);
    GX::Image image(h);
    (void)image.GetWidth();
    char** out = nullptr;
    const VF_Image_Format from = f == VF_Image_None ? VF_Image_PNG : f;
    if (VF_Image::Convert(from, h, VF_Image_BMP, out))
        BMKillHandle(out);
    if (VF_Image::Convert(VF_Image_BMP, h, VF_Image_PNG, out))
        BMKillHandle(out);
    BMKillHandle(h);
    return 0;
}
