// Resource files: a dialog definition, and the same bytes as the string list
// and menu files of a resource folder's "int" block.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/dg/Hooks.hpp"
#include "host/dg/Resources.hpp"
#include "tests/fuzz/FuzzSupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    HostResources::DialogResource dialog;
    std::string error;
    HostResources::ParseDialog(text, 1, &dialog, &error);
    Fuzz::WriteScratch("res/int/strings.json", data, size);
    Fuzz::WriteScratch("res/int/menus.json", data, size);
    Fuzz::WriteScratch("res/int/dialogs/100.json", data, size);
    HostResources::LoadFolder((Fuzz::ScratchFolder() / "res").string());
    HostResources::Clear();
    return 0;
}
