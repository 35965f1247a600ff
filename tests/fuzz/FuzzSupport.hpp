// Helpers shared by the fuzz entry points: readers that take a file get the
// input written to a scratch file first.
#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace Fuzz {

// A scratch folder of this process, made on first use and removed at exit.
inline std::filesystem::path ScratchFolder()
{
    struct Folder {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("lantova-fuzz-" + std::to_string(::getpid()));
        Folder() { std::filesystem::create_directories(path); }
        ~Folder()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

// Writes the input to `name` inside the scratch folder (sub-folders are made).
inline std::filesystem::path WriteScratch(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = ScratchFolder() / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

// A block source over the input handing out at most `chunk` bytes a call, so a
// block reader sees its input cut at awkward places.
inline auto ChunkedSource(const std::uint8_t* data, std::size_t size, std::size_t chunk)
{
    return [data, size, chunk, pos = std::size_t(0)](std::uint8_t* into, std::size_t max) mutable {
        const std::size_t n = std::min({chunk, max, size - pos});
        if (n != 0)  // an empty input has no bytes to point at
            std::memcpy(into, data + pos, n);
        pos += n;
        return n;
    };
}

}  // namespace Fuzz
