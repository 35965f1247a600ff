// The DXF importer: the stores' rules on small drawings, the shared drawings
// against ezdxf with both filters off, plain and indexed stores agreeing, no
// two stored segments crossing (GEOS through OGR), and the command with its
// layer dialog, results, grouping and bad files.
#include "addon/3_import/dxf/DXFFile.hpp"

#include "addon/2_sites/terrain/Constraint.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Progress.hpp"

#include "host/model/Project.hpp"
#include "tests/addon/3_import/ImportFixture.hpp"
#include "tests/addon/3_import/ImportOracle.hpp"

#include <cmath>
#include <map>
#include <set>
#include <sstream>

using namespace HostScript;
using namespace ImportOracle;

namespace {

// A drawing of an ENTITIES section with the given entity pairs.
std::string Dxf(const std::string& entities)
{
    return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

std::string Point(double x, double y, double z, const char* layer = "A")
{
    std::ostringstream s;
    s << "0\nPOINT\n8\n" << layer << "\n10\n" << x << "\n20\n" << y << "\n30\n" << z << "\n";
    return s.str();
}

std::string Line(double x1, double y1, double x2, double y2, const char* extra = "")
{
    std::ostringstream s;
    s << "0\nLINE\n8\nA\n" << extra << "10\n" << x1 << "\n20\n" << y1 << "\n30\n0\n11\n" << x2 << "\n21\n" << y2 << "\n31\n0\n";
    return s.str();
}

std::string Square(double side, const char* extra = "")
{
    std::ostringstream s;
    s << "0\nLWPOLYLINE\n8\nA\n" << extra << "90\n4\n70\n1\n38\n5\n";
    for (auto [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {side, 0}, {side, side}, {0, side}})
        s << "10\n" << x << "\n20\n" << y << "\n";
    return s.str();
}

struct Reader {
    DXFFileCls f;
    explicit Reader(const std::string& bytes, bool breakLines = true, bool plain = false)
    {
        std::string error;
        EXPECT_TRUE(f.Parse(bytes, error)) << error;
        for (auto& l : f.layers) {
            l.import = true;
            l.breakLines = breakLines;
        }
        f.plainStores = plain;
        f.ReadEntities();
    }
    std::size_t PointsKept() const
    {
        std::size_t n = 0;
        for (const auto& p : f.points)
            n += p.group != -1;
        return n;
    }
};

TEST(DXFFile, StoresFollowTheirRules)
{
    {
        Reader r(Dxf(Point(12.5, 7.25, 3)));
        ASSERT_EQ(r.f.points.size(), 1u);
        EXPECT_DOUBLE_EQ(r.f.points[0].x, 12.5);
        EXPECT_DOUBLE_EQ(r.f.points[0].z, 3);
    }
    {
        DXFFileCls f;
        std::string error;
        ASSERT_TRUE(f.Parse(Dxf(Point(12.5, 7.25, 3)), error));
        f.layers[0].import = true;
        f.metric = false;
        f.ReadEntities();
        EXPECT_DOUBLE_EQ(f.points[0].x, 317.5);
        EXPECT_DOUBLE_EQ(f.points[0].y, 184.15);
        EXPECT_DOUBLE_EQ(f.points[0].z, 76.2);
    }
    EXPECT_EQ(Reader(Dxf(Line(0, 0, 1, 1, "60\n1\n"))).f.vertices.size(), 0u);
    EXPECT_EQ(Reader(Dxf(Line(0, 0, 1, 1, "60\n0\n"))).f.vertices.size(), 2u);
    {
        Reader r(Dxf(Line(0, 0, 2, 2) + Line(0, 2, 2, 0)));  // an X: the first wins
        EXPECT_EQ(r.f.segments.size(), 1u);
        EXPECT_EQ(r.f.vertices.size(), 4u);
        EXPECT_EQ(r.f.segmentsRead, 2);
    }
    {
        Reader r(Dxf(Line(0, 0, 2, 2) + Line(2, 2, 4, 0)));  // a shared end
        EXPECT_EQ(r.f.segments.size(), 2u);
        EXPECT_EQ(r.f.vertices.size(), 3u);
    }
    {
        Reader r(Dxf(Square(10)));
        EXPECT_EQ(r.f.vertices.size(), 4u);
        EXPECT_EQ(r.f.segments.size(), 4u);
        EXPECT_EQ(r.f.vertices[0].z, 5);
    }
    EXPECT_EQ(Reader(Dxf(Square(0.05))).f.vertices.size(), 1u);
    EXPECT_EQ(Reader(Dxf(Square(10, "210\n0\n220\n0\n230\n1\n"))).f.vertices.size(), 4u);  // +Z is no other extrusion
    {
        // Another extrusion drops the polyline: the drawing then holds nothing to import.
        DXFFileCls f;
        std::string error;
        EXPECT_FALSE(f.Parse(Dxf(Square(10, "210\n0\n220\n0\n230\n-1\n")), error));
        EXPECT_NE(error.find("no point, line"), std::string::npos) << error;
    }
    {
        Reader r(Dxf(Square(10) + Point(10, 10, 9)));  // a POINT on a vertex
        EXPECT_EQ(r.PointsKept(), 0u);
        EXPECT_EQ(r.f.pointsRetained, 4);
    }
    EXPECT_EQ(Reader(Dxf(Point(0, 0, 0) + Point(0.05, 0, 0))).f.points.size(), 1u);
    {
        Reader r(Dxf("0\n3DFACE\n8\nA\n10\n0\n20\n0\n30\n0\n11\n5\n21\n0\n31\n0\n12\n0\n22\n5\n32\n1\n13\n0\n23\n5\n33\n1\n"));
        EXPECT_EQ(r.f.vertices.size(), 3u);
        EXPECT_EQ(r.f.segments.size(), 3u);
        EXPECT_EQ(r.f.pointsRead, 4);
    }
    {
        // Only vertices where a layer gives no break lines.
        Reader r(Dxf(Square(10)), false);
        EXPECT_EQ(r.f.vertices.size(), 4u);
        EXPECT_TRUE(r.f.segments.empty());
    }
}

TEST(DXFFile, PolylineThinningDropsTheShortestFirst)
{
    // Vertices 0.05 apart near the start: thinned to the first, then every
    // vertex at least the vertex distance from its neighbour.
    std::string poly = "0\nLWPOLYLINE\n8\nA\n90\n5\n70\n0\n";
    for (double x : {0.0, 0.05, 0.08, 1.0, 2.0})
        poly += "10\n" + std::to_string(x) + "\n20\n0\n";
    Reader r(Dxf(poly));
    ASSERT_EQ(r.f.vertices.size(), 3u);
    EXPECT_DOUBLE_EQ(r.f.vertices[0].x, 0.08);
    EXPECT_DOUBLE_EQ(r.f.vertices[1].x, 1.0);
    EXPECT_EQ(r.f.segments.size(), 2u);
}

TEST(DXFFile, SegmentsWhoseEndsMergeAreNoSegments)
{
    // The polyline's last two vertices both meet the line's end: the segment
    // between them would have no length.
    std::string poly = "0\nLWPOLYLINE\n8\nA\n90\n3\n70\n0\n";
    for (const char* xy : {"10\n0\n20\n0\n", "10\n5\n20\n5\n", "10\n5.00002\n20\n5.00002\n"})
        poly += xy;
    DXFFileCls f;
    std::string error;
    ASSERT_TRUE(f.Parse(Dxf(poly), error));
    f.layers[0].import = f.layers[0].breakLines = true;
    f.vertexDistance = 0;
    f.ReadEntities();
    EXPECT_EQ(f.vertices.size(), 2u);
    ASSERT_EQ(f.segments.size(), 1u);
    EXPECT_EQ(f.segmentsRead, 1);
}

TEST(DXFFile, GroupsJoinWhereVerticesMeet)
{
    DXFFileCls f;
    std::string error;
    ASSERT_TRUE(f.Parse(Dxf(Line(0, 0, 1, 0) + Line(5, 0, 6, 0) + Line(1, 0, 5, 0)), error));
    f.layers[0].import = f.layers[0].breakLines = true;
    f.grouping = true;
    f.ReadEntities();
    EXPECT_EQ(f.groupCounter, 3);
    for (const auto& v : f.vertices)
        EXPECT_EQ(f.GroupOf(v.group), 3);
    for (const auto& s : f.segments)
        EXPECT_EQ(f.GroupOf(s.group), 3);
}

// Each vertex keeps the layer and group of the entity that stored it first,
// and each segment those of its entity, when segments that cross are left
// out anywhere in a run of alike ones (its start, its middle, all of it) and
// when runs of one layer meet once those between them are gone.
TEST(DXFFile, VerticesAndSegmentsKeepTheirEntitysLayerAndGroup)
{
    struct Poly {
        const char* layer;
        std::vector<std::pair<double, double>> at;
    };
    // Layer names in lower case are their own keys.
    const std::vector<Poly> polys = {
        {"a", {{0, 0}, {10, 0}, {20, 0}}},
        {"c", {{12, -5}, {12, 5}}},                         // all of it crosses the first
        {"a", {{20, 0}, {20, 10}, {30, 10}}},               // meets the first at 20,0
        {"b", {{15, -5}, {15, 5}, {16, 20}, {16, 30}}},     // its first segment crosses the first
        {"b", {{22, 12}, {24, 12}, {25, 5}, {40, -1}}},     // its middle one crosses the third
        {"a", {{40, -1}, {50, -1}}},
    };
    // The segments kept, by entity and first vertex.
    const std::set<std::pair<int, int>> kept = {{0, 0}, {0, 1}, {2, 0}, {2, 1}, {3, 1},
                                                {3, 2}, {4, 0}, {4, 2}, {5, 0}};
    std::string entities;
    for (const Poly& p : polys) {
        std::ostringstream s;
        s << "0\nLWPOLYLINE\n8\n" << p.layer << "\n90\n" << p.at.size() << "\n70\n0\n";
        for (auto [x, y] : p.at)
            s << "10\n" << x << "\n20\n" << y << "\n";
        entities += s.str();
    }
    for (bool grouping : {false, true}) {
        SCOPED_TRACE(grouping ? "grouping" : "no groups");
        DXFFileCls f;
        std::string error;
        ASSERT_TRUE(f.Parse(Dxf(entities), error));
        for (auto& l : f.layers)
            l.import = l.breakLines = true;
        f.grouping = grouping;
        f.ReadEntities();
        const auto layerOf = [&](const char* name) {
            for (std::size_t k = 0; k < f.layers.size(); ++k)
                if (f.layers[k].key == name)
                    return static_cast<std::int32_t>(k);
            return std::int32_t{-1};
        };
        // Each vertex by its first entity; each segment in the order stored.
        std::map<std::pair<double, double>, int> firstOf;
        std::vector<std::pair<int, int>> segments;
        for (int e = 0; e < int(polys.size()); ++e)
            for (int k = 0; k < int(polys[e].at.size()); ++k) {
                firstOf.emplace(polys[e].at[k], e);
                if (k + 1 < int(polys[e].at.size()) && kept.count({e, k}))
                    segments.push_back({e, k});
            }
        ASSERT_EQ(f.vertices.size(), firstOf.size());
        for (const DXFFilePoint& v : f.vertices) {
            const int e = firstOf.at({v.x, v.y});
            EXPECT_EQ(v.layer, layerOf(polys[e].layer)) << v.x << "," << v.y;
            EXPECT_EQ(v.group, grouping ? e + 1 : 0) << v.x << "," << v.y;
        }
        ASSERT_EQ(f.segments.size(), segments.size());
        for (std::size_t k = 0; k < segments.size(); ++k) {
            const auto [e, i] = segments[k];
            const DXFFileConstraint s = f.segments[k];
            EXPECT_TRUE(s.x1 == polys[e].at[i].first && s.y1 == polys[e].at[i].second &&
                        s.x2 == polys[e].at[i + 1].first && s.y2 == polys[e].at[i + 1].second)
                << k;
            EXPECT_EQ(s.layer, layerOf(polys[e].layer)) << k;
            EXPECT_EQ(s.group, grouping ? e + 1 : 0) << k;
        }
        // Asked out of order, the same.
        for (std::size_t k = segments.size(); k-- > 0;)
            EXPECT_EQ(f.segments[k].layer, layerOf(polys[segments[k].first].layer)) << k;
    }
}

std::vector<std::string> SharedDrawings()
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(kData / "dxf/derived-gdal"))
        if (entry.path().extension() == ".dxf")
            files.push_back(entry.path().string());
    for (const char* f : {"dxf/ezdxf/Leica_Disto_S910.dxf", "dxf/ezdxf/3dface.dxf", "dxf/ezdxf/POLI-ALL210_12.DXF",
                          "dxf/ezdxf/usa.dxf", "dxf/ezdxf/small_r13.dxf", "dxf/dxf-parser/polylines.dxf",
                          "dxf/dxf-parser/splines.dxf"})
        files.push_back((kData / f).string());
    return files;
}

TEST(DXFFile, SharedDrawingsGiveEzdxfsPoints)
{
    if (!Oracles::PythonHas("ezdxf"))
        ORACLE_MISSING("ezdxf", "python3-ezdxf");
    const auto files = SharedDrawings();
    int status = 0;
    std::istringstream dump(ImportOracle::EzdxfDump(files, status));
    ASSERT_EQ(status, 0);
    using XY = std::pair<long long, long long>;
    std::map<std::string, std::map<XY, std::set<long long>>> oracle;
    std::string line, current;
    const auto mm = [](double v) { return std::llround(v * 1000); };
    while (std::getline(dump, line)) {
        if (line.rfind("@@", 0) == 0)
            current = line.substr(2);
        else if (line.rfind('#', 0) != 0 && !current.empty()) {
            double x = 0, y = 0, z = 0;
            std::istringstream(line) >> x >> y >> z;
            oracle[current][{mm(x), mm(y)}].insert(mm(z));
        }
    }
    for (const auto& f : files) {
        SCOPED_TRACE(f);
        DXFFileCls d;
        std::string error;
        ASSERT_TRUE(d.Parse(Slurp(f), error)) << error;
        for (auto& l : d.layers)
            l.import = l.breakLines = true;
        d.nearDistance = 0;
        d.vertexDistance = 0;
        d.ReadEntities();
        std::map<XY, long long> ours;
        for (const auto& p : d.points)
            if (p.group != -1)
                ours[{mm(p.x), mm(p.y)}] = mm(p.z);
        for (const auto& v : d.vertices)
            ours[{mm(v.x), mm(v.y)}] = mm(v.z);
        const auto& theirs = oracle[f];
        // Rounding may put a vertex merged within 0.05 mm on either side of a
        // millimetre: a point counts as found one millimetre off.
        const auto find = [&](const XY& k) {
            for (long long dx = -1; dx <= 1; ++dx)
                for (long long dy = -1; dy <= 1; ++dy)
                    if (auto it = theirs.find({k.first + dx, k.second + dy}); it != theirs.end())
                        return it;
            return theirs.end();
        };
        std::size_t missing = 0;
        for (const auto& [xy, z] : ours) {
            const auto it = find(xy);
            if (it == theirs.end()) {
                ++missing;
                continue;
            }
            // A merged vertex keeps the height of the one stored first: one of ezdxf's.
            bool zFound = false;
            for (long long tz : it->second)
                zFound = zFound || std::llabs(tz - z) <= 1;
            EXPECT_TRUE(zFound) << xy.first << " " << xy.second;
        }
        EXPECT_EQ(missing, 0u);
        std::size_t unmatched = 0;
        for (const auto& [xy, zs] : theirs) {
            bool found = false;
            for (long long dx = -1; dx <= 1 && !found; ++dx)
                for (long long dy = -1; dy <= 1 && !found; ++dy)
                    found = ours.count({xy.first + dx, xy.second + dy}) != 0;
            unmatched += !found;
        }
        EXPECT_EQ(unmatched, 0u);
    }
}

TEST(DXFFile, PlainAndIndexedStoresAgree)
{
    for (const char* f : {"dxf/ezdxf/usa.dxf", "dxf/derived-gdal/hugo_site_contours3d.dxf",
                          "dxf/derived-gdal/pre_runout_contours_lwpolyline_elev.dxf", "dxf/derived-gdal/brklinz_breaklines.dxf"}) {
        SCOPED_TRACE(f);
        const std::string bytes = Slurp(kData / f);
        for (bool grouping : {false, true}) {
            DXFFileCls a, b;
            std::string error;
            ASSERT_TRUE(a.Parse(bytes, error));
            ASSERT_TRUE(b.Parse(bytes, error));
            for (DXFFileCls* d : {&a, &b}) {
                for (auto& l : d->layers)
                    l.import = l.breakLines = true;
                d->grouping = grouping;
                d->nearDistance = 0.5;
            }
            a.plainStores = true;
            a.ReadEntities();
            b.ReadEntities();
            ASSERT_EQ(a.vertices.size(), b.vertices.size());
            ASSERT_EQ(a.segments.size(), b.segments.size());
            ASSERT_EQ(a.points.size(), b.points.size());
            EXPECT_EQ(a.pointsRetained, b.pointsRetained);
            for (std::size_t k = 0; k < a.vertices.size(); ++k)
                ASSERT_TRUE(a.vertices[k].x == b.vertices[k].x && a.vertices[k].y == b.vertices[k].y &&
                            a.GroupOf(a.vertices[k].group) == b.GroupOf(b.vertices[k].group));
            for (std::size_t k = 0; k < a.segments.size(); ++k) {
                const DXFFileConstraint s = a.segments[k], t = b.segments[k];
                ASSERT_TRUE(s.x1 == t.x1 && s.y1 == t.y1 && s.z1 == t.z1 && s.x2 == t.x2 && s.y2 == t.y2 &&
                            s.z2 == t.z2 && s.layer == t.layer && a.GroupOf(s.group) == b.GroupOf(t.group))
                    << k;
            }
        }
    }
}

// Long crossing lines at national-grid coordinates with one line at 0,0:
// the indexed stores keep what comparing with every stored segment keeps.
TEST(DXFFile, LongCrossingLinesBesideAStrayOneAgreeWithThePlainStores)
{
    std::string entities = Line(0, 0, 1, 1);
    for (int k = 0; k < 60; ++k) {
        const double x = 6.6e6 + k * 7.0, y = 1.2e6 + (k % 7) * 3.0;
        entities += Line(x, y, x + 300, y + 290 - k);              // long and diagonal
        entities += Line(x + 150, y - 20, x + 140 - k, y + 310);   // crossing many
        entities += Line(x, y + 1, x + 2, y + 3);                  // short
    }
    const std::string drawing = Dxf(entities);
    Reader plain(drawing, true, true), indexed(drawing, true, false);
    ASSERT_EQ(plain.f.segments.size(), indexed.f.segments.size());
    EXPECT_LT(plain.f.segments.size(), std::size_t(plain.f.segmentsRead));
    for (std::size_t k = 0; k < plain.f.segments.size(); ++k) {
        const DXFFileConstraint a = plain.f.segments[k], b = indexed.f.segments[k];
        ASSERT_TRUE(a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2) << k;
    }
    EXPECT_EQ(plain.f.segmentsRetained, indexed.f.segmentsRetained);
    EXPECT_EQ(plain.f.vertices.size(), indexed.f.vertices.size());
}

TEST(DXFFile, NoTwoStoredSegmentsCross)
{
    if (!Oracles::PythonHas("osgeo.ogr"))
        ORACLE_MISSING("GDAL's Python bindings", "python3-gdal");
    for (const char* f : {"dxf/dxf-parser/polylines.dxf", "dxf/ezdxf/3dface.dxf", "dxf/derived-gdal/brklinz_breaklines.dxf",
                          "dxf/ezdxf/POLI-ALL210_12.DXF"}) {
        SCOPED_TRACE(f);
        DXFFileCls d;
        std::string error;
        ASSERT_TRUE(d.Parse(Slurp(kData / f), error));
        for (auto& l : d.layers)
            l.import = l.breakLines = true;
        d.ReadEntities();
        ASSERT_FALSE(d.segments.empty());
        const fs::path list = fs::temp_directory_path() / ("segs_" + std::to_string(::getpid()) + ".txt");
        {
            std::ofstream out(list);
            out.precision(17);
            for (const auto& s : d.segments)
                out << s.x1 << " " << s.y1 << " " << s.x2 << " " << s.y2 << "\n";
        }
        int status = 0;
        const std::string crossings = ImportOracle::Run(
            Oracles::kPython + " -c 'import sys\nfrom osgeo import ogr\n"
            "g=[ogr.CreateGeometryFromWkt(\"LINESTRING(%s %s,%s %s)\" % tuple(l.split())) for l in open(sys.argv[1])]\n"
            "e=[x.GetEnvelope() for x in g]\nn=0\n"
            "for i in range(len(g)):\n"
            "  for j in range(i+1,len(g)):\n"
            "    a,b=e[i],e[j]\n"
            "    if a[0]<=b[1] and b[0]<=a[1] and a[2]<=b[3] and b[2]<=a[3] and g[i].Crosses(g[j]): n+=1\n"
            "print(n)' '" + list.string() + "'",
            status);
        fs::remove(list);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(std::stoi(crossings), 0);
    }
}

class DXFImportTest : public ImportFixture {};

TEST_F(DXFImportTest, LayersAreChosenByClicksAndBecomeHostLayers)
{
    const std::string file = Scratch("site.dxf", Dxf(Point(100, 50, 7, "0") + Line(0, 0, 10, 0) + Square(10) +
                                                     "0\nLINE\n8\nskip\n10\n0\n20\n0\n11\n1\n21\n1\n"));
    ExpectFiles({file});
    ExpectDialog(32570, {Act::Run([](short d) {
                             EXPECT_EQ(DGListGetItemCount(d, 11), 3);
                             EXPECT_EQ(DGListGetTabItemIcon(d, 11, 1, 1), 32714);
                             EXPECT_EQ(DGListGetTabItemIcon(d, 11, 1, 2), 32715);
                         }),
                         Act::Click(7),  // break lines on for all; not imported yet
                         Act::Run([](short d) { EXPECT_EQ(DGListGetTabItemIcon(d, 11, 2, 2), 32715); }),
                         Act::ListClickCell(11, 1, 1), Act::ListClickCell(11, 2, 1),
                         Act::ListClickCell(11, 3, 2),  // not imported: nothing
                         Act::Run([](short d) {
                             EXPECT_EQ(DGListGetTabItemIcon(d, 11, 2, 2), 32713);
                             EXPECT_EQ(DGListGetTabItemIcon(d, 11, 3, 2), 32715);
                             EXPECT_EQ(DGListGetSelected(d, 11, 0), 0);
                         }),
                         Act::TypeLong(34, 12), Act::Run([](short d) { EXPECT_EQ(DGGetItemValLong(d, 35), 12); }),
                         Act::Click(1)});
    ExpectDialog(32569, {Act::Click(1)});
    gMain.ImportDXF();
    EXPECT_TRUE(Alerts().empty());
    const auto pts = Points();
    ASSERT_EQ(pts.size(), 1u + 2 + 2);  // the POINT, the line's ends, the square's other corners
    EXPECT_EQ(pts[0].layer, 1);         // layer "0" is the host's layer 1
    EXPECT_NE(pts[1].layer, 1);
    const auto lines = Lines();
    EXPECT_EQ(lines.size(), 5u);  // the square's side over the line shares its ends: no crossing
    for (const auto& l : lines)
        EXPECT_TRUE(l.tagged);
    EXPECT_EQ(gMain.constraintData.pen, 12);
    EXPECT_EQ(Host().Undo(), NoError);
    EXPECT_TRUE(Points().empty());
}

TEST_F(DXFImportTest, GroupingMakesOneHostGroupPerPolyline)
{
    const std::string file = Scratch("g.dxf", Dxf(Square(10) + Line(20, 0, 30, 0)));
    ExpectFiles({file});
    ExpectDialog(32570, {Act::Click(5), Act::Click(7), Act::Click(10), Act::Click(37)});
    ExpectDialog(32569, {Act::Click(1)});
    gMain.ImportDXF();
    std::set<std::string> groups;
    std::size_t grouped = 0;
    for (auto&& [order, rec] : Host().Project().elements)
        if (rec.elem.header.groupGuid != APINULLGuid) {
            ++grouped;
            groups.insert(std::string(reinterpret_cast<const char*>(&rec.elem.header.groupGuid), sizeof(API_Guid)));
        }
    EXPECT_EQ(grouped, 4u + 4 + 2 + 1);
    EXPECT_EQ(groups.size(), 2u);
}

// The check after the step takes the import's own lines from what the add-on
// holds: their ends must be the host's, offset and all, with or without the
// groups that put points between the lines.
TEST_F(DXFImportTest, ImportedLinesCrossingABreakLineAlreadyThereGo)
{
    Load();  // the check after the step is one of the add-on's handlers
    for (const bool grouping : {false, true}) {
        SCOPED_TRACE(grouping ? "grouped" : "not grouped");
        gOffset = {1000.0, 2000.0};
        gMain.constraintData.layer = 1;
        ConstraintData r = gMain.constraintData;
        gIsCreating = true;
        ACAPI_CallUndoableCommand("line", [&] { return CreateBreakLine({5, -5}, {5, 5}, r, 0) ? NoError : APIERR_GENERAL; });
        Host().EndAction();
        ASSERT_EQ(Lines().size(), 1u);
        // In the host's frame: one line over the one there, one beside it.
        const std::string file = Scratch("x.dxf", Dxf(Line(1000, 2000, 1010, 2000) + Line(1000, 2010, 1010, 2010)));
        ExpectFiles({file});
        if (grouping)
            ExpectDialog(32570, {Act::Click(5), Act::Click(7), Act::Click(10), Act::Click(37)});
        else
            ExpectDialog(32570, {Act::Click(5), Act::Click(7), Act::Click(1)});
        ExpectDialog(32569, {Act::Click(1)});
        gMain.ImportDXF();
        Host().EndAction();
        EXPECT_TRUE(gOwnBreakLines.Empty());
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0].x1, 5.0);
        EXPECT_EQ(lines[1].y1, 10.0);
        EXPECT_EQ(lines[1].y2, 10.0);
        EXPECT_EQ(Points().size(), 4u);
        // Both steps undone: a clean project for the next round.
        EXPECT_EQ(Host().Undo(), NoError);
        EXPECT_EQ(Host().Undo(), NoError);
        ASSERT_TRUE(Lines().empty());
    }
}

// A line that the one before it ends on, at national-grid coordinates, where
// whether the end lies on the earlier line is a matter of rounding: both
// lines must give the same answer whichever asks, and the import keeps what
// the check after the step keeps (the check, which takes the import's lines
// as they come without comparing them again, must find nothing to remove).
TEST_F(DXFImportTest, TheImportAsksAsTheCheckAfterItDoes)
{
    const double earlier[4] = {500184.27923521667, 6000158.7245032685, 500363.14500000002, 6000238.0180000002};
    const double later[4] = {500420.42700000003, 6000260.3820000002, 500305.86300000001, 6000215.6540000001};
    API_Coord at;
    const VF_Segment2D e{{earlier[0], earlier[1]}, {earlier[2], earlier[3]}};
    const VF_Segment2D l{{later[0], later[1]}, {later[2], later[3]}};
    const bool cross = e.IntersectNoExt(l, at) != 0;
    ASSERT_EQ(l.IntersectNoExt(e, at) != 0, cross) << "the answer depends on which line asks";
    const std::size_t kept = cross ? 1u : 2u;
    std::ostringstream s;
    s.precision(17);
    for (const double* c : {earlier, later})
        s << "0\nLINE\n8\nA\n10\n" << c[0] << "\n20\n" << c[1] << "\n30\n0\n11\n" << c[2] << "\n21\n" << c[3]
          << "\n31\n0\n";
    const std::string drawing = Dxf(s.str());
    EXPECT_EQ(Reader(drawing).f.segments.size(), kept);
    EXPECT_EQ(Reader(drawing, true, true).f.segments.size(), kept);
    Load();
    gOffset = {500123.4, 6000456.7};
    ExpectFiles({Scratch("junction.dxf", drawing)});
    ExpectDialog(32570, {Act::Click(5), Act::Click(7), Act::Click(1)});
    ExpectDialog(32569, {Act::Click(1)});
    gMain.ImportDXF();
    Host().EndAction();
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), kept);
    EXPECT_EQ(lines[0].x1, earlier[0] - gOffset.x);
}

// Lines that cross many others at national-grid coordinates, imported at an
// offset: every line the import keeps passes the whole check after it (each
// line read back from the host, none taken as held), which removes none.
// The crossing filter runs while the points are made; the lines it left out
// still count in the progress, which ends full.
TEST_F(DXFImportTest, NoLineTheImportKeepsFailsTheWholeCheck)
{
    std::string entities = Line(0, 0, 1, 1);
    for (int k = 0; k < 60; ++k) {
        const double x = 6.6e6 + k * 7.0, y = 1.2e6 + (k % 7) * 3.0;
        entities += Line(x, y, x + 300, y + 290 - k);
        entities += Line(x + 150, y - 20, x + 140 - k, y + 310);
        entities += Line(x, y + 1, x + 2, y + 3);
    }
    const std::string drawing = Dxf(entities);
    Load();
    gOffset = {6.6e6 + 0.37, 1.2e6 + 0.71};
    ExpectFiles({Scratch("crossing.dxf", drawing)});
    ExpectDialog(32570, {Act::Click(5), Act::Click(7), Act::Click(1)});
    ExpectDialog(32569, {Act::Click(1)});
    gMain.ImportDXF();
    Host().EndAction();
    const std::size_t made = Lines().size();
    ASSERT_GT(made, 40u);
    ASSERT_LT(made, 181u);
    ASSERT_TRUE(gOwnBreakLines.Empty());
    const HostProgress::Window& progress = HostProgress::Current();
    ASSERT_FALSE(progress.phases.empty());
    ASSERT_FALSE(progress.phases.back().values.empty());
    EXPECT_EQ(progress.phases.back().values.back(), progress.phases.back().steps);
    CheckCrossings(true);
    EXPECT_EQ(Lines().size(), made);
}

TEST_F(DXFImportTest, BadDrawingsEndWithError8AndCreateNothing)
{
    const struct {
        std::string name;
        std::string bytes;
    } cases[] = {
        {"binary.dxf", Slurp(kData / "dxf/ezdxf/bin_dxf_r12.dxf")},
        {"blocks.dxf", Slurp(kData / "dxf/dxf-parser/blocks.dxf")},
        {"tux.dxf", Slurp(kData / "dxf/librecad/tux.dxf")},
        {"code.dxf", "0\nSECTION\n2\nENTITIES\nxx\nPOINT\n"},
        {"huge.dxf", Dxf("0\nPOINT\n8\nA\n10\n1e308\n20\n0\n")},
        {"cut.dxf", Dxf(Point(1, 2, 3)).substr(0, 30)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectFiles({Scratch(c.name, c.bytes)});
        ExpectAlert(1);
        gMain.ImportDXF();
        ASSERT_FALSE(Alerts().empty());
        EXPECT_EQ(Alerts().back().large, "The import file could not be read.");
        EXPECT_TRUE(Points().empty());
    }
}

}  // namespace
