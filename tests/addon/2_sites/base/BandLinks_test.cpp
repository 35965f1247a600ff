// The band parts' bodies at work on a terrain: a road's cut part takes from a
// flat terrain what lies above the road and its cut slopes, its fill part adds
// what lies between the terrain and the road and its fill slopes, by the
// closed form of a straight band with side slopes; removing the links gives
// the terrain back exactly. And the bodies themselves are closed solids of
// the band's own volume.
#include "addon/2_sites/base/BandBody.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "host/api/Api3D.hpp"
#include "host/model3d/SolidOps.hpp"
#include "standins/BandStandIns.hpp"

#include "tests/addon/2_sites/base/SiteFixture.hpp"

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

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

namespace {

// The edges of a band along `axis`, `left` and `right` from it (left
// positive), mitred at the bends and split into pieces of about `step` as the
// terrain's triangles split them, on a bowl.
void Offsets(const std::vector<API_Coord>& axis, double left, double right, double step,
             std::vector<API_Coord3D>& l, std::vector<API_Coord3D>& r)
{
    auto bowl = [](double x, double y) { return 10.0 + 0.01 * ((x - 15) * (x - 15) + (y - 15) * (y - 15)); };
    auto edge = [&](double d, double phase) {
        std::vector<API_Coord> corner;
        const std::size_t n = axis.size();
        for (std::size_t i = 0; i < n; ++i) {
            auto normal = [&](std::size_t a, std::size_t b) {
                const double dx = axis[b].x - axis[a].x, dy = axis[b].y - axis[a].y, len = std::hypot(dx, dy);
                return API_Coord{-dy / len, dx / len};
            };
            const API_Coord in = normal(i == 0 ? 0 : i - 1, i == 0 ? 1 : i);
            const API_Coord out = normal(i + 1 == n ? n - 2 : i, i + 1 == n ? n - 1 : i + 1);
            const double cx = in.x + out.x, cy = in.y + out.y, c = (cx * in.x + cy * in.y);
            corner.push_back({axis[i].x + d * cx / c, axis[i].y + d * cy / c});
        }
        std::vector<API_Coord3D> nodes;
        for (std::size_t i = 0; i + 1 < corner.size(); ++i) {
            const API_Coord a = corner[i], b = corner[i + 1];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            // Pieces of unequal length, different on each edge.
            std::vector<double> at = {0.0};
            for (double t = phase * step; t < len; t += step)
                at.push_back(t / len);
            for (double t : at)
                nodes.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), bowl(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y))});
        }
        nodes.push_back({corner.back().x, corner.back().y, bowl(corner.back().x, corner.back().y)});
        return nodes;
    };
    l = edge(left, 0.37);
    r = edge(right, 0.71);
}

}  // namespace

// Bands along every axis a user can draw, of each kind's width, slopes and
// slab: each body of each part is a closed solid free of self-intersection
// with a positive volume, and a turn whose slopes fold makes one for each leg;
// an axis that doubles back on itself makes no body, and a turn of 160 to
// 170 degrees may make none, but never an invalid one.
TEST_F(BandLinksTest, BandBodiesAlongEveryAxisAreValidSolids)
{
    // Whether a body is made: an extreme turn may make none, and then the
    // command fails; what is made is a valid solid all the same.
    enum class Made { Yes, No, Either };
    struct Axis {
        const char* what;
        std::vector<API_Coord> nodes;
        Made made;
    };
    auto turn = [](double degrees) {
        const double a = degrees * kPi / 180;
        return std::vector<API_Coord>{{0, 5}, {30, 5}, {30 + 25 * std::cos(a), 5 + 25 * std::sin(a)}};
    };
    std::vector<API_Coord> arc;
    for (int k = 0; k <= 24; ++k)
        arc.push_back({15 + 12 * std::cos(k * kPi / 24), 3 + 12 * std::sin(k * kPi / 24)});
    const std::vector<Axis> axes = {
        {"straight", {{2, 2}, {28, 6}}, Made::Yes},
        {"one bend", {{5, 30}, {20, 30}, {22, 33}}, Made::Yes},
        {"sharp turn", {{0, 5}, {30, 5}, {5, 25}}, Made::Yes},
        // The slopes inside the turn are wider than the wedge between its legs.
        {"turn of 152 degrees", turn(152), Made::Yes},
        {"turn of 160 degrees", turn(160), Made::Either},
        {"turn of 170 degrees", turn(170), Made::Either},
        {"arc", arc, Made::Yes},
        {"zigzag", {{0, 0}, {8, 4}, {16, 0}, {24, 4}, {32, 0}}, Made::Yes},
        {"very short segments", {{2, 2}, {14, 2}, {14.001, 2}, {14.0015, 2}, {14.002, 2}, {28, 2}}, Made::Yes},
        {"doubles back", {{2, 2}, {25, 2}, {10, 2.1}}, Made::No},
    };
    struct Kind {
        const char* what;
        double left, right, cut, fill, slab;
    };
    const std::vector<Kind> kinds = {
        {"road", 3.0, -3.0, kPi / 4, kPi / 6, 0.2},    {"sidewalk", 2.0, 0.0, kPi / 4, kPi / 4, 0.15},
        {"curb", 0.3, 0.0, kPi / 2, kPi / 2, 0.25},    {"railway", 2.5, -2.5, kPi / 3, kPi / 5, 0.5},
        {"ditch", 0.75, -0.75, kPi / 4, kPi / 4, 0.1}, {"bridge", 4.0, -4.0, kPi / 2, kPi / 2, 1.0},
    };
    auto solid = [](const BandBody& b) {
        Model3D::Body m;
        for (const API_Coord3D& p : b.vertices)
            m.vertices.push_back({p.x, p.y, p.z});
        for (const auto& f : b.faces) {
            m.faces.AddContour(std::vector<std::uint32_t>(f.begin(), f.end()));
            m.faces.EndFace();
        }
        return m;
    };
    for (const Axis& axis : axes)
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(axis.what) + ", " + kind.what);
            std::vector<API_Coord3D> left, right;
            Offsets(axis.nodes, kind.left, kind.right, 1.3, left, right);
            double low = 1e300, high = -1e300;
            for (const auto* side : {&left, &right})
                for (const API_Coord3D& p : *side)
                    low = std::min(low, p.z), high = std::max(high, p.z);
            for (BandRole role : {BandRole::Cut, BandRole::Fill, BandRole::Result}) {
                SCOPED_TRACE(role == BandRole::Cut ? "cut" : role == BandRole::Fill ? "fill" : "result");
                BandShape shape;
                shape.role = role;
                shape.leftAngle = shape.rightAngle = role == BandRole::Cut ? kind.cut : kind.fill;
                shape.outerLevel = role == BandRole::Cut ? high + 1.0 : low - 1.0;
                shape.thickness = kind.slab;
                std::vector<BandBody> bodies;
                const bool made = MakeBandBodies(left, right, shape, bodies);
                if (axis.made != Made::Either)
                    ASSERT_EQ(made, axis.made == Made::Yes);
                if (!made)
                    continue;
                ASSERT_FALSE(bodies.empty());
                // One body, or one for each stretch between the turns that
                // fold it.
                for (const BandBody& body : bodies) {
                    EXPECT_GT(BandBodyVolume(body), 0.0);
                    Model3D::Body m = solid(body);
                    ASSERT_EQ(Model3D::ValidateSolid(m), "");
                    const Model3D::Measures measured = Model3D::MeasureBody(m);
                    ASSERT_TRUE(measured.ok);
                    EXPECT_NEAR(measured.volume, BandBodyVolume(body), 1e-6 * measured.volume);
                }
            }
        }
}
