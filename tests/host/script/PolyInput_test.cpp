// The polygon input and the hit-testing of picks against the project.
#include "host/api/GraphicInput.hpp"
#include "host/api/Selectors.hpp"
#include "host/answers/Answers.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/script/SessionAnswers.hpp"
#include "host/script/SimHost.hpp"
#include "tests/host/script/UiFixture.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace HostScript;

namespace {

// Drives the host's interactive input with scripted answers and checks what the caller gets back.
// A test first queues an answer, through an Expect call or a parsed script line, and then makes
// the ACAPI_Interface call that uses it, so the answer must come first. Polygon results arrive in
// a handle that the test copies out and frees, while callbacks leave their traces in file-level
// variables. The last test places elements in a simulated project and checks which one a picked
// point is matched to.
class PolyInputTest : public UiFixture {};

// The callbacks are plain functions with no context argument, so what they see has to be collected
// in globals.
std::vector<API_Coord3D> gCursor;
std::vector<API_Coord3D> gAdded;
int gRemoved = 0;
void Rubber(const API_RubberLineInfo* info) { gCursor.push_back(info->actCoord); }
void Add(const API_Coord3D* pos) { gAdded.push_back(*pos); }
void Del() { ++gRemoved; }

// Zeroing the whole record makes coords start out null, which the refusal checks rely on to show
// that no handle was left behind.
API_GetPolyType PolyRecord(API_PolyGetMethod method, double x, double y)
{
    API_GetPolyType rec;
    std::memset(&rec, 0, sizeof rec);
    std::strcpy(rec.prompt, "Draw the outline");
    rec.method = method;
    rec.startCoord = {x, y, 0};
    return rec;
}

// Takes over the handle: the points are copied before it is killed, and coords is nulled so the
// freed memory can't be reached again. Call it only after a successful input, since it
// dereferences coords unchecked.
std::vector<API_Coord> Coords(API_GetPolyType& rec)
{
    std::vector<API_Coord> out(*rec.coords, *rec.coords + rec.nCoords);
    BMKillHandle(reinterpret_cast<GSHandle>(rec.coords));
    rec.coords = nullptr;
    return out;
}

void Reset()
{
    gCursor.clear();
    gAdded.clear();
    gRemoved = 0;
}

TEST_F(PolyInputTest, PolygonCallsBackPerVertexAndAnswersTheClosedPolygonInAHandle)
{
    Reset();
    // The start (0, 0) comes from the record, not the script. The clicks add (10, 0) and (5, 5),
    // the true step takes (5, 5) back, then (10, 10) and (0, 10) follow.
    ExpectPolygon({{false, {10, 0, 0}}, {false, {5, 5, 0}}, {true, {}}, {false, {10, 10, 0}}, {false, {0, 10, 0}}},
                  {{3, 3, 0}});
    API_GetPolyType rec = PolyRecord(APIPolyGet_Polygon, 0, 0);
    API_PolyNodeProcs procs{Add, Del};
    ASSERT_EQ(ACAPI_Interface('IPOL', &rec, reinterpret_cast<void*>(Rubber), &procs), NoError);
    EXPECT_EQ(gCursor.size(), 5u);  // the scripted cursor, then one per click
    EXPECT_EQ(gAdded.size(), 4u);
    EXPECT_EQ(gRemoved, 1);
    const std::vector<API_Coord> c = Coords(rec);
    // Start plus four added minus one removed gives four corners, and the repeated first point
    // makes five.
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[1].x, 10.0);
    EXPECT_EQ(c[2].y, 10.0);  // (5, 5) was removed
    EXPECT_EQ(c[4].x, c[0].x);
    EXPECT_EQ(c[4].y, c[0].y);
    EXPECT_EQ(HostInput::Prompts().back(), "Draw the outline");
}

TEST_F(PolyInputTest, RectangleFromTheOppositeCorner)
{
    ExpectPolygon({{false, {4, 3, 0}}});
    API_GetPolyType rec = PolyRecord(APIPolyGet_Rect, 1, 1);
    ASSERT_EQ(ACAPI_Interface('IPOL', &rec, nullptr, nullptr), NoError);
    const std::vector<API_Coord> c = Coords(rec);
    ASSERT_EQ(c.size(), 5u);
    double area = 0;
    // Shoelace sum over the closed outline, stopping one short because the last point repeats the
    // first. Corners (1, 1) and (4, 3) span 3 by 2, hence 6; abs accepts either winding.
    for (std::size_t k = 0; k + 1 < c.size(); ++k)
        area += c[k].x * c[k + 1].y - c[k + 1].x * c[k].y;
    EXPECT_DOUBLE_EQ(std::abs(area) / 2, 6.0);
}

TEST_F(PolyInputTest, RefusalsCancelAndErrorsLeaveNoHandle)
{
    struct Row {
        API_PolyGetMethod method;
        std::vector<Answer::PolyStep> steps;
        GSErrCode expected;
    };
    const std::vector<Row> rows = {
        {APIPolyGet_Polygon, {{false, {1, 0, 0}}}, APIERR_BADPLANE},                      // two corners
        {APIPolyGet_Polygon, {{false, {1, 0, 0}}, {false, {0, 0, 0}}}, APIERR_BADPLANE},  // back to the start
        {APIPolyGet_Rect, {{false, {5, 0, 0}}}, APIERR_BADPLANE},                         // no height
        {APIPolyGet_Rect, {{false, {5, 5, 0}}, {false, {6, 6, 0}}}, APIERR_BADPLANE},     // two corners
    };
    for (const Row& row : rows) {
        ExpectPolygon(row.steps);
        API_GetPolyType rec = PolyRecord(row.method, 0, 0);
        EXPECT_EQ(ACAPI_Interface('IPOL', &rec, nullptr, nullptr), row.expected);
        EXPECT_EQ(rec.coords, nullptr);
    }
    ExpectCancel();
    // One record serves both the cancel and the error, so coords must still be null after two
    // failed calls.
    API_GetPolyType rec = PolyRecord(APIPolyGet_Polygon, 0, 0);
    EXPECT_EQ(ACAPI_Interface('IPOL', &rec, nullptr, nullptr), APIERR_CANCEL);
    ExpectInputError(APIERR_BADPLANE);
    EXPECT_EQ(ACAPI_Interface('IPOL', &rec, nullptr, nullptr), APIERR_BADPLANE);
    EXPECT_EQ(rec.coords, nullptr);
}

TEST_F(PolyInputTest, SessionScriptPolygonLine)
{
    AnswerParser parser;
    std::string error;
    ASSERT_TRUE(parser.Line("polygon 10 0 10 10 del 0 10", &error)) << error;
    // Refused in turn: half a coordinate pair, no steps at all, and a value that is not a number.
    EXPECT_FALSE(parser.Line("polygon 10", &error));
    EXPECT_FALSE(parser.Line("polygon", &error));
    EXPECT_FALSE(parser.Line("polygon 1 nan", &error));
    API_GetPolyType rec = PolyRecord(APIPolyGet_Polygon, 0, 0);
    ASSERT_EQ(ACAPI_Interface('IPOL', &rec, nullptr, nullptr), NoError);
    // Here del drops (10, 10), leaving (0, 0), (10, 0), (0, 10) and the closing point.
    EXPECT_EQ(Coords(rec).size(), 4u);
}

TEST(HitTestTest, APickNearAHotspotAnswersItsNeighbourKind)
{
    SimHost host;
    const API_Guid hot = host.AddHotspot(5, 5);
    const API_Guid line = host.AddLine({0, 0}, {10, 0});
    API_GetPointType rec;
    std::memset(&rec, 0, sizeof rec);
    ExpectPoint(5.0009, 5);
    ASSERT_EQ(ACAPI_Interface('IPOI', &rec, nullptr), NoError);
    EXPECT_EQ(rec.neig.neigID, API_Neig_Hotspot);
    EXPECT_TRUE(rec.neig.guid == hot);
    // The record still holds the hotspot from the first pick, so None also proves that a miss
    // overwrites the old neighbour.
    ExpectPoint(5.0011, 5);  // beyond 1 mm
    ACAPI_Interface('IPOI', &rec, nullptr);
    EXPECT_EQ(rec.neig.neigID, API_Neig_None);
    // Far from both line ends and 0.0001 off its middle stretch, so the match is to the line
    // itself.
    ExpectPoint(3, 0.0001);
    ACAPI_Interface('IPOI', &rec, nullptr);
    EXPECT_EQ(rec.neig.neigID, API_Neig_Line);
    EXPECT_TRUE(rec.neig.guid == line);
    EXPECT_TRUE(host.TearDownProblems().empty());
}

}  // namespace
