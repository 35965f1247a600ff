// The band parts' bodies at work on a terrain: a road's cut part takes from a
// flat terrain what lies above the road and its cut slopes, its fill part adds
// what lies between the terrain and the road and its fill slopes, by the
// closed form of a straight band with side slopes; removing the links gives
// the terrain back exactly. And the bodies themselves are closed solids of
// the band's own volume.
#include "addon/2_sites/base/BandBody.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "host/api/Api3D.hpp"
#include "standins/BandStandIns.hpp"

#include "tests/addon/2_sites/base/SiteFixture.hpp"

#include <cmath>
#include <map>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

double Volume(const API_Guid& g)
{
    API_ElementQuantity q{};
    API_Quantities quantities{};
    quantities.elements = &q;
    EXPECT_EQ(ACAPI_Element_GetQuantities(g, nullptr, &quantities, nullptr), NoError);
    return q.mesh.volume;
}

}  // namespace

class BandLinksTest : public SiteFixture {
protected:
    void SetUp() override
    {
        SiteFixture::SetUp();
        SiteLibrary();
        RegisterBandStandIns();
    }
    void TearDown() override
    {
        for (const char* part : {"ZR_ROAD", "ZR_RAILWAY", "ZR_SIDEWALK"})
            HostStandIn::Unregister(GS::UniString(part));
        SiteFixture::TearDown();
    }
    // A flat terrain at level 10 over (0, 0)-(40, 30).
    API_Element FlatTerrain()
    {
        const API_Guid g = host.AddMesh({{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}}, {10, 10, 10, 10}, {}, 3.0);
        InStep([&] {
            UserData ud;
            ud.terrainGuid = g;
            API_Elem_Head head = Element(g).header;
            EXPECT_TRUE(ud.LinkEntity(EntTerrain, head));
        });
        return Element(g);
    }
    // A straight road 4 m wide from (10, 13) to (30, 13), its surface at level h.
    void Band(const Triple& road, double h)
    {
        for (const API_Element* e : {&road.cut, &road.fill, &road.result}) {
            WithParams(e->header.guid, true, [h](VF_Params& p) {
                VF_List<double> left, right;
                for (double v : {0.0, 2.0, 0.0, h, 20.0, 2.0, 0.0, h})
                    left.AddData(v, -1);
                for (double v : {0.0, -2.0, 0.0, h, 20.0, -2.0, 0.0, h})
                    right.AddData(v, -1);
                long rows = 2, cols = 4;
                EXPECT_TRUE(p.GetSetMatrixDoubleParam(left, rows, cols, VF_String("perimetro_base_SX", VF_String::EncASCII), 1));
                EXPECT_TRUE(p.GetSetMatrixDoubleParam(right, rows, cols, VF_String("perimetro_base_DX", VF_String::EncASCII), 1));
                for (auto [name, value] : {std::pair{"slope_SX_cut", kPi / 4}, std::pair{"slope_DX_cut", kPi / 4},
                                           std::pair{"slope_SX_fill", kPi / 6}, std::pair{"slope_DX_fill", kPi / 6},
                                           std::pair{"mesh_min_level", 10.0}, std::pair{"mesh_max_level", 10.0}})
                    EXPECT_TRUE(p.GetSetDoubleParam(value, VF_String(name, VF_String::EncASCII), 1)) << name;
            });
        }
    }
};

// A road 2 m below the terrain: the terrain loses the trench, 20 m long, 4 m
// wide at the bottom, its sides at 45 degrees: 20 (4 x 2 + 2 x 2 / tan 45).
// A road 2 m above it: the terrain gains the embankment, its sides at 30
// degrees: 20 (4 x 2 + 2 x 2 / tan 30). Without the links it is as before.
TEST_F(BandLinksTest, CutAndFillChangeTheTerrainByTheClosedForm)
{
    struct Case {
        double level, change;
    };
    for (const Case c : {Case{8.0, -20.0 * (8.0 + 4.0)}, Case{12.0, 20.0 * (8.0 + 4.0 / std::tan(kPi / 6))}}) {
        API_Element terrain = FlatTerrain();
        const double before = Volume(terrain.header.guid);
        EXPECT_NEAR(before, 40.0 * 30.0 * (10.0 + 3.0), 1e-9) << "from 10 down to the skirt 3 below the base";
        Triple road = PlaceTriple(EntRoad, "ZR_ROAD", terrain, 10, 13);
        Band(road, c.level);
        EXPECT_NEAR(Volume(terrain.header.guid) - before, c.change, 1e-6) << "road at " << c.level;
        InStep([&] {
            BaseCls b;
            EXPECT_TRUE(b.RemoveLinks(terrain));
        });
        EXPECT_EQ(Volume(terrain.header.guid), before) << "road at " << c.level;
    }
}

// The bodies of a curved band with edges of different lengths: closed, their
// faces turned outwards, their volume that of the band. Edges that cannot
// make a body make none.
TEST_F(BandLinksTest, BandBodiesAreClosedSolidsOfTheBandsVolume)
{
    // A quarter ring between radii 8 and 12 around the origin, level at 5.
    std::vector<API_Coord3D> outer, inner;
    for (int k = 0; k <= 12; ++k)
        outer.push_back({12 * std::cos(k * kPi / 24), 12 * std::sin(k * kPi / 24), 5});
    for (int k = 0; k <= 5; ++k)
        inner.push_back({8 * std::cos(k * kPi / 10), 8 * std::sin(k * kPi / 10), 5});
    BandShape slab;
    slab.thickness = 0.5;
    BandBody body;
    ASSERT_TRUE(MakeBandBody(outer, inner, slab, body));
    // The slab over the chorded ring: the two fans of chords.
    auto fan = [](double r, int n) { return 0.5 * r * r * n * std::sin(kPi / 2 / n); };
    EXPECT_NEAR(BandBodyVolume(body), 0.5 * (fan(12, 12) - fan(8, 5)), 1e-9);
    // Each edge of the surface is shared by two faces running it both ways.
    std::map<std::pair<int, int>, int> edges;
    for (const auto& f : body.faces)
        for (std::size_t i = 0; i < f.size(); ++i)
            ++edges[{f[i], f[(i + 1) % f.size()]}];
    for (const auto& [e, n] : edges) {
        EXPECT_EQ(n, 1);
        EXPECT_EQ(edges.count({e.second, e.first}), 1u);
    }
    BandShape cut;
    cut.role = BandRole::Cut;
    cut.outerLevel = 5.0;  // not above the road
    EXPECT_FALSE(MakeBandBody(outer, inner, cut, body));
    EXPECT_FALSE(MakeBandBody({outer[0]}, inner, slab, body));
    std::vector<API_Coord3D> broken = inner;
    broken[2].z = std::nan("");
    EXPECT_FALSE(MakeBandBody(outer, broken, slab, body));
}
