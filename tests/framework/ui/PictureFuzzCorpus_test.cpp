// The seed corpora of the picture and versions-file fuzz targets, replayed
// through the same readers as ordinary tests.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "framework/ui/VF_AddonUpdate.hpp"
#include "host/script/SimHost.hpp"
#include "framework/ui/VF_Bitmap.hpp"
#include "framework/ui/VF_Image.hpp"

namespace {

// Calls read once for each file of the named corpus folder, with the content both as a host handle
// and as plain bytes. The handle stays with Replay, which kills it afterwards, so read must not
// free it.
template <class Read>
void Replay(const char* name, Read read)
{
    const std::filesystem::path dir = std::filesystem::path(LANTOVA_SOURCE_DIR) / "tests/fuzz/corpus" / name;
    int seeds = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::ifstream f(e.path(), std::ios::binary);
        const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
        // Counted before the seed's own handle is allocated, so after BMKillHandle any difference
        // comes from what read left behind or freed.
        const std::size_t before = SimHost::LiveHandles();
        GSHandle h = BMAllocateHandle(static_cast<GSSize>(bytes.size()), ALLCLEAR, 0);
        if (!bytes.empty())
            std::memcpy(*h, bytes.data(), bytes.size());
        read(h, bytes);
        BMKillHandle(h);
        EXPECT_EQ(SimHost::LiveHandles(), before) << e.path();
        ++seeds;
    }
    // Without this an empty folder would pass with nothing replayed.
    EXPECT_GT(seeds, 0) << name;
}

TEST(PictureFuzzCorpus, BmpLoad)
{
    Replay("bmp_load", [](GSHandle h, const std::vector<unsigned char>&) {
        VF_Bitmap b;
        if (b.SetImage(h) == 1) {
            // Sized from the loaded bitmap: 256 palette entries and 1000 bytes of pixels give 54 +
            // 1024 + 1000 = 2078 bytes.
            GSHandle out = BMAllocateHandle(static_cast<GSSize>(54 + 4 * b.paletteCount + b.pixelDataSize), ALLCLEAR, 0);
            EXPECT_TRUE(b.GetImage(out, true, true));
            BMKillHandle(out);
        }
    });
}

TEST(PictureFuzzCorpus, PictureDetect)
{
    Replay("picture_detect", [](GSHandle h, const std::vector<unsigned char>&) {
        const VF_Image_Format f = VF_Image::GetFormat(VF_Location(VF_String("/p/x.png", VF_String::EncUTF8)), h);
        (void)GX::Image(h).GetWidth();
        char** out = nullptr;
        // A seed whose format is not recognised is passed off as PNG, so the converter runs on it
        // too. The outcome is not checked; Replay's handle count is what can fail.
        if (VF_Image::Convert(f == VF_Image_None ? VF_Image_PNG : f, h, VF_Image_BMP, out))
            BMKillHandle(out);
    });
}

TEST(PictureFuzzCorpus, VersionsParse)
{
    Replay("versions_parse", [](GSHandle, const std::vector<unsigned char>& bytes) {
        // The length is given explicitly because the seed's bytes have no terminating zero.
        const VF_String text(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned int>(bytes.size()),
                             VF_String::EncUTF8);
        VF_List<VF_AddonUpdate_Message> messages;
        VF_List<VF_AddonUpdate_Addon> addons;
        VF_List<VF_AddonUpdate_Library> libraries;
        VF_AddonUpdate_ParseVersions(text, messages, addons, libraries);
    });
}

}  // namespace
