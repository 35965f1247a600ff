// Fuzz entry point of the terrain analysis parts' drawing parameters: the
// contour object's step, bounds, depth levels, pens and colours and the slope
// map's limits, polygons and legend come from project files and from users
// who edit them in the parts' settings. Any kind, dimensions and value of each
// must be read and drawn without indexing past an array, converting a value
// that does not fit or looping over a hostile number of levels. The bytes
// give each parameter its kind (number, text, array of either), dimensions and
// values, and the heights of a small terrain surface drawn under them.
// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// fuzz-sources: standins/TerrainStandIns.cpp standins/ContourTrace.cpp
#include "addon/2_sites/terrain/ContourLineLP.hpp"
#include "addon/2_sites/terrain/SlopeRangeLP.hpp"
#include "host/gsroot/Memory.hpp"
#include "standins/TerrainStandIns.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The names both parts' readers and stand-ins look up.
const char* const kNames[] = {
    "quota_minima", "quota_massima",  "passo",          "quota_min_depth", "quota_max_depth", "main_secondary",
    "penna_1",      "penna_2",        "passo_main",     "scarpate",        "contour_line",    "gradiente",
    "usa_quota_media", "usa_quota_media_2", "rgb_colore", "quota_media",   "quota_media_2",   "penna_depth",
    "colore_1",     "colore_2",       "colore_3",       "colore_4",        "show_section",    "BB_coor",
    "flag_2d",      "flag_3d",        "quantita",       "identificatori",  "macro_name",      "mostra_2D",
    "P_range_1",    "P_range_2",      "P_range_3",      "P_range_4",       "P_range_5",       "P_range_6",
    "color_1",      "color_2",        "color_3",        "color_4",         "color_5",         "color_6",
    "color_7",      "XYZ_mask",       "slopes",         "indici",          "size",            "penna_testo",
    "text_A",       "text_B",         "text_C",
};

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}
    std::uint8_t Byte() { return n_ > 0 ? (--n_, *p_++) : 0; }
    // Small whole numbers mostly, any double now and then.
    double Value()
    {
        const std::uint8_t how = Byte();
        if (how < 200)
            return static_cast<double>(static_cast<int>(how) - 100) / (how % 3 == 0 ? 4.0 : 1.0);
        double d = 0.0;
        std::uint8_t raw[8] = {};
        for (std::uint8_t& b : raw)
            b = Byte();
        std::memcpy(&d, raw, sizeof d);
        return d;
    }
    // A short text of printable letters, or none.
    std::u16string Text()
    {
        std::u16string t;
        for (int n = Byte() % 6; n > 0; --n)
            t.push_back(static_cast<char16_t>(u'A' + Byte() % 26));
        return t;
    }

private:
    const std::uint8_t* p_;
    std::size_t n_;
};

// Kind 0: a number; 1: a text; 2: an array of numbers; 3: an array of texts.
API_AddParType** Block(Bytes& in)
{
    constexpr std::size_t n = sizeof kNames / sizeof kNames[0];
    auto** params = reinterpret_cast<API_AddParType**>(
        BMAllocateHandle(static_cast<GSSize>(n * sizeof(API_AddParType)), ALLCLEAR, 0));
    for (std::size_t k = 0; k < n; ++k) {
        API_AddParType& rec = (*params)[k];
        rec.index = static_cast<std::int16_t>(k);
        std::strncpy(rec.name, kNames[k], sizeof rec.name - 1);
        const int kind = in.Byte() % 4;
        const bool text = kind == 1 || kind == 3;
        rec.typeID = text ? APIParT_CString : APIParT_RealNum;
        const int rows = kind >= 2 ? 1 + in.Byte() % 8 : 0, cols = kind >= 2 ? 1 + in.Byte() % 12 : 0;
        if (kind == 0) {
            rec.value.real = in.Value();
            continue;
        }
        if (kind == 1) {
            const std::u16string t = in.Text();
            for (std::size_t i = 0; i < t.size(); ++i)
                rec.value.uStr[i] = static_cast<GS::UniChar>(t[i]);
            continue;
        }
        rec.dim1 = rows;
        rec.dim2 = cols;
        rec.typeMod = API_ParArray;
        std::vector<char> bytes;
        for (int v = 0; v < rows * cols; ++v) {
            if (text) {
                std::u16string t = in.Text();
                t.push_back(u'\0');
                for (const char16_t c : t) {
                    const GS::UniChar u = static_cast<GS::UniChar>(c);
                    bytes.insert(bytes.end(), reinterpret_cast<const char*>(&u),
                                 reinterpret_cast<const char*>(&u) + sizeof u);
                }
            } else {
                const double d = in.Value();
                bytes.insert(bytes.end(), reinterpret_cast<const char*>(&d), reinterpret_cast<const char*>(&d) + sizeof d);
            }
        }
        GSHandle a = BMAllocateHandle(static_cast<GSSize>(bytes.size()), ALLCLEAR, 0);
        if (!bytes.empty())
            std::memcpy(*a, bytes.data(), bytes.size());
        rec.value.array = a;
    }
    return params;
}

// A 5 × 5 grid of 2 m cells whose heights the input sets (small values: the
// surface is a terrain's, the parameters are what is hostile here).
ContourTrace::Surface Terrain(Bytes& in)
{
    ContourTrace::Surface s;
    constexpr std::uint32_t n = 5;
    for (std::uint32_t j = 0; j < n; ++j)
        for (std::uint32_t i = 0; i < n; ++i)
            s.vertices.push_back({2.0 * i, 2.0 * j, static_cast<double>(in.Byte() % 64) / 4.0});
    for (std::uint32_t j = 0; j + 1 < n; ++j)
        for (std::uint32_t i = 0; i + 1 < n; ++i) {
            const std::uint32_t a = j * n + i, b = a + 1, c = a + n, d = c + 1;
            s.triangles.insert(s.triangles.end(), {a, b, d, a, d, c});
        }
    return s;
}

// Counts what is drawn and touches every value, so a reader's garbage shows.
class Sink : public HostStandIn::Sink2D {
public:
    void Line(API_Coord from, API_Coord to, std::int32_t pen) override { Use(from.x + to.y + pen); }
    void Arc(API_Coord centre, double radius, double, double, std::int32_t pen) override { Use(centre.x + radius + pen); }
    void Polygon(const HostStandIn::Contours& contours, const HostStandIn::FillAttributes& fill) override
    {
        for (const auto& c : contours)
            for (const API_Coord& p : c)
                Use(p.x + p.y);
        Use(fill.fillPen + fill.contourPen);
    }
    void Hotspot(API_Coord at) override { Use(at.x); }
    void Text(API_Coord at, const GS::UniString& text, double size, double, std::int32_t pen) override
    {
        Use(at.x + size + pen + static_cast<double>(text.GetLength()));
    }

private:
    void Use(double v) { sum_ = sum_ + v; }
    volatile double sum_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    API_AddParType** params = Block(in);
    const ContourTrace::Surface surface = Terrain(in);
    {
        ContourLineLP contour(params);
        ContourLineData record{};
        contour.Data(record, 0);
        VF_List<CalculationVolume> volumes;
        contour.Volumes(volumes, 0);
        SlopeRangeLP slope(params);
        SlopeRangeData map{};
        slope.Data(map, false);
        contour.params.SetHandle(nullptr);
        slope.params.SetHandle(nullptr);
    }
    {
        const HostStandIn::Context ctx(params, in.Value(), in.Value(), in.Value(), 0);
        Sink sink;
        TerrainStandIns::DrawContours(ctx, sink);
        TerrainStandIns::DrawSurface(ctx, surface, sink);
        TerrainStandIns::DrawSlopeRange(ctx, sink);
    }
    ACAPI_DisposeAddParHdl(&params);
    return 0;
}
