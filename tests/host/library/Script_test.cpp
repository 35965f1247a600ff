// The script subset: transformations, expressions, bodies read from the
// part's BODY sections, the top view of the 2D script, and hostile scripts
// refused with a reason.
#include "host/library/Script.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "host/library/ParamRecords.hpp"
#include "host/types/ApiParams.hpp"

namespace {

using HostLibrary::ScriptBody;

// A unit cube from (0, 0, 0) to (1, 1, 1), faces counter-clockwise from outside.
const char* kCube =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// Builds a part in memory with a 3D script and one BODY section numbered 1, so the scripts here
// name it as the second value of BINARY. An empty 2D script leaves its section out altogether
// instead of adding an empty one.
HostLibrary::PartFile Part(const std::string& script3D, const std::string& script2D = "",
                           const std::string& body = kCube)
{
    HostLibrary::PartFile p;
    p.sections.push_back({HostLibrary::kSect3D, 0, 0, script3D});
    if (!script2D.empty())
        p.sections.push_back({HostLibrary::kSect2D, 0, 0, script2D});
    p.sections.push_back({HostLibrary::kSectBody, 1, 0, body});
    return p;
}

// Parameters "size" (length 0.5) and "label" (text) besides A = 4, B = 3, ZZYZX = 2.
class ScriptTest : public ::testing::Test {
protected:
    // Turns the two definitions into the parameter handle that Context() hands to each script. The
    // fixture owns the handle from here on and TearDown disposes of it.
    void SetUp() override
    {
        std::vector<HostLibrary::ParamDef> defs(2);
        defs[0].name = "size";
        defs[0].type = APIParT_Length;
        defs[0].numbers = {0.5};
        defs[1].name = "label";
        defs[1].type = APIParT_CString;
        defs[1].texts = {"x"};
        ASSERT_EQ(HostLibrary::ParamsToHandle(defs, &params_), NoError);
    }
    void TearDown() override { HostParams::Dispose(&params_); }

    // The numbers are A, B, ZZYZX and the library index, in that order. Expected values such as 4
    // for "MULX size*ZZYZX + b" (0.5 * 2 + 3) rest on them, so changing one means working the
    // cases out again.
    HostStandIn::Context Context() const { return HostStandIn::Context(params_, 4, 3, 2, 1); }

    bool Run(const HostLibrary::PartFile& part, std::vector<ScriptBody>& bodies, std::string& error) const
    {
        return HostLibrary::ScriptBody3D(part, Context(), bodies, error);
    }

    // The x of the cube's vertex (1, 1, 1) after the script.
    double CornerX(const std::string& script)
    {
        std::vector<ScriptBody> bodies;
        std::string error;
        EXPECT_TRUE(Run(Part(script), bodies, error)) << script << ": " << error;
        // Vertex 7 of the section text is index 6 here, because the parsed vertices count from 0.
        // Without a body the result is NaN, which compares equal to nothing, so the caller's check
        // fails too instead of reading past the end.
        return bodies.empty() ? std::nan("") : bodies[0].vertices[6].x;
    }

    API_AddParType** params_ = nullptr;
};

// Compares exactly, without a tolerance, because a body written and read back must give the same
// doubles. Two consequences of == matter: -0.0 equals 0.0, and a NaN coordinate makes a body
// differ even from itself.
bool Same(const ScriptBody& a, const ScriptBody& b)
{
    if (a.vertices.size() != b.vertices.size())
        return false;
    for (std::size_t i = 0; i < a.vertices.size(); ++i)
        if (a.vertices[i].x != b.vertices[i].x || a.vertices[i].y != b.vertices[i].y ||
            a.vertices[i].z != b.vertices[i].z)
            return false;
    return a.indices == b.indices && a.contourEnds == b.contourEnds && a.faceEnds == b.faceEnds;
}

using Plan = std::vector<std::vector<std::pair<double, double>>>;
// Reduces contours to pairs of doubles, which have the == that EXPECT_EQ needs. Contour order and
// starting corner are kept, so a polygon that begins at another corner counts as different.
Plan PlanOf(const HostStandIn::Contours& c)
{
    Plan p;
    for (const auto& contour : c) {
        p.emplace_back();
        for (const API_Coord& v : contour)
            p.back().push_back({v.x, v.y});
    }
    return p;
}

// Signed volume by the divergence theorem over fan-triangulated faces:
// positive for a closed body whose faces look outwards.
double SignedVolume(const ScriptBody& b)
{
    double v = 0;
    // Both counters run on across the faces and are not reset. faceEnds holds ends into
    // contourEnds, and contourEnds holds ends into indices. For the cube these are 1, 2 … 6 and 4,
    // 8 … 24, so the second face covers contour 1 with indices 4 to 7.
    std::uint32_t contour = 0, begin = 0;
    for (const std::uint32_t faceEnd : b.faceEnds) {
        for (; contour < faceEnd; ++contour) {
            const std::uint32_t end = b.contourEnds[contour];
            const API_Coord3D& o = b.vertices[b.indices[begin]];
            // The fan starts at the contour's first corner: four corners 0 1 2 3 give the
            // triangles 0 1 2 and 0 2 3. A hole runs against its outline, so its triangles count
            // with the opposite sign and take its area away.
            for (std::uint32_t i = begin + 1; i + 1 < end; ++i) {
                const API_Coord3D& p = b.vertices[b.indices[i]];
                const API_Coord3D& q = b.vertices[b.indices[i + 1]];
                // One sixth of the triple product o · (p × q) is the signed volume of the
                // tetrahedron between the origin and the triangle. Over a closed body the parts
                // outside it cancel, wherever the origin lies.
                v += (o.x * (p.y * q.z - p.z * q.y) - o.y * (p.x * q.z - p.z * q.x) + o.z * (p.x * q.y - p.y * q.x)) / 6;
            }
            begin = end;
        }
    }
    return v;
}

TEST_F(ScriptTest, TransformationsApplyInScriptOrderFirstOutermost)
{
    struct Case {
        const char* script;
        double x;  // of the corner (1, 1, 1)
    };
    // The order decides the result: MULX 2 then ADDX 1 gives 2 * (1 + 1) = 4, the other way round
    // 2 * 1 + 1 = 3. DEL 1 takes back the latest move only, leaving the factor 2, while DEL TOP
    // takes back all of them. Commands and parameter names are matched without regard to case, so
    // a/2 is A / 2 = 2.
    for (const Case& c : {Case{"BINARY 3, 1", 1}, Case{"MULX 2\nADDX 1\nBINARY 3, 1", 4},
                          Case{"ADDX 1\nMULX 2\nBINARY 3, 1", 3}, Case{"mulx 2\naddx 1\nbinary 0,1", 4},
                          Case{"MULX 2 ! doubled\n\n! nothing here\nADDX 1\nDEL 1\nBINARY 3, 1", 2},
                          Case{"MULX 2\nADDX 1\nDEL TOP\nBINARY 3, 1", 1},
                          Case{"MULX (1+2)*3/4\nBINARY 3, 1", 2.25}, Case{"MULX -(-2)\nBINARY 3, 1", 2},
                          Case{"MULX 1e-3\nBINARY 3,1", 1e-3}, Case{"MULX a/2\nBINARY 3,1", 2},
                          Case{"MULX size*ZZYZX + b\nBINARY 3,1", 4}, Case{"ADDX -.5\nBINARY 3,1", 0.5}})
        EXPECT_DOUBLE_EQ(CornerX(c.script), c.x) << c.script;
}

// The script the add-on makes of a saved terrain maps its extent, here
// x 5 … 45 and y -3 … 27, onto 0 … A and 0 … B.
TEST_F(ScriptTest, TheRewrittenSavedViewScriptMapsTheExtentOntoAAndB)
{
    const std::string body = "v 5 -3 100\nv 45 -3 100\nv 45 27 100\nv 5 27 101\n"
                             "f 1 2 3\nf 1 3 4\nf 1 4 2\nf 2 4 3\n";
    // The moves come last in the script and so act first on a vertex. For x = 45 that is (45 - 5)
    // * 4 / 40 = 4, and for y = 27 it is (27 + 3) * 3 / 30 = 3.
    const std::string script = "! 3D view saved as CL0001.gsm\nMULX A/40.000\nMULY B/30.000\nMULZ 1\n"
                               "ADDX -5.000\nADDY 3.000\nBINARY 0,1\nDEL TOP\n";
    std::vector<ScriptBody> bodies;
    std::string error;
    ASSERT_TRUE(Run(Part(script, "", body), bodies, error)) << error;
    ASSERT_EQ(bodies.size(), 1u);
    const std::vector<API_Coord3D> want{{0, 0, 100}, {4, 0, 100}, {4, 3, 100}, {0, 3, 101}};
    ASSERT_EQ(bodies[0].vertices.size(), want.size());
    // x and y pass through factors such as 3 / 30 that have no exact double, so they get a
    // tolerance. z is only multiplied by 1 and must come through unchanged.
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(bodies[0].vertices[i].x, want[i].x, 1e-12);
        EXPECT_NEAR(bodies[0].vertices[i].y, want[i].y, 1e-12);
        EXPECT_EQ(bodies[0].vertices[i].z, want[i].z);
    }
}

TEST_F(ScriptTest, EachBinaryAddsTheSectionsBodiesAndAMirrorKeepsThemFacingOut)
{
    std::vector<ScriptBody> bodies;
    std::string error;
    // The moves in place at each BINARY decide the volume: 2 under MULX 2, then 2 * 3 = 6 with
    // MULY -3 added, then 1 after DEL 2 has removed both. Bodies already added keep the shape they
    // had when their BINARY ran.
    ASSERT_TRUE(Run(Part("MULX 2\nBINARY 0,1\nMULY -3\nBINARY 0,1\nDEL 2\nBINARY 0,1"), bodies, error)) << error;
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_NEAR(SignedVolume(bodies[0]), 2, 1e-12);
    EXPECT_NEAR(SignedVolume(bodies[1]), 6, 1e-12);  // mirrored in y, still outward
    EXPECT_NEAR(SignedVolume(bodies[2]), 1, 1e-12);
    // The mirror may reverse the order of corners within faces but must leave the vertices at
    // their indices: the corner (1, 1, 1) is still number 6, now at y = -3. Without the reversal
    // the volume above would come out as -6.
    EXPECT_EQ(bodies[1].vertices[6].y, -3);
}

TEST_F(ScriptTest, ScriptsOutsideTheSubsetOrAskingTooMuchAreRefusedWithTheirLine)
{
    struct Case {
        std::string script;
        const char* reason;  // a part of the error text
    };
    // One hundred brackets, and below one hundred signs, are each a valid expression, refused for
    // their depth alone. Signs are counted as well as brackets, so neither can drive the parser
    // arbitrarily deep.
    const std::string deep = "MULX " + std::string(100, '(') + "1" + std::string(100, ')');
    const std::string signs = "MULX " + std::string(100, '-') + "1";
    std::string manyMoves, manyLines;
    // The <= makes one statement more than the limit, the smallest script that must be refused.
    // The loop below does the same for the number of statements.
    for (std::size_t i = 0; i <= HostLibrary::kMaxTransformations; ++i)
        manyMoves += "ADDX 1\n";
    for (std::size_t i = 0; i <= HostLibrary::kMaxScriptStatements; ++i)
        manyLines += "DEL TOP\n";
    // Some cases differ only in where the trouble shows. 1e400 is refused as a literal, 1e300 *
    // 1e300 as the result of an expression, and ADDX 1e308 twice only at a vertex, since each move
    // is finite but their sum is not. A decimal comma, as in 1,5, reads as two values. A scale of
    // nothing is caught whether written as 0 or computed, as in size - 0.5.
    const std::vector<Case> cases{
        {"BLOCK 1, 1, 1", "line 1: 'BLOCK' is not in the script subset"},
        {"BINARY 3, 1\nPRISM_ 4, 1", "line 2: 'PRISM_'"},
        {"MULX", "line 1: an expression is missing"},
        {"MULX 1/0", "division by zero"},
        {"MULX (1", "')' is missing"},
        {"MULX 1 2", "unexpected '2'"},
        {"MULX 1, 2", "expected 1 value"},
        {"MULX nosuch", "'nosuch' is not a numeric parameter"},
        {"MULX label", "'label' is not a numeric parameter"},
        {"MULX 1e400", "'1e400' is out of range"},
        {"MULX 1.2.3", "unexpected '.'"},
        {"MULX 1e300\nMULX 1e300 * 1e300", "not finite"},
        {"MULX 1,5\nBINARY 0,1", "expected 1 value"},
        {"DEL 1", "at most the 0 in place"},
        {"MULX 2\nDEL 1.5", "whole number"},
        {"BINARY 0, 7", "no BODY section 7"},
        {"BINARY 4, 1", "mode from 0 to 3"},
        {"MULZ 0\nBINARY 0, 1", "scales the body to nothing"},
        {"MULX size - 0.5\nBINARY 0, 1", "scales the body to nothing"},
        {"ADDX 1e308\nADDX 1e308\nBINARY 0, 1", "a transformed vertex is not finite"},
        {deep, "nests too deep"},
        {signs, "nests too deep"},
        {"ADDX 1 $", "unexpected '$'"},
        {manyMoves, "more than 1000 transformations"},
        {manyLines, "more than 100000 statements"},
    };
    for (const Case& c : cases) {
        // Starts with one stale body, so the check for an empty list shows that a refusal clears
        // the output. It also covers the script whose first line draws a body before the second is
        // refused.
        std::vector<ScriptBody> bodies(1);
        std::string error;
        EXPECT_FALSE(Run(Part(c.script), bodies, error)) << c.script.substr(0, 40);
        EXPECT_TRUE(bodies.empty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.script.substr(0, 40) << " -> " << error;
    }
    HostLibrary::PartFile none;
    std::vector<ScriptBody> bodies;
    std::string error;
    EXPECT_FALSE(Run(none, bodies, error));
    EXPECT_EQ(error, "the part has no 3D script");
}

TEST_F(ScriptTest, BodySectionsReadBackAsWrittenAndRefuseWhatIsNotABody)
{
    ScriptBody a;
    // The first vertex is chosen to be hard to write: 0.1 + 0.2 is not 0.3 and needs 17 digits,
    // and -1e-300 needs an exponent. Any rounding on the way to text would show in Same.
    a.vertices = {{0.1 + 0.2, -1e-300, 123456789.123456789}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.25, 0.25, 0},
                  {0.75, 0.25, 0}, {0.5, 0.75, 0}};
    // The first face takes contours 0 and 1: the outline 0 1 2 3 and the hole 4 6 5, which runs
    // the other way round. The second face is contour 2, so faceEnds is 2 and then 3. Indices
    // count from 0 here but from 1 in the text.
    a.indices = {0, 1, 2, 3, 4, 6, 5, 0, 1, 2};
    a.contourEnds = {4, 7, 10};
    a.faceEnds = {2, 3};  // a face with a hole, then a triangle
    ScriptBody b;
    b.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    b.indices = {0, 1, 2};
    b.contourEnds = {3};
    b.faceEnds = {1};
    // Both bodies go into one section, and each numbers its vertices from its own start. That is
    // why a face after a "body" line cannot use vertices given before it, as one of the refused
    // texts below shows.
    const std::string text = HostLibrary::WriteBodySection({a, b});
    std::vector<ScriptBody> back;
    std::string error;
    ASSERT_TRUE(HostLibrary::ParseBodySection(text, back, error)) << error;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_TRUE(Same(back[0], a));
    EXPECT_TRUE(Same(back[1], b));

    struct Case {
        const char* text;
        const char* reason;
    };
    for (const Case& c : {Case{"v 1 2\n", "line 1: a vertex takes x, y and z"},
                          Case{"v 0 0 0\nv 1 0 nan\n", "line 2: 'nan' is not a finite number"},
                          Case{"v 0 0 0\nv 1 0 1e999\n", "not a finite number"},
                          Case{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", "three vertices"},
                          Case{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "'4' is not a vertex"},
                          Case{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "'0' is not a vertex"},
                          Case{"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -3\n", "'-3' is not a vertex"},
                          Case{"v 0 0 0\nv 1 0 0\nv 0 1 0\nh 1 2 3\n", "a hole needs a face"},
                          Case{"v 0 0 0\nv 1 0 0\nv 0 1 0\nbody\nf 1 2 3\n", "'1' is not a vertex"},
                          Case{"s 1\n", "unknown line"}}) {
        EXPECT_FALSE(HostLibrary::ParseBodySection(c.text, back, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(BodySectionText, NumbersAreWrittenAsTheShortestTextTheLibraryGives)
{
    // Every number as std::to_chars writes it, whatever path the writer
    // takes: coordinates of a few decimals, whole numbers (some shorter in
    // scientific form), the edges of the ranges, and random doubles.
    std::vector<double> values{1,           -1,          0.5,          0.999999999, 1e9,         999999999.999999,
                               999999999.5, 100000,      1000,         -1200000,    123456789,   0.1 + 0.2,
                               1e-300,      -0.0,        2.5e-7,       6543210.123, 201.23400001, 1.0000005,
                               1.000001,    -37.25,      4503599627370497.0,        1e22,        12.3456789, 7e-5};
    // The fixed seed gives the same numbers on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> wide(-1e10, 1e10);
    // The range of ±2e15 stays below 2^53, about 9e15, so each whole number converts to double
    // exactly. Dividing by 10^0 to 10^9 then gives values of up to nine decimals.
    std::uniform_int_distribution<std::int64_t> micro(-2'000'000'000'000'000, 2'000'000'000'000'000);
    for (int k = 0; k < 1000; ++k) {
        values.push_back(wide(rng));
        values.push_back(static_cast<double>(micro(rng)) / std::pow(10.0, k % 10));
        values.push_back(std::round(wide(rng) * 1000) / 1000);
    }
    ScriptBody b;
    std::string expected;
    // Three values make a vertex, and a remainder would be left out without notice. The 24 listed
    // and 3000 random values make 1008 vertices exactly, so add to the list in threes.
    for (std::size_t k = 0; k + 3 <= values.size(); k += 3) {
        b.vertices.push_back({values[k], values[k + 1], values[k + 2]});
        expected += "v";
        for (std::size_t i = k; i < k + 3; ++i) {
            char text[32];
            // Without a format, to_chars picks the shorter of fixed and scientific notation, and
            // fixed if they are equally long: 100000 becomes 1e+05, but 1000 stays 1000. It writes
            // no terminating zero, so the string is cut at r.ptr.
            const auto r = std::to_chars(text, text + sizeof text, values[i]);
            expected += ' ' + std::string(text, r.ptr);
        }
        expected += '\n';
    }
    EXPECT_EQ(HostLibrary::WriteBodySection({b}), expected);
}

// Keeps the polygons it is given in order and only counts every other kind of drawing, so a test
// can show that nothing else was drawn. Of the fill attributes only those of the latest polygon
// remain.
struct Recorder : HostStandIn::Sink2D {
    std::vector<HostStandIn::Contours> polygons;
    HostStandIn::FillAttributes fill;
    int others = 0;
    void Line(API_Coord, API_Coord, std::int32_t) override { ++others; }
    void Arc(API_Coord, double, double, double, std::int32_t) override { ++others; }
    void Polygon(const HostStandIn::Contours& c, const HostStandIn::FillAttributes& f) override
    {
        polygons.push_back(c);
        fill = f;
    }
    void Hotspot(API_Coord) override { ++others; }
    void Text(API_Coord, const GS::UniString&, double, double, std::int32_t) override { ++others; }
};

// The top view shows the upward faces only: of a cube, its top; of a
// tetrahedron with a sloped face, that face.
TEST_F(ScriptTest, BodiesKeptWithTheTextWrittenOfThemReadAsTheTextDoes)
{
    // Bodies kept beside the section written of them stand in for reading
    // it only where the text reads back as exactly them; the others read as
    // their text does, refused or changed.
    std::vector<ScriptBody> cube;
    std::string error;
    ASSERT_TRUE(HostLibrary::ParseBodySection(kCube, cube, error)) << error;
    ScriptBody holed = cube[0];
    holed.vertices[0].x = -0.0;
    // The hole can simply be appended because the last face owns the end of each list: indices
    // grow from 24 to 27, a contour end of 27 is added, and the last face end moves from 6 to 7. A
    // hole in an earlier face would shift every end after it.
    holed.indices.insert(holed.indices.end(), {0, 2, 1});  // a hole in the last face
    holed.contourEnds.push_back(static_cast<std::uint32_t>(holed.indices.size()));
    holed.faceEnds.back() = static_cast<std::uint32_t>(holed.contourEnds.size());
    auto changed = [&](auto change) {
        ScriptBody b = cube[0];
        change(b);
        return b;
    };
    // Each entry is the content of one section. The first reads back as it was written. The others
    // are bodies that the text format may refuse or read differently, such as an index of 8 where
    // the cube's vertices end at 7, a NaN coordinate, a face without contours, or a body with
    // nothing in it.
    const std::vector<std::vector<ScriptBody>> cases{
        {cube[0], holed},
        {changed([](ScriptBody& b) {  // a first face of two corners
            b.indices.erase(b.indices.begin() + 2, b.indices.begin() + 4);
            // Two indices have gone from the front, so every contour end moves down by two, from
            // 4, 8 … 24 to 2, 6 … 22. Otherwise the other faces would be damaged as well, and the
            // case would no longer be about the first one.
            for (std::uint32_t& end : b.contourEnds)
                end -= 2;
        })},
        {changed([](ScriptBody& b) { b.indices[5] = 8; })},
        {changed([](ScriptBody& b) { b.vertices[3].z = std::nan(""); })},
        {changed([](ScriptBody& b) { b.faceEnds.insert(b.faceEnds.begin(), 0); })},
        {cube[0], ScriptBody{}},
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        const std::string text = HostLibrary::WriteBodySection(cases[c]);
        std::vector<ScriptBody> parsed;
        std::string parseError;
        // The text is parsed before the bodies are kept beside it, so the expected outcome comes
        // from the text alone.
        const bool reads = HostLibrary::ParseBodySection(text, parsed, parseError);
        HostLibrary::KeepBodySection(text, cases[c]);
        std::vector<ScriptBody> drawn;
        // The script has no moves, so the bodies drawn must equal the parsed ones exactly. Where
        // the text is refused the script must fail too, even though bodies were kept for that very
        // text.
        EXPECT_EQ(Run(Part("BINARY 0, 1", "", text), drawn, error), reads) << error;
        ASSERT_EQ(drawn.size(), parsed.size());
        for (std::size_t k = 0; k < drawn.size(); ++k)
            EXPECT_TRUE(Same(drawn[k], parsed[k])) << "body " << k;
    }
}

TEST_F(ScriptTest, TheTopViewDrawsTheUpwardFacesOfTheBodies)
{
    HostStandIn::FillAttributes fill;
    fill.fillPen = 4;
    fill.contourPen = 6;
    Recorder rec;
    std::string error;
    // Of the doubled cube only the face at z = 1 looks up; the bottom looks down and the sides are
    // seen edge-on. MULX 2 belongs to the 3D script, yet the plan is 2 wide, so the top view is
    // taken of the bodies after their moves.
    ASSERT_TRUE(HostLibrary::ScriptDraw2D(Part("MULX 2\nBINARY 3, 1", "! top view\nPROJECT2 3, 270, 2\n"), Context(),
                                          fill, rec, error))
        << error;
    ASSERT_EQ(rec.polygons.size(), 1u);
    EXPECT_EQ(PlanOf(rec.polygons[0]), (Plan{{{0, 0}, {2, 0}, {2, 1}, {0, 1}}}));
    EXPECT_EQ(rec.fill.fillPen, 4);
    EXPECT_EQ(rec.fill.contourPen, 6);
    EXPECT_EQ(rec.others, 0);

    // Only the last face, 2 3 4, has an upward normal, (1, 1, 1). The first looks down and the
    // other two stand upright. Seen from above its apex (0, 0, 1) falls on the origin, which gives
    // the plan (1, 0), (0, 1), (0, 0).
    const std::string tetra = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";
    Recorder sloped;
    ASSERT_TRUE(HostLibrary::ScriptDraw2D(Part("BINARY 0,1", "PROJECT2 3, 270, 2\nPROJECT2 3, 270, 2", tetra),
                                          Context(), fill, sloped, error));
    ASSERT_EQ(sloped.polygons.size(), 1u);  // drawn once, however often asked
    EXPECT_EQ(PlanOf(sloped.polygons[0]), (Plan{{{1, 0}, {0, 1}, {0, 0}}}));
}

TEST_F(ScriptTest, A2DScriptOutsideTheSubsetOrOverAFaultyBodyDrawsNothing)
{
    struct Case {
        std::string script3D, script2D;
        const char* reason;
    };
    for (const Case& c : {Case{"BINARY 0,1", "PROJECT2 3, 270, 1", "only PROJECT2 3, 270, 2"},
                          Case{"BINARY 0,1", "PROJECT2 3, 270", "only PROJECT2 3, 270, 2"},
                          Case{"BINARY 0,1", "LINE2 0, 0, 1, 1", "2D script line 1: 'LINE2'"},
                          Case{"BINARY 0,1", "PROJECT2 3, 270, 2\nMULX 2", "2D script line 2: 'MULX'"},
                          Case{"BINARY 0,9", "PROJECT2 3, 270, 2", "3D script line 1: the part has no BODY section 9"}}) {
        Recorder rec;
        std::string error;
        EXPECT_FALSE(HostLibrary::ScriptDraw2D(Part(c.script3D, c.script2D), Context(), {}, rec, error));
        EXPECT_TRUE(rec.polygons.empty());
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.script2D << " -> " << error;
    }
}

}  // namespace
