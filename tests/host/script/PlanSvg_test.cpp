// The plan drawing as a reader sees it: python3's xml.etree reads plan.svg
// and checks pens, fills, texts, hotspots, arcs, a terrain's contour lines
// and a placed part's symbol against the fixture (plan_svg_check.py).
#include "host/script/PlanSvg.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "host/library/Library.hpp"
#include "host/types/ApiSolidLink.hpp"
#include "host/library/StandIn.hpp"
#include "host/model3d/ElementBodies.hpp"
#include "host/script/PlanContours.hpp"
#include "tests/host/library/LibraryFixture.hpp"
#include "tests/host/model/HostDbFixture.hpp"

namespace {

namespace fs = std::filesystem;

std::string RunPython(const std::string& command, int& status)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        status = -1;
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    status = pclose(pipe);
    return out;
}

std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

void MarkerSymbol(const HostStandIn::Context&, HostStandIn::Sink2D& sink)
{
    sink.Line({0, 0}, {2, 0}, 12);
}

// A pad in the line fill with its border, placed over the marker's line after it.
void PadSymbol(const HostStandIn::Context&, HostStandIn::Sink2D& sink)
{
    HostStandIn::FillAttributes fill;
    fill.fillIndex = 1;
    fill.fillPen = 9;
    fill.contourPen = 5;
    sink.Polygon({{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}}, fill);
}

class PlanSvgTest : public HostDbTest {
protected:
    void SetPen(std::int32_t pen, double r, double g, double b, double width)
    {
        HostModel::AttrRec* rec = host->Project().attributes.Get(API_AttrType_Pen, pen);
        ASSERT_NE(rec, nullptr);
        rec->attr.pen.rgb = {r, g, b};
        rec->attr.pen.width = width;
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s\"%d\": [%.17g, %.17g, %.17g, %.17g]", pens_.empty() ? "" : ", ", pen, r,
                      g, b, width);
        pens_ += buf;
    }

    API_Guid Hatch(double x0, double x1, std::int16_t fillPen, std::int32_t fillInd, std::int16_t contPen)
    {
        const API_Guid g =
            host->AddPolygonElement(API_ElemType_Hatch, {{x0, 0}, {x1, 0}, {x1, 10}, {x0, 10}, {x0, 0}});
        HostModel::ElementRec* rec = host->Project().Find(g);
        rec->elem.hatch.fillPen = fillPen;
        rec->elem.hatch.fillInd = fillInd;
        rec->elem.hatch.contPen = contPen;
        return g;
    }

    std::string pens_;
};

TEST_F(PlanSvgTest, PensFillsTextsAndPartsReadAsDrawn)
{
    if (!fs::exists("/usr/bin/python3"))
        GTEST_SKIP() << "SKIPPED: /usr/bin/python3 is not installed (Debian package python3)";
    SetPen(5, 0.2, 0.4, 0.6, 0.5);
    SetPen(7, 1.0, 0.5, 0.0, 0.2);
    SetPen(9, 0.0, 0.5, 0.0, 0.3);
    SetPen(12, 0.5, 0.0, 0.5, 0.35);
    SetPen(20, 0.1, 0.2, 0.3, 0.4);
    HostModel::AttrRec* lineFill = host->Project().attributes.Get(API_AttrType_Filltype, 1);
    lineFill->attr.filltype.kind = SimHost::kLineFillKind;
    lineFill->attr.filltype.hatchSpacing = 2.0;

    const API_Guid line = host->AddLine({0, 0}, {10, 5});
    host->Project().Find(line)->elem.line.pen = 5;
    Hatch(20, 30, 7, 65, 5);  // fill 65 is solid
    Hatch(40, 50, 9, 1, 5);
    API_Element text{};
    text.header.typeID = API_ElemType_Text;
    text.header.layer = 1;
    text.text.pen = 9;
    text.text.size = 3;
    text.text.angle = std::numbers::pi / 6;
    text.text.loc = {0, 20};
    HostModel::MemoData memo;
    memo.textContent = "Plan";
    memo.hasText = true;
    ASSERT_NE(host->AddElement(text, memo), APINULLGuid);
    const API_Guid hotspot = host->AddHotspot(5, 15);
    host->Project().Find(hotspot)->elem.hotspot.pen = 5;
    // A slab whose right edge bulges out by a quarter turn.
    const API_Guid slab = host->AddPolygonElement(API_ElemType_Slab, {{60, 0}, {70, 0}, {70, 10}, {60, 10}, {60, 0}});
    HostModel::ElementRec* slabRec = host->Project().Find(slab);
    slabRec->memo->parcs = {{2, 3, std::numbers::pi / 2}};
    slabRec->elem.slab.poly.nArcs = 1;
    // A terrain on the plane z = 100 + 0.1 x + 0.05 y.
    const std::vector<API_Coord> outline{{0, 30}, {40, 30}, {40, 60}, {0, 60}, {0, 30}};
    std::vector<double> heights;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        heights.push_back(100 + 0.1 * outline[i].x + 0.05 * outline[i].y);
    const API_Guid mesh = host->AddMesh(outline, heights, {{20, 45, 100 + 2 + 2.25}});
    host->Project().Find(mesh)->elem.mesh.levelPen = 20;
    // A placed part drawn by its stand-in.
    const fs::path lib = fs::path(host->Home()) / "planlib";
    LibFixture::WritePart(lib / "Marker.gsm", LibFixture::Id(1), LibFixture::kRootId);
    LibFixture::WritePart(lib / "Pad.gsm", LibFixture::Id(2), LibFixture::kRootId);
    ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    const HostLibrary::Part* part = HostLibrary::FindByName(LibFixture::U("Marker"), HostLibrary::kTypeObject);
    ASSERT_NE(part, nullptr);
    HostStandIn::Register(LibFixture::U("Marker"), MarkerSymbol, nullptr);
    ASSERT_NE(host->AddObject(part->index, 80, 0), APINULLGuid);
    const HostLibrary::Part* pad = HostLibrary::FindByName(LibFixture::U("Pad"), HostLibrary::kTypeObject);
    ASSERT_NE(pad, nullptr);
    HostStandIn::Register(LibFixture::U("Pad"), PadSymbol, nullptr);
    ASSERT_NE(host->AddObject(pad->index, 81, 0), APINULLGuid);

    const fs::path svg = fs::path(host->Home()) / "plan.svg";
    std::string error;
    ASSERT_TRUE(HostPlan::WritePlanSvg(svg.string(), error)) << error;
    HostStandIn::Unregister(LibFixture::U("Marker"));
    HostStandIn::Unregister(LibFixture::U("Pad"));

    char radius[32];
    std::snprintf(radius, sizeof radius, "%.17g", 10 / (2 * std::sin(std::numbers::pi / 4)));
    const std::string want = std::string("{\"pens\": {") + pens_ +
                             "}, \"line\": [0, 0, 10, 5, 5],"
                             " \"solid_hatch\": {\"fillPen\": 7, \"contPen\": 5, \"box\": [20, 0, 30, 10]},"
                             " \"line_hatch\": {\"fillPen\": 9, \"spacing\": 2.0, \"box\": [40, 0, 50, 10]},"
                             " \"text\": {\"content\": \"Plan\", \"pen\": 9, \"size\": 3, \"x\": 0, \"y\": 20, \"angle\": 30},"
                             " \"hotspot\": {\"x\": 5, \"y\": 15, \"pen\": 5},"
                             " \"arc\": {\"radius\": " + radius + "},"
                             " \"contours\": {\"a\": 100, \"b\": 0.1, \"c\": 0.05, \"pen\": 20},"
                             " \"part\": {\"name\": \"Marker\", \"pen\": 12, \"line\": [80, 0, 82, 0]},"
                             " \"pad\": {\"name\": \"Pad\", \"fillPen\": 9, \"contPen\": 5}}";
    int status = 0;
    const std::string out =
        RunPython("/usr/bin/python3 " + Quote(std::string(LANTOVA_SOURCE_DIR) + "/tests/host/script/plan_svg_check.py") +
                      " " + Quote(svg.string()) + " " + Quote(want),
                  status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "OK\n");
}

void NoSymbol(const HostStandIn::Context&, HostStandIn::Sink2D&) {}

std::string ReadAll(const fs::path& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.string().c_str(), "rb")) {
        char buf[1 << 16];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// The file is written as the plan is drawn, each part of a layer's group
// (fills, hatch lines, model elements with a terrain's contours, lines,
// marks) waiting in a file of its own once it outgrows memory: the file
// holds exactly the drawing, on every layer, whatever waited where.
TEST_F(PlanSvgTest, TheFileWrittenAsDrawnIsTheDrawing)
{
    const API_AttributeIndex second = host->AddLayer("Second");
    for (int i = 0; i < 12000; ++i) {
        const double x = i % 120, y = i / 120;
        host->AddHotspot(x, y, i % 3 == 0 ? second : 1);
        host->AddLine({x, y}, {x + 0.5, y + 0.25}, i % 4 == 0 ? 1 : second);
    }
    for (int i = 0; i < 3000; ++i)
        Hatch(i * 0.1, i * 0.1 + 0.05, 7, 65, 5);
    // A terrain whose contour text alone is larger than what a part keeps in memory.
    std::vector<API_Coord3D> levels;
    for (int i = 0; i < 40000; ++i)
        levels.push_back({1 + (i % 200) * 0.59, 101 + (i / 200) * 0.49, 100 + std::sin(i * 0.37) * 3 + (i % 200) * 0.05});
    const API_Guid mesh = host->AddMesh({{0, 100}, {120, 100}, {120, 200}, {0, 200}, {0, 100}}, {100, 106, 106, 100},
                                        levels, 1.0, second);
    host->Project().Find(mesh)->elem.mesh.levelPen = 3;
    // A layer holding only a part that draws nothing is not drawn at all.
    const API_AttributeIndex empty = host->AddLayer("Empty");
    const fs::path lib = fs::path(host->Home()) / "planlib";
    LibFixture::WritePart(lib / "Nothing.gsm", LibFixture::Id(1), LibFixture::kRootId);
    ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    const HostLibrary::Part* part = HostLibrary::FindByName(LibFixture::U("Nothing"), HostLibrary::kTypeObject);
    ASSERT_NE(part, nullptr);
    HostStandIn::Register(LibFixture::U("Nothing"), NoSymbol, nullptr);
    ASSERT_NE(host->AddObject(part->index, 50, 50, empty), APINULLGuid);

    const std::string drawn = HostPlan::PlanSvg();
    const fs::path svg = fs::path(host->Home()) / "plan.svg";
    std::string error;
    ASSERT_TRUE(HostPlan::WritePlanSvg(svg.string(), error)) << error;
    HostStandIn::Unregister(LibFixture::U("Nothing"));
    EXPECT_GT(drawn.size(), 8u << 20);
    EXPECT_NE(drawn.find("class=\"contours\""), std::string::npos);
    EXPECT_NE(drawn.find("id=\"layer-" + std::to_string(second) + "\""), std::string::npos);
    EXPECT_EQ(drawn.find("id=\"layer-" + std::to_string(empty) + "\""), std::string::npos);
    EXPECT_TRUE(ReadAll(svg) == drawn);
    EXPECT_FALSE(fs::exists(svg.string() + ".writing"));

    // The contour levels run to megabytes: each is written in paths of a
    // bounded length (a parser with the usual limits refused one of 8 MB),
    // and together they hold every piece of the level, in its pen.
    std::int32_t first = 0, last = -1;
    ASSERT_TRUE(Model3D::BodyRange(mesh, first, last));
    const HostPlan::ContourLines lines = HostPlan::Contours(*Model3D::BodyAt(first)->body, 8.0);
    ASSERT_GT(lines.interval, 0);
    // A level by its number of intervals: its height is written rounded.
    const auto number = [&](double z) { return std::llround(z / lines.interval); };
    std::map<long long, std::size_t> pieces, paths;
    std::map<long long, std::set<std::string>> strokes;
    const std::string head = "<path class=\"contour\" data-z=\"";
    for (std::size_t at = drawn.find(head); at != std::string::npos; at = drawn.find(head, at + 1)) {
        const std::size_t z = at + head.size(), d = drawn.find("\" d=\"", z) + 5, end = drawn.find('"', d);
        const long long level = number(std::stod(drawn.substr(z, d - 5 - z)));
        const std::string data = drawn.substr(d, end - d);
        EXPECT_LE(data.size(), std::size_t{1} << 17);
        ++paths[level];
        for (std::size_t m = data.find('M'); m != std::string::npos; m = data.find('M', m + 1))
            ++pieces[level];
        strokes[level].insert(drawn.substr(end + 1, drawn.find("/>", end) - end - 1));
    }
    ASSERT_EQ(pieces.size(), lines.levels.size());
    for (const HostPlan::ContourLevel& level : lines.levels) {
        EXPECT_EQ(pieces[number(level.z)], level.pieces.size()) << level.z;
        EXPECT_EQ(strokes[number(level.z)].size(), 1u) << level.z;
    }
    const auto most = [](const auto& a, const auto& b) { return a.second < b.second; };
    EXPECT_GT(std::max_element(paths.begin(), paths.end(), most)->second, 4u);
}

// A write that does not go through says so, and leaves no temporary file.
TEST_F(PlanSvgTest, AFailedWriteIsReported)
{
    for (int i = 0; i < 20000; ++i)
        host->AddHotspot(i % 150, i / 150);
    std::string error;
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(HostPlan::WritePlanSvgFile("/dev/full", error));
        EXPECT_EQ(error, "cannot write /dev/full");
    }
    const fs::path nowhere = fs::path(host->Home()) / "no such folder" / "plan.svg";
    error.clear();
    EXPECT_FALSE(HostPlan::WritePlanSvg(nowhere.string(), error));
    EXPECT_NE(error.find(nowhere.string()), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(nowhere.parent_path()));
}

// A symbol 50 mm long on paper at the scale it is drawn for.
double gProbeScale = 0;
void PaperSymbol(const HostStandIn::Context& ctx, HostStandIn::Sink2D& sink)
{
    gProbeScale = ctx.DrawingScale();
    sink.Line({0, 0}, {0.05 * ctx.DrawingScale(), 0}, 1);
}

// Parts are drawn for the scale the plan is plotted at, whatever the
// project's own drawing scale (which the plot leaves as it was).
TEST_F(PlanSvgTest, PartsAreDrawnForThePlotsScale)
{
    const fs::path lib = fs::path(host->Home()) / "planlib";
    LibFixture::WritePart(lib / "Paper.gsm", LibFixture::Id(1), LibFixture::kRootId);
    ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    const HostLibrary::Part* part = HostLibrary::FindByName(LibFixture::U("Paper"), HostLibrary::kTypeObject);
    ASSERT_NE(part, nullptr);
    HostStandIn::Register(LibFixture::U("Paper"), PaperSymbol, nullptr);
    struct Case {
        double lineLength, userScale, plotScale;
    };
    // A line of 100 m plots at 1:500, where the part's 50 mm are 25 m. Beside
    // a line of 2 m the part drawn at 1:100 (5 m) needs 1:20, where it is 1 m
    // long: a smaller scale would fit that, but the part drawn for it would
    // not be the part plotted, so the plot stays at 1:20.
    for (const Case c : {Case{100, 100, 500}, Case{100, 1000, 500}, Case{2, 100, 20}}) {
        SCOPED_TRACE(c.lineLength);
        host->Project().drawingScale = c.userScale;
        const API_Guid line = host->AddLine({0, 1}, {c.lineLength, 1});
        const API_Guid object = host->AddObject(part->index, 0, 0);
        ASSERT_NE(object, APINULLGuid);
        const std::string svg = HostPlan::PlanSvg();
        EXPECT_NE(svg.find(">1:" + std::to_string(static_cast<int>(c.plotScale)) + "</text>"), std::string::npos);
        EXPECT_EQ(gProbeScale, c.plotScale);
        char x2[64];
        std::snprintf(x2, sizeof x2, "x2=\"%g\"", 0.05 * c.plotScale);
        EXPECT_NE(svg.find(x2), std::string::npos) << x2;
        EXPECT_EQ(host->Project().drawingScale, c.userScale);
        HostModel::EraseElement(line);
        HostModel::EraseElement(object);
    }
    HostStandIn::Unregister(LibFixture::U("Paper"));
}

void LevelSymbol(const HostStandIn::Context&, HostStandIn::Sink2D& sink)
{
    sink.Text({0, 0}, GS::UniString("+1.00"), 2.5);
}

void ContourObjectSymbol(const HostStandIn::Context&, HostStandIn::Sink2D& sink)
{
    sink.Line({0, 0}, {40, 30}, 3);
}

// The texts of plan.svg by content, each with the places it is written at.
std::map<std::string, std::vector<std::pair<double, double>>> TextsOf(const std::string& svg)
{
    std::map<std::string, std::vector<std::pair<double, double>>> texts;
    for (std::size_t at = svg.find("<text transform=\"translate("); at != std::string::npos;
         at = svg.find("<text transform=\"translate(", at + 1)) {
        double x = 0, y = 0;
        if (std::sscanf(svg.c_str() + at, "<text transform=\"translate(%lf %lf", &x, &y) != 2)
            continue;
        const std::size_t open = svg.find('>', at), close = svg.find("</text>", at);
        texts[svg.substr(open + 1, close - open - 1)].push_back({x, y});
    }
    return texts;
}

// Labels as a map is lettered: a text that would cover one already written
// is left out; the labels the user placed one by one (a level marker's) are
// settled first and moved off each other, never left out.
TEST_F(PlanSvgTest, LabelsNeverCoverEachOther)
{
    host->AddLine({0, 0}, {1000, 0});  // 1:5000: a 2.5 mm text is 12.5 m high
    auto addText = [&](const char* content, double x) {
        API_Element text{};
        text.header.typeID = API_ElemType_Text;
        text.header.layer = 1;
        text.text.size = 2.5;
        text.text.loc = {x, 0};
        HostModel::MemoData memo;
        memo.textContent = content;
        memo.hasText = true;
        ASSERT_NE(host->AddElement(text, memo), APINULLGuid);
    };
    addText("First", 2);     // under the level markers' label, drawn before them
    addText("Third", 500);   // clear of everything
    addText("Second", 500);  // on Third
    const fs::path lib = fs::path(host->Home()) / "labellib";
    LibFixture::WritePart(lib / "ZR_LEVEL_MARKER.gsm", LibFixture::Id(3), LibFixture::kRootId);
    ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    const HostLibrary::Part* marker = HostLibrary::FindByName(LibFixture::U("ZR_LEVEL_MARKER"), HostLibrary::kTypeObject);
    ASSERT_NE(marker, nullptr);
    HostStandIn::Register(LibFixture::U("ZR_LEVEL_MARKER"), LevelSymbol, nullptr);
    ASSERT_NE(host->AddObject(marker->index, 0, 0), APINULLGuid);
    ASSERT_NE(host->AddObject(marker->index, 1, 0), APINULLGuid);
    const std::string svg = HostPlan::PlanSvg();
    HostStandIn::Unregister(LibFixture::U("ZR_LEVEL_MARKER"));

    const auto texts = TextsOf(svg);
    EXPECT_EQ(texts.count("First"), 0u) << svg;
    EXPECT_EQ(texts.count("Second"), 0u);
    ASSERT_EQ(texts.count("Third"), 1u);
    ASSERT_EQ(texts.count("+1.00"), 1u);
    const auto& levels = texts.at("+1.00");
    ASSERT_EQ(levels.size(), 2u);
    // Moved a line's height or a text's width apart: 12.5 m tall, 5 × 7.5 m wide.
    const double dx = std::fabs(levels[0].first - levels[1].first), dy = std::fabs(levels[0].second - levels[1].second);
    EXPECT_TRUE(dx >= 37.5 - 1 - 1e-9 || dy >= 12.5 * 1.25 - 1e-9) << dx << " " << dy;
}

// A terrain under a contour object that draws its own level lines draws
// none of its own: a height is not written twice in two colours.
TEST_F(PlanSvgTest, ATerrainUnderAContourObjectLeavesTheLevelLinesToIt)
{
    const std::vector<API_Coord> outline{{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
    std::vector<double> heights;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        heights.push_back(100 + 0.1 * outline[i].x + 0.05 * outline[i].y);
    host->AddMesh(outline, heights, {});
    EXPECT_NE(HostPlan::PlanSvg().find("class=\"contour\""), std::string::npos);

    const fs::path lib = fs::path(host->Home()) / "contourlib";
    LibFixture::WritePart(lib / "ZR_CONTOURLINES.gsm", LibFixture::Id(4), LibFixture::kRootId);
    ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    const HostLibrary::Part* part = HostLibrary::FindByName(LibFixture::U("ZR_CONTOURLINES"), HostLibrary::kTypeObject);
    ASSERT_NE(part, nullptr);
    HostStandIn::Register(LibFixture::U("ZR_CONTOURLINES"), ContourObjectSymbol, nullptr);
    ASSERT_NE(host->AddObject(part->index, 0, 0), APINULLGuid);
    const std::string svg = HostPlan::PlanSvg();
    HostStandIn::Unregister(LibFixture::U("ZR_CONTOURLINES"));
    EXPECT_EQ(svg.find("class=\"contour\""), std::string::npos);
}

// A ramp standing half off a terrain, added to it: its sloping top reaches
// 10 m past the terrain's east edge.
void RampBody(const HostStandIn::Context&, HostStandIn::Sink3D& sink)
{
    sink.Body({{30, 5, 95}, {50, 5, 95}, {50, 25, 95}, {30, 25, 95}, {30, 5, 103}, {50, 5, 113}, {50, 25, 113},
               {30, 25, 103}},
              {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
}

// The x of every point of the terrain's contour lines.
std::vector<double> ContourXs(const std::string& svg)
{
    std::vector<double> xs;
    for (std::size_t at = svg.find("class=\"contour\""); at != std::string::npos;
         at = svg.find("class=\"contour\"", at + 1)) {
        const std::size_t d = svg.find(" d=\"", at) + 4, end = svg.find('"', d);
        const std::string path = svg.substr(d, end - d);
        for (std::size_t i = 0; i < path.size();) {
            if (path[i] == 'M' || path[i] == 'L') {
                double x = 0, y = 0;
                if (std::sscanf(path.c_str() + i + 1, "%lf %lf", &x, &y) == 2)
                    xs.push_back(x);
            }
            ++i;
        }
    }
    return xs;
}

TEST_F(PlanSvgTest, ATerrainsContourLinesEndAtItsOutline)
{
    const std::vector<API_Coord> outline{{0, 0}, {40, 0}, {40, 30}, {0, 30}, {0, 0}};
    std::vector<double> heights;
    for (std::size_t i = 0; i + 1 < outline.size(); ++i)
        heights.push_back(100 + 0.1 * outline[i].x + 0.05 * outline[i].y);
    const API_Guid mesh = host->AddMesh(outline, heights, {});
    const fs::path lib = fs::path(host->Home()) / "ramplib";
    LibFixture::WritePart(lib / "Ramp.gsm", LibFixture::Id(5), LibFixture::kRootId);
    ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    const HostLibrary::Part* part = HostLibrary::FindByName(LibFixture::U("Ramp"), HostLibrary::kTypeObject);
    ASSERT_NE(part, nullptr);
    HostStandIn::Register(LibFixture::U("Ramp"), nullptr, RampBody);
    const API_Guid ramp = host->AddObject(part->index, 0, 0);
    ASSERT_NE(ramp, APINULLGuid);
    ASSERT_EQ(Step([&] { return ACAPI_Element_SolidLink_Create(mesh, ramp, APISolid_Add, 0); }), NoError);
    const std::string svg = HostPlan::PlanSvg();
    HostStandIn::Unregister(LibFixture::U("Ramp"));
    const std::vector<double> xs = ContourXs(svg);
    ASSERT_FALSE(xs.empty());
    // The ramp's own levels are drawn up to the edge, none beyond it.
    EXPECT_GT(*std::max_element(xs.begin(), xs.end()), 39.0);
    EXPECT_LE(*std::max_element(xs.begin(), xs.end()), 40.0 + 1e-9);
}

// A symbol's weighted line keeps its width whatever its pen's; an area in a
// line fill whose lines take its background's pen reads as a tint, with no
// pattern of lines over it, while lines in a pen of their own do.
void WeightsAndTintsSymbol(const HostStandIn::Context&, HostStandIn::Sink2D& sink)
{
    sink.WeightedLine({0, 0}, {10, 0}, 5, 0.7);
    HostStandIn::FillAttributes tint;
    tint.fillIndex = 1;
    tint.fillPen = 9;
    tint.backgroundPen = 9;
    sink.Polygon({{{0, 2}, {4, 2}, {4, 6}, {0, 6}}}, tint);
    HostStandIn::FillAttributes lines = tint;
    lines.backgroundPen = 7;
    sink.Polygon({{{6, 2}, {10, 2}, {10, 6}, {6, 6}}}, lines);
}

TEST_F(PlanSvgTest, WeightedLinesAndTintsOfASymbol)
{
    SetPen(5, 0.2, 0.4, 0.6, 0.1);
    SetPen(7, 1.0, 0.5, 0.0, 0.2);
    SetPen(9, 0.0, 0.5, 0.0, 0.3);
    HostModel::AttrRec* lineFill = host->Project().attributes.Get(API_AttrType_Filltype, 1);
    lineFill->attr.filltype.kind = SimHost::kLineFillKind;
    lineFill->attr.filltype.hatchSpacing = 0.5;
    const fs::path lib = fs::path(host->Home()) / "weightlib";
    LibFixture::WritePart(lib / "Weights.gsm", LibFixture::Id(6), LibFixture::kRootId);
    ASSERT_EQ(HostLibrary::AddActiveFolder(lib), NoError);
    const HostLibrary::Part* part = HostLibrary::FindByName(LibFixture::U("Weights"), HostLibrary::kTypeObject);
    ASSERT_NE(part, nullptr);
    HostStandIn::Register(LibFixture::U("Weights"), WeightsAndTintsSymbol, nullptr);
    ASSERT_NE(host->AddObject(part->index, 0, 0), APINULLGuid);
    const std::string svg = HostPlan::PlanSvg();
    HostStandIn::Unregister(LibFixture::U("Weights"));
    double scale = 0;
    const std::size_t at = svg.find("data-scale=\"");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(svg.c_str() + at, "data-scale=\"%lf", &scale), 1);
    const std::size_t line = svg.find("<line x1=\"0\" y1=\"0\" x2=\"10\" y2=\"0\"");
    ASSERT_NE(line, std::string::npos);
    const std::size_t w = svg.find("stroke-width=\"", line);
    ASSERT_LT(w, svg.find('>', line));
    EXPECT_NEAR(std::atof(svg.c_str() + w + 14), 0.7 * scale / 1000, 1e-12) << svg.substr(line, 200);
    // One pattern, of the fill's lines in their own pen over the second area.
    std::size_t patterns = 0;
    for (std::size_t p = svg.find("fill=\"url(#"); p != std::string::npos; p = svg.find("fill=\"url(#", p + 1))
        ++patterns;
    EXPECT_EQ(patterns, 1u);
    EXPECT_NE(svg.find("<pattern id=\"hatch-9-"), std::string::npos);
}

// A text reaching past everything else stays on the page: a line of 20
// characters, 2.5 mm high, at the end of a 10 m line; at the plot's scale
// 1:N it runs some 20 × 0.5 × 2.5 × N / 1000 metres to the right.
TEST_F(PlanSvgTest, TextsStayOnThePage)
{
    host->AddLine({0, 0}, {10, 0});
    API_Element text{};
    text.header.typeID = API_ElemType_Text;
    text.header.layer = 1;
    text.text.size = 2.5;
    text.text.loc = {10, 0};
    HostModel::MemoData memo;
    memo.textContent = "ABCDEFGHIJKLMNOPQRST";
    memo.hasText = true;
    ASSERT_NE(host->AddElement(text, memo), APINULLGuid);
    const std::string svg = HostPlan::PlanSvg();
    double x = 0, y = 0, w = 0, h = 0, scale = 0;
    const std::size_t box = svg.find("viewBox=\"");
    ASSERT_NE(box, std::string::npos);
    ASSERT_EQ(std::sscanf(svg.c_str() + box, "viewBox=\"%lf %lf %lf %lf", &x, &y, &w, &h), 4);
    const std::size_t named = svg.rfind(">1:");
    ASSERT_NE(named, std::string::npos);
    ASSERT_EQ(std::sscanf(svg.c_str() + named, ">1:%lf", &scale), 1);
    EXPECT_GE(x + w, 10 + 20 * 0.5 * 2.5 * scale / 1000);
}

// A large site's sheet names its scale and the bar's length in plain digits:
// the shortest form of the number wrote "1:2e+05" and "1e+05 m".
TEST_F(PlanSvgTest, ALargeSiteNamesItsScaleInPlainDigits)
{
    host->AddLine({0, 0}, {60000, 0});  // 60 km: 150 m to a millimetre of A3, so 1:200000
    const std::string svg = HostPlan::PlanSvg();
    const std::size_t bar = svg.find("id=\"scale-bar\"");
    ASSERT_NE(bar, std::string::npos);
    const std::string texts = svg.substr(bar, svg.find("</g>", bar) - bar);
    EXPECT_NE(texts.find(">1:200000</text>"), std::string::npos) << texts;
    // What the sheet shows: every text's content (attributes may keep the short form).
    for (std::size_t end = texts.find("</text>"); end != std::string::npos; end = texts.find("</text>", end + 1)) {
        const std::string shown = texts.substr(texts.rfind('>', end) + 1, end - texts.rfind('>', end) - 1);
        EXPECT_EQ(shown.find('e'), std::string::npos) << shown;
    }
}

// The scale is the smallest of 1, 2 and 5 times a power of ten at which the
// extent fits the A3 sheet's drawing area of 400 × 260 mm.
TEST(PlanScale, SmallestRoundScaleThatFitsTheSheet)
{
    struct Case {
        double w, h, scale;
    };
    for (const Case& c : {Case{0.1, 0.1, 1}, Case{0.4, 0.26, 1}, Case{0.41, 0.1, 2}, Case{40, 30, 200},
                          Case{100, 20, 500}, Case{1, 52, 200}, Case{2600, 1200, 10000},
                          Case{4000.01, 1, 20000}, Case{0, 0, 1}}) {
        EXPECT_EQ(HostPlan::PlotScale(c.w, c.h), c.scale) << c.w << " x " << c.h;
        const double s = HostPlan::PlotScale(c.w, c.h);
        EXPECT_LE(c.w * 1000 / s, 400 * (1 + 1e-12));
        EXPECT_LE(c.h * 1000 / s, 260 * (1 + 1e-12));
    }
}

}  // namespace
