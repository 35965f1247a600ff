// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// The import dialogs' previews of the first five rows: any bytes as a text
// point file and as an ASCII grid, chosen in the file dialog and shown in
// each importer's options dialog, whose row options (header row, axes,
// unit, layout, decimal mark, separator, typed separator) the first two
// bytes change while the preview follows in both of its views, raw and in
// columns; then Cancel.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addon/1_vocabulary/Main.hpp"
#include "tests/fuzz/FuzzAddon.hpp"

namespace {

using Act = SimHost::Act;

std::string Scratch(const SimHost& host, const char* name, const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path p = std::filesystem::path(host.Home()) / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return p.string();
}

// The row options' items: raw view, header row (text only), axes, unit,
// layout (text only), decimal mark, separator, typed separator.
struct Items {
    short dialog, raw, header, swap, unit, layout, decimal, separator, other;
};

std::vector<SimHost::DialogAction> Changes(const Items& it, std::uint8_t a, std::uint8_t b)
{
    std::vector<SimHost::DialogAction> acts;
    if (a & 1)
        acts.push_back(Act::Toggle(it.raw));
    if ((a & 2) && it.header > 0)
        acts.push_back(Act::Toggle(it.header));
    if (a & 4)
        acts.push_back(Act::Toggle(it.swap));
    acts.push_back(Act::ChoosePopup(it.unit, static_cast<short>(1 + (a >> 3) % 5)));
    if (it.layout > 0)
        acts.push_back(Act::ChoosePopup(it.layout, static_cast<short>(1 + (a >> 5) % 7)));
    acts.push_back(Act::ChoosePopup(it.decimal, static_cast<short>(1 + b % 2)));
    acts.push_back(Act::ChoosePopup(it.separator, static_cast<short>(1 + (b >> 1) % 5)));
    if (b & 0x40)
        acts.push_back(Act::Type(it.other, std::string(1, static_cast<char>(b & 0x80 ? ';' : 0x7F & (b >> 2)))));
    acts.push_back(Act::Toggle(it.raw));
    acts.push_back(Act::Click(2));
    return acts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    Fuzz::AddonHost h;
    const std::uint8_t a = data[0], b = data[1];
    data += 2;
    size -= 2;
    const Items text{32568, 6, 11, 12, 14, 16, 18, 20, 22};
    SimHost::ExpectFiles({Scratch(h.Host(), "survey.txt", data, size)});
    SimHost::ExpectDialog(text.dialog, Changes(text, a, b), true);
    gMain.ImportTXT();
    SimHost::ClearAnswers();
    const Items grid{32577, 4, 0, 9, 11, 0, 13, 15, 17};
    SimHost::ExpectFiles({Scratch(h.Host(), "grid.asc", data, size)});
    SimHost::ExpectDialog(grid.dialog, Changes(grid, a, b), true);
    gMain.ImportASC();
    return 0;
}
