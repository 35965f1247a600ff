// Fuzz entry point of the terrain outline a work's cut and fill bodies are
// cut back to: the two cut polygons (`cuts_enne`, `cuts_node`) a placed part
// carries come from project files and from users who edit them in the part's
// settings. Any dimensions and values must give an outline, its convex
// pieces and the cut body without indexing past an array or looping without
// end; a body drawn names only vertices it has (the host checks that it is
// a closed solid). The pieces a concave outline cuts a body into are joined
// into one body, or fall back to the cut by the outline's hull: the join
// reads points the outline placed. The bytes give the counts, the node
// table's dimensions and values, the cube that is cut, and a ridge cut the
// same way.
// fuzz-libs: lantova_addon framework_ui framework_geometry framework_core host
// fuzz-sources: standins/BodyClip.cpp
#include "addon/2_sites/base/BandBody.hpp"
#include "host/gsroot/Memory.hpp"
#include "standins/BodyClip.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : p_(data), n_(size) {}
    std::uint8_t Byte() { return n_ > 0 ? (--n_, *p_++) : 0; }
    // Small whole numbers mostly (quarters when the byte is a multiple of
    // three), any double when the byte is 200 or more.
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

void Array(API_AddParType& rec, const char* name, std::int16_t index, int rows, int cols, Bytes& in)
{
    rec.index = index;
    std::strncpy(rec.name, name, sizeof rec.name - 1);
    rec.typeID = APIParT_RealNum;
    rec.typeMod = API_ParArray;
    rec.dim1 = rows;
    rec.dim2 = cols;
    std::vector<double> values(static_cast<std::size_t>(rows * cols));
    for (double& v : values)
        v = in.Value();
    GSHandle a = BMAllocateHandle(static_cast<GSSize>(values.size() * sizeof(double)), ALLCLEAR, 0);
    if (!values.empty())
        std::memcpy(*a, values.data(), values.size() * sizeof(double));
    rec.value.array = a;
}

// Every face names vertices the body has; the values are touched.
void Check(const std::vector<API_Coord3D>& vertices, const std::vector<std::vector<std::int32_t>>& faces,
           volatile double& sum)
{
    for (const auto& f : faces)
        for (const std::int32_t i : f) {
            if (i < 0 || static_cast<std::size_t>(i) >= vertices.size())
                std::abort();
            sum = sum + vertices[static_cast<std::size_t>(i)].z;
        }
}

// Every face of a body drawn names vertices the body has; the values are touched.
class Sink : public HostStandIn::Sink3D {
public:
    void Prism(const HostStandIn::Contours&, double, double) override {}
    void Body(const std::vector<API_Coord3D>& vertices, const std::vector<std::vector<std::int32_t>>& faces) override
    {
        Check(vertices, faces, sum_);
    }
    void PushTranslation(double, double, double) override {}
    void PushScale(double, double, double) override {}
    void PushRotation(double, double, double, double) override {}
    void Pop(std::int32_t) override {}
    void PartBody(const GS::UniString&, API_AddParType**) override {}

private:
    volatile double sum_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    auto** params = reinterpret_cast<API_AddParType**>(BMAllocateHandle(2 * sizeof(API_AddParType), ALLCLEAR, 0));
    const int countCols = 1 + in.Byte() % 3;
    Array((*params)[0], "cuts_enne", 0, 1, countCols, in);
    const int rows = in.Byte() % 48;
    const std::uint8_t shape = in.Byte();
    const int cols = shape % 8 == 0 ? shape / 8 % 9 : 6;
    Array((*params)[1], "cuts_node", 1, rows, cols, in);
    {
        const HostStandIn::Context ctx(params, 0, 0, 0, 0);
        BandBody cube;
        const double x = in.Value(), y = in.Value(), side = in.Value();
        for (int i = 0; i < 8; ++i)
            cube.vertices.push_back({x + side * (i & 1), y + side * ((i >> 1) & 1), side * ((i >> 2) & 1)});
        cube.faces = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        if (side < 0)
            for (auto& f : cube.faces)
                std::reverse(f.begin(), f.end());
        Sink sink;
        DrawOnTerrain(ctx, cube, sink);
        const std::vector<API_Coord> outline = TerrainOutline(ctx);
        ConvexPieces(outline);
        // A ridge from a to b, w to each side and h high: slanted faces
        // whose caps on the pieces' shared walls split unlike a cube's.
        const double ax = in.Value(), ay = in.Value(), bx = in.Value(), by = in.Value();
        const double w = in.Value(), h = in.Value();
        const double len = std::hypot(bx - ax, by - ay);
        if (!outline.empty() && len > 0.0) {
            const double nx = -(by - ay) / len * w, ny = (bx - ax) / len * w;
            BandBody ridge;
            ridge.vertices = {{ax - nx, ay - ny, 0}, {bx - nx, by - ny, 0}, {ax + nx, ay + ny, 0},
                              {bx + nx, by + ny, 0}, {ax, ay, h},           {bx, by, h}};
            ridge.faces = {{0, 2, 3, 1}, {0, 1, 5, 4}, {2, 4, 5, 3}, {0, 4, 2}, {1, 3, 5}};
            if (w * h < 0)
                for (auto& f : ridge.faces)
                    std::reverse(f.begin(), f.end());
            const BandBody one = CutToOutline(ridge, outline);
            volatile double sum = 0;
            Check(one.vertices, one.faces, sum);
        }
    }
    ACAPI_DisposeAddParHdl(&params);
    return 0;
}
