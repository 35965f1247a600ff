/*
 * Builds the terrain outline hatch from the survey points that lie in a band along a drawn
 * polygon, a rectangle or an existing hatch. InputCreate and TransformCreate fill path, and
 * Compute offsets it to both sides, collects the current story's points between the two parallels
 * and lets ComputeSashes chain them edge by edge. Edit skips the band and rebuilds a hatch from
 * contours placed on survey points. The path must be closed and clockwise before Compute, since
 * the inner side is taken as the right one. The rubber-line callbacks draw the band during input
 * from file-level state.
 */
#include "addon/2_sites/terrain/Outline.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/HatchPointTools.hpp"
#include "addon/2_sites/terrain/OutDlg.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/geometry/Mesh.hpp"
#include "framework/geometry/VF_Poly.hpp"
#include "framework/geometry/VF_Segment2D.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_GraphicInput.hpp"
#include "host/api/RubberDrawing.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/types/Report.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

using namespace TerrainCommon;

namespace {

constexpr double kTol = 1e-7;
constexpr double kTwoPi = 2 * std::numbers::pi;

// The rubber-line callbacks are plain functions without an object, so the vertices, both
// parallels, the half width and the first corner are kept here. Input resets the lists; stWidth
// must be set before Input runs.
VF_List<API_Coord> stCoInput;
VF_List<API_Coord> stCoInputPL;
VF_List<API_Coord> stCoInputPR;
double stWidth = 0;
API_Coord stCo{0, 0};

bool Same(const API_Coord& a, const API_Coord& b) { return SamePlan(a.x, a.y, b.x, b.y); }

void DrawLine(const API_Coord& a, const API_Coord& b)
{
    API_RubberLineType line;
    std::memset(&line, 0, sizeof line);
    line.c1 = {a.x, a.y, 0};
    line.c2 = {b.x, b.y, 0};
    ACAPI_Interface('DRLI', &line);
}

void DrawPolyline(const VF_List<API_Coord>& pts)
{
    for (long i = 0; i + 1 < pts.GetCount(); ++i)
        DrawLine(pts[i], pts[i + 1]);
}

void DrawRect(double x0, double y0, double x1, double y1)
{
    DrawLine({x0, y0}, {x0, y1});
    DrawLine({x0, y1}, {x1, y1});
    DrawLine({x1, y1}, {x1, y0});
    DrawLine({x1, y0}, {x0, y0});
}

// A line a*x + b*y + c = 0 through two points; its normal points left of A->B.
struct Line {
    double a, b, c;
};
Line Through(const API_Coord& A, const API_Coord& B)
{
    // For A (0,0) and B (1,0) this gives a 0, b 1, c 0: the line y = 0 with its normal pointing
    // up, left of the direction. The coefficients are not normalised; the normal is as long as A
    // to B.
    return {A.y - B.y, B.x - A.x, B.y * A.x - A.y * B.x};
}
Line Offset(const Line& l, double w, bool right)
{
    // The distance is scaled by the normal's length because the line is not normalised. The line y
    // = 0 running right, moved 2 to the right, gets c = 2, which is y = -2.
    const double n = std::sqrt(l.a * l.a + l.b * l.b);
    return {l.a, l.b, right ? l.c + n * w : l.c - n * w};
}
bool Intersect(const Line& p, const Line& q, API_Coord& out, double tol)
{
    // Cramer's rule. The determinant shrinks with the sine of the angle and with both segment
    // lengths, so very short edges can fail as well as parallel ones. On failure out is left
    // untouched, which ComputeParalEdge checks for.
    const double det = p.a * q.b - q.a * p.b;
    if (std::fabs(det) < tol * tol)
        return false;
    out.x = (p.b * q.c - q.b * p.c) / det;
    out.y = (q.a * p.c - p.a * q.c) / det;
    return true;
}
bool Parallel(const Line& p, const Line& q)
{
    // Both lines run nearly straight up or down: b is the plain x difference of the two points, so
    // this test is in drawing units, not an angle.
    if (std::fabs(p.b) < 1e-4 && std::fabs(q.b) < 1e-4)
        return true;
    const double np = std::hypot(p.a, p.b), nq = std::hypot(q.a, q.b);
    // A line through two equal points has no direction. Calling it parallel keeps the division
    // below from dividing by zero.
    if (np == 0 || nq == 0)
        return true;
    // The sine of the angle between the normals; its absolute value makes opposite directions
    // count as parallel too.
    return std::fabs(p.a / np * q.b / nq - q.a / nq * p.b / np) < 1e-12;
}
// Where the offset of l meets the perpendicular to l through c.
API_Coord PerpendicularOffset(const Line& l, const API_Coord& c, double w, bool right)
{
    // Agrees with Offset on the sides: for the line from (0,0) to (1,0), c at the origin, w 2 and
    // right true, the result is (0,-2). A line without length gives c back unmoved.
    const double n = std::hypot(l.a, l.b);
    if (n == 0)
        return c;
    // The normal (a, b) points left of the line's direction.
    const double s = right ? -1.0 : 1.0;
    return {c.x + s * w * l.a / n, c.y + s * w * l.b / n};
}

double Direction(double dx, double dy)
{
    // A vector too short to have a reliable direction counts as pointing along x. Other results
    // are turned from atan2's range into angles counted from 0 up to a full turn.
    if (std::fabs(dx) < 1e-5 && std::fabs(dy) < 1e-5)
        return 0;
    double t = std::atan2(dy, dx);
    if (t < 0)
        t += kTwoPi;
    return t;
}

bool OnSegment(const API_Coord& p, const API_Coord& a, const API_Coord& b)
{
    // The detour through p is compared with the direct length. The tolerance is on that
    // difference, not on the distance from the segment: a point 0.0007 off the middle of a segment
    // 10 long adds about 0.0000001 and still counts.
    return std::hypot(p.x - a.x, p.y - a.y) + std::hypot(p.x - b.x, p.y - b.y) - std::hypot(a.x - b.x, a.y - b.y) <
           kTol;
}

bool OnPolygonEdge(const API_Coord& p, const VF_List<API_Coord>& poly)
{
    // Walks the stored pairs only, so the list must repeat its first point at the end or the
    // closing edge is not tested.
    for (long i = 0; i + 1 < poly.GetCount(); ++i)
        if (OnSegment(p, poly[i], poly[i + 1]))
            return true;
    return false;
}

void Close(VF_List<API_Coord>& list)
{
    // Does nothing to an empty or already closed list, so it may be called repeatedly.
    if (list.GetCount() > 0 && !Same(list[0], list[list.GetCount() - 1]))
        list.AddData(list[0], -1);
}

void ClosingRemoved(VF_List<API_Coord>& list)
{
    if (list.GetCount() > 1 && Same(list[0], list[list.GetCount() - 1]))
        list.DeleteLast();
}

GSErrCode DeleteGuids(const GS::Array<API_Guid>& guids)
{
    // Having nothing to delete counts as success; a first outline would otherwise fail inside the
    // callers' undo step.
    return guids.GetSize() == 0 ? NoError : ACAPI_Element_Delete(guids);
}

}  // namespace

namespace OutlineDetail {
VF_List<API_Coord>& InputPath() { return stCoInput; }
VF_List<API_Coord>& InputLeft() { return stCoInputPL; }
VF_List<API_Coord>& InputRight() { return stCoInputPR; }
void SetInputWidth(double width) { stWidth = width; }

bool InAngularWindow(double theta, double phi, double half)
{
    // The difference is brought into the range from -pi to pi so that directions on either side of
    // 0 compare as neighbours. With theta 0.1, phi 6.2 and half 0.26, the difference 6.1 becomes
    // -0.18 and lies inside.
    double d = std::fmod(phi - theta, kTwoPi);
    if (d > std::numbers::pi)
        d -= kTwoPi;
    if (d < -std::numbers::pi)
        d += kTwoPi;
    return std::fabs(d) <= half + 1e-12;
}

std::vector<API_Coord> ClockwiseHull(std::vector<API_Coord> points)
{
    // Sorting by x, then y, is what the chain below needs, and it also brings equal points
    // together for unique.
    std::sort(points.begin(), points.end(),
              [](const API_Coord& a, const API_Coord& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end(), Same), points.end());
    if (points.size() < 3)
        return {};
    // Andrew's monotone chain; a turn must be clearly left to keep a point.
    auto cross = [](const API_Coord& o, const API_Coord& a, const API_Coord& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    // Both chains together can take each point at most twice while they are being built.
    std::vector<API_Coord> hull(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        // Drops the middle point of a right turn or a straight run, so points along a straight
        // hull edge do not become vertices.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= kTol * kTol)
            --k;
        hull[k++] = points[i];
    }
    // The upper chain runs back from the last point but one. The limit lower stops it from
    // removing points of the finished lower chain.
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= kTol * kTol)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1);  // the last repeats the first
    // Points on one line leave just their two ends, which enclose nothing.
    if (hull.size() < 3)
        return {};
    // Counter-clockwise from the lowest-left point; the outline runs clockwise.
    std::reverse(hull.begin() + 1, hull.end());
    return hull;
}
}  // namespace OutlineDetail

bool OutlineSash::SortSashX(OutlineSash* a, OutlineSash* b, void*) { return a->local.x < b->local.x; }

// The angle starts at pi/6, 30 degrees, of which ComputeSashes allows half to either side of an
// edge. The width stays 0 until DefaultWidth sets it.
OutlineCls::OutlineCls()
    : source{}, polygonMode(true), stripWidth(0), angle(0.5235987755982988)
{
    record.contourPen = 13;
    record.fillPen = 13;
    record.fillBkgPen = 0;
    record.fill = 65;
    record.contourLineType = 1;
    record.layer = 1;
    record.id = VF_String("OUTLINE", VF_String::EncASCII);
}

OutlineCls::~OutlineCls() = default;

void OutlineCls::DefaultWidth()
{
    // Used when the project has no survey points at all.
    stripWidth = 2.0;
    std::vector<SurveyPoint> points;
    SurveyPoints(points, false);
    if (points.empty())
        return;
    double x0 = points[0].pos.x, x1 = x0, y0 = points[0].pos.y, y1 = y0;
    for (const SurveyPoint& p : points) {
        x0 = std::min(x0, p.pos.x);
        x1 = std::max(x1, p.pos.x);
        y0 = std::min(y0, p.pos.y);
        y1 = std::max(y1, p.pos.y);
    }
    // A twenty-fifth of the diagonal of the box around the points of all stories: a survey of 30
    // by 40 has a diagonal of 50 and gets 2.
    stripWidth = std::hypot(x1 - x0, y1 - y0) / 25.0;
}

void OutlineCls::HatchSettings()
{
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.guid = source.guid;
    // If the source hatch cannot be read, the record silently keeps the settings it had.
    if (ACAPI_Element_Get(&e) != NoError)
        return;
    record.layer = e.header.layer;
    record.contourPen = e.hatch.contPen;
    record.fillPen = e.hatch.fillPen;
    record.fillBkgPen = e.hatch.fillBGPen;
    record.fill = e.hatch.fillInd;
    record.contourLineType = e.hatch.contLtype;
    record.id = VF_Element::GetInfoString(e);
}

// Returns true when the user cancelled and the command should stop. OK and the extra button both
// return false with the shape, width and angle taken over.
bool OutlineCls::DlgHandleExit(bool modeChoice, bool frozen)
{
    COutDlg dlg;
    if (dlg.ShowDialog(modeChoice, frozen, &record, stripWidth, angle, polygonMode)) {
        polygonMode = dlg.strip;
        // The dialog shows the width of the whole band, while the offsets use the distance to one
        // side: 2 shown becomes 1 on each side of the path.
        stripWidth = dlg.width * 0.5;
        angle = dlg.angle * DlgFrame::kDegToRad;
        return false;
    }
    if (dlg.base.extraButton) {
        // The extra button goes on with the width, angle and shape shown, the
        // width halved as on OK: the band is the same whichever button closed.
        polygonMode = dlg.strip;
        stripWidth = dlg.width * 0.5;
        angle = dlg.angle * DlgFrame::kDegToRad;
        return false;
    }
    return true;
}

// Fetches the first point, then lets the host collect the rest with a live preview, and leaves the
// result closed in path. False with code still kErrNone means the user cancelled, so the command
// ends quietly.
bool OutlineCls::Input(CodeErrs& code)
{
    code = kErrNone;
    stCoInput.Reset();
    stCoInputPL.Reset();
    stCoInputPR.Reset();
    API_Coord3D first{0, 0, 0};
    API_Neig neig;
    // Cleared first because the point input is handed this structure whatever the user picks.
    std::memset(&neig, 0, sizeof neig);
    GSErrCode err = VF_User_Input_Point(first, neig, Text(kPrompts, 1), nullptr, nullptr, nullptr,
                                        nullptr, -1, nullptr, nullptr, true);
    bool firstFailed = err != NoError;
    API_GetPolyType poly;
    if (err == NoError) {
        // The first click comes from the point input, not from the polygon input, so it is stored
        // here: as the fixed corner of the rectangle preview and as the first vertex of the
        // polygon preview.
        stCo = {first.x, first.y};
        if (polygonMode)
            stCoInput.AddData(stCo, -1);
        VF_GraphicInput_PolyInit(poly, first, polygonMode ? APIPolyGet_Polygon : APIPolyGet_Rect,
                                 Text(kPrompts, 2), nullptr, false, nullptr);
        // The callbacks must match the shape, as the polygon ones work on stCoInput and the
        // rectangle ones on stCo.
        API_PolyNodeProcs procs{polygonMode ? OutlineCls_InputPolyAdd : OutlineCls_InputRectAdd,
                                polygonMode ? OutlineCls_InputPolyDel : OutlineCls_InputRectDel};
        const auto rubber = polygonMode ? OutlineCls_InputPoly : OutlineCls_InputRect;
        err = ACAPI_Interface('IPOL', &poly, reinterpret_cast<void*>(rubber), &procs);
    }
    // When the first click failed, poly was never initialised, so this return has to come before
    // anything reads it.
    if (err != NoError) {
        if (err == APIERR_CANCEL) {
            ACAPI_Automate('RDRW');
        } else if (err == APIERR_BADPLANE) {
            code = static_cast<CodeErrs>(11);
        } else {
            // The code tells a failed first point, 12, from a failed polygon input, 14.
            code = static_cast<CodeErrs>(firstFailed ? 12 : 14);
        }
        return false;
    }
    path.Reset();
    for (std::int32_t i = 0; i < poly.nCoords && poly.coords != nullptr; ++i)
        path.AddData((*poly.coords)[i], -1);
    // The coordinates have been copied into path, so the handles that the host filled are released
    // here.
    if (poly.coords != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle>(poly.coords));
    if (poly.parcs != nullptr)
        BMKillHandle(reinterpret_cast<GSHandle>(poly.parcs));
    Close(path);
    return path.GetCount() > 0;
}

// Checks that the path does not touch itself and turns it clockwise if needed. A rectangle passes
// unchecked because InputRect builds it clockwise. Expects a closed path, and may reverse it even
// though it reads like a plain test.
bool OutlineCls::InputIsRight()
{
    if (!polygonMode)
        return true;
    const long n = path.GetCount() - 1;  // distinct vertices
    if (n + 1 > 2) {
        for (long i = 0; i < n; ++i)
            for (long j = i + 1; j < n; ++j)
                if (Same(path[i], path[j]))
                    return false;
    }
    for (long i = 0; i < n; ++i) {
        const VF_Segment2D e{path[i], path[i + 1]};
        for (long j = i + 1; j < n; ++j) {
            const VF_Segment2D f{path[j], path[j + 1]};
            // Neighbouring edges meet in a shared vertex by design, so pairs with a common end are
            // not crossings.
            if (Same(e.start, f.start) || Same(e.start, f.end) || Same(e.end, f.start) || Same(e.end, f.end))
                continue;
            API_Coord x;
            if (f.Intersect(e.start, e.end, x) != 0 || f.CoordLieOn(e.end, kTol))
                return false;
        }
    }
    // Positive in the framework's convention: the sum of dx times the mean y.
    double area = 0;
    // The sign gives the direction: the square (0,0), (0,1), (1,1), (1,0) adds up to 1 and is
    // clockwise. A negative sum means counter-clockwise, and the path is reversed so that its
    // inside lies on the right.
    for (long i = 0; i < n; ++i)
        area += (path[i + 1].x - path[i].x) * (path[i].y + path[i + 1].y) * 0.5;
    if (area <= 0) {
        VF_List<API_Coord> reversed;
        for (long i = path.GetCount() - 1; i >= 0; --i)
            reversed.AddData(path[i], -1);
        path = reversed;
    }
    Close(path);
    return true;
}

// Shrinks the drawn rectangle to the box around the current story's survey points in it. Edge
// points count. With an unknown story no point qualifies, and fewer than two points leave path as
// drawn.
bool OutlineCls::InputRect()
{
    storyKnown_ = CurrentStory(story_);
    std::vector<SurveyPoint> points;
    SurveyPoints(points, false);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    int found = 0;
    for (const SurveyPoint& p : points) {
        if (!storyKnown_ || p.story != story_)
            continue;
        if (!OnPolygonEdge(p.pos, path) && VF_Poly::CoordInside(path, p.pos, kTol) == -1)
            continue;
        // The first point found sets the box; starting from zeros would stretch it to the origin.
        if (found++ == 0) {
            x0 = x1 = p.pos.x;
            y0 = y1 = p.pos.y;
        }
        x0 = std::min(x0, p.pos.x);
        x1 = std::max(x1, p.pos.x);
        y0 = std::min(y0, p.pos.y);
        y1 = std::max(y1, p.pos.y);
    }
    if (found < 2)
        return false;
    // The rectangle as drawn is kept for RectangleHull, since path is replaced by the box of the
    // points.
    rectangle_ = path;
    path.Reset();
    // The corners run clockwise and repeat the first, as InputIsRight would leave a polygon.
    path.AddData({x0, y0}, -1);
    path.AddData({x0, y1}, -1);
    path.AddData({x1, y1}, -1);
    path.AddData({x1, y0}, -1);
    path.AddData({x0, y0}, -1);
    return true;
}

namespace {

// The outline hatch through `coords` with the record's settings, on the
// current story, tagged as the terrain outline. Without a known story there
// is nowhere to put it: the command fails.
template <class Coords>
CodeErrs MakeOutlineHatch(const OutlineData& record, bool storyKnown, std::int16_t story, Coords& coords)
{
    if (!storyKnown)
        return kErrOperation;
    HatchData h;
    h.floorInd = story;
    h.layer = record.layer;
    h.contourPen = record.contourPen;
    h.fillPen = record.fillPen;
    h.fillBkgPen = record.fillBkgPen;
    h.fill = record.fill;
    h.contourLineType = record.contourLineType;
    h.id = record.id;
    API_Element hatch;
    if (!CreateHatchSimple(coords, h, hatch))
        return kErrOperation;
    // The link marks the hatch as EntOutline, the kind the commands ask gMain for when they look
    // for existing outlines. A failed link counts as a failed creation, so the caller's undo step
    // reports an error.
    UserData ud;
    ud.Reset();
    return ud.LinkEntity(EntOutline, hatch.header) ? kErrNone : kErrOperation;
}

}  // namespace

// Takes all contours, holes included, for Edit; the overload below uses the single ring that
// Compute leaves in outline.
CodeErrs OutlineCls::Create(const OutlineContours& contours)
{
    return MakeOutlineHatch(record, storyKnown_, story_, contours);
}

CodeErrs OutlineCls::Create() { return MakeOutlineHatch(record, storyKnown_, story_, outline); }

// Asks for settings and a shape, then replaces any existing outlines with the computed one.
// Cancelling returns kErrNone before anything is changed.
CodeErrs OutlineCls::InputCreate()
{
    VF_List<API_Elem_Head> outlines;
    if (!gMain.GetEntities(EntOutline, API_ElemType_Hatch, false, outlines))
        return kErrOperation;
    ACAPI_Element_DeselectAll();
    DefaultWidth();
    gDlgCmd = 2;
    record = gMain.outlineData;
    if (DlgHandleExit(true, false))
        return kErrNone;
    if (!outlines.IsEmpty()) {
        const short answer = VF_Dialog::ShowCondition(
            -2, Text(32520, kErrTitle), Text(kMessages, 29),
            VF_String("", VF_String::EncASCII), Text(kMessages, 30),
            Text(kMessages, 31), VF_String("", VF_String::EncASCII));
        // The old outlines stay and nothing is drawn, but the settings just chosen are still
        // saved.
        if (answer == 1) {
            gMain.SetOutlineData(record);
            return kErrNone;
        }
    }
    gMain.SetOutlineData(record);
    // The preview callbacks read the half width from here, so it has to be set between the dialog
    // and the input.
    stWidth = stripWidth;
    CodeErrs code = kErrNone;
    if (!Input(code))
        return code;
    if (!InputIsRight())
        return static_cast<CodeErrs>(15);
    if (!polygonMode && !InputRect()) {
        // Nothing to build on: the command ends without a change, but not
        // without a word.
        ACAPI_WriteReport("No terrain outline was made: fewer than two survey points of the current story lie in "
                          "the rectangle drawn.",
                          false);
        return kErrNone;
    }
    // InputRect finds the story only for rectangles; a polygon arrives here without one.
    storyKnown_ = CurrentStory(story_);
    if (!storyKnown_)
        return kErrOperation;
    // One step: the old outlines go only when the new one is made; a
    // computation that finds too few points leaves the project as it was.
    CodeErrs result = kErrOperation;
    Undoable([&] {
        GS::Array<API_Guid> old;
        for (long i = 0; i < outlines.GetCount(); ++i)
            old.Push(outlines[i].guid);
        if (DeleteGuids(old) != NoError)
            return APIERR_GENERAL;
        // The step itself can only report success or failure to Undoable, so the command's own
        // code is carried out through the captured result. A failed deletion leaves it at
        // kErrOperation.
        result = Compute(nullptr);
        return result == kErrNone ? NoError : APIERR_GENERAL;
    });
    return result;
}

// Uses an existing hatch as the path, takes its settings over into the record, and has Compute
// delete it once the outline has been made.
CodeErrs OutlineCls::TransformCreate(API_Elem_Head& hatch)
{
    VF_List<API_Elem_Head> outlines;
    if (!gMain.GetEntities(EntOutline, API_ElemType_Hatch, false, outlines))
        return kErrOperation;
    source = hatch;
    if (!CosFromHatch(hatch, path) || path.GetCount() < 2)
        return kErrOperation;
    // Set before the check, because InputIsRight accepts anything in rectangle mode without
    // testing or turning it.
    polygonMode = true;
    if (!InputIsRight())
        return static_cast<CodeErrs>(15);
    DefaultWidth();
    HatchSettings();
    gDlgCmd = 2;
    if (DlgHandleExit(false, false))
        return kErrNone;
    // DlgHandleExit overwrites the mode from buttons that are disabled and not set in this dialog,
    // so it is put back.
    polygonMode = true;
    if (!outlines.IsEmpty()) {
        const short answer = VF_Dialog::ShowCondition(
            -2, Text(32520, kErrTitle), Text(kMessages, 29),
            VF_String("", VF_String::EncASCII), Text(kMessages, 30),
            Text(kMessages, 31), VF_String("", VF_String::EncASCII));
        if (answer == 1) {
            // The user's hatch is the user's: keeping the old outline leaves it too.
            return kErrNone;
        }
    }
    gMain.SetOutlineData(record);
    InputIsRight();
    ACAPI_Element_DeselectAll();
    storyKnown_ = CurrentStory(story_);
    if (!storyKnown_)
        return kErrOperation;
    CodeErrs result = kErrOperation;
    Undoable([&] {
        GS::Array<API_Guid> old;
        for (long i = 0; i < outlines.GetCount(); ++i)
            old.Push(outlines[i].guid);
        if (DeleteGuids(old) != NoError)
            return APIERR_GENERAL;
        // Passing the source makes its deletion part of the same step, after the new hatch exists.
        result = Compute(&source);
        return result == kErrNone ? NoError : APIERR_GENERAL;
    });
    bool flag = false;
    ACAPI_Automate('RBLD', &flag);
    return result;
}

// Replaces an outline by one with new settings and with its contours on survey points. The band is
// not computed, so the dialog locks width and angle, and the settings are not stored in gMain.
CodeErrs OutlineCls::Edit(API_Elem_Head& existing)
{
    source = existing;
    HatchSettings();
    gDlgCmd = 3;
    if (DlgHandleExit(false, true))
        return kErrNone;
    // Every contour, holes too, keeps its points on survey points.
    std::vector<SurveyPoint> points;
    SurveyPoints(points, false);
    OutlineContours contours;
    long read = 0;
    if (!OutlineOnSurveyPoints(existing, points, contours, read))
        return kErrOperation;
    outline.Reset();
    // Only the first contour, up to ends[0], is copied, and just for the vertex count below; the
    // new hatch is made from all contours.
    for (long i = 0; i < (contours.ends.empty() ? 0 : contours.ends[0]); ++i)
        outline.AddData({contours.coords[i].x, contours.coords[i].y}, -1);
    storyKnown_ = CurrentStory(story_);
    if (!storyKnown_)
        return kErrOperation;
    // Fewer than three vertices on survey points enclose nothing: the old
    // outline stays rather than vanish with the command's failure.
    if (outline.GetCount() <= 3)
        return static_cast<CodeErrs>(16);
    CodeErrs result = kErrOperation;
    Undoable([&] {
        GS::Array<API_Guid> old;
        old.Push(existing.guid);
        if (ACAPI_Element_Delete(old) != NoError)
            return APIERR_GENERAL;
        result = Create(contours);
        return result == kErrNone ? NoError : APIERR_GENERAL;
    });
    if (result == kErrNone) {
        bool flag = true;
        ACAPI_Automate('RBLD', &flag);
    }
    return result;
}

// ---- the automatic outline ----

void OutlineCls::ComputeParalEdge(API_Coord const& P, API_Coord const& C, API_Coord const& N, short index, bool inner)
{
    // The inner flag serves as the right side, which holds because the path runs clockwise. With w
    // 1 and the corner (0,10) between (0,0) and (10,10), the inner point is (1,9) and the outer
    // one (-1,11).
    const double w = stripWidth;
    const Line l1 = Through(P, C), l2 = Through(C, N);
    const bool parallel = Parallel(l1, l2);
    API_Coord out = C;
    const bool flat = std::fabs(C.y - P.y) < kTol && std::fabs(N.y - C.y) < kTol;
    // Edges in one line have no crossing to compute, and a repeated previous vertex gives the
    // first edge no direction; the corner is then moved square to the outgoing edge.
    if (flat || parallel || Same(P, C)) {
        out = PerpendicularOffset(l2, C, w, inner);
    } else if (Same(N, C)) {
        out = PerpendicularOffset(l1, C, w, inner);
    } else if (!Intersect(Offset(l1, w, inner), Offset(l2, w, inner), out, 1e-4)) {
        out = PerpendicularOffset(l2, C, w, inner);
    }
    (inner ? innerParallel : outerParallel).AddData(out, -1);
    (inner ? innerIndex : outerIndex).AddData(index, -1);
}

void OutlineCls::ComputeParal(bool inner)
{
    (inner ? innerParallel : outerParallel).Reset();
    (inner ? innerIndex : outerIndex).Reset();
    // The closing point is taken off so that the wrap-around neighbours are real vertices; it is
    // put back before each return.
    ClosingRemoved(path);
    const long m = path.GetCount();
    if (m < 2) {
        Close(path);
        return;
    }
    for (long k = 0; k < m; ++k) {
        const API_Coord& P = path[(k + m - 1) % m];
        const API_Coord& N = path[(k + 1) % m];
        // Each call adds exactly one point, so k + 1 is that point's position counted from 1.
        // ComputeSashes subtracts the 1 again.
        ComputeParalEdge(P, path[k], N, static_cast<short>(k + 1), inner);
    }
    VF_List<API_Coord>& par = inner ? innerParallel : outerParallel;
    par.AddData(par[0], -1);
    path.AddData(path[0], -1);
}

// Removes loops where a parallel crosses itself, as at narrow places. The points of a loop are
// moved onto the crossing instead of being deleted, so the count and the indices from ComputeParal
// stay valid.
void OutlineCls::ComputeParalCheck(bool inner)
{
    VF_List<API_Coord>& Q = inner ? innerParallel : outerParallel;
    const long n = Q.GetCount();
    long s = 0;
    long guard = 0;
    while (guard++ < 100000) {
        long i = s;
        // Steps over edges that an earlier collapse left without length.
        while (i + 1 < n && Same(Q[i], Q[i + 1]))
            ++i;
        // The last edge has none after it to cross, so the search ends there.
        if (i >= std::max(n - 2, s) || i + 1 >= n)
            return;
        const VF_Segment2D S{Q[i], Q[i + 1]};
        bool collapsed = false;
        for (long j = i + 2; j + 1 < n; ++j) {
            const VF_Segment2D T{Q[j], Q[j + 1]};
            if (Same(T.start, T.end) || Same(S.start, T.start) || Same(S.start, T.end) || Same(S.end, T.start) ||
                Same(S.end, T.end))
                continue;
            API_Coord X;
            if (T.Intersect(S.start, S.end, X) != 0) {
                // If the edge from point 1 to 2 crosses the edge from 4 to 5, points 2, 3 and 4
                // all become the crossing.
                for (long k = i + 1; k <= j; ++k)
                    Q[k] = X;
                collapsed = true;
                break;
            }
        }
        // A collapse changes edges already tested, so the search starts over; guard bounds the
        // number of rounds.
        s = collapsed ? 0 : i + 1;
    }
}

// Goes along the path one edge at a time, takes the candidates in the piece of band beside it and
// links them in order. The candidates are used up on the way, so a point in two pieces goes to the
// earlier edge only.
void OutlineCls::ComputeSashes()
{
    ClosingRemoved(outerParallel);
    ClosingRemoved(innerParallel);
    outline.Reset();
    const long n = std::min(outerParallel.GetCount(), innerParallel.GetCount());
    const double half = angle / 2;
    for (long i = 0; i < n; ++i) {
        int value = static_cast<int>(i + 1);
        ACAPI_Interface('SPRV', &value);
        // The last edge leads back to the first vertex.
        const long i1 = (i + 1) % n;
        const API_Coord O0 = outerParallel[outerIndex[i] - 1], O1 = outerParallel[outerIndex[i1] - 1];
        const API_Coord I0 = innerParallel[innerIndex[i] - 1], I1 = innerParallel[innerIndex[i1] - 1];
        VF_List<API_Coord> quad;
        quad.AddData(O0, -1);
        quad.AddData(O1, -1);
        quad.AddData(I1, -1);
        quad.AddData(I0, -1);
        quad.AddData(O0, -1);
        // The inner edge gives the direction unless ComputeParalCheck collapsed it to a point;
        // then the outer one does.
        double theta = Same(I0, I1) ? Direction(O1.x - O0.x, O1.y - O0.y) : Direction(I1.x - I0.x, I1.y - I0.y);
        const double ct = std::cos(theta), st = std::sin(theta);
        // The candidates this stretch takes leave the list in one pass, the
        // others keeping their order: a large survey's band holds many.
        std::vector<OutlineSash> sorted;
        std::size_t kept = 0;
        // The point is copied because the loop writes kept ones to the front of the same list.
        // That place never passes the one being read, so no unread point is lost.
        for (const API_Coord p : candidates) {
            bool on = false;
            for (long e = 0; e < 4 && !on; ++e)
                on = VF_Segment2D{quad[e], quad[e + 1]}.CoordLieOn(p, kTol);
            if (on || VF_Poly::CoordInside(quad, p, kTol) == 1) {
                const double dx = p.x - I0.x, dy = p.y - I0.y;
                // Turns the point so that local x runs along the edge. With I0 at the origin and
                // an edge pointing straight up, (1,5) gets local x 5.
                sorted.push_back({p, {I0.x + dx * ct + dy * st, I0.y - dx * st + dy * ct}});
                continue;
            }
            candidates[kept++] = p;
        }
        candidates.resize(kept);
        if (sorted.empty())
            continue;
        // A stable order: equal positions along the edge keep the order the
        // candidates had.
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const OutlineSash& a, const OutlineSash& b) { return a.local.x < b.local.x; });
        // The first point along the edge is accepted without an angle test; each later one is
        // measured from the last accepted point.
        API_Coord c = sorted[0].point;
        outline.AddData(c, -1);
        for (std::size_t k = 1; k < sorted.size(); ++k) {
            const double phi = Direction(sorted[k].point.x - c.x, sorted[k].point.y - c.y);
            // With an angle of 30 degrees and an edge pointing right, a step of (10,2) lies 11.3
            // degrees off and is taken, while (10,3) at 16.7 degrees is skipped and c stays.
            if (OutlineDetail::InAngularWindow(theta, phi, half)) {
                c = sorted[k].point;
                outline.AddData(c, -1);
            }
        }
    }
}

// Needs path closed and clockwise and stripWidth set. The steps depend on each other: offsets
// first, then the loops are removed, then candidates are collected while both parallels are still
// closed. On success outline holds the closed ring.
CodeErrs OutlineCls::Compute(API_Elem_Head* src)
{
    storyKnown_ = CurrentStory(story_);
    ComputeParal(true);
    ComputeParal(false);
    ComputeParalCheck(true);
    ComputeParalCheck(false);
    std::vector<SurveyPoint> points;
    SurveyPoints(points, false);
    short phases = 1;
    InitPrg(phases);
    VF_String title = Text(kProgress, 4);
    int steps = static_cast<int>(points.size());
    SetPrgPhase(title, steps);
    candidates.clear();
    int value = 0;
    for (const SurveyPoint& sp : points) {
        ++value;
        ACAPI_Interface('SPRV', &value);
        if (!storyKnown_ || sp.story != story_)
            continue;
        const API_Coord p = sp.pos;
        const bool onEdge = OnPolygonEdge(p, outerParallel) || OnPolygonEdge(p, innerParallel);
        // Kept are points not outside the outer parallel and not inside the inner one. The edge
        // test comes first so that points on either border count.
        if (onEdge || (VF_Poly::CoordInside(outerParallel, p, kTol) != -1 &&
                       VF_Poly::CoordInside(innerParallel, p, kTol) != 1))
            candidates.push_back(p);
    }
    outline.Reset();
    if (candidates.size() >= 3) {
        steps = static_cast<int>(path.GetCount());
        SetPrgPhase(title, steps);
        ComputeSashes();
    }
    // The progress window is closed before the returns below, so a failure does not leave it open.
    ACAPI_Interface('CPWD');
    Close(outerParallel);
    Close(innerParallel);
    // Fewer than three vertices enclose nothing. A rectangle whose points do
    // not all lie near the edges of their bounding box (three points, one of
    // them inside) still has an outline: the hull of its points.
    if (outline.GetCount() < 3 && !RectangleHull())
        return static_cast<CodeErrs>(16);
    outline.AddData(outline[0], -1);
    if (Create() != kErrNone)
        return kErrOperation;
    // The source hatch goes last, after the outline has been created; a failed deletion fails the
    // whole step.
    if (src != nullptr) {
        GS::Array<API_Guid> one;
        one.Push(src->guid);
        if (ACAPI_Element_Delete(one) != NoError)
            return kErrOperation;
    }
    return kErrNone;
}

// Uses the rectangle as drawn, since path now holds the box. Returns false for polygons, and when
// the points lie on one line, where the hull is empty. Whatever ComputeSashes left in outline is
// replaced.
bool OutlineCls::RectangleHull()
{
    if (polygonMode)
        return false;
    // The points are found again rather than kept from the input: a large
    // survey's would sit in memory through the whole computation for a case
    // that seldom comes.
    std::vector<SurveyPoint> points;
    SurveyPoints(points, false);
    std::vector<API_Coord> inside;
    for (const SurveyPoint& p : points)
        if (storyKnown_ && p.story == story_ &&
            (OnPolygonEdge(p.pos, rectangle_) || VF_Poly::CoordInside(rectangle_, p.pos, kTol) != -1))
            inside.push_back(p.pos);
    const std::vector<API_Coord> hull = OutlineDetail::ClockwiseHull(std::move(inside));
    outline.Reset();
    for (const API_Coord& c : hull)
        outline.AddData(c, -1);
    return outline.GetCount() >= 3;
}

// ---- rubber-line feedback ----

void OutlineCls_InputRect(const API_RubberLineInfo* info)
{
    // The minimum and maximum let the user drag in any direction from the first corner.
    const double x0 = std::min(stCo.x, info->actCoord.x), x1 = std::max(stCo.x, info->actCoord.x);
    const double y0 = std::min(stCo.y, info->actCoord.y), y1 = std::max(stCo.y, info->actCoord.y);
    if (x1 - x0 < 0.0001 || y1 - y0 < 0.0001)
        return;
    // The two rectangles show the band's outer and inner border, one half width to each side.
    DrawRect(x0 - stWidth, y0 - stWidth, x1 + stWidth, y1 + stWidth);
    DrawRect(x0 + stWidth, y0 + stWidth, x1 - stWidth, y1 - stWidth);
}

// The rectangle preview needs only stCo and the cursor, so there is no vertex to record.
void OutlineCls_InputRectAdd(const API_Coord3D*) {}
void OutlineCls_InputRectDel() {}

void OutlineCls_InputPoly(const API_RubberLineInfo* info)
{
    // The cursor joins the clicked vertices only while the parallels are computed; removing it
    // afterwards keeps the list to real clicks.
    stCoInput.AddData({info->actCoord.x, info->actCoord.y}, -1);
    OutlineCls_InputPolyParal(true);
    OutlineCls_InputPolyParal(false);
    stCoInput.DeleteLast();
    DrawPolyline(stCoInputPR);
    DrawPolyline(stCoInputPL);
}

void OutlineCls_InputPolyAdd(const API_Coord3D* pos)
{
    if (pos != nullptr)
        stCoInput.AddData({pos->x, pos->y}, -1);
}

void OutlineCls_InputPolyDel() {}

// Adds the first or last point of an open parallel, square to its end edge. An edge without length
// has no direction and adds nothing.
void OutlineCls_InputPolyParalBE(API_Coord const& a, API_Coord const& b, bool right, bool begin)
{
    if (Same(a, b))
        return;
    const API_Coord at = begin ? a : b;
    (right ? stCoInputPR : stCoInputPL).AddData(PerpendicularOffset(Through(a, b), at, stWidth, right), -1);
}

// Computes one parallel of the polyline clicked so far. Unlike ComputeParal it treats the line as
// open: the ends are moved square to their edges, and only the vertices between them get corners.
void OutlineCls_InputPolyParal(bool right)
{
    VF_List<API_Coord>& side = right ? stCoInputPR : stCoInputPL;
    side.Reset();
    const long n = stCoInput.GetCount();
    if (n < 2)
        return;
    OutlineCls_InputPolyParalBE(stCoInput[0], stCoInput[1], right, true);
    for (long k = 1; k + 1 < n; ++k) {
        const API_Coord& C = stCoInput[k];
        long pi = k - 1, ni = k + 1;
        // A vertex clicked twice would give an edge without direction, so the search goes on to
        // the nearest vertex that differs. If none does, the corner is left out.
        while (pi > 0 && Same(stCoInput[pi], C))
            --pi;
        while (ni + 1 < n && Same(stCoInput[ni], C))
            ++ni;
        const API_Coord& P = stCoInput[pi];
        const API_Coord& N = stCoInput[ni];
        if (Same(P, C) || Same(N, C))
            continue;
        const Line l1 = Through(P, C), l2 = Through(C, N);
        if (Parallel(l1, l2)) {
            side.AddData(PerpendicularOffset(l2, C, stWidth, right), -1);
            continue;
        }
        const double cross = (C.x - P.x) * (N.y - C.y) - (C.y - P.y) * (N.x - C.x);
        const double a1 = std::atan2(P.y - C.y, P.x - C.x), a2 = std::atan2(N.y - C.y, N.x - C.x);
        // The angle between the two edges at the corner, folded to at most pi: directions of 3 and
        // -3 differ by 6 and give 0.28.
        double between = std::fabs(a1 - a2);
        if (between > std::numbers::pi)
            between = 2 * std::numbers::pi - between;
        // The limit is 60 degrees. There the full corner would already reach 2 half widths from C,
        // and at 20 degrees about 5.8, so sharper corners are cut short.
        if (cross < 0 && between < 1.0471975511965976) {
            // A sharp clockwise turn: cut the corner square to the bisector.
            const double bx = (std::cos(a1) + std::cos(a2)), by = (std::sin(a1) + std::sin(a2));
            const double bl = std::hypot(bx, by);
            // The bisector points into the corner, so foot lies one stWidth from C on the outside.
            // Its length bl cannot be zero here: below 60 degrees it is at least 1.73.
            const API_Coord foot{C.x - bx / bl * stWidth, C.y - by / bl * stWidth};
            const Line cut{bx, by, -(bx * foot.x + by * foot.y)};
            API_Coord q1, q2;
            // The cut replaces the single corner point by two, where it meets each moved edge.
            if (Intersect(Offset(l1, stWidth, right), cut, q1, 1e-4))
                side.AddData(q1, -1);
            if (Intersect(Offset(l2, stWidth, right), cut, q2, 1e-4))
                side.AddData(q2, -1);
            continue;
        }
        API_Coord x;
        if (Intersect(Offset(l1, stWidth, right), Offset(l2, stWidth, right), x, 1e-4))
            side.AddData(x, -1);
    }
    OutlineCls_InputPolyParalBE(stCoInput[n - 2], stCoInput[n - 1], right, false);
}
