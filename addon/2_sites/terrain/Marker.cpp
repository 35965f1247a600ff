/*
 * Places level markers on a terrain and point markers on a story, edits their settings and keeps
 * them in line with the terrain. A level marker is either a single one with one height or a net, a
 * grid of heights laid out around a picked reference point. For a net, NetData must fix the origin
 * and counts before NetLevels probes the heights, and both must be done before the parameters are
 * written. These steps pass their results through members such as `mkData`, `pickPoint`,
 * `netOrigin` and `netLevels`. Creating, updating and following a moved terrain share them, while
 * point markers are rebuilt from the survey points of the current story.
 */
#include "addon/2_sites/terrain/Marker.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/MarkDlg.hpp"
#include "addon/2_sites/terrain/MarkerLP.hpp"
#include "addon/2_sites/terrain/PlacedPart.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_Progress.hpp"
#include "framework/geometry/SegmentTools.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_GraphicInput.hpp"
#include "host/api/Selectors.hpp"

#include <cmath>
#include <cstring>
#include <string>

using namespace TerrainCommon;

namespace {

// Both indices start at -1 and are filled by PlacedPart::Index at the head of the creating
// commands, before CreateLevelMarker or PointsCreate hands them to NewObject.
long sLeMkLPIdx = -1;
long sPtMkLPIdx = -1;

// Level-marker parameters beyond the record.
enum : long {
    kLivello = 8,
    kPassoX = 9,
    kPassoY = 10,
    // Tells the two kinds of level marker apart: 0 is a single marker and 1 a net. Update and
    // MarkersFollowTerrain read it first to choose their branch.
    kMatrice = 11,
    kSingle = 12,
    kCodice = 13,
    kCommenti = 14,
    kShowLevel = 15,
    kShowCode = 16,
    kShowComment = 17,
    kIcsy = 22,
    kIpsy = 23,
    kZeta = 24,
};

// A grid larger than this is refused: its heights could not be probed in
// any reasonable time, and a step edited down to nearly nothing asks for it.
constexpr double kMaxNetPoints = 250000;

// Story changes made for a command are undone when it ends.
class StoryKeeper {
public:
    StoryKeeper() { ok_ = PlacedPart::CurrentStory(story_); }
    ~StoryKeeper()
    {
        // Without a known starting story there is nothing to return to, and without a GoTo there
        // is nothing to undo.
        if (ok_ && moved_)
            PlacedPart::GoToStory(story_);
    }
    bool Ok() const { return ok_; }
    bool GoTo(std::int16_t story)
    {
        // Set before the attempt, so the destructor returns to the first story even if the change
        // reports failure.
        moved_ = true;
        return PlacedPart::GoToStory(story);
    }
    std::int16_t Story() const { return story_; }

private:
    std::int16_t story_ = -32768;
    bool ok_ = false;
    bool moved_ = false;
};

// After true the caller owns the memo's handles and must dispose them; after false they are
// already released. A memo that arrives without parameters counts as a failure, so callers can use
// memo.params directly.
bool ReadMemo(const API_Guid& guid, API_ElementMemo& memo)
{
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars) == NoError && memo.params != nullptr)
        return true;
    ACAPI_DisposeElemMemoHdls(&memo);
    return false;
}

// Writes the memo's parameters to the one element named by e.header.guid. With no mask given, a
// zeroed mask is passed, so no field of `e` itself is marked for change.
bool ChangeParams(API_Element& e, API_ElementMemo& memo, const API_Element* mask)
{
    API_Element none;
    std::memset(&none, 0, sizeof none);
    GS::Array<API_Guid> one;
    one.Push(e.header.guid);
    return ACAPI_Element_ChangeParameters(one, &e, &memo, mask != nullptr ? mask : &none) == NoError;
}

bool DeleteOne(const API_Guid& guid)
{
    GS::Array<API_Guid> one;
    one.Push(guid);
    return ACAPI_Element_Delete(one) == NoError;
}

}  // namespace

MarkerCls::MarkerCls() : pickPoint{0, 0, 0}, netOrigin{0, 0}, netColumns(0), netRows(0) { mkData.Default(); }

MarkerCls::~MarkerCls() = default;

namespace {

// A record whose font was never set (no text tool to take it from) writes
// the empty name: the part then uses its own.
void FontOrEmpty(MarkerData& record)
{
    if (record.font.IsNull())
        record.font = VF_String("", VF_String::EncASCII);
}

}  // namespace

// True tells the caller to stop. After OK the change flags are copied into `mkChg` for
// EditUpdSettings and the answer is false. A dialog closed without OK stops the command unless its
// extra button was pressed; then the caller goes on, and `mkChg` is not refilled.
bool MarkerCls::DlgHandleExit(bool levelOnly, bool editing, bool pointsOnly)
{
    CMarkDlg dlg;
    if (dlg.ShowDialog(&mkData, levelOnly, editing, pointsOnly)) {
        for (int i = 0; i < MarkerDataChg::kFields; ++i)
            mkChg.flags[i] = dlg.changes.flag[i];
        return false;
    }
    return !dlg.base.extraButton;
}

// ---- the terrain's outline ----

bool MarkerCls::Outline(VF_Poly& outline) { return outline.Set(terrain.header, VF_Poly_Orientation_Clockwise); }

// True for a point inside the outline or on its edge. The edges are tried first, so that a pick
// right on the border does not depend on how the inside test treats borders.
bool MarkerCls::Accepted(const VF_Poly& outline, const API_Coord& p)
{
    const long n = outline.vertices.GetCount();
    for (long k = 0; k < n; ++k) {
        // An edge is an arc when its entry holds a valid arc index; a negative or missing entry
        // means a straight edge.
        const long arc = k < outline.edges.GetCount() ? outline.edges[k] : -1;
        if (arc >= 0 && arc < outline.arcs.GetCount()) {
            if (outline.arcs[arc].IsPointOver(p, 1e-7))
                return true;
            continue;
        }
        const API_Coord& a = outline.vertices[k];
        // The modulo joins the last vertex to the first, which closes the outline.
        const API_Coord& b = outline.vertices[(k + 1) % n];
        // On the segment the distances to both ends add up to its length, so the excess is zero.
        // The excess grows with the square of the sideways distance: at the middle of an edge 10
        // long, 1e-7 allows about 0.0007 to the side.
        const double sum = std::hypot(p.x - a.x, p.y - a.y) + std::hypot(p.x - b.x, p.y - b.y) -
                           std::hypot(b.x - a.x, b.y - a.y);
        if (sum < 1e-7)
            return true;
    }
    return IsPointInsidePoly(outline, p);
}

// Takes the offsets and the level from the terrain's record. Without a record all three are zero,
// and WriteLevelParams goes on with those zeros.
bool MarkerCls::Offsets(double& x, double& y, double& z)
{
    x = y = z = 0;
    UserData ud;
    if (!ud.IsEntity(EntTerrain, terrain.header, false))
        return false;
    x = ud.offsetX;
    y = ud.offsetY;
    z = ud.terrainLevel;
    return true;
}

// ---- level markers on the terrain ----

CodeErrs MarkerCls::CreateOnTerrain(API_Element& mesh)
{
    API_WindowTypeID window = API_WindowType_FloorPlan;
    if (VF_Database::WindowType(window) == NoError && window == API_WindowType_3D)
        ACAPI_Element_DeselectAll();
    if (!gMain.SwitchToPlan(false))
        return static_cast<CodeErrs>(42);
    if (!PlacedPart::Index("ZR_LEVEL_MARKER", sLeMkLPIdx))
        return kErrNone;
    // The terrain's story for the markers, and the user's story back afterwards.
    StoryKeeper story;
    if (!story.Ok() || !story.GoTo(mesh.header.floorInd))
        return static_cast<CodeErrs>(42);
    ACAPI_Element_DeselectAll();
    if (!FillTerrainData(mesh, true))
        return kErrOperation;
    gDlgCmd = 2;
    mkData = gMain.markerData;
    if (DlgHandleExit(true, false, false))
        return kErrNone;
    gMain.SetMarkerData(mkData);
    return mkData.net != 0 ? NetMarker() : SingleMarker();
}

namespace {

// 0 accepted, APIERR_CANCEL, or another input failure. A point outside the
// terrain is refused with alert 47 and asked again.
GSErrCode PickOnTerrain(const VF_Poly& outline, API_Coord3D& pick)
{
    for (;;) {
        API_Neig neig;
        std::memset(&neig, 0, sizeof neig);
        API_Coord3D p{0, 0, 0};
        const GSErrCode err = VF_User_Input_Point(p, neig, Text(kPrompts, 5), nullptr, nullptr, nullptr, nullptr, -1,
                                                  nullptr, nullptr, true);
        // Cancel comes back through here as well, so the callers must tell APIERR_CANCEL from a
        // real input failure.
        if (err != NoError)
            return err;
        if (MarkerCls::Accepted(outline, {p.x, p.y})) {
            // The height is left at zero here; HeightPoint or NetLevels finds the heights later.
            pick = {p.x, p.y, 0};
            return NoError;
        }
        Errors(static_cast<CodeErrs>(47));
    }
}

}  // namespace

// Places markers one after another until the user cancels, which is the normal end and gives
// kErrNone. Each marker has its own Undoable call, so those already placed do not depend on the
// next one.
CodeErrs MarkerCls::SingleMarker()
{
    VF_Poly outline;
    if (!Outline(outline))
        return kErrOperation;
    for (;;) {
        const GSErrCode err = PickOnTerrain(outline, pickPoint);
        if (err == APIERR_CANCEL)
            return kErrNone;
        if (err != NoError)
            return static_cast<CodeErrs>(12);
        bool ok = false;
        Undoable([&] {
            // HeightPoint must come first, as it fills pickPoint.z, which SingleCreate writes into
            // the part as the marker's height.
            ok = HeightPoint(pickPoint, pickPoint.z) && SingleCreate();
            return ok ? NoError : APIERR_GENERAL;
        });
        if (!ok)
            return kErrOperation;
    }
}

// Writes the settings and the measured values into the part's parameters; the last argument 1
// means write, where 0 reads. It expects pickPoint.z for a single marker, and finished
// `netLevels`, `netRows` and `netColumns` for a net. On false the caller still has to dispose the
// memo.
bool MarkerCls::WriteLevelParams(API_ElementMemo& memo, bool net)
{
    double ox = 0, oy = 0, oz = 0;
    Offsets(ox, oy, oz);
    MarkerLP lp(memo.params);
    FontOrEmpty(mkData);
    if (!lp.Data(mkData, 1))
        return false;
    // A single marker gets steps of zero. The setters take their values by reference, hence the
    // named variables even for constants.
    double sx = net ? mkData.stepX : 0, sy = net ? mkData.stepY : 0;
    short matrix = net ? 1 : 0, one = 1, zero = 0;
    if (!lp.DblPar(sx, kPassoX, 1) || !lp.DblPar(sy, kPassoY, 1) || !lp.ShrtPar(matrix, kMatrice, 1))
        return false;
    if (!net) {
        VF_String empty("", VF_String::EncASCII);
        VF_String empty2 = empty;
        if (!lp.DblPar(pickPoint.z, kSingle, 1) || !lp.StrPar(empty, kCodice, 1) || !lp.StrPar(empty2, kCommenti, 1))
            return false;
    }
    // A level marker shows its level and neither code nor comment, whatever flags `mkData`
    // carries.
    if (!lp.ShrtPar(one, kShowLevel, 1) || !lp.ShrtPar(zero, kShowCode, 1) || !lp.ShrtPar(zero, kShowComment, 1))
        return false;
    if (net) {
        long rows = static_cast<long>(netRows), cols = static_cast<long>(netColumns);
        // The net keeps the picked point itself, not just its origin, because Update and
        // MarkersFollowTerrain lay the grid out again from it.
        API_Coord ref{pickPoint.x, pickPoint.y};
        if (!lp.livello(netLevels, rows, cols, 1) || !lp.pointref(ref, 1))
            return false;
    }
    return lp.DblPar(ox, kIcsy, 1) && lp.DblPar(oy, kIpsy, 1) && lp.DblPar(oz, kZeta, 1);
}

// Shared by both kinds; `outline` is required for a net and unused for a single marker. The
// element is created on the terrain's story, then observed and linked to a record, which needs the
// header as it stands after creation.
bool MarkerCls::CreateLevelMarker(bool net, VF_Poly* outline)
{
    API_Element e;
    API_ElementMemo memo;
    if (!PlacedPart::NewObject(sLeMkLPIdx, e, memo)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    e.header.floorInd = terrain.header.floorInd;
    e.header.layer = mkData.layer;
    // A net is placed at its grid origin, a single marker at the picked point.
    e.object.pos = net ? netOrigin : API_Coord{pickPoint.x, pickPoint.y};
    e.object.options[5] = 1;
    // The heights must be probed before WriteLevelParams, which copies `netLevels` into the part.
    if (net && (outline == nullptr || !NetLevels(*outline))) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    if (!WriteLevelParams(memo, net)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    if (VF_Element::Create(e, &memo, true) != NoError)
        return false;
    ACAPI_Element_AttachObserver(e.header.guid, 0);
    UserData ud;
    ud.Reset();
    // The marker names its terrain so that it follows that terrain's changes.
    ud.attachTerrainID = GuidText(terrain.header.guid);
    return ud.LinkEntity(EntLevelMarker, e.header);
}

bool MarkerCls::SingleCreate() { return CreateLevelMarker(false, nullptr); }

bool MarkerCls::NetCreate(VF_Poly& outline) { return CreateLevelMarker(true, &outline); }

// Asks for one reference point and lays one net around it. `declined` is kept apart from `made`
// because both a refusal and an error leave the net unmade.
CodeErrs MarkerCls::NetMarker()
{
    VF_Poly outline;
    if (!Outline(outline))
        return kErrOperation;
    const GSErrCode err = PickOnTerrain(outline, pickPoint);
    if (err == APIERR_CANCEL)
        return kErrNone;
    if (err != NoError)
        return static_cast<CodeErrs>(12);
    bool declined = false;
    bool made = false;
    Undoable([&] {
        made = NetData(&declined) && NetCreate(outline);
        return made ? NoError : APIERR_GENERAL;
    });
    // Saying no to the net is the user's choice, not a failure.
    if (declined)
        return kErrNone;
    return made ? kErrNone : kErrOperation;
}

// Lays out the grid from `pickPoint`, the steps and the terrain's box, setting `netOrigin`,
// `netColumns` and `netRows`. False means no usable grid or, with `declined` set, the user's no.
// With `ask` false the question is left out, and a false result then means the grid was refused.
bool MarkerCls::NetData(bool* declined, bool ask)
{
    if (declined != nullptr)
        *declined = false;
    const double sx = mkData.stepX, sy = mkData.stepY;
    // A step of no length (or none at all) lays out no grid.
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy))
        return false;
    // A rough upper estimate of the grid made before the loops below, which step one interval at a
    // time and would run very long with a tiny step. The exact limit is tested once the counts are
    // known.
    const double span = (terrainBox.xMax - terrainBox.xMin) / sx + (terrainBox.yMax - terrainBox.yMin) / sy;
    const double cols0 = std::floor(std::fabs(pickPoint.x - terrainBox.xMin) / sx) + 3;
    const double rows0 = std::floor(std::fabs(pickPoint.y - terrainBox.yMin) / sy) + 3;
    if (!std::isfinite(span) || (span + cols0 + 2) * (span + rows0 + 2) > kMaxNetPoints * 4)
        return false;
    netColumns = netRows = 1;
    netOrigin = {pickPoint.x, pickPoint.y};
    // Steps back from the picked point until left of the box, so the picked point stays on a grid
    // line. With a box from 0 to 10, a step of 4 and a pick at 5, x goes 5, 1, -3 and the origin
    // is -3. A pick left of the box is itself the origin.
    if (pickPoint.x >= terrainBox.xMin) {
        double x = pickPoint.x;
        do
            x -= sx;
        while (x >= terrainBox.xMin);
        netOrigin.x = x;
    }
    if (pickPoint.y >= terrainBox.yMin) {
        double y = pickPoint.y;
        do
            y -= sy;
        while (y >= terrainBox.yMin);
        netOrigin.y = y;
    }
    // Starting at 1 adds one line beyond the box: from -3 with step 4 the lines -3, 1, 5 and 9
    // make a count of 5, the last line being 13. Together with the origin outside the box, the
    // grid encloses the terrain.
    std::int64_t count = 1;
    for (double x = netOrigin.x; terrainBox.xMax >= x; x += sx)
        ++count;
    netColumns = count;
    count = 1;
    for (double y = netOrigin.y; terrainBox.yMax >= y; y += sy)
        ++count;
    netRows = count;
    // The product is taken in double, so it cannot overflow before it is compared.
    if (static_cast<double>(netColumns) * static_cast<double>(netRows) > kMaxNetPoints)
        return false;
    if (!ask)
        return true;
    const VF_String count0 = VF_String(std::to_string(netColumns * netRows).c_str(), VF_String::EncASCII);
    VF_String large = Text(kProgress, 96);
    large += count0;
    large += Text(kProgress, 97);
    const short answer = VF_Dialog::ShowCondition(-2, VF_String(), large, VF_String(), Text(kProgress, 98),
                                                  Text(kProgress, 99), VF_String());
    // Answer 2 is the user's no to a net of this many points; other answers go on.
    if (answer == 2) {
        if (declined != nullptr)
            *declined = true;
        return false;
    }
    return true;
}

// Fills `netLevels` row by row from the origin, x running fastest, so the value of row r and
// column c is entry r * netColumns + c counted from zero. This needs the counts and origin from
// NetData.
bool MarkerCls::NetLevels(VF_Poly& outline)
{
    netLevels.Reset();
    short phases = 1;
    InitPrg(phases);
    VF_String name = Text(kProgress, 4);
    // Fits an int, since NetData refuses grids above kMaxNetPoints.
    int steps = static_cast<int>(netColumns * netRows);
    SetPrgPhase(name, steps);
    long done = 0;
    double y = netOrigin.y;
    for (std::int64_t r = 0; r < netRows; ++r, y += mkData.stepY) {
        double x = netOrigin.x;
        for (std::int64_t c = 0; c < netColumns; ++c, x += mkData.stepX) {
            SetPrgValue(++done);
            double z = 0;
            API_Coord p{x, y};
            if (Accepted(outline, p) && HeightPoint(p, z))
                netLevels.AddData(z, -1);
            else
                netLevels.AddData(kNoLevel, -1);
        }
    }
    ClosePrg();
    return true;
}

// ---- point markers ----

VF_String MarkerCls::PointCode(const VF_String& name, std::int64_t number)
{
    std::string digits = std::to_string(number);
    if (number >= 0 && digits.size() < 5)
        digits.insert(0, 5 - digits.size(), '0');
    VF_String code = name;
    if (!name.IsEmpty())
        code += VF_String(" ", VF_String::EncASCII);
    code += VF_String(digits.c_str(), VF_String::EncASCII);
    return code;
}

// Replaces the story's point markers with one new marker that carries every survey point read
// there.
CodeErrs MarkerCls::CreateOnPoints()
{
    std::int16_t story = -32768;
    // Without the current story no marker can tell which points it carries.
    if (!PlacedPart::CurrentStory(story))
        return kErrOperation;
    if (!gMain.SwitchToPlan(true))
        return static_cast<CodeErrs>(42);
    if (!PlacedPart::Index("ZR_POINT_MARKER", sPtMkLPIdx))
        return kErrNone;
    gDlgCmd = 2;
    mkData = gMain.markerData;
    if (DlgHandleExit(false, false, false))
        return kErrNone;
    gMain.SetMarkerData(mkData);
    VF_List<API_Element> markers, points;
    if (!gMain.GetEntities(EntPointMarker, API_ElemType_Object, false, markers) ||
        !gMain.GetEntities(EntPoint, API_ElemType_Hotspot, false, points))
        return kErrNoTerrain;
    // The markers to replace are collected before the new one exists, so it cannot end up in its
    // own deletion list.
    GS::Array<API_Guid> old;
    for (long i = 0; i < markers.GetCount(); ++i)
        if (markers[i].header.floorInd == story)
            old.Push(markers[i].header.guid);
    markerPoints.Reset();
    markerCodes.Reset();
    markerComments.Reset();
    for (long i = 0; i < points.GetCount(); ++i) {
        const API_Element& p = points[i];
        if (p.header.floorInd != story)
            continue;
        UserData ud;
        if (!ud.FromEntity(EntPoint, p.header, false))
            continue;
        // The three lists run in parallel: entry i of each belongs to the same point, so a point
        // must be added to all or none. The level comes from the point's record, not from the
        // hotspot.
        markerPoints.AddData(API_Coord3D{p.hotspot.pos.x, p.hotspot.pos.y, ud.level}, -1);
        markerCodes.AddData(PointCode(ud.name, ud.number), -1);
        markerComments.AddData(ud.comment, -1);
    }
    pickPoint = {0, 0, 0};
    bool ok = false;
    Undoable([&] {
        // The old markers go only after the new one is made, within the same Undoable call, so a
        // failed creation deletes nothing.
        ok = PointsCreate() && (old.IsEmpty() || ACAPI_Element_Delete(old) == NoError);
        return ok ? NoError : APIERR_GENERAL;
    });
    return ok ? kErrNone : kErrOperation;
}

bool MarkerCls::PointsCreate()
{
    // A story without points needs no marker. Answering true lets CreateOnPoints go on and delete
    // the old ones.
    if (markerPoints.IsEmpty())
        return true;
    API_Element e;
    API_ElementMemo memo;
    if (!PlacedPart::NewObject(sPtMkLPIdx, e, memo)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    std::int16_t story = -32768;
    PlacedPart::CurrentStory(story);
    e.header.floorInd = story;
    e.header.layer = mkData.layer;
    // The part is placed at the plan's origin, because the coordinates handed to it are plan
    // coordinates and not offsets from a marker.
    e.object.pos = {0, 0};
    e.object.options[5] = 1;
    MarkerPtLP lp(memo.params);
    FontOrEmpty(mkData);
    if (!lp.Data(mkData, 1) || !lp.codice(markerCodes, 1) || !lp.coordinates(markerPoints, 1) ||
        !lp.commenti(markerComments, 1)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    if (VF_Element::Create(e, &memo, true) != NoError)
        return false;
    ACAPI_Element_AttachObserver(e.header.guid, 0);
    UserData ud;
    ud.Reset();
    return ud.LinkEntity(EntPointMarker, e.header);
}

// ---- editing ----

bool MarkerCls::EditGetSettings(VF_List<API_Element>& levelMarkers, VF_List<API_Element>& pointMarkers)
{
    mkData.net = 0;
    mkData.layer = 0;
    mkData.type = 0;
    mkData.size = 0;
    mkData.markerPen = 0;
    mkData.textAngle = 0;
    mkData.textPen = 0;
    mkData.font = VF_String("", VF_String::EncASCII);
    mkData.textSize = 0;
    mkData.italic = 0;
    mkData.showLevel = mkData.showCode = mkData.showComment = 0;
    mkData.stepX = mkData.stepY = 0;
    mkData.active = 0;
    const bool level = !levelMarkers.IsEmpty();
    if (!level && pointMarkers.IsEmpty())
        return false;
    const API_Element& first = level ? levelMarkers[0] : pointMarkers[0];
    API_ElementMemo memo;
    if (!ReadMemo(first.header.guid, memo))
        return false;
    bool ok = false;
    if (level) {
        MarkerLP lp(memo.params);
        ok = lp.Data(mkData, 0);
    } else {
        MarkerPtLP lp(memo.params);
        ok = lp.Data(mkData, 0);
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    if (ok)
        mkData.layer = first.header.layer;
    return ok;
}

CodeErrs MarkerCls::Edit(VF_List<API_Element>& levelMarkers, VF_List<API_Element>& pointMarkers)
{
    if (!gMain.SwitchToPlan(false))
        return static_cast<CodeErrs>(42);
    if (!EditGetSettings(levelMarkers, pointMarkers))
        return kErrOperation;
    gDlgCmd = 3;
    // The last argument is true for a selection of point markers alone, which leaves the dialog's
    // show pop-up open for editing.
    if (DlgHandleExit(false, true, levelMarkers.IsEmpty() && !pointMarkers.IsEmpty()))
        return kErrNone;
    bool ok = false;
    Undoable([&] {
        ok = EditUpdSettings(levelMarkers, pointMarkers);
        return ok ? NoError : APIERR_GENERAL;
    });
    return ok ? kErrNone : kErrOperation;
}

// Applies the edited fields to each marker while keeping the rest of that marker's own settings.
// It needs `mkChg` from the dialog, and with no flag set it changes nothing and succeeds. The
// first failure stops the run, and Edit reports it to Undoable.
bool MarkerCls::EditUpdSettings(VF_List<API_Element>& levelMarkers, VF_List<API_Element>& pointMarkers)
{
    bool any = false;
    for (std::uint8_t f : mkChg.flags)
        any = any || f != 0;
    if (!any)
        return true;
    ACAPI_Element_DeselectAll();
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    // Field 1 is the layer. Every element gets the layer from `mkData` below, but the mask lets it
    // take effect only if the user changed it.
    if (mkChg.flags[1])
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    for (int pass = 0; pass < 2; ++pass) {
        VF_List<API_Element>& list = pass == 0 ? levelMarkers : pointMarkers;
        for (long i = 0; i < list.GetCount(); ++i) {
            API_Element& e = list[i];
            e.header.layer = mkData.layer;
            API_ElementMemo memo;
            if (!ReadMemo(e.header.guid, memo))
                return false;
            MarkerData fresh;
            bool ok = false;
            if (pass == 0) {
                MarkerLP lp(memo.params);
                ok = lp.Data(fresh, 0);
                if (ok) {
                    // The marker's own record is read, the flagged fields are taken over from
                    // `mkData`, and the result is written back. Writing `mkData` directly would
                    // give every marker the values of the first one.
                    mkChg.FillParams(fresh, mkData);
                    ok = lp.Data(fresh, 1);
                }
            } else {
                MarkerPtLP lp(memo.params);
                ok = lp.Data(fresh, 0);
                if (ok) {
                    mkChg.FillParams(fresh, mkData);
                    ok = lp.Data(fresh, 1);
                }
            }
            ok = ok && ChangeParams(e, memo, &mask);
            ACAPI_DisposeElemMemoHdls(&memo);
            if (!ok)
                return false;
            // Reads the element again, so that the caller's list holds the marker as it now
            // stands.
            ACAPI_Element_Get(&e);
        }
    }
    return true;
}

// ---- bringing a level marker up to date ----

bool MarkerCls::UpdPos(API_Element& element)
{
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    std::memset(&mask.object.pos, 0xFF, sizeof mask.object.pos);
    element.object.pos = netOrigin;
    return ACAPI_Element_Change(&element, &mask, nullptr, 0, true) == NoError;
}

// Measures a level marker again on the present terrain. A single marker takes the height at its
// position; a net is laid out anew from its stored reference point and steps. If that point is no
// longer on the terrain the marker is deleted, and `deleted` tells the caller that the element is
// gone.
CodeErrs MarkerCls::Update(API_Element& mesh, API_Element& marker, bool* deleted)
{
    if (deleted != nullptr)
        *deleted = false;
    ACAPI_Element_DeselectAll();
    // Stays an error until a branch reaches its end, so each early return inside the command
    // reports failure.
    CodeErrs code = kErrOperation;
    Undoable([&] {
        API_ElementMemo memo;
        if (!ReadMemo(marker.header.guid, memo))
            return APIERR_GENERAL;
        // Releases the memo on every way out of the lambda, which has many returns.
        struct Dispose {
            API_ElementMemo& m;
            ~Dispose() { ACAPI_DisposeElemMemoHdls(&m); }
        } dispose{memo};
        VF_Poly outline;
        MarkerLP lp(memo.params);
        short matrix = 0;
        if (!FillTerrainData(mesh, true) || !Outline(outline) || !lp.ShrtPar(matrix, kMatrice, 0))
            return APIERR_GENERAL;
        auto remove = [&] {
            if (!DeleteOne(marker.header.guid))
                return APIERR_GENERAL;
            if (deleted != nullptr)
                *deleted = true;
            code = kErrNone;
            return NoError;
        };
        if (matrix == 0) {
            pickPoint = {marker.object.pos.x, marker.object.pos.y, 0};
            if (!Accepted(outline, {pickPoint.x, pickPoint.y}))
                return remove();
            if (!HeightPoint(pickPoint, pickPoint.z) || !lp.DblPar(pickPoint.z, kSingle, 1) ||
                !ChangeParams(marker, memo, nullptr))
                return APIERR_GENERAL;
            code = kErrNone;
            return NoError;
        }
        // The steps come from the marker's own parameters, as NetData must repeat this net's grid
        // and not the current settings.
        mkData.stepX = mkData.stepY = 0;
        API_Coord ref{0, 0};
        if (!lp.pointref(ref, 0) || !lp.DblPar(mkData.stepX, kPassoX, 0) || !lp.DblPar(mkData.stepY, kPassoY, 0))
            return APIERR_GENERAL;
        pickPoint = {ref.x, ref.y, 0};
        if (!Accepted(outline, ref))
            return remove();
        bool declined = false;
        if (!NetData(&declined)) {
            // Refusing the question leaves the marker as it was and counts as success.
            if (declined) {
                code = kErrNone;
                return NoError;
            }
            return APIERR_GENERAL;
        }
        NetLevels(outline);
        long rows = static_cast<long>(netRows), cols = static_cast<long>(netColumns);
        // The new heights and counts belong to the new origin, so the parameters and the position
        // have to change together.
        if (!lp.livello(netLevels, rows, cols, 1) || !ChangeParams(marker, memo, nullptr) || !UpdPos(marker))
            return APIERR_GENERAL;
        code = kErrNone;
        return NoError;
    });
    return code;
}

namespace {

// Where a point of the plan goes under the user's edit: a drag or stretch,
// a rotation, a mirror or a resize; a raise leaves it where it is.
API_Coord EditedPoint(const API_EditPars& p, API_Coord c)
{
    switch (p.typeID) {
    case 'DRAG':
    case 'STRE': return {c.x + p.endC.x - p.begC.x, c.y + p.endC.y - p.begC.y};
    // The turn is the angle of endC around origC less that of begC. From due right to due up it is
    // 90 degrees, and a point one unit right of origC lands one unit above it.
    case 'ROTZ': {
        const double a = std::atan2(p.endC.y - p.origC.y, p.endC.x - p.origC.x) -
                         std::atan2(p.begC.y - p.origC.y, p.begC.x - p.origC.x);
        const double x = c.x - p.origC.x, y = c.y - p.origC.y;
        return {p.origC.x + x * std::cos(a) - y * std::sin(a), p.origC.y + x * std::sin(a) + y * std::cos(a)};
    }
    // Reflects across the line from begC to endC; k is the foot of the point along that line. With
    // the line along x and a point 2 along and 3 above, the result is 2 along and 3 below. A line
    // of no length gives no axis, so the point stays.
    case 'MIRR': {
        const double dx = p.endC.x - p.begC.x, dy = p.endC.y - p.begC.y, len2 = dx * dx + dy * dy;
        if (!(len2 > 0))
            return c;
        const double px = c.x - p.begC.x, py = c.y - p.begC.y, k = (px * dx + py * dy) / len2;
        return {p.begC.x + 2 * k * dx - px, p.begC.y + 2 * k * dy - py};
    }
    case 'RSIZ': {
        // The scale is the ratio of the distances from origC: begC at 2 and endC at 3 give 1.5, so
        // a point 4 away moves to 6. If begC lies on origC the ratio is taken as 1.
        const double d0 = std::hypot(p.begC.x - p.origC.x, p.begC.y - p.origC.y);
        const double r = d0 > 0 ? std::hypot(p.endC.x - p.origC.x, p.endC.y - p.origC.y) / d0 : 1.0;
        return {p.origC.x + (c.x - p.origC.x) * r, p.origC.y + (c.y - p.origC.y) * r};
    }
    default: return c;
    }
}

}  // namespace

// Brings the level markers along after the terrain has changed. `edit` describes the user's move,
// if there was one, and `edited` lists the elements that took part in it. Markers whose record or
// parameters cannot be read are skipped, while a failed change ends the loop with false. Unlike
// Update, it deletes no marker that has left the terrain.
bool MarkersFollowTerrain(API_Element& mesh, const API_EditPars* edit, const GS::Array<API_Guid>* edited)
{
    VF_List<API_Element> markers;
    if (!gMain.GetEntities(EntLevelMarker, API_ElemType_Object, true, markers))
        return false;
    MarkerCls m;
    VF_Poly outline;
    // Having no markers is success; having some but no readable terrain is a failure.
    if (markers.IsEmpty() || !m.FillTerrainData(mesh, true) || !m.Outline(outline))
        return markers.IsEmpty();
    bool ok = true;
    for (long i = 0; i < markers.GetCount() && ok; ++i) {
        API_Element& e = markers[i];
        UserData ud;
        if (!ud.IsEntity(EntLevelMarker, e.header, true))
            continue;
        const API_Guid named = VF_General::StringToGuid(ud.attachTerrainID);
        const bool own = named == mesh.header.guid;
        // A marker that was itself in the edit has already been moved, so applying the edit again
        // would shift it twice.
        const API_EditPars* moves = edited != nullptr && edited->Contains(e.header.guid) ? nullptr : edit;
        // A marker whose record names no terrain takes its height from the
        // terrain under it on its story, where it stands.
        if (!own && !(named == APINULLGuid && e.header.floorInd == mesh.header.floorInd))
            continue;
        API_ElementMemo memo;
        if (!ReadMemo(e.header.guid, memo))
            continue;
        MarkerLP lp(memo.params);
        short matrix = 0;
        if (!lp.ShrtPar(matrix, kMatrice, 0)) {
            ACAPI_DisposeElemMemoHdls(&memo);
            continue;
        }
        if (matrix == 0) {
            API_Element mask;
            std::memset(&mask, 0, sizeof mask);
            // The position is marked for change only when the marker names this terrain and still
            // has to be moved; otherwise the empty mask leaves it in place.
            if (own && moves != nullptr) {
                e.object.pos = EditedPoint(*moves, e.object.pos);
                std::memset(&mask.object.pos, 0xFF, sizeof mask.object.pos);
            }
            double z = 0;
            API_Coord p = e.object.pos;
            if (MarkerCls::Accepted(outline, p) && m.HeightPoint(p, z) && lp.DblPar(z, kSingle, 1))
                ok = ChangeParams(e, memo, &mask);
            else if (own && moves != nullptr)
                ok = ChangeParams(e, memo, &mask);
        } else if (own) {
            // A net is laid out again around its reference point over the
            // terrain as it is now, without the question of the update command:
            // the user moved the terrain, not the net.
            API_Coord ref{0, 0};
            m.mkData.stepX = m.mkData.stepY = 0;
            if (lp.pointref(ref, 0) && lp.DblPar(m.mkData.stepX, kPassoX, 0) && lp.DblPar(m.mkData.stepY, kPassoY, 0)) {
                if (moves != nullptr)
                    ref = EditedPoint(*moves, ref);
                m.pickPoint = {ref.x, ref.y, 0};
                // With the reference point off the terrain, or a grid that NetData refuses, the
                // net stays as it is and the loop goes on.
                if (MarkerCls::Accepted(outline, ref) && m.NetData(nullptr, false)) {
                    m.NetLevels(outline);
                    long rows = static_cast<long>(m.netRows), cols = static_cast<long>(m.netColumns);
                    // The moved reference point is stored too, so that the next layout starts from
                    // the new place.
                    ok = lp.pointref(ref, 1) && lp.livello(m.netLevels, rows, cols, 1) &&
                         ChangeParams(e, memo, nullptr) && m.UpdPos(e);
                }
            }
        }
        ACAPI_DisposeElemMemoHdls(&memo);
    }
    return ok;
}
