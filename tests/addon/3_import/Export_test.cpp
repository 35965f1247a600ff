// The terrain vertex export: lines and decimals, the tilted plane's heights
// with and without a mesh level, outline points among all vertices, export
// then import, an emptied old file, and the command's alerts.
#include "addon/3_import/export/Export.hpp"

#include "addon/3_import/text/TextFile.hpp"
#include "host/api/Hooks.hpp"
#include "host/model/Project.hpp"
#include "tests/addon/3_import/ImportFixture.hpp"
#include "tests/addon/3_import/ImportOracle.hpp"

#include <cmath>
#include <set>

using namespace HostScript;

namespace {

// Places a mesh terrain in the simulated host, runs the export command and compares the written
// text with the heights of one tilted plane. Plane is that reference: at x 100, y 0 it gives 15,
// and at 100, 100 it gives 13. File choices, dialog clicks and alerts are queued before the
// command runs, because it asks for them while running. The written file is then read back, either
// as plain number triples or through the importer's own text reader.
double Plane(double x, double y) { return 10 + 0.05 * x - 0.02 * y; }

// The defaults are x first and three decimals. Turning xFirst off swaps only the first two
// columns; the height stays third.
TEST(Export, LinesHoldTheChosenOrderAndDecimals)
{
    ExportCls e;
    std::string out;
    e.AppendLine(out, 12.5, 7, 101);
    EXPECT_EQ(out, "12.500\t7.000\t101.000\n");
    e.xFirst = false;
    e.decimals = 1;
    // AppendLine adds to the string, so the first line has to go before the second check.
    out.clear();
    e.AppendLine(out, 12.5, 7, 101);
    EXPECT_EQ(out, "7.0\t12.5\t101.0\n");
}

class ExportTest : public ImportFixture {
protected:
    API_Guid AddTerrain(double size, double level = 0)
    {
        std::vector<API_Coord3D> levelPoints;
        // Four inner points, for size 100 at x 30 and 70 and y 25 and 60. They lie on the same
        // plane as the corners, so the surface is flat however the mesh is triangulated.
        for (double x : {size * 0.3, size * 0.7})
            for (double y : {size * 0.25, size * 0.6})
                levelPoints.push_back({x, y, Plane(x, y)});
        const API_Guid guid = Host().AddMesh({{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}},
                                             {Plane(0, 0), Plane(size, 0), Plane(size, size), Plane(0, size)},
                                             levelPoints, 2.0);
        // The terrain record in the user data is what marks this mesh as one of the add-on's
        // terrains.
        std::vector<char> record(UserData::kSize, 0);
        UserData().WriteRecord(EntTerrain, record.data());
        Host().SetUserData(guid, record);
        // The level is set on the stored element afterwards, while the corner and inner heights
        // stay relative to it; the expected height is therefore Plane plus level.
        for (auto&& [order, rec] : Host().Project().elements)
            if (rec.elem.header.guid == guid)
                rec.elem.mesh.level = level;
        return guid;
    }
    std::vector<std::array<double, 3>> Export(bool all, std::string& text)
    {
        const std::string path = Scratch("out.txt", "");
        ExpectFiles({path});
        // Item 14 exports all vertices, item 13 only the outline and level points.
        ExpectDialog(32567, {Act::Choose(all ? 14 : 13), Act::Click(1)});
        ExpectAlert(1);
        gMain.ExportTXT();
        text = ImportOracle::Slurp(path);
        std::vector<std::array<double, 3>> v;
        std::istringstream in(text);
        std::array<double, 3> p;
        while (in >> p[0] >> p[1] >> p[2])
            v.push_back(p);
        return v;
    }
};

TEST_F(ExportTest, EveryVertexLiesOnTheTiltedPlaneWithTheLevelCountedOnce)
{
    // Level 0 alone could not show a level that is left out or added twice; with 100 either
    // mistake is off by 100.
    for (double level : {0.0, 100.0}) {
        SCOPED_TRACE(level);
        std::string text;
        AddTerrain(100, level);
        const auto all = Export(true, text);
        ASSERT_GE(all.size(), 8u);
        for (const auto& p : all)
            ASSERT_NEAR(p[2], Plane(p[0], p[1]) + level, 1e-3) << p[0] << " " << p[1];
        const auto outline = Export(false, text);
        // Four corners and the four inner points from AddTerrain.
        ASSERT_EQ(outline.size(), 4u + 4u);
        std::set<std::pair<long, long>> vertices;
        // Whole thousandths match the three written decimals and make the coordinates exact keys,
        // so 30.000 becomes 30000.
        for (const auto& p : all)
            vertices.insert({std::lround(p[0] * 1000), std::lround(p[1] * 1000)});
        for (const auto& p : outline) {
            EXPECT_TRUE(vertices.count({std::lround(p[0] * 1000), std::lround(p[1] * 1000)})) << p[0] << " " << p[1];
            EXPECT_NEAR(p[2], Plane(p[0], p[1]) + level, 1e-3);
        }
        EXPECT_EQ(Alerts().back().small, "The terrain points were exported.");
        // The next pass needs a project with a single terrain, since the command refuses two.
        Host().UserNewProject(true);
    }
}

TEST_F(ExportTest, ExportThenImportGivesTheSamePointsAndAnOldTailIsGone)
{
    AddTerrain(50);
    // The old content is far longer than the export, so a file that was not emptied first would
    // keep a tail of x.
    const std::string path = Scratch("terrain.TXT", std::string(100000, 'x'));
    ExpectFiles({Scratch("terrain.csv", "")});
    ExpectAlert(1);  // error 4: asked again
    ExpectFiles({path});
    ExpectDialog(32567, {Act::Choose(14), Act::Click(15)});  // the extra button writes as OK does
    ExpectAlert(1);
    gMain.ExportTXT();
    ASSERT_EQ(Alerts().size(), 2u);
    const std::string text = ImportOracle::Slurp(path);
    EXPECT_EQ(text.find('x'), std::string::npos);
    TextFileCls t;
    t.layout = 3;
    t.separatorMode = 1;
    t.nearDistance = 0;
    t.ReadBytes(text, {});
    // AppendLine ends each vertex with a newline, so the newlines give the number of points the
    // reader must return.
    std::size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    ASSERT_EQ(t.points.size(), lines);
    for (const auto& p : t.points)
        EXPECT_NEAR(p.z, Plane(p.x, p.y), 1e-3);
}

TEST_F(ExportTest, TwoTerrainsOrACancelWriteNothing)
{
    AddTerrain(10);
    const std::string path = Scratch("t.txt", "old");
    ExpectFiles({path});
    // Cancelling must leave the old bytes in place, so the file may not be emptied before the
    // dialog is confirmed.
    ExpectDialogCancel(32567);
    gMain.ExportTXT();
    EXPECT_TRUE(Alerts().empty());
    EXPECT_EQ(ImportOracle::Slurp(path), "old");
    AddTerrain(20);
    // Only an alert is queued: with two terrains the command has to stop before it asks for a file
    // or options.
    ExpectAlert(1);
    gMain.ExportTXT();
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_EQ(Alerts()[0].large, "The selection or the project does not fit the command.");
}

}  // namespace
