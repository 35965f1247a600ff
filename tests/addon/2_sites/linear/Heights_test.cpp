// Terrain heights of the linear kinds' nodes: on a terrain cut by an earlier
// placement, and on the real survey terrain of the analysis example, where a
// band runs past the terrain's edge.
#include "tests/addon/2_sites/linear/LinearFixture.hpp"

#include "framework/geometry/Mesh.hpp"
#include "host/script/Session.hpp"

#include <fstream>
#include <sstream>

namespace {

using HostScript::Act::Click;

class HeightsTest : public LinearFixture {};

// The railway's terrain profiles after its terrain was dragged: the first
// railway's cut leaves faces whose corners lie along the new railway's edge;
// every profile node still gets the plane's height (it got 0 at two of them).
TEST_F(HeightsTest, ARailwayOnADraggedTerrainGetsThePlaneAlongBothProfiles)
{
    API_Element terrain = Terrain();
    ASSERT_EQ(ACAPI_Element_AttachObserver(terrain.header.guid, 0), NoError);
    constexpr double dx = 3, dy = 2;
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const double ox = pass * dx, oy = pass * dy;
        if (pass == 1) {
            SelectOnly({terrain.header.guid});
            ASSERT_EQ(Host().UserDragSelection(dx, dy), NoError);
            Host().EndAction();
        }
        SelectOnly({Polyline({{10 + ox, 15 + oy}, {30 + ox, 17 + oy}})});
        HostScript::ExpectDialog(32580, {Click(1)});
        gMain.Railways();
        Host().EndAction();
        const std::vector<API_Element> parts = Parts("ZR_RAILWAY");
        ASSERT_FALSE(parts.empty());
        const API_Element& part = parts.back();
        for (const char* name : {"road_SX", "road_DX"}) {
            const std::vector<double> v = Numbers(part.header.guid, name);
            ASSERT_GE(v.size(), 6u) << name;
            for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
                const double x = v[i] + part.object.pos.x - ox, y = v[i + 1] + part.object.pos.y - oy;
                EXPECT_NEAR(v[i + 2], Plane(x, y), 1e-6) << name << " node " << i / 3;
            }
        }
    }
}

}  // namespace
