// Drawn contour lines turned into the terrain's raw input: every drawn
// contour becomes a chain of break lines with a survey point at each vertex,
// all at the level the user gives, grouped, in one undoable step that also
// removes the drawing. Selected survey points and break lines can be given a
// new level, pens, line type and layer together.
#include "addon/2_sites/terrain/ContourLine.hpp"

#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/CLElemsDlg.hpp"
#include "addon/2_sites/terrain/Constraint.hpp"
#include "addon/2_sites/terrain/Point.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/geometry/SegmentTools.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/Report.hpp"

#include <cmath>
#include <cstring>

namespace {

// Ends closer than this are one vertex: the tolerance the chaining uses.
constexpr double kJoin = 5e-5;
// The remainder by this number keeps the next code number between 0 and 99999, so 99999 is
// followed by 0.
constexpr long kCodeNumbers = 100000;

// The test runs per axis, so its reach is a square: two ends 4e-5 apart in both x and y count as
// one vertex although about 5.7e-5 lies between them.
bool Near(const API_Coord& a, const API_Coord& b)
{
    return std::fabs(a.x - b.x) < kJoin && std::fabs(a.y - b.y) < kJoin;
}

}  // namespace

namespace ContourElemsDetail {

// Turns loose segments into vertices and pairs of vertex numbers. Segments of no length, repeats
// and crossing lines drop out in that order, each kind with its own count. The order of the input
// matters: it settles which of two crossing lines is the later one and in what order the points
// are numbered.
Net MakeNet(const VF_List<VF_Segment2D>& segments)
{
    Net net;
    // An end joins the first stored vertex within reach, and that vertex keeps its place. With x
    // at 0, 4e-5 and 8e-5 on one y, the second end joins the first, but the third is measured from
    // 0 and becomes a vertex of its own.
    auto vertex = [&](const API_Coord& c) {
        for (std::size_t i = 0; i < net.points.size(); ++i)
            if (Near(net.points[i], c))
                return i;
        net.points.push_back(c);
        return net.points.size() - 1;
    };
    std::vector<std::pair<std::size_t, std::size_t>> lines;
    for (long i = 0; i < segments.GetCount(); ++i) {
        const std::size_t a = vertex(segments[i].start);
        const std::size_t b = vertex(segments[i].end);
        // Such a segment would give a break line from a point to itself. Its vertex stays in
        // net.points for now and falls out in the renumbering unless a kept line uses it.
        if (a == b) {
            ++net.noLength;
            continue;
        }
        bool seen = false;
        // Direction does not count: 3 to 7 and 7 to 3 are the same line.
        for (const auto& [p, q] : lines)
            seen = seen || (p == a && q == b) || (p == b && q == a);
        if (seen) {
            ++net.twice;
            continue;
        }
        lines.emplace_back(a, b);
    }
    // A contour cannot cross itself or another of its level away from a
    // vertex: a break line through a crossing would be cut by the other.
    std::vector<VF_Segment2D> segs;
    for (const auto& [a, b] : lines)
        segs.push_back(VF_Segment2D{net.points[a], net.points[b]});
    // Losers are marked rather than erased, because the indexes that come back are positions in
    // segs, which match those in lines one to one.
    std::vector<bool> gone(lines.size(), false);
    for (std::size_t j : ConstraintDetail::CrossingLosers(segs, true)) {
        gone[j] = true;
        ++net.crossing;
    }
    // Only the vertices the kept lines use become points, in the order the
    // lines reach them.
    std::vector<std::size_t> renumber(net.points.size(), SIZE_MAX);
    std::vector<API_Coord> used;
    auto keep = [&](std::size_t v) {
        if (renumber[v] == SIZE_MAX) {
            renumber[v] = used.size();
            used.push_back(net.points[v]);
        }
        return renumber[v];
    };
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!gone[i]) {
            // The first end is numbered in its own statement because C++ does not fix the order in
            // which arguments are evaluated; with both calls inside emplace_back the points could
            // come out in another order.
            const std::size_t a = keep(lines[i].first);
            net.lines.emplace_back(a, keep(lines[i].second));
        }
    // This has to wait for the end: keep reads net.points by the old numbers.
    net.points = std::move(used);
    return net;
}

}  // namespace ContourElemsDetail

// True tells the caller to stop. The extra button gives false like a confirmed dialog, but leaves
// elemsChg as it was.
bool ContourLineCls::DlgHandleExitElems()
{
    CCLElemsDlg dlg;
    if (dlg.ShowDialog(&elemsData)) {
        for (int i = 0; i < 5; ++i)
            elemsChg[i] = dlg.changes.flag[i];
        return false;
    }
    return !dlg.base.extraButton;
}

// A cancelled dialog returns kErrNone with nothing changed. The confirmed settings are stored
// before the undo step opens, so a failed conversion does not take them back.
CodeErrs ContourLineCls::CreateElems(VF_List<VF_Segment2D>& segments, VF_List<API_Elem_Head>& drawn)
{
    elemsMade = 0;
    elemsLeft = 0;
    elemsData = gMain.contourElemsData;
    elemsData.pointPen = gMain.GetShrt(EntPoint, 0);
    elemsData.linePen = gMain.GetShrt(EntConstraint, 0);
    elemsData.lineType = gMain.GetAttributeIndex(EntConstraint, 1);
    elemsData.layer = gMain.GetAttributeIndex(EntContourLine, 3);
    gDlgCmd = 2;
    if (DlgHandleExitElems())
        return kErrNone;
    gMain.SetContourElemsData(elemsData);
    gMain.SetShrt(EntPoint, 0, elemsData.pointPen);
    gMain.SetShrt(EntConstraint, 0, elemsData.linePen);
    gMain.SetAttributeIndex(EntConstraint, 1, elemsData.lineType);
    gMain.SetAttributeIndex(EntContourLine, 3, elemsData.layer);
    SegmsSortChain(segments);
    // Starts as a failure, so the result is an error unless the step below runs and sets it.
    CodeErrs code = kErrOperation;
    TerrainCommon::Undoable([&] {
        code = CreateElemsGroups(segments);
        if (code != kErrNone)
            return APIERR_GENERAL;  // nothing half made stays
        // The drawing goes only when all of it was converted: what was left
        // stays in view for the user to mend.
        if (elemsLeft == 0 && VF_Elements::Delete(drawn) != NoError) {
            code = kErrOperation;
            return APIERR_GENERAL;
        }
        return NoError;
    });
    if (code == kErrNone && elemsLeft > 0)
        ACAPI_WriteReport("Drawn contours: %ld segments became break lines; %ld were left out and the drawing was "
                          "kept. Left out: %ld of no length, %ld drawn twice, %ld crossing another.",
                          false, elemsMade, elemsLeft, net_.noLength, net_.twice, net_.crossing);
    bool regenerate = false;
    ACAPI_Automate('RBLD', &regenerate, nullptr);
    return code;
}

// Needs the caller's undo step: on a failure it returns at once and leaves the lines and points
// already made for that step to take back.
CodeErrs ContourLineCls::CreateElemsGroups(VF_List<VF_Segment2D>& segments)
{
    net_ = ContourElemsDetail::MakeNet(segments);
    // Added before Left() is asked for and before the report prints net_.crossing.
    net_.crossing += crossingDrawn;
    elemsLeft = net_.Left();
    elemsMade = 0;
    std::int16_t story = 0;
    if (!TerrainCommon::CurrentStory(story))
        return kErrOperation;
    ConstraintData line{};
    line.pen = elemsData.linePen;
    line.lineType = elemsData.lineType;
    line.layer = elemsData.layer;
    PointData point = gMain.pointData;
    point.pen = elemsData.pointPen;
    point.layer = elemsData.layer;
    point.level = elemsData.level;
    gIsCreating = true;
    VF_List<API_Elem_Head> group;
    for (const auto& [a, b] : net_.lines) {
        API_Elem_Head h{};
        if (!CreateBreakLine(net_.points[a], net_.points[b], line, story, &h))
            return kErrOperation;
        group.AddData(h, -1);
    }
    elemsMade = static_cast<long>(net_.lines.size());
    for (const API_Coord& c : net_.points) {
        point.codeNumber = gMain.pointData.codeNumber;
        API_Elem_Head h{};
        h.typeID = API_ElemType_Hotspot;
        if (!CreateSurveyPoint(c, point, story, &h.guid))
            return kErrOperation;
        // The number moves on only after the point exists, so a failed creation uses none up.
        gMain.pointData.codeNumber = (gMain.pointData.codeNumber + 1) % kCodeNumbers;
        group.AddData(h, -1);
    }
    // One kept line brings two points, so the list holds either nothing or at least three headers.
    // The test skips the grouping when no line was kept.
    if (group.GetCount() > 1 && VF_Elements::ToolCommand(&group, 'GRUP') != NoError)
        return kErrOperation;
    return kErrNone;
}

// The first point and the first line stand for the whole selection in the dialog; what neither
// supplies keeps the value from gMain.contourElemsData.
CodeErrs ContourLineCls::EditElems(VF_List<API_Element>& points, VF_List<API_Element>& lines)
{
    elemsData = gMain.contourElemsData;
    if (!points.IsEmpty()) {
        UserData ud;
        if (!ud.FromEntity(EntPoint, points[0].header, false))
            return kErrOperation;
        elemsData.level = ud.level;
        elemsData.pointPen = points[0].hotspot.pen;
    }
    if (!lines.IsEmpty()) {
        elemsData.layer = lines[0].header.layer;
        elemsData.linePen = lines[0].line.pen;
        elemsData.lineType = lines[0].line.ltypeInd;
    }
    // Cleared before the dialog, so that leaving by the extra button finds no flag set and changes
    // no element.
    std::memset(elemsChg, 0, sizeof elemsChg);
    gDlgCmd = 3;
    if (DlgHandleExitElems())
        return kErrNone;
    return UpdateElemsSettings(points, lines);
}

CodeErrs ContourLineCls::UpdateElemsSettings(VF_List<API_Element>& points, VF_List<API_Element>& lines)
{
    ACAPI_Element_DeselectAll();
    if (!TerrainCommon::AnySet(elemsChg))
        return kErrNone;
    bool ok = false;
    TerrainCommon::Undoable([&] {
        ok = UpdateElemsSettingsFunction(points, lines);
        return ok ? NoError : APIERR_GENERAL;
    });
    return ok ? kErrNone : kErrOperation;
}

// The flags in elemsChg are 0 level, 1 point pen, 2 line pen, 3 line type and 4 layer. A false
// result makes the caller's undo step fail, which covers elements already changed.
bool ContourLineCls::UpdateElemsSettingsFunction(VF_List<API_Element>& points, VF_List<API_Element>& lines)
{
    // The template carries both values, but only fields whose mask bytes are 0xFF are applied. The
    // layer flag is tested here and again for the lines, since both kinds take the new layer.
    if (elemsChg[1] || elemsChg[4]) {
        API_Element templ, mask;
        std::memset(&templ, 0, sizeof templ);
        std::memset(&mask, 0, sizeof mask);
        templ.header.typeID = API_ElemType_Hotspot;
        templ.hotspot.pen = elemsData.pointPen;
        templ.header.layer = elemsData.layer;
        if (elemsChg[1])
            std::memset(&mask.hotspot.pen, 0xFF, sizeof mask.hotspot.pen);
        if (elemsChg[4])
            std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
        if (VF_Elements::ChangeParams(points, templ, mask) != NoError)
            return false;
    }
    // The level sits in each point's own record, not in a host field a mask could reach. Reading
    // the record first keeps its other values when it is written back.
    if (elemsChg[0]) {
        for (long i = 0; i < points.GetCount(); ++i) {
            UserData ud;
            if (!ud.FromEntity(EntPoint, points[i].header, false))
                return false;
            ud.level = elemsData.level;
            if (!ud.LinkEntity(EntPoint, points[i].header))
                return false;
        }
    }
    if (elemsChg[2] || elemsChg[3] || elemsChg[4]) {
        API_Element templ, mask;
        std::memset(&templ, 0, sizeof templ);
        std::memset(&mask, 0, sizeof mask);
        templ.header.typeID = API_ElemType_Line;
        templ.line.pen = elemsData.linePen;
        templ.line.ltypeInd = elemsData.lineType;
        templ.header.layer = elemsData.layer;
        if (elemsChg[2])
            std::memset(&mask.line.pen, 0xFF, sizeof mask.line.pen);
        if (elemsChg[3])
            std::memset(&mask.line.ltypeInd, 0xFF, sizeof mask.line.ltypeInd);
        if (elemsChg[4])
            std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
        if (VF_Elements::ChangeParams(lines, templ, mask) != NoError)
            return false;
    }
    return true;
}
