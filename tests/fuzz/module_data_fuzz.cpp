// The project's module data as the add-on reads it on open (the coordinate
// offset and shape height are a line of text there): any bytes, of any
// length, with or without a NUL, are read without a fixed buffer, and a text
// read stores and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/core/VF_General.hpp"
#include "host/script/SimHost.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SimHost host;
    SimHost::Project().moduleData[u""] =
        SimHost::ModuleData{1, 0x6D6D, std::vector<char>(reinterpret_cast<const char*>(data),
                                                         reinterpret_cast<const char*>(data) + size)};
    VF_String text;
    if (VF_General::DoModuleDataRead(text) && text.GetLength() > 0) {
        if (!VF_General::DoModuleDataStore(text))
            std::abort();
        VF_String again;
        if (!VF_General::DoModuleDataRead(again) || again.GetLength() != text.GetLength() ||
            VF_String::Compare(text, 0, again, 0, 0) != 0)
            std::abort();
    }
    for (const std::string& p : host.TearDownProblems())
        if (p.find("left alive") != std::string::npos)
            std::abort();
    return 0;
}
