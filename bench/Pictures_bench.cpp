// Speed of the picture paths beside their references in the same run: a
// 12-megapixel PNG read into a bitmap against libpng's own decode of the same
// bytes; a 64 MB download over loopback against libcurl writing the body to a
// file itself; bilinear resizing and rotating of a bitmap per megapixel.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "framework/core/VF_General.hpp"
#include "framework/ui/VF_Bitmap.hpp"
#include "framework/ui/VF_Image.hpp"
#include "host/dg/PictureCodecs.hpp"
#include "host/os/RunLoop.hpp"
#include "tests/framework/ui/LoopbackHttpServer.hpp"

namespace {

// A 4000 × 3000 picture of smooth gradients with some texture, as a photo-like
// rendering would give.
const std::vector<unsigned char>& TwelveMegapixelPng()
{
    // The picture is drawn and encoded once, on the first call, and both PNG benchmarks then read
    // the same bytes. They fetch it before their loops, so the encoding is never timed.
    static std::vector<unsigned char> png = [] {
        HostPictures::Raster r;
        r.width = 4000;
        r.height = 3000;
        // Four bytes a pixel give 4000 * 3000 * 4 = 48,000,000 bytes; the width is widened first
        // so that the product is formed in size_t.
        r.bgra.resize(static_cast<std::size_t>(r.width) * r.height * 4);
        for (std::uint32_t y = 0; y < r.height; ++y)
            for (std::uint32_t x = 0; x < r.width; ++x) {
                unsigned char* p = &r.bgra[(static_cast<std::size_t>(y) * r.width + x) * 4];
                // The divisors keep each sum within a byte, so no gradient wraps: at x = 3999 this
                // is 249 plus at most 6, which is 255; the next channel reaches 249 + 4 = 253 and
                // the third 6998 / 28 = 249.
                p[0] = static_cast<unsigned char>(x / 16 + (x * y % 7));
                p[1] = static_cast<unsigned char>(y / 12 + (x % 5));
                p[2] = static_cast<unsigned char>((x + y) / 28);
                p[3] = 255;
            }
        std::vector<unsigned char> out;
        HostPictures::EncodePng(r, out);
        return out;
    }();
    return png;
}

void PngToBitmap(benchmark::State& state)
{
    const auto& png = TwelveMegapixelPng();
    // The input handle is filled once outside the loop, so the copy of the PNG bytes is not part
    // of the measured time.
    GSHandle in = BMAllocateHandle(static_cast<GSSize>(png.size()), 0, 0);
    std::memcpy(*in, png.data(), png.size());
    for (auto _ : state) {
        char** bmp = nullptr;
        if (!VF_Image::Convert(VF_Image_PNG, in, VF_Image_BMP, bmp))
            state.SkipWithError("conversion failed");
        // Each pass gets a new bitmap handle and gives it back here, so memory stays level over
        // many passes and the release counts in the time.
        BMKillHandle(bmp);
    }
    BMKillHandle(in);
    state.SetItemsProcessed(state.iterations() * 12);  // megapixels
}
BENCHMARK(PngToBitmap)->Unit(benchmark::kMillisecond);

void LibpngDecodeReference(benchmark::State& state)
{
    const auto& png = TwelveMegapixelPng();
    for (auto _ : state) {
        // A decode of a picture fills a buffer of its own, as the bitmap handle is.
        std::unique_ptr<unsigned char[]> pixels(new unsigned char[4000ull * 3000 * 3]);
        png_image image;
        // libpng's simplified reader needs the structure zeroed and its version set before the
        // first call.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&image, png.data(), png.size());
        // The format is chosen between the two calls because beginning the read fills in the
        // file's own format. Three bytes a pixel match the buffer of 36,000,000 bytes.
        image.format = PNG_FORMAT_BGR;
        // A row stride of 0 means rows packed without gaps, as the buffer is sized.
        png_image_finish_read(&image, nullptr, pixels.get(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetItemsProcessed(state.iterations() * 12);
}
BENCHMARK(LibpngDecodeReference)->Unit(benchmark::kMillisecond);

constexpr std::size_t kDownloadBytes = 64u * 1024 * 1024;

LoopbackHttpServer& Server()
{
    static LoopbackHttpServer server(std::chrono::seconds(600));
    // The static's initialiser registers the 64 MB reply only once, although both download
    // benchmarks call this function.
    static bool scripted = [] {
        server.Script("/big", {200, std::string(kDownloadBytes, 'd'), "", LoopbackHttpServer::Mode::Normal});
        return true;
    }();
    (void)scripted;
    return server;
}

std::string TempFile(const char* name) { return (std::filesystem::temp_directory_path() / name).string(); }

int Quiet(VF_URL_Message, double, void*) { return 0; }

void Download64MB(benchmark::State& state)
{
    const std::string url = Server().Url("/big");
    const std::string path = TempFile("lantova_bench_download.bin");
    for (auto _ : state) {
        if (!VF_General::URLDownload(VF_String(url.c_str(), VF_String::EncUTF8),
                                     VF_Location(VF_String(path.c_str(), VF_String::EncUTF8)), Quiet, nullptr))
            state.SkipWithError("download did not start");
        // The call above only starts the transfer; running the loop here carries it out, inside
        // the timed pass.
        HostRunLoop::RunUntilIdle(100000000, 120000);
    }
    // Every pass writes to the same path, so this checks the file the last one left, and must come
    // before the removal.
    if (std::filesystem::file_size(path) != kDownloadBytes)
        state.SkipWithError("download incomplete");
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDownloadBytes));
}
// Wall time is used because waiting on the socket would hardly show in CPU time.
BENCHMARK(Download64MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void LibcurlToFileReference(benchmark::State& state)
{
    const std::string url = Server().Url("/big");
    const std::string path = TempFile("lantova_bench_curl.bin");
    for (auto _ : state) {
        FILE* f = std::fopen(path.c_str(), "wb");
        CURL* c = curl_easy_init();
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        // With no write function set, libcurl writes the body to this FILE itself.
        curl_easy_setopt(c, CURLOPT_WRITEDATA, f);
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        curl_easy_perform(c);
        curl_easy_cleanup(c);
        // Closing inside the loop counts the flush of buffered data in the time.
        std::fclose(f);
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kDownloadBytes));
}
BENCHMARK(LibcurlToFileReference)->Unit(benchmark::kMillisecond)->UseRealTime();

VF_Bitmap OneMegapixel()
{
    VF_Bitmap b;
    b.NewImage(1000, 1000, 24, 0);
    // Rows are stepped by rowSize, which allows for padding. The colour packs three bytes: x =
    // 300, y = 2 gives 44, 2 and 46, that is 0x2C022E.
    for (unsigned long y = 0; y < 1000; ++y)
        for (unsigned long x = 0; x < 1000; ++x)
            VF_Bitmap::SetBmpPixel(b.pixels + y * b.rowSize + 3 * x, x, 24, (x % 256) << 16 | (y % 256) << 8 | ((x ^ y) & 255));
    return b;
}

void BilinearResizePerMegapixel(benchmark::State& state)
{
    VF_Bitmap src = OneMegapixel();
    for (auto _ : state) {
        VF_Bitmap out;
        src.GetResized(out, VF_Bitmap_Bilinear, 1000, 1000);  // one megapixel of output
        benchmark::DoNotOptimize(out.pixels);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BilinearResizePerMegapixel)->Unit(benchmark::kMillisecond);

void BilinearRotatePerMegapixel(benchmark::State& state)
{
    VF_Bitmap src = OneMegapixel();
    for (auto _ : state) {
        VF_Bitmap out;
        src.GetRotated(out, VF_Bitmap_Bilinear, 0.3, {255, 255, 255}, nullptr, nullptr, false);
        benchmark::DoNotOptimize(out.pixels);
    }
    // One item a pass stands for the source's one megapixel, whatever size the rotated bitmap
    // takes.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BilinearRotatePerMegapixel)->Unit(benchmark::kMillisecond);

}  // namespace
