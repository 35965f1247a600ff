// The script subset over a part's own scripts and bodies: the input holds the
// 3D script, the 2D script and a BODY section, separated by NUL bytes (a
// missing piece is an empty one). Both scripts are run over a part whose
// parameters A, B and ZZYZX are set; each is refused or built, never a crash
// or a hang.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/library/Script.hpp"

namespace {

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
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::string pieces[3];
    for (std::string& piece : pieces) {
        const std::size_t nul = rest.find('\0');
        piece = std::string(rest.substr(0, nul));
        rest = nul == std::string_view::npos ? std::string_view() : rest.substr(nul + 1);
    }
    HostLibrary::PartFile part;
    part.sections.push_back({HostLibrary::kSect3D, 0, 0, pieces[0]});
    part.sections.push_back({HostLibrary::kSect2D, 0, 0, pieces[1]});
    part.sections.push_back({HostLibrary::kSectBody, 1, 0, pieces[2]});
    const HostStandIn::Context context(nullptr, 40, 30, 2.5, 1);
    std::vector<HostLibrary::ScriptBody> bodies;
    std::string error;
    HostLibrary::ScriptBody3D(part, context, bodies, error);
    NullSink sink;
    HostLibrary::ScriptDraw2D(part, context, {}, sink, error);
    std::vector<HostLibrary::ScriptBody> read;
    if (HostLibrary::ParseBodySection(pieces[2], read, error))
        HostLibrary::ParseBodySection(HostLibrary::WriteBodySection(read), read, error);
    return 0;
}
