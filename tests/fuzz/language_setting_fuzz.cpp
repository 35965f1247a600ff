// fuzz-libs: framework_core host
// fuzz-sources: host/app/Runner.cpp
// The settings file shared by the framework's add-ons as the runner rewrites
// it for --language and the add-on reads it back: any bytes as the file found
// (scrambled as the file is, other add-ons' records, damage) give a file whose
// language the framework reads as the one the runner wrote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/core/VF_AddonSettings.hpp"
#include "framework/core/VF_Language.hpp"
#include "host/app/Runner.hpp"
#include "host/script/SimHost.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    SimHost host;
    // The first byte picks the language (0 to 4: the later two may fall back
    // to the international one by design), the rest is the file found.
    const int language = data[0] % 5;
    const std::filesystem::path folder = std::filesystem::path(host.Home()) / "settings";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "KorvaPlugins.cfg", std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    std::string error;
    if (!LantovaRunner::WriteLanguageSetting(language, error))
        std::abort();
    VF_AddonSettings_Free();
    gVF_Language = -1;
    if (!VF_Language_Read(true) || gVF_Language != language)
        std::abort();
    VF_AddonSettings_Free();
    gVF_Language = 1;
    SimHost::ClearReport();
    return 0;
}
