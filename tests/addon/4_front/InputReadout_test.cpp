// The palette's coordinate readout while the user places survey points and
// draws break lines: the terrain's height under the cursor inside the
// outline, the cursor's own z outside it, and a reset readout afterwards.
#include "tests/addon/2_sites/terrain/TerrainFixture.hpp"

#include "addon/4_front/ToolsPlt.hpp"

#include <string>
#include <vector>

namespace {

using HostScript::Act::Click;

double Plane(double x, double y) { return 100 + 0.05 * x - 0.02 * y; }

class InputReadoutTest : public TerrainFixture {
protected:
    void SetUp() override
    {
        TerrainFixture::SetUp();
        for (double x = 0; x <= 40; x += 10)
            for (double y = 0; y <= 30; y += 10)
                Point(x, y, Plane(x, y));
        RectOutline(-2, -2, 42, 32);
        BuildTerrain();
        OpenPalette();
        HostScript::SetCursorWatch([this](const API_Coord3D&) { seen_.push_back(ItemText(kToolsPltDialog, 14)); });
    }
    void TearDown() override
    {
        HostScript::SetCursorWatch({});
        TerrainFixture::TearDown();
    }
    static std::string Shown(double v)
    {
        DGUnitData unit{};
        DGGetUnit(&unit);
        return DGDoubleToStringUnit(&unit, v, 6).ToCStr(GS::CC_UTF8);
    }
    std::vector<std::string> seen_;
};

TEST_F(InputReadoutTest, PointInputShowsTheTerrainUnderTheCursor)
{
    HostScript::ExpectDialog(32555, {Click(1)});
    // Inside the outline, then beyond it (the cursor's own z).
    HostScript::ExpectPoint(12.5, 7.5, {{12.5, 7.5, 0}, {60, 5, 3.25}});
    HostScript::ExpectCancel({{33.3, 21.7, 0}});
    gMain.Points();
    Host().EndAction();
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[0], Shown(Plane(12.5, 7.5)));
    EXPECT_EQ(seen_[1], Shown(3.25));
    EXPECT_EQ(seen_[2], Shown(Plane(33.3, 21.7)));
    EXPECT_EQ(ItemText(kToolsPltDialog, 14), Shown(0));
    EXPECT_FALSE(gCToolsPlt.teReady);
}

TEST_F(InputReadoutTest, BreakLineInputShowsTheTerrainAtBothEnds)
{
    HostScript::ExpectDialog(32545, {Click(1)});
    HostScript::ExpectPoint(10, 10, {{4, 6, 0}});
    HostScript::ExpectLine(20, 20, {{15.5, 14, 0}});
    HostScript::ExpectCancel({{26, 3, 0}});
    gMain.Constraints();
    Host().EndAction();
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[0], Shown(Plane(4, 6)));
    EXPECT_EQ(seen_[1], Shown(Plane(15.5, 14)));
    EXPECT_EQ(seen_[2], Shown(Plane(26, 3)));
    EXPECT_EQ(ItemText(kToolsPltDialog, 14), Shown(0));
}

}  // namespace
