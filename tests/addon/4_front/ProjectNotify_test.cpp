// Project events reach the framework's caches: faces read from one project
// must not answer for another that repeats its GUIDs and stamps.
#include "tests/addon/AddonFixture.hpp"

#include "addon/4_front/ProjectNotify.hpp"
#include "framework/geometry/Mesh.hpp"

namespace {

class ProjectNotifyTest : public AddonFixture {};

TEST_F(ProjectNotifyTest, OpeningClosingOrStartingAProjectDropsTheTerrainFaces)
{
    API_Element terrain{};
    terrain.header.guid = Host().AddMesh({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {1, 2, 3, 2}, {{4, 5, 3}});
    ASSERT_EQ(ACAPI_Element_Get(&terrain), NoError);
    for (const auto& [event, drops] : {std::pair{APINotify_Close, true}, std::pair{APINotify_New, true},
                                       std::pair{APINotify_NewAndReset, true}, std::pair{APINotify_Open, true},
                                       std::pair{APINotify_ChangeWindow, false}}) {
        SCOPED_TRACE(static_cast<int>(event));
        Mesh m;
        VF_List<VF_Coord3DLong> nodes;
        nodes.AddData(VF_Coord3DLong{{4, 5, 0}, 15}, -1);
        double lowest = 0, highest = 0;
        ASSERT_TRUE(m.HeightsPoly2(terrain, nodes, lowest, highest));
        EXPECT_NEAR(nodes[0].c.z, 3, 1e-9);
        ASSERT_GT(polys.GetSize(), 0u);
        Notify_Project_Proc(event, 0);
        EXPECT_EQ(polys.GetSize() == 0, drops);
    }
}

}  // namespace
