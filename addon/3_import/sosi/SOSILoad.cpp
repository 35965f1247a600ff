// The SOSI import's steps around the reader: the files chosen, the object-type
// dialog, the results, the arcs and the object settings of the objects mode,
// the SOSI objects themselves, and the three commands (import from the
// inputs palette, the worksheet import and the coordinate locator).
#include "addon/3_import/sosi/SOSILoad.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/3_import/base/CellIndex.hpp"
#include "addon/3_import/sosi/SOSIDlg.hpp"
#include "addon/3_import/sosi/SOSIFile.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "framework/core/VF_Selection.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_GraphicInput.hpp"
#include "host/api/ApiUndo.hpp"
#include "host/api/Selectors.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"
#include "host/types/Report.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>

namespace {

// The arc segmentation the add-on starts with.
constexpr long kNArcDiv = 12;
// The limit itself counts as small: with these values an arc of radius 5 gets 12 chords and one of
// radius 0.1 or less gets 3.
constexpr double kRlim = 0.1;
constexpr long kNArcDivR = 3;

}  // namespace

SOSIObjDefaults gSOSIObjDefaults;
long gNArcDiv = kNArcDiv;
double gRlim = kRlim;
long gNArcDivR = kNArcDivR;

// These have to be the same values the definitions above start with, so that a restarted add-on
// behaves like a fresh one.
void SOSIResetKeptSettings()
{
    gSOSIOTypes.clear();
    gSOSIObjDefaults.Reset();
    gNArcDiv = kNArcDiv;
    gRlim = kRlim;
    gNArcDivR = kNArcDivR;
}

namespace {

// The record moved through a parameter list, in the order the object's
// settings list them; false at the first parameter the part lacks.
bool MoveDefaults(VF_Params& p, SOSIObjDefaults& r, short mode)
{
    // With mode 1 the field is written into the list, with mode 0 it is read from it. A field is
    // assigned only after its own read succeeded, so a missing parameter leaves that field as it
    // was.
    auto text = [&](std::string& field, const char* name) {
        VF_String v = SOSIString(field);
        if (!p.GetSetStringParam(v, VF_String(name, VF_String::EncASCII), mode))
            return false;
        if (mode == 0)
            field = SOSIUtf8(v);
        return true;
    };
    // Switches travel as whole numbers, 1 for on and 0 for off; on reading, a value other than 1
    // counts as off.
    auto flag = [&](bool& field, const char* name) {
        long v = field ? 1 : 0;
        if (!p.GetSetLongParam(v, VF_String(name, VF_String::EncASCII), mode))
            return false;
        if (mode == 0)
            field = v == 1;
        return true;
    };
    auto num = [&](short& field, const char* name) {
        return p.GetSetShortParam(field, VF_String(name, VF_String::EncASCII), mode);
    };
    // The && chain stops at the first failure, and what was moved before it stays moved. After a
    // failed write the list is therefore half filled, and AskForObject throws it away rather than
    // show it.
    return text(r.stile, "stile") && text(r.dato, "dato") && text(r.objectType, "OBJECTTYPE") &&
           flag(r.show2D, "show_2D") && num(r.contPen, "gs_cont_pen") && num(r.fillPen, "gs_fill_pen") &&
           num(r.backPen, "gs_back_pen") && num(r.fillType, "gs_fill_type") &&
           text(r.detLevel3D, "gs_detlevel_3D") && text(r.topSurfaceStyle, "top_surface_style") &&
           num(r.pen3D, "penna_3D") && num(r.topMaterial, "top_material") && num(r.sideMaterial, "side_material") &&
           num(r.bottomMaterial, "bottom_material") && flag(r.shadow, "gs_shadow") &&
           flag(r.oneMaterial, "use_1_material");
}

// Each axis is tested on its own, limit included, so this is a box and not a distance: with 0.01,
// nodes 0.009 apart in both x and y are near although they lie about 0.0127 apart. A difference
// that is not a number fails the test, so such nodes never match.
bool Near(const SOSINode& a, const SOSINode& b, double tol)
{
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol;
}

// The host's object settings on one part, its parameters given; again after
// another part was chosen. The parameters come back as the user left them.
GSErrCode PartSettings(long part, API_AddParType**& params)
{
    // The library part is looked up only for its subtype, which the settings dialog is given
    // below.
    API_LibPart lp;
    std::memset(&lp, 0, sizeof lp);
    if (!VF_LibPart::LibPart(part, lp))
        return APIERR_GENERAL;
    char subtype[API_UnIDLen];
    std::memcpy(subtype, lp.parentUnID, sizeof subtype);
    // The last byte is forced to zero so that the copy is a terminated string whatever the record
    // held.
    subtype[API_UnIDLen - 1] = 0;
    // Only the subtype is needed from the record, so its location is released at once, before the
    // loop can return.
    delete lp.location;
    for (;;) {
        // Each round starts from the wanted part again, because the dialog overwrites the index
        // with the part the user picked.
        long index = part;
        const GSErrCode err =
            VF_Dialog::ObjectSettings(&index, &params, subtype, API_ElemType_Object, static_cast<API_ElemVariationID>(0), true);
        // Success without parameters is turned into a general error. On this path the list is
        // released here, so a caller owns one only after NoError.
        if (err != NoError || params == nullptr) {
            if (params != nullptr)
                ACAPI_DisposeAddParHdl(&params);
            return err != NoError ? err : APIERR_GENERAL;
        }
        // Only the part asked for is accepted, since the callers go on to write parameters by that
        // part's names. Another choice is reported and the dialog opens again.
        if (index == part)
            return NoError;
        Errors(static_cast<CodeErrs>(70));
    }
}

bool DefaultObject(API_Element& e, long part)
{
    if (!ImportElementDefaults(e, API_ElemType_Object))
        return false;
    e.object.libInd = std::int32_t(part);
    return true;
}

// The settings step of a part and the object element it will be placed
// from; false (reported unless cancelled) with the parameters released.
bool ChooseInSettings(long part, API_AddParType**& params, API_Element& chosen)
{
    // PartSettings has already released the parameters when it fails, so nothing is freed here;
    // the failure below comes after its success and has to free them.
    if (const GSErrCode err = PartSettings(part, params)) {
        if (err != APIERR_CANCEL)
            Errors(kErrNoTerrain);
        return false;
    }
    if (!DefaultObject(chosen, part)) {
        ACAPI_DisposeAddParHdl(&params);
        Errors(kErrNoTerrain);
        return false;
    }
    return true;
}

bool FindPart(const char* name, long& index)
{
    return VF_General::GetLPIdxFullLib(VF_String(name, VF_String::EncASCII), index, true, VF_String(),
                                       API_LibTypeObject);
}

}  // namespace

// ---- files, reading, results ----------------------------------------------------

bool SOSIFileCls::AskForFile(bool& cancelled)
{
    // A cancelled dialog leaves `locations` as it was; the list is replaced only once a choice has
    // been made.
    cancelled = false;
    const VF_String title = DlgFrame::GetString(32540, 2);
    if (importMode == 2) {
        VF_List<VF_Location> chosen;
        // A dialog that succeeds with an empty list is treated as cancelled, so the later steps
        // have at least one file.
        if (!VF_Dialog::OpenFiles(chosen, nullptr, title, nullptr, nullptr) || chosen.GetCount() == 0) {
            cancelled = true;
            return true;
        }
        locations.clear();
        for (long i = 0; i < chosen.GetCount(); ++i)
            locations.push_back(chosen[i]);
        return true;
    }
    VF_Location one;
    if (!VF_Dialog::OpenFile(one, "SOSI Files (*.sos)", "SOS", 'TEXT', title, nullptr)) {
        cancelled = true;
        return true;
    }
    locations = {one};
    return true;
}

bool SOSIFileCls::ReadFile(bool& cancelled)
{
    cancelled = false;
    // This runs again each time the user comes back from the results, so counts and extent of the
    // previous pass are cleared even though the files are not read again.
    pointsRead = pointsRetained = 0;
    ResetExtent();
    reader.constantCurves = 0;
    if (!filesRead) {
        reader.mode = importMode;
        reader.defaultPen = gMain.globalData.sosiPen;
        reader.defaultLineType = gMain.globalData.sosiLineType;
        std::string error;
        if (!ReadFiles(locations, error)) {
            // Nothing could be imported from a file that cannot be read:
            // say so and end, rather than go on with an empty list.
            if (!error.empty())
                ACAPI_WriteReport("%s", false, error.c_str());
            Errors(static_cast<CodeErrs>(8));
            return false;
        }
        // Set only after every file was read: a failed read leaves it false, and later passes skip
        // straight to the type dialog.
        filesRead = true;
        // No object in any file: nothing to choose types from. Said, and the
        // import ends as if cancelled, creating nothing.
        if (reader.oTypes.empty()) {
            // `file` is set to each location in turn before FileName() is called, and stays at the
            // last one. Two files give a text such as "a.sos, b.sos".
            std::string names;
            for (const VF_Location& loc : locations) {
                file = loc;
                names += (names.empty() ? "" : ", ") + FileName();
            }
            ACAPI_WriteReport("%s: no SOSI object in the file; nothing was imported.", false, names.c_str());
            cancelled = true;
            return false;
        }
    }
    bool ok = false;
    if (importMode == 0) {
        SOSIMeshDlg dlg;
        ok = dlg.ShowDialog(this);
    } else if (importMode == 1) {
        SOSIGDLDlg dlg;
        ok = dlg.ShowDialog(this);
    } else {
        SOSI2DDlg dlg;
        ok = dlg.ShowDialog(this);
    }
    // A cancelled type dialog returns false with `cancelled` set, whereas an unreadable file
    // returns false with it clear.
    cancelled = !ok;
    return ok;
}

void SOSIFileCls::Prepare()
{
    reader.mode = importMode;
    reader.ImportData();
    reader.ComputeBox();
    pointsRead = reader.examined;
    pointsRetained = reader.stored;
    // Entries 0 and 1 of the box are its lower x and y, 2 and 3 its upper ones. When a lower bound
    // lies above its upper one there is nothing to measure, and the extent becomes all zeros
    // instead of an inverted box.
    if (reader.box[0] <= reader.box[2] && reader.box[1] <= reader.box[3]) {
        for (int k = 0; k < 4; ++k)
            extent[k] = reader.box[k];
    } else {
        for (double& e : extent)
            e = 0.0;
    }
    // The clip window starts again at the full extent on every pass, so a window narrowed for an
    // earlier choice of types does not carry over to the next one.
    for (int k = 0; k < 4; ++k)
        clip[k] = extent[k];
    FillWorksheets();
}

// The read files and `filesRead` are left alone on purpose: the next Prepare converts the records
// again from them with the new choice of types.
void SOSIFileCls::EmptyImported()
{
    reader.data.clear();
    reader.constantCurves = 0;
    layers.clear();
}

bool SOSIFileCls::CheckForArcs()
{
    // This is a range test, so it depends on the arc, circle and spline codes lying together
    // between these two enumerators. A code inserted among them would also bring up the dialog.
    const bool any = std::any_of(reader.data.begin(), reader.data.end(), [](const SOSIData& d) {
        return d.typeCode >= kSOSIBue && d.typeCode <= kSOSIBezier;
    });
    if (!any)
        return true;
    // The dialog works on a copy of the kept values, so cancelling it leaves them unchanged.
    VF_Dialog_ArcSegmentationData data{gNArcDiv, gRlim, gNArcDivR, false, false};
    if (DGModalDialog(ACAPI_GetOwnResModule(), 32744, ACAPI_GetOwnResModule(), VF_Dialog_ArcSegmentationCallBack,
                      reinterpret_cast<DGUserData>(&data)) != 1)
        return false;
    // A count below one would make no chord at all.
    gNArcDiv = std::max(1L, data.nArcDiv);
    gRlim = data.rLim;
    gNArcDivR = std::max(1L, data.nArcDivR);
    return true;
}

// The kept display values go into a fresh parameter list, the user edits that list in the host's
// dialog, and the result is read back into the kept values. `objectParams_` and `object_` are
// filled only at the very end, and Object() relies on them for each element it places.
bool SOSIFileCls::AskForObject()
{
    if (objectParams_ != nullptr)
        ACAPI_DisposeAddParHdl(&objectParams_);
    API_AddParType** params = nullptr;
    if (objectIndex < 0 || !VF_LibPart::Params(objectIndex, &params, nullptr, nullptr, nullptr) || params == nullptr) {
        Errors(kErrNoTerrain);
        return false;
    }
    {
        VF_Params p(params);
        // A copy is written out because the move takes its record by reference, and the kept
        // values should change only when the user has confirmed.
        SOSIObjDefaults shown = gSOSIObjDefaults;
        if (!MoveDefaults(p, shown, 1)) {
            ACAPI_DisposeAddParHdl(&params);
            Errors(kErrNoTerrain);
            return false;
        }
    }
    API_Element chosen;
    // ChooseInSettings has already released the list, and reported the failure unless it was a
    // cancel.
    if (!ChooseInSettings(objectIndex, params, chosen))
        return false;
    // The dialog was given the address of the handle and may have replaced it, so the list is
    // wrapped anew instead of using the wrapper from before, whose scope has ended.
    VF_Params back(params);
    // Fields read before a missing parameter keep their new values.
    if (!MoveDefaults(back, gSOSIObjDefaults, 0)) {
        ACAPI_DisposeAddParHdl(&params);
        Errors(kErrNoTerrain);
        return false;
    }
    // The member takes the list over here. It serves as a template that is copied for each object,
    // and it is released when this step runs again.
    objectParams_ = params;
    object_ = chosen;
    return true;
}

// ---- SOSI objects -----------------------------------------------------------------

std::vector<SOSINode> SOSIFileCls::ObjectNodes(const SOSICoords& coords, API_Coord offset)
{
    std::vector<SOSINode> n;
    n.reserve(coords.size() + 1);
    for (const SOSIPoint3& p : coords) {
        // A separator adds no node but marks the one before it: A, B, C, separator, D gives four
        // nodes with C at -1. A separator ahead of the first node is ignored.
        if (IsSOSISeparator(p)) {
            if (!n.empty())
                n.back().status = -1.0;
            continue;
        }
        // Only the plan position is shifted by the offset; heights stay as they were read.
        n.push_back({p.x - offset.x, p.y - offset.y, p.z, 0.0});
    }
    if (n.size() >= 2) {
        // The first node is copied, not referenced, because the push_back below may move the
        // vector's storage.
        const SOSINode first = n.front();
        SOSINode& last = n.back();
        // An end that meets the start within 0.00001 takes its exact coordinates and ends the
        // contour. The status is set after the copy, which would otherwise bring along the first
        // node's own.
        if (Near(first, last, 1e-5)) {
            last = first;
            // Here the ends meet in plan but differ in height, so a copy of the first node is
            // added, with status 0. Ends at (0, 0, 5) and (0, 0, 7) are thus joined by a vertical
            // step back to height 5.
            last.status = -1.0;
        } else if (std::fabs(first.x - last.x) <= 1e-5 && std::fabs(first.y - last.y) <= 1e-5) {
            n.push_back(first);
            n.back().status = 0.0;
        }
    }
    // Doubled nodes: of two in a row, the first goes unless it ends a contour.
    std::vector<SOSINode> kept;
    kept.reserve(n.size());
    for (std::size_t i = 0; i < n.size(); ++i) {
        // Each node is compared with its neighbour in the input, not with the last one kept, so a
        // chain of close nodes shrinks to its last: x = 0, 0.009 and 0.018 leave only 0.018. A
        // node with status -1 stays even when doubled, or the contour end would be lost.
        if (i + 1 < n.size() && n[i].status != -1.0 && Near(n[i], n[i + 1], 0.01))
            continue;
        kept.push_back(n[i]);
    }
    // Snapping to the earliest node within 0.01, looked up in a grid of
    // 0.01 cells so that long objects stay linear. Far-out and non-finite
    // coordinates share the edge cells (every find is checked by distance).
    std::map<std::tuple<long long, long long, long long>, std::vector<std::size_t>> grid;
    auto cell = [](double v) { return static_cast<long long>(CellIndex::CellOf(v, 0.01)); };
    for (std::size_t j = 0; j < kept.size(); ++j) {
        SOSINode& q = kept[j];
        const long long cx = cell(q.x), cy = cell(q.y), cz = cell(q.z);
        // Its own index stands for "no earlier node found"; the grid holds only nodes before j,
        // because j is entered after the search.
        std::size_t best = j;
        // The cells are as wide as the tolerance, so a node within 0.01 lies in the same cell or
        // one next to it. These 27 cells are enough.
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy)
                for (long long dz = -1; dz <= 1; ++dz) {
                    auto it = grid.find({cx + dx, cy + dy, cz + dz});
                    if (it == grid.end())
                        continue;
                    // Of several near nodes the one with the lowest index wins, which makes the
                    // result depend on the node order alone and not on the order of the cells.
                    for (std::size_t k : it->second)
                        if (k < best && Near(kept[k], q, 0.01))
                            best = k;
                }
        if (best != j) {
            // Only the position is taken over; the node keeps its own status, so contour ends
            // survive the snapping.
            q.x = kept[best].x;
            q.y = kept[best].y;
            q.z = kept[best].z;
        }
        // The node is entered under the cell of its position before snapping. Later nodes still
        // find the right target, because the node it was moved onto was itself never moved and
        // stands in its proper cell.
        grid[{cx, cy, cz}].push_back(j);
    }
    // When all heights are exactly equal, every status is cleared, contour ends included: a closed
    // square at height 5 ends with 0 and not -1. The test comes after snapping, so small height
    // differences between near nodes are already gone by then.
    if (!kept.empty() && std::all_of(kept.begin(), kept.end(), [&](const SOSINode& k) { return k.z == kept[0].z; }))
        for (SOSINode& k : kept)
            k.status = 0.0;
    return kept;
}

bool SOSIFileCls::Object(const SOSICoords& coords, const std::string& objType)
{
    const std::vector<SOSINode> nodes = ObjectNodes(coords, gOffset);
    if (nodes.empty() || objectParams_ == nullptr)
        return false;
    // The template from the settings step is copied, so that each object starts from the same
    // settings and `object_` stays unchanged.
    API_Element e = object_;
    e.header.typeID = API_ElemType_Object;
    e.header.layer = layer_;
    e.object.libInd = std::int32_t(objectIndex);
    // The object sits at the origin because its XYZ array holds complete plan coordinates, already
    // less the offset. Placing it anywhere else would shift it twice.
    e.object.pos = {0.0, 0.0};
    API_ElementMemo memo{};
    // Each element needs a parameter list of its own, since the host takes over the memo given to
    // Made while `objectParams_` has to serve the next object.
    memo.params = VF_Params(objectParams_).CopyParams();
    if (memo.params == nullptr)
        return false;
    VF_Params p(memo.params);
    long used = 1, wrong = 0;
    // The current pen and the record's object type replace what the settings dialog left in these
    // two parameters; the other display values stay as the user set them.
    short pen = pen_;
    VF_String type = SOSIString(objType);
    const VF_String xyz("XYZ", VF_String::EncASCII);
    bool ok = p.GetSetLongParam(used, VF_String("used_by_Lantova", VF_String::EncASCII), 1) &&
              p.GetSetShortParam(pen, VF_String("gs_cont_pen", VF_String::EncASCII), 1) &&
              p.GetSetStringParam(type, VF_String("OBJECTTYPE", VF_String::EncASCII), 1) &&
              p.GetSetLongParam(wrong, VF_String("sbagliato", VF_String::EncASCII), 1) &&
              p.ReDimArrayParam(xyz, long(nodes.size()), 4, true) >= 0;
    // One row per node: x, y, height and status. The first failed write ends both loops.
    for (std::size_t i = 0; ok && i < nodes.size(); ++i) {
        const double v[4] = {nodes[i].x, nodes[i].y, nodes[i].z, nodes[i].status};
        for (long j = 0; ok && j < 4; ++j)
            ok = p.SetRealArrayParam(xyz, long(i), j, v[j]) >= 0;
    }
    // Made is called even when the filling failed, because it is what disposes of the memo in that
    // case.
    return Made(e, &memo, ok);
}

bool SOSIFileCls::ArcObject(const SOSIData& rec, const SOSIArc& arc)
{
    // The arc's chords at the height of its first point.
    SOSICoords pts = arc.Points(arc.r > gRlim ? gNArcDiv : gNArcDivR);
    // The chords are flat: they all take one height, and 0 when the record has no coordinates.
    for (auto& p : pts)
        p.z = rec.coords.empty() ? 0.0 : rec.coords[0].z;
    // Leaving the clip window is not a failure: the arc is skipped and true is returned, so it is
    // not taken for an object that could not be made.
    if (!InsideClip(pts))
        return true;
    return Object(pts, rec.objType);
}

// True means that the object was made or that there was nothing to make; false is kept for objects
// that failed.
bool SOSIFileCls::ObjectOfRecord(const SOSIData& rec)
{
    const auto& c = rec.coords;
    switch (rec.typeCode) {
    case kSOSILinje:
    case kSOSIKurve:
        if (!InsideClip(c))
            return true;
        return Object(c, rec.objType);
    case kSOSIBezier: {
        // A spline is divided into at least 3 parts: a setting of 2 gives 3, one of 12 stays 12.
        // The clip window is tested on the resulting points and not on the record's own
        // coordinates.
        const SOSICoords pts = SOSIReader::SplineCosByNSubs(rec, gNArcDiv < 4 ? 3 : gNArcDiv);
        if (!InsideClip(pts))
            return true;
        return Object(pts, rec.objType);
    }
    case kSOSIFlate: {
        bool ok = true;
        // Each ring becomes an object of its own. Object() stands before `&& ok` so that the
        // remaining rings are still made after one has failed.
        for (std::size_t k = 0, inside = RingsInside(rec.rings); k < inside; ++k)
            ok = Object(rec.rings[k], rec.objType) && ok;
        return ok;
    }
    default:
        // Points, swarms and texts make no object.
        return true;
    }
}

// ---- the commands ---------------------------------------------------------------

namespace {

// Reading, the object-type dialog and the results, again as often as the
// user goes back; false when the import ends there.
template <class Result>
bool ReadAndConfirm(SOSIFileCls& sosi)
{
    // The first round reads the files; later ones only repeat the type dialog, the conversion and
    // the results. Cancelling the type dialog ends the import in any round, it does not return to
    // the results.
    for (;;) {
        bool cancelled = false;
        if (!sosi.ReadFile(cancelled))
            return false;
        sosi.Prepare();
        Result dlg;
        const bool ok = dlg.ShowDialog(&sosi);
        // `readAgain` outweighs the dialog's answer: going back closes the results without OK, yet
        // must not count as a cancel.
        if (!ok && !sosi.readAgain)
            return false;
        if (!sosi.readAgain)
            return true;
        // The old records have to go before the next round, which converts the newly chosen types.
        sosi.EmptyImported();
    }
}

// The files, the settings the import takes from the store, and the origin
// the results start from: the project's offset, so an untouched OK keeps it.
bool Begin(SOSIFileCls& sosi)
{
    bool cancelled = false;
    sosi.AskForFile(cancelled);
    if (cancelled)
        return false;
    // The stored settings are fetched only after files were chosen, and before the dialogs of
    // ReadAndConfirm, which can then start from them.
    sosi.SetPointData(gMain.pointData);
    sosi.breakPen = gMain.constraintData.pen;
    sosi.breakLineType = gMain.constraintData.lineType;
    sosi.breakLayer = gMain.constraintData.layer;
    sosi.newWorksheet = true;
    sosi.OriginFromOffset();
    return true;
}

// Once the files' text is gone the types cannot be converted again, so this must follow the last
// confirmation. The swap with an empty vector gives the memory back, which clear() need not do.
void Create(SOSIFileCls& sosi)
{
    // The records hold all that is made: the files' text, kept for the user
    // going back to the choices, goes before the elements come, and each
    // record as its elements are made.
    std::vector<SOSIFileData>().swap(sosi.reader.files);
    bool created = false;
    const bool ok = sosi.CreateData(created, true);
    // Nothing made at all was said by the creation (error 43).
    if (ok || created)
        ACAPI_Automate('ZOOM');
}

}  // namespace

// Whatever can fail or be cancelled comes first: library parts, plan window, files, dialogs.
// Elements are made only in the last step, so an early return leaves none behind.
void SOSILoadCommand(short mode)
{
    SOSIFileCls sosi;
    if (mode == 1 && !FindPart("SOSI OBJECT", sosi.objectIndex))
        return;
    // Terrain input and objects need the locator's index; a drawing goes without it.
    if (mode != 2 && !FindPart("SOSI_COORDINATE_LOCATOR", sosi.locatorIndex))
        return;
    sosi.importMode = mode;
    sosi.reader.mode = mode;
    sosi.keepWorksheetContent = true;
    if (!gMain.SwitchToPlan(true)) {
        Errors(static_cast<CodeErrs>(42));
        return;
    }
    if (!Begin(sosi))
        return;
    const bool go = mode == 0 ? ReadAndConfirm<SOSIMeshResultDlg>(sosi) : ReadAndConfirm<SOSIResultDlg>(sosi);
    if (!go)
        return;
    // The arcs come first, and cancelling them skips the object settings. CheckForArcs looks at
    // the converted records, so it has to wait until the results are confirmed.
    if (mode == 1 && (!sosi.CheckForArcs() || !sosi.AskForObject()))
        return;
    // The offset must be set before Create, because the nodes of each object are reduced by it.
    // Set this late, it keeps its old value when a dialog is cancelled.
    gOffset = sosi.origin;
    if (mode == 0)
        sosi.reader.FilterKurve();
    Create(sosi);
}

// Unlike SOSILoadCommand this does not switch to the plan, so the drawing starts from the window
// the user is in, and it looks up no library part.
void SOSIImpCommand()
{
    SOSIFileCls sosi;
    sosi.importMode = 2;
    sosi.reader.mode = 2;
    sosi.newWorksheet = true;
    if (!Begin(sosi))
        return;
    if (!ReadAndConfirm<SOSIResultDlg>(sosi))
        return;
    gOffset = sosi.origin;
    Create(sosi);
}

// ---- the coordinate locator ---------------------------------------------------------

namespace {

// The entries are addressed by position in SOSICoLPMove, so their order must not change. Entry 3
// is not moved there; PlaceLocator writes that parameter itself.
const char* const kLocatorParams[] = {"X_origo_mondo", "Y_origo_mondo", "Z_origo_mondo", "used_by_Lantova",
                                      "dim_marker",    "font",          "gs_cont_pen",   "fontsize",
                                      "text_pen",      "stile"};

}  // namespace

bool SOSICoLPMove(API_AddParType** params, SOSICoLPData& r, short mode)
{
    if (params == nullptr)
        return false;
    // On reading, the record is reset first, so fields after a missing parameter hold defaults and
    // not leftovers of an earlier read.
    if (mode == 0)
        r = SOSICoLPData();
    VF_Params p(params);
    auto name = [](int i) { return VF_String(kLocatorParams[i], VF_String::EncASCII); };
    return p.GetSetDoubleParam(r.worldX, name(0), mode) && p.GetSetDoubleParam(r.worldY, name(1), mode) &&
           p.GetSetDoubleParam(r.worldZ, name(2), mode) && p.GetSetDoubleParam(r.markerSize, name(4), mode) &&
           p.GetSetStringParam(r.font, name(5), mode) && p.GetSetShortParam(r.markerPen, name(6), mode) &&
           p.GetSetDoubleParam(r.textSize, name(7), mode) && p.GetSetShortParam(r.textPen, name(8), mode) &&
           p.GetSetStringParam(r.style, name(9), mode);
}

namespace {

// One undoable step on the locator, its memo released after it; false
// (reported) when the step failed.
bool LocatorStep(API_ElementMemo& memo, const std::function<GSErrCode()>& step)
{
    // The step works on the caller's memo and has run by the time this call returns, so the memo
    // can be released right after, whatever the outcome. Callers must not release it again.
    const GSErrCode err = ACAPI_CallUndoableCommand(VF_ToUniString(ImportUndoName()), step);
    ACAPI_DisposeElemMemoHdls(&memo);
    if (err != NoError) {
        Errors(kErrOperation);
        return false;
    }
    return true;
}

bool EditLocator(const API_Element& found)
{
    API_ElementMemo memo{};
    // The memo is released on failure too, since it may have been filled in part.
    if (ACAPI_Element_GetMemo(found.header.guid, &memo, APIMemoMask_AddPars) != NoError || memo.params == nullptr) {
        ACAPI_DisposeElemMemoHdls(&memo);
        Errors(kErrNoTerrain);
        return false;
    }
    SOSICoLPData data;
    if (!SOSICoLPMove(memo.params, data, 0)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        Errors(kErrNoTerrain);
        return false;
    }
    SOSILocSettsDlg dlg;
    // Cancelling is not reported; only the memo read for the dialog has to be released.
    if (!dlg.ShowDialog(&data)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    if (!SOSICoLPMove(memo.params, data, 1)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        Errors(kErrOperation);
        return false;
    }
    API_Element e = found;
    API_Element mask;
    // The mask stays empty because no field of the element itself changes; the edit reaches the
    // host through the memo's parameters alone.
    API_ELEM_MASK_CLEAR(mask);
    return LocatorStep(memo, [&]() -> GSErrCode {
        return ACAPI_Element_Change(&e, &mask, &memo, APIMemoMask_AddPars, true);
    });
}

bool PlaceLocator(long part)
{
    GS::Array<API_Guid> all;
    if (ACAPI_Element_GetElemList(API_ElemType_Object, &all) == NoError)
        for (std::size_t i = 0; i < all.GetSize(); ++i) {
            API_Element e{};
            e.header.guid = all[i];
            // One locator per worksheet: a second would make its origin ambiguous. Objects that
            // cannot be fetched are passed over.
            if (ACAPI_Element_Get(&e) == NoError && e.object.libInd == part) {
                Errors(static_cast<CodeErrs>(69));
                return false;
            }
        }
    API_AddParType** params = nullptr;
    if (!VF_LibPart::Params(part, &params, nullptr, nullptr, nullptr) || params == nullptr) {
        Errors(kErrNoTerrain);
        return false;
    }
    API_Element chosen;
    if (!ChooseInSettings(part, params, chosen))
        return false;
    API_Coord3D point{};
    // The user is asked until a point is given or the input is cancelled; another error is
    // reported and the question repeated. Until the memo takes them over, the parameters have to
    // be released here on cancel.
    for (;;) {
        API_Neig neig;
        std::memset(&neig, 0, sizeof neig);
        const GSErrCode err = VF_User_Input_Point(point, neig, DlgFrame::GetString(32570, 15), nullptr, nullptr,
                                                  nullptr, nullptr, -1, nullptr, nullptr, true);
        if (err == APIERR_CANCEL) {
            ACAPI_DisposeAddParHdl(&params);
            return false;
        }
        if (err == NoError)
            break;
        Errors(static_cast<CodeErrs>(12));
    }
    API_Element e = chosen;
    e.header.typeID = API_ElemType_Object;
    e.object.libInd = std::int32_t(part);
    e.object.pos = {point.x, point.y};
    // Both ratios are set to 1, whatever size the object defaults carried.
    e.object.xRatio = 1.0;
    e.object.yRatio = 1.0;
    API_ElementMemo memo{};
    // From here on the memo owns the parameters, so they are released through it alone; freeing
    // `params` as well would release them twice.
    memo.params = params;
    long used = 1;
    if (!VF_Params(params).GetSetLongParam(used, VF_String("used_by_Lantova", VF_String::EncASCII), 1)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        Errors(kErrNoTerrain);
        return false;
    }
    return LocatorStep(memo, [&]() -> GSErrCode { return VF_Element::Create(e, &memo, false); });
}

}  // namespace

void SOSIObjCommand()
{
    API_WindowInfo win{};
    // In a window other than a worksheet the command ends without a message.
    if (ACAPI_Database('GDAT', &win) != NoError || win.typeID != API_WindowType_Worksheet)
        return;
    long part = -1;
    if (!FindPart("SOSI_COORDINATE_LOCATOR", part))
        return;
    VF_List<API_Element> selected;
    if (!VF_Selection::GetSelected(selected, false, API_ElemType_Object, false, false, part)) {
        Errors(kErrNoTerrain);
        return;
    }
    // With several locators selected only the first is edited; with none selected a new one is
    // placed.
    if (selected.GetCount() > 0)
        EditLocator(selected[0]);
    else
        PlaceLocator(part);
}

void SOSIImportCommand()
{
    SOSIChooseDlg choose;
    choose.choice = 1;
    if (!choose.ShowDialog())
        return;
    // Choices count from 1 and modes from 0: the preset choice 1 gives mode 0, terrain input, and
    // choice 3 gives mode 2, the drawing.
    SOSILoadCommand(short(choose.choice - 1));
}
