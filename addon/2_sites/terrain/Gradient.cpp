/*
 * Places gradient arrows on a terrain mesh, edits their settings and measures their slopes again
 * after edits. Creating and editing share one path: the dialog fills grData and grChg,
 * FillTerrainData prepares the terrain, the heights at both ends of a direction give the slope,
 * and GradientLP carries the record into the element's parameters. CreateObj takes its input from
 * grData, `start` and the terrain of the base, so these must be set before the call. The notify
 * handler runs EditGetSettings, ForceUpdate and EditUpdSettings in that order on one arrow at a
 * time. Element changes run inside Undoable, where an error returned by the callback takes the
 * step back.
 */
#include "addon/2_sites/terrain/Gradient.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/GradientDlg.hpp"
#include "addon/2_sites/terrain/GradientLP.hpp"
#include "addon/2_sites/terrain/Marker.hpp"
#include "addon/2_sites/terrain/PlacedPart.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/geometry/Mesh.hpp"
#include "framework/ui/VF_GraphicInput.hpp"
#include "host/api/RubberDrawing.hpp"
#include "host/api/Selectors.hpp"

#include <cstring>
#include <vector>

using namespace TerrainCommon;

namespace {

constexpr const char* kPart = "ZR_slope_marker";
// The library index of the marker, filled in by PlacedPart::Index before a placement; -1 stands
// for not looked up yet.
long sCuLPIdx = -1;

// The first pick while the second is asked for: the rubber line starts there.
bool sPicking = false;
// Must be set before sPicking is raised, since the rubber callback has no other way to learn where
// its line starts.
API_Coord sFirst{0, 0};

// The host calls this while the cursor moves. It is a free function without user data, which is
// why the first pick travels in file statics.
void Gradient_DirectionRubber(API_RubberLineInfo const* info)
{
    if (info == nullptr || !sPicking)
        return;
    API_RubberLineType line;
    std::memset(&line, 0, sizeof line);
    // The line is drawn in plan from height 0; the cursor's own coordinate is used as it comes.
    line.c1 = {sFirst.x, sFirst.y, 0};
    line.c2 = info->actCoord;
    ACAPI_Interface('DRLI', &line);
}

// 0 picked, APIERR_CANCEL cancelled, anything else failed.
GSErrCode Pick(API_Coord& at, bool rubber)
{
    API_Coord3D p{0, 0, 0};
    API_Neig neig;
    std::memset(&neig, 0, sizeof neig);
    // The rubber line is asked for only when a start point exists, so the first pick of an arrow
    // passes null here.
    const GSErrCode err = VF_User_Input_Point(p, neig, Text(kPrompts, 10), nullptr, nullptr, nullptr, nullptr, -1,
                                              rubber ? Gradient_DirectionRubber : nullptr, nullptr, true);
    // `at` is written on success alone; after a cancelled or failed pick the caller's value
    // stands.
    if (err == NoError)
        at = {p.x, p.y};
    return err;
}

// The terrain an arrow names in its record; false when it names none that exists.
bool OwnTerrain(const API_Elem_Head& arrow, API_Element& mesh)
{
    // Four things must hold in turn: the element carries an arrow record, the record names a
    // terrain, that element still exists as a mesh, and the mesh itself carries a terrain record.
    // `mesh` may already be filled when the last check fails, so use it only on true.
    UserData ud;
    if (!ud.IsEntity(EntGradient, arrow, true))
        return false;
    const API_Guid g = VF_General::StringToGuid(ud.attachTerrainID);
    if (g == APINULLGuid)
        return false;
    // The host finds the element by the guid in the header, so the rest is cleared first and the
    // guid set after.
    std::memset(&mesh, 0, sizeof mesh);
    mesh.header.guid = g;
    if (ACAPI_Element_Get(&mesh) != NoError || mesh.header.typeID != API_ElemType_Mesh)
        return false;
    UserData terrain;
    return terrain.IsEntity(EntTerrain, mesh.header, true);
}

}  // namespace

GradientCls::GradientCls() : grChg{}, start{0, 0} {}

// The result is turned round against ShowDialog: OK gives false here. The dialog writes straight
// into grData, and the change flags are taken over on OK only; after a cancel grChg keeps what it
// held.
bool GradientCls::DlgHandleExit(bool flag)
{
    CGradientDlg dlg;
    const bool ok = dlg.ShowDialog(&grData, flag);
    if (!ok)
        return true;
    for (int i = 0; i < kFields; ++i)
        grChg[i] = dlg.changes.flag[i];
    return false;
}

void GradientCls::Default()
{
    // Set before the dialog opens: 1 for the defaults alone, 2 when creating, 3 when editing.
    gDlgCmd = 1;
    grData = gMain.gradientData;
    if (!DlgHandleExit(false))
        gMain.SetGradientData(grData);
}

// EditUpdSettings does nothing when no flag is set, so one flag is raised to get past that test.
// Field 0 is the text colour; after EditGetSettings it is copied from the same arrow back onto
// itself, and the slope is the value that really gets renewed.
bool GradientCls::ForceUpdate()
{
    grChg[0] = 1;
    return true;
}

CodeErrs GradientCls::CreateFromUserInput(API_Element& mesh)
{
    // The terrain comes first, so that a mesh that cannot be read is refused before the user has
    // filled in a dialog and picked points.
    if (!FillTerrainData(mesh, true))
        return kErrOperation;
    gDlgCmd = 2;
    grData = gMain.gradientData;
    // Leaving the dialog by Cancel is not an error, so the caller gets kErrNone and nothing is
    // created.
    if (DlgHandleExit(true))
        return kErrNone;

    API_Coord first{0, 0}, second{0, 0};
    GSErrCode err = Pick(first, false);
    if (err != NoError)
        return err == APIERR_CANCEL ? kErrNone : static_cast<CodeErrs>(35);
    sFirst = first;
    sPicking = true;
    err = Pick(second, true);
    // Lowered before the result is looked at, so that a cancelled pick does not leave the rubber
    // line switched on.
    sPicking = false;
    if (err != NoError)
        return err == APIERR_CANCEL ? kErrNone : static_cast<CodeErrs>(35);

    API_Coord3D a{first.x, first.y, 0}, b{second.x, second.y, 0};
    // Two picks over the same plan position give a direction of no length, which no slope can be
    // measured along; this is settled before a step is opened.
    if (SamePlan(a.x, a.y, b.x, b.y))
        return kErrNoSlope;
    start = first;
    // Holds the general error until the callback has got to its end, so an early return without a
    // code of its own is still reported as a failure.
    CodeErrs code = kErrOperation;
    // The height probes are elements of a moment: they live in the step.
    Undoable([&] {
        // Fills a.z and b.z, which were 0 until now; Slope needs both heights.
        if (!HeightPoint(first, a.z) || !HeightPoint(second, b.z))
            return APIERR_GENERAL;
        double slope = 0;
        if (!PlacedPart::Slope(a, b, grData.unit, slope)) {
            code = kErrNoSlope;
            return APIERR_GENERAL;
        }
        // The direction is the plain difference of the picks: from (2, 3) to (5, 7) it is (3, 4).
        // Its length is kept, because a later edit finds the far end again by adding it to the
        // arrow's position.
        grData.directionX = b.x - a.x;
        grData.directionY = b.y - a.y;
        grData.slope = slope;
        gMain.SetGradientData(grData);
        // A placement the host refused, or an arrow it could not tie to its
        // terrain, is reported: the step is rolled back and nothing stands.
        if (!CreateObj(nullptr))
            return APIERR_GENERAL;
        code = kErrNone;
        return NoError;
    });
    return code;
}

CodeErrs GradientCls::CreateFromPolyline(API_Element& polyline, API_Element& mesh)
{
    if (!PlacedPart::Index(kPart, sCuLPIdx))
        return kErrNone;
    // PolyToData has to know which element to read, so the base's input is set before it is
    // called; `closed` and `outline` are looked at only afterwards.
    input = polyline.header;
    if (!FillTerrainData(mesh, true) || !PolyToData())
        return kErrOperation;
    if (closed)
        return static_cast<CodeErrs>(45);
    // Neighbouring nodes on one plan position are merged: A, A, B becomes A, B. A doubled node
    // would make an edge without direction, and that one edge would refuse the whole polyline.
    std::vector<API_Coord> nodes;
    for (long i = 0; i < outline.GetCount(); ++i)
        if (nodes.empty() || !SamePlan(nodes.back().x, nodes.back().y, outline[i].c.x, outline[i].c.y))
            nodes.push_back(outline[i].c);
    if (nodes.size() < 2)
        return kErrNoSlope;
    gDlgCmd = 2;
    grData = gMain.gradientData;
    if (DlgHandleExit(true))
        return kErrNone;
    gMain.SetGradientData(grData);
    // The picked position is not used; the pick serves as the user's consent, with the rubber line
    // starting at the first node.
    API_Coord picked{0, 0};
    sFirst = nodes.front();
    sPicking = true;
    const GSErrCode err = Pick(picked, true);
    sPicking = false;
    if (err != NoError)
        return err == APIERR_CANCEL ? kErrNone : static_cast<CodeErrs>(35);
    CodeErrs code = kErrOperation;
    Undoable([&] {
        // All heights are read before the first arrow is placed, so a node without a height ends
        // the step while it is still free of arrows.
        std::vector<double> z(nodes.size(), 0.0);
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (!HeightPoint(nodes[i], z[i]))
                return APIERR_GENERAL;
        // Each edge's own slope and direction: the store's last arrow says
        // nothing about this polyline.
        for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
            const API_Coord3D a{nodes[i].x, nodes[i].y, z[i]}, b{nodes[i + 1].x, nodes[i + 1].y, z[i + 1]};
            double slope = 0;
            // One edge without a slope gives up the whole step, including arrows placed for the
            // edges before it.
            if (!PlacedPart::Slope(a, b, grData.unit, slope)) {
                code = kErrNoSlope;
                return APIERR_GENERAL;
            }
            grData.directionX = b.x - a.x;
            grData.directionY = b.y - a.y;
            grData.slope = slope;
            // CreateObj reads its position from `start` and its direction and slope from grData,
            // so they are renewed on every turn of the loop.
            start = nodes[i];
            if (!CreateObj(nullptr))
                return APIERR_GENERAL;
        }
        code = kErrNone;
        return NoError;
    });
    return code;
}

// Given a template, the new arrow starts as a copy of that element and its parameters; given null,
// it starts from the library part and takes its layer from grData. Both ways then receive the
// terrain's story and level, the record's parameters and a link to the terrain.
bool GradientCls::CreateObj(API_Element* templ)
{
    if (!PlacedPart::Index(kPart, sCuLPIdx))
        return false;
    const VF_String ownId = GuidText(terrain.header.guid);
    API_Element e;
    API_ElementMemo memo;
    if (templ != nullptr) {
        e = *templ;
        std::memset(&memo, 0, sizeof memo);
        if (ACAPI_Element_GetMemo(templ->header.guid, &memo, APIMemoMask_AddPars) != NoError) {
            ACAPI_DisposeElemMemoHdls(&memo);
            return false;
        }
    } else if (!PlacedPart::NewObject(sCuLPIdx, e, memo)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    } else {
        e.header.layer = grData.layer;
    }
    e.header.floorInd = terrain.header.floorInd;
    e.object.pos = start;
    e.object.level = terrain.mesh.level;
    GradientLP lp(memo.params);
    // The parameter says only whether a terrain is named: 0 when it is, -1 when not. The guid
    // itself goes into the user data record below.
    long idTerrain = ownId.IsEmpty() ? -1 : 0;
    if (!lp.params.GetSetLongParam(idTerrain, VF_String("IDterrain", VF_String::EncASCII), 1) || !lp.Data(grData, 1)) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    if (!grData.id.IsEmpty())
        memo.elemInfoString = new GS::UniString(VF_ToUniString(grData.id));
    gIsCreating = true;
    if (VF_Element::Create(e, &memo, true) != NoError) {
        gIsCreating.Clear();
        return false;
    }
    ACAPI_Element_AttachObserver(e.header.guid, 0);
    // A copy must not keep a record from its template, so user data on the new element is removed
    // before its own record is linked.
    if (templ != nullptr && ACAPI_Element_DeleteUserData(&e.header) != NoError)
        return false;
    UserData ud;
    ud.Reset();
    // OwnTerrain reads this text back to find the mesh when the arrow or the terrain is edited.
    ud.attachTerrainID = ownId;
    if (!ud.LinkEntity(EntGradient, e.header))
        return false;
    return Mesh::AttachToMesh(terrain, e);
}

bool GradientCls::EditGetSettings(VF_List<API_Element>& arrows)
{
    // Starts from a fresh record, so a failure leaves defaults in grData and not the settings of
    // an earlier arrow.
    grData = GradientData();
    if (arrows.IsEmpty())
        return false;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(arrows[0].header.guid, &memo, APIMemoMask_AddPars) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    GradientLP lp(memo.params);
    // The parameters lie in the memo, so they are read out before its handles are released.
    const bool ok = lp.Data(grData, 0);
    ACAPI_DisposeElemMemoHdls(&memo);
    if (!ok)
        return false;
    // Layer and ID belong to the element and not to its parameters; GradientLP does not supply
    // them.
    grData.layer = arrows[0].header.layer;
    grData.id = VF_Element::GetInfoString(arrows[0]);
    return true;
}

CodeErrs GradientCls::Edit(VF_List<API_Element>& arrows, API_Element& mesh)
{
    ACAPI_Element_DeselectAll();
    API_WindowTypeID window = API_WindowType_FloorPlan;
    // The work is done in the floor plan. When the user came from the 3D window, `back` returns
    // there on each later exit of this method.
    const bool from3D = VF_Database::WindowType(window) == NoError && window == API_WindowType_3D;
    if (from3D && VF_Database::SwitchTo(API_WindowType_FloorPlan) != NoError)
        return static_cast<CodeErrs>(42);
    ACAPI_Element_DeselectAll();
    auto back = [from3D](bool rebuild) {
        if (from3D && VF_Database::SwitchTo(API_WindowType_3D) == NoError && rebuild) {
            bool onlyChanged = false;
            ACAPI_Automate('RBLD', &onlyChanged);
        }
    };
    if (!EditGetSettings(arrows)) {
        back(false);
        return kErrOperation;
    }
    gDlgCmd = 3;
    // The dialog has shown the first arrow's settings; grChg now tells which of them the user
    // altered, and the others must not spread to the remaining arrows.
    if (DlgHandleExit(true)) {
        back(true);
        return kErrNone;
    }
    bool ok = false;
    Undoable([&] {
        ok = EditUpdSettings(arrows, mesh);
        return ok ? NoError : APIERR_GENERAL;
    });
    back(ok);
    // The code noted by EditUpdSettings is more exact, so it goes before the general one.
    return ok ? kErrNone : (lastError != kErrNone ? lastError : kErrOperation);
}

// Writes the flagged fields of grData into each arrow and measures its slope anew. Call it inside
// Undoable: the first arrow that fails ends the loop, and the arrows changed before it are taken
// back with the step.
bool GradientCls::EditUpdSettings(VF_List<API_Element>& arrows, API_Element& mesh)
{
    lastError = kErrNone;
    if (!AnySet(grChg))
        return true;
    ACAPI_Element_DeselectAll();
    API_Element mask;
    // The mask tells the host which element fields to change: zero bytes leave a field alone, 0xFF
    // bytes take it over. Only the layer can be marked here, so the layer assigned to each arrow
    // below has no effect unless flag 8 is set, and a changed position is not written.
    std::memset(&mask, 0, sizeof mask);
    if (grChg[8])
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    if (!FillTerrainData(mesh, true)) {
        lastError = kErrOperation;
        return false;
    }
    for (long i = 0; i < arrows.GetCount(); ++i) {
        API_Element& e = arrows[i];
        e.header.layer = grData.layer;
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        // Every refusal inside the loop goes through here, so that the memo is released and the
        // code kept for Edit.
        auto fail = [&](CodeErrs code) {
            ACAPI_DisposeElemMemoHdls(&memo);
            lastError = code;
            return false;
        };
        if (ACAPI_Element_GetMemo(e.header.guid, &memo, APIMemoMask_AddPars) != NoError)
            return fail(kErrOperation);
        GradientLP lp(memo.params);
        GradientData own;
        if (!lp.Data(own, 0))
            return fail(kErrOperation);
        // Each arrow keeps its own direction: its slope is measured along it.
        const API_Coord3D a{e.object.pos.x, e.object.pos.y, 0};
        // The far end is rebuilt from position and stored direction: an arrow at (2, 3) with
        // direction (3, 4) is measured against (5, 7).
        API_Coord3D b{a.x + own.directionX, a.y + own.directionY, 0};
        if (SamePlan(a.x, a.y, b.x, b.y))
            return fail(kErrNoSlope);
        API_Coord pa{a.x, a.y}, pb{b.x, b.y};
        API_Coord3D az = a;
        if (!HeightPoint(pa, az.z) || !HeightPoint(pb, b.z))
            return fail(kErrOperation);
        double slope = 0;
        // The slope must be in the unit the arrow will have after this edit: the new one when flag
        // 7 is set, otherwise its own.
        if (!PlacedPart::Slope(az, b, grChg[7] ? grData.unit : own.unit, slope))
            return fail(kErrNoSlope);
        grData.slope = slope;
        grChg[12] = 1;
        // The place in this table is the field id, 0 to 7, and has to match both the flags set by
        // the dialog and the order of `dst` below.
        const std::int16_t* src[] = {&grData.textColour, &grData.bold,      &grData.italic, &grData.underline,
                                     &grData.kept,       &grData.fontSize,  &grData.lineColour, &grData.unit};
        std::int16_t* dst[] = {&own.textColour, &own.bold,      &own.italic, &own.underline,
                               &own.kept,       &own.fontSize,  &own.lineColour, &own.unit};
        for (int f = 0; f < 8; ++f)
            if (grChg[f])
                *dst[f] = *src[f];
        if (grChg[9])
            own.id = grData.id;
        own.slope = grData.slope;
        if (!lp.Data(own, 1))
            return fail(kErrOperation);
        if (grChg[9])
            memo.elemInfoString = new GS::UniString(VF_ToUniString(grData.id));
        GS::Array<API_Guid> one;
        one.Push(e.header.guid);
        if (ACAPI_Element_ChangeParameters(one, &e, &memo, &mask) != NoError)
            return fail(kErrOperation);
        ACAPI_DisposeElemMemoHdls(&memo);
        // Reads the element back, so the caller's list holds what the host has stored.
        ACAPI_Element_Get(&e);
    }
    return true;
}

bool GradientNotifyCls::ChangeCmd(VF_List<API_Elem_Head>& heads, const API_EditPars* edit)
{
    // The edited arrows, and the edited terrains, apart.
    VF_List<API_Elem_Head> arrows, terrains;
    for (long i = 0; i < heads.GetCount(); ++i) {
        UserData ud;
        if (heads[i].typeID == API_ElemType_Object && ud.IsEntity(EntGradient, heads[i], true))
            arrows.AddData(heads[i], -1);
        else if (heads[i].typeID == API_ElemType_Mesh && ud.IsEntity(EntTerrain, heads[i], true))
            terrains.AddData(heads[i], -1);
    }
    // Markers that could not follow their terrain are taken back with their
    // step, and the edit fails so that the user hears of it.
    bool followed = true;
    for (long i = 0; i < terrains.GetCount(); ++i) {
        API_Element mesh;
        std::memset(&mesh, 0, sizeof mesh);
        mesh.header.guid = terrains[i].guid;
        // Each terrain gets a step of its own; one that fails is undone without taking the others
        // with it.
        if (ACAPI_Element_Get(&mesh) == NoError &&
            Undoable([&] { return MarkersFollowTerrain(mesh) ? NoError : APIERR_GENERAL; }) != NoError)
            followed = false;
    }
    // Arrows below this index were edited by the user, those from it on are added below. With two
    // edited and three added, indices 2 to 4 are the added ones.
    const long edited = arrows.GetCount();
    if (!terrains.IsEmpty()) {
        VF_List<API_Element> all;
        if (!gMain.GetEntities(EntGradient, API_ElemType_Object, true, all)) {
            Errors(kErrNoTerrain);
            return false;
        }
        for (long i = 0; i < all.GetCount(); ++i) {
            bool listed = false;
            // An arrow the user edited together with the terrain is already in the list and must
            // not be measured twice.
            for (long k = 0; k < arrows.GetCount() && !listed; ++k)
                listed = arrows[k].guid == all[i].header.guid;
            if (!listed)
                arrows.AddData(all[i].header, -1);
        }
    }
    for (long i = 0; i < arrows.GetCount(); ++i) {
        API_Element mesh;
        // An arrow whose terrain is gone has no slope to follow.
        if (!OwnTerrain(arrows[i], mesh))
            continue;
        API_Element arrow;
        std::memset(&arrow, 0, sizeof arrow);
        arrow.header.guid = arrows[i].guid;
        if (ACAPI_Element_Get(&arrow) != NoError)
            continue;
        // An arrow on an edited terrain that the user did not edit with it is
        // still where it was: the terrain's handler moves it afterwards with
        // the same edit. Its slope is read where the edit takes it: a drag
        // shifts it; a turn, a mirror or a raise moves arrow and terrain
        // rigidly together and leaves the slope as it is.
        bool onEdited = false;
        for (long t = 0; t < terrains.GetCount() && !onEdited; ++t)
            onEdited = terrains[t].guid == mesh.header.guid;
        if (edit != nullptr && i >= edited && onEdited) {
            if (edit->typeID == 'ROTZ' || edit->typeID == 'MIRR' || edit->typeID == 'ELEV')
                continue;
            if (edit->typeID == 'DRAG' || edit->typeID == 'STRE') {
                // For a drag from (0, 0) to (5, 2), an arrow at (10, 10) is measured at (15, 12).
                // The shift serves the measuring alone: the mask in EditUpdSettings does not mark
                // the position.
                arrow.object.pos.x += edit->endC.x - edit->begC.x;
                arrow.object.pos.y += edit->endC.y - edit->begC.y;
            }
        }
        VF_List<API_Element> one;
        one.AddData(arrow, -1);
        GradientCls g;
        // An arrow that cannot be updated keeps its last slope.
        if (g.EditGetSettings(one) && g.ForceUpdate())
            Undoable([&] { return g.EditUpdSettings(one, mesh) ? NoError : APIERR_GENERAL; });
    }
    // Speaks for the markers only; an arrow that kept its old slope does not make the edit fail.
    return followed;
}

void InstallGradientNotify()
{
    // The edit parameters are handed on for an edit event only. For other events the handler gets
    // null and measures arrows where they stand.
    gNotifyHandlers[SlotGradient] = [](API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, Notify& notify) {
        return GradientNotifyCls().ChangeCmd(heads, event == APINotifyElement_Edit ? &notify.editPars : nullptr);
    };
}
