// Real survey data through a generated session script: every point placed
// by the point command with its level typed, every break line clicked from
// point to point, a rectangle outline and the terrain command. The built
// terrain is checked with rules that need no triangulator of our own.
#include "tests/addon/2_sites/terrain/TerrainFixture.hpp"
#include "tests/support/Oracles.hpp"

#include "addon/2_sites/terrain/HatchPointTools.hpp"
#include "framework/geometry/VF_Poly.hpp"
#include "host/script/Session.hpp"

#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#ifdef LANTOVA_HAVE_GEOS
#include <geos_c.h>
#endif

namespace {

const std::string kData = LANTOVA_SHARED_DIR "/data/xyz/bezitopo/";
constexpr double kE0 = 1455000, kN0 = 538000;  // the origin taken off the coordinates

struct Surveyed {
    long number;
    double x, y, z;
};

std::vector<Surveyed> ReadPoints(const std::string& path)
{
    std::vector<Surveyed> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::stringstream row(line);
        std::string f[5];
        for (auto& s : f)
            std::getline(row, s, ',');
        if (f[0].empty())
            continue;
        out.push_back({std::stol(f[0]), std::stod(f[2]) - kE0, std::stod(f[1]) - kN0, std::stod(f[3])});
    }
    return out;
}

std::vector<std::vector<long>> ReadChains(const std::string& path)
{
    std::vector<std::vector<long>> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<long> chain;
        std::stringstream row(line);
        std::string n;
        while (std::getline(row, n, '-'))
            if (!n.empty())
                chain.push_back(std::stol(n));
        if (chain.size() >= 2)
            out.push_back(chain);
    }
    return out;
}

std::string Num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// The session a user would play: palette open, one point command per point,
// one break-line command per chain, the outline rectangle 2 m outside, the terrain.
std::string Script(const std::vector<Surveyed>& points, const std::vector<std::vector<long>>& chains)
{
    std::ostringstream s;
    s << "menu 32501 1\npalette 32400 click 2\n";
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    std::map<long, Surveyed> byNumber;
    for (const Surveyed& p : points) {
        s << "dialog 32555\nreal 9 " << Num(p.z) << "\npick 20 1\nclick 1\nend\npoint " << Num(p.x) << " "
          << Num(p.y) << "\ncancel\npalette 32401 click 5\n";
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
        byNumber[p.number] = p;
    }
    for (const auto& chain : chains) {
        s << "dialog 32545\npick 15 1\nclick 1\nend\n";
        s << "point " << Num(byNumber[chain[0]].x) << " " << Num(byNumber[chain[0]].y) << "\n";
        for (std::size_t k = 1; k < chain.size(); ++k)
            s << "line " << Num(byNumber[chain[k]].x) << " " << Num(byNumber[chain[k]].y) << "\n";
        s << "cancel\npalette 32401 click 6\n";
    }
    s << "dialog 32546\nchoose 9\npick 23 1\nclick 1\nend\npoint " << Num(x0 - 2) << " " << Num(y0 - 2)
      << "\npolygon " << Num(x1 + 2) << " " << Num(y1 + 2) << "\npalette 32401 click 7\n";
    s << "dialog 32547\npick 45 1\nclick 1\nend\nalert 1\npalette 32401 click 8\n";
    return s.str();
}

class TopoSessionTest : public TerrainFixture {
protected:
    void Play(const std::string& script)
    {
        HostSession::Session session(Host(), kData);
        std::vector<std::string> errors;
        ASSERT_TRUE(session.Parse(script, errors)) << (errors.empty() ? "" : errors.front());
        session.Run();
        for (const std::string& e : session.ScriptErrors())
            ADD_FAILURE() << e;
    }
    // The top's plan area against the outline's, measured by GEOS.
    void CheckArea(const VF_List<API_Coord>& outline);
};

TEST_F(TopoSessionTest, SurveyedSiteBuildsATerrainTrueToItsPointsAndLines)
{
    std::vector<Surveyed> points = ReadPoints(kData + "topo0.pnezd.csv");
    const auto chains = ReadChains(kData + "topo0.brk");
    if (points.empty())
        GTEST_SKIP() << "the shared sample data (topo0.pnezd.csv) is not there";
    ASSERT_EQ(points.size(), 1311u);
    Play(Script(points, chains));
    ASSERT_EQ(Elements(EntPoint, API_ElemType_Hotspot).size(), 1311u);
    ASSERT_EQ(Elements(EntConstraint, API_ElemType_Line).size(), 136u);
    const std::vector<API_Element> meshes = Elements(EntTerrain, API_ElemType_Mesh);
    ASSERT_EQ(meshes.size(), 1u);
    const API_Element mesh = meshes[0];

    // The outline and which points lie inside it or on it.
    const std::vector<API_Element> outlines = Elements(EntOutline, API_ElemType_Hatch);
    ASSERT_EQ(outlines.size(), 1u);
    API_Elem_Head head = outlines[0].header;
    // Host memory: released before the host is started again below.
    auto outlineList = std::make_unique<VF_List<API_Coord>>();
    VF_List<API_Coord>& outline = *outlineList;
    ASSERT_TRUE(CosFromHatch(head, outline));
    long inside = 0, boundary = 0;
    std::map<long, Surveyed> byNumber;
    std::map<long, bool> within;
    for (const Surveyed& p : points) {
        byNumber[p.number] = p;
        const long where = VF_Poly::CoordInside(outline, {p.x, p.y}, 1e-7);
        inside += where == 1;
        boundary += where == 0;
        within[p.number] = where >= 0;
    }
    EXPECT_EQ(boundary, outline.GetCount() - 1);

    ASSERT_TRUE(InitMesh(mesh));
    // Each point is a vertex of the top at its level.
    for (const Surveyed& p : points) {
        if (!within[p.number])
            continue;
        double z = 0;
        ASSERT_TRUE(ZInMesh(mesh.header.guid, {p.x, p.y}, z)) << p.number;
        EXPECT_NEAR(z, p.z, 1e-6) << p.number;
    }
    // A break segment is an edge: its midpoint lies halfway in height.
    for (const auto& chain : chains)
        for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
            const Surveyed a = byNumber[chain[k]], b = byNumber[chain[k + 1]];
            if (!within[a.number] || !within[b.number])
                continue;
            double z = 0;
            ASSERT_TRUE(ZInMesh(mesh.header.guid, {(a.x + b.x) / 2, (a.y + b.y) / 2}, z));
            EXPECT_NEAR(z, (a.z + b.z) / 2, 1e-6) << chain[k] << "-" << chain[k + 1];
        }
    // A triangulation of n inner and b boundary points has 2n + b - 2 triangles.
    EXPECT_EQ(static_cast<long>(SurfaceFaceCount()), 2 * inside + boundary - 2);
    // Another placement order gives the same surface.
    std::vector<std::pair<API_Coord, double>> probes;
    std::mt19937 rng(11);
    double bx0 = 1e300, by0 = 1e300, bx1 = -1e300, by1 = -1e300;
    for (long i = 0; i < outline.GetCount(); ++i) {
        bx0 = std::min(bx0, outline[i].x);
        by0 = std::min(by0, outline[i].y);
        bx1 = std::max(bx1, outline[i].x);
        by1 = std::max(by1, outline[i].y);
    }
    std::uniform_real_distribution<double> ux(bx0, bx1), uy(by0, by1);
    while (probes.size() < 300) {
        const API_Coord c{ux(rng), uy(rng)};
        double z = 0;
        if (VF_Poly::CoordInside(outline, c, 1e-7) == 1 && ZInMesh(mesh.header.guid, c, z))
            probes.push_back({c, z});
    }
    const std::size_t triangles = SurfaceFaceCount();
    CheckArea(outline);
    outlineList.reset();
    TearDown();
    SetUp();
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        Point(it->x, it->y, it->z);
    for (auto it = chains.rbegin(); it != chains.rend(); ++it)
        for (std::size_t k = it->size() - 1; k > 0; --k)
            Line(byNumber[(*it)[k]].x, byNumber[(*it)[k]].y, byNumber[(*it)[k - 1]].x, byNumber[(*it)[k - 1]].y);
    // The same rectangle the session drew: 2 m outside the points.
    double px0 = 1e300, py0 = 1e300, px1 = -1e300, py1 = -1e300;
    for (const Surveyed& p : points) {
        px0 = std::min(px0, p.x);
        py0 = std::min(py0, p.y);
        px1 = std::max(px1, p.x);
        py1 = std::max(py1, p.y);
    }
    RectOutline(px0 - 2, py0 - 2, px1 + 2, py1 + 2);
    BuildTerrain();
    const std::vector<API_Element> again = Elements(EntTerrain, API_ElemType_Mesh);
    ASSERT_EQ(again.size(), 1u);
    ASSERT_TRUE(InitMesh(again[0]));
    EXPECT_EQ(SurfaceFaceCount(), triangles);
    for (const auto& [c, z] : probes) {
        double z2 = 0;
        ASSERT_TRUE(ZInMesh(again[0].header.guid, c, z2));
        EXPECT_NEAR(z2, z, 1e-9) << c.x << " " << c.y;
    }
}

void TopoSessionTest::CheckArea(const VF_List<API_Coord>& outline)
{
#ifdef LANTOVA_HAVE_GEOS
    std::vector<API_Coord> ring;
    for (long i = 0; i < outline.GetCount(); ++i)
        ring.push_back(outline[i]);
    const double area = GeosArea({ring});
    EXPECT_NEAR(TopArea(), area, 1e-6 * area);
#else
    (void)outline;
    Oracles::PartMissing("GEOS's C library (the area check against it)", "libgeos-dev");
#endif
}

}  // namespace
