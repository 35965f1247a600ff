// Library-part files: the whole file, then its parameter section on its own,
// then the file's symbol drawn over its own parameters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/types/ApiParams.hpp"
#include "host/library/ParamRecords.hpp"
#include "host/library/PartFile.hpp"
#include "host/library/Symbol.hpp"

namespace {

// Discards each drawing call, so DrawSymbol can run in full without its output being kept or
// checked.
class NullSink : public HostStandIn::Sink2D {
public:
    void Line(API_Coord, API_Coord, std::int32_t) override {}
    void Arc(API_Coord, double, double, double, std::int32_t) override {}
    void Polygon(const HostStandIn::Contours&, const HostStandIn::FillAttributes&) override {}
    void Hotspot(API_Coord) override {}
    void Text(API_Coord, const GS::UniString&, double, double, std::int32_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    HostLibrary::PartFile part;
    std::string error;
    const bool parsed = HostLibrary::ParsePartFile(text, part, error);
    std::vector<HostLibrary::ParamDef> params;
    // Gets the whole input even when the part parse failed, so bytes that form no valid part file
    // still reach the parameter parser.
    HostLibrary::ParseParamSection(text, params, error);
    // The part is searched only after a successful parse; otherwise both pointers are null and
    // nothing is drawn.
    const HostLibrary::Section* symbol = parsed ? part.FindFirst(HostLibrary::kSectSymbol) : nullptr;
    const HostLibrary::Section* pard = parsed ? part.FindFirst(HostLibrary::kSectParams) : nullptr;
    if (symbol != nullptr) {
        std::vector<HostLibrary::ParamDef> own;
        // Stays null when there is no parameter section or it fails to parse; the symbol is then
        // drawn with a null handle.
        API_AddParType** handle = nullptr;
        if (pard != nullptr && HostLibrary::ParseParamSection(pard->bytes, own, error))
            HostLibrary::ParamsToHandle(own, &handle);
        NullSink sink;
        HostLibrary::DrawSymbol(symbol->bytes, HostStandIn::Context(handle, 1, 1, 0, 1), sink, error);
        // Has to follow the drawing, since the context was built from this handle.
        HostParams::Dispose(&handle);
    }
    return 0;
}
