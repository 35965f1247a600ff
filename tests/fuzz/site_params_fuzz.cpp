// Fuzz entry point of the site parts' parameter readers: the arrays a placed
// part carries (areas, obstacles, perimeters, edges, origins) come from
// project files and from users who edit them in the part's settings, so any
// dimensions and any values must be read without indexing past an array or
// converting a value that does not fit. The bytes give each array its
// dimensions (0 makes a scalar) and its values.
// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
#include "addon/2_sites/area/BasinLP.hpp"
#include "addon/2_sites/area/DiggingLP.hpp"
#include "addon/2_sites/area/ObstacleLP.hpp"
#include "addon/2_sites/area/PaintLP.hpp"
#include "addon/2_sites/linear/RailwayLP.hpp"
#include "addon/2_sites/linear/RoadLP.hpp"
#include "host/gsroot/Memory.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const char* const kNames[] = {"nodes",         "coordinates", "mat",      "retino",  "penna_retino", "sfondo_retino",
                              "penna",         "dislivello",  "origine",  "nodi_ostacoli", "ostacolo", "perimetro_base",
                              "perimetro_base_SX", "road_SX", "originale", "kv_num_track", "livello"};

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

private:
    const std::uint8_t* p_;
    std::size_t n_;
};

API_AddParType** Block(Bytes& in)
{
    constexpr std::size_t n = sizeof kNames / sizeof kNames[0];
    auto** params = reinterpret_cast<API_AddParType**>(
        BMAllocateHandle(static_cast<GSSize>(n * sizeof(API_AddParType)), ALLCLEAR, 0));
    for (std::size_t k = 0; k < n; ++k) {
        API_AddParType& rec = (*params)[k];
        rec.typeID = APIParT_RealNum;
        rec.index = static_cast<std::int16_t>(k);
        std::strncpy(rec.name, kNames[k], sizeof rec.name - 1);
        const int rows = in.Byte() % 9, cols = in.Byte() % 13;
        if (rows == 0 || cols == 0) {
            rec.value.real = in.Value();
            continue;
        }
        rec.dim1 = rows;
        rec.dim2 = cols;
        rec.typeMod = API_ParArray;
        std::vector<double> values(static_cast<std::size_t>(rows * cols));
        for (double& v : values)
            v = in.Value();
        GSHandle a = BMAllocateHandle(static_cast<GSSize>(values.size() * sizeof(double)), ALLCLEAR, 0);
        std::memcpy(*a, values.data(), values.size() * sizeof(double));
        (*params)[k].value.array = a;
    }
    return params;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    API_AddParType** params = Block(in);
    {
        PaintLP paint(params);
        VF_List<PaintInfo> areas;
        paint.HatchesData(areas, 0);
        VF_List<long> counts;
        VF_List<VF_CoordLong> nodes;
        paint.nodescoordinates(counts, nodes, 0);
        API_Coord origin{};
        paint.origine(origin, 0);

        BaseIDLP shared(params, EntRoad);
        counts.Reset();
        nodes.Reset();
        shared.ostacolo(counts, nodes, 0);
        VF_List<VF_Coord3DLong> perimeter;
        shared.perimetrobase(perimeter, 0);
        shared.perimetrobaseSX(perimeter, 0);

        RoadLP road(params);
        VF_List<API_Coord3D> edge;
        road.roadSX(edge, 0);
        RailwayLP railway(params);
        RailwayData rail;
        railway.Data(rail, 0);

        ObstacleLP wall(params);
        VF_List<VF_CoordLong> outline;
        wall.originale(outline, 0);
        BasinLP basin(params);
        basin.perimetrobase(outline, 0);
        DiggingLP plateau(params, in.Byte() % 2 == 1);
        DiggingData level;
        plateau.Data(level, plateau.sloped, 0);

        for (BaseLP* lp : {static_cast<BaseLP*>(&paint), static_cast<BaseLP*>(&shared), static_cast<BaseLP*>(&road),
                           static_cast<BaseLP*>(&railway), static_cast<BaseLP*>(&wall),
                           static_cast<BaseLP*>(&basin), static_cast<BaseLP*>(&plateau)})
            lp->params.SetHandle(nullptr);
    }
    ACAPI_DisposeAddParHdl(&params);
    return 0;
}
