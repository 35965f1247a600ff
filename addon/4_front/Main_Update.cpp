// The tool palette's Update button: brings the add-on's objects up to date
// with their terrain in one undoable step. Nothing selected: every terrain of
// the project and everything on it; one terrain selected: that terrain and
// everything on it; objects selected: those. When one object cannot be
// brought up to date the whole step is undone and the alert names it.
#include "addon/1_vocabulary/AddonState.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/area/BasinCls.hpp"
#include "addon/2_sites/area/BuildingCls.hpp"
#include "addon/2_sites/area/Digging.hpp"
#include "addon/2_sites/area/Obstacle.hpp"
#include "addon/2_sites/area/PaintCls.hpp"
#include "addon/2_sites/area/Wall.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "addon/2_sites/linear/Bridge.hpp"
#include "addon/2_sites/linear/Road.hpp"
#include "addon/2_sites/linear/Section.hpp"
#include "addon/2_sites/terrain/ContourLine.hpp"
#include "addon/2_sites/terrain/Gradient.hpp"
#include "addon/2_sites/terrain/Marker.hpp"
#include "addon/2_sites/terrain/SlopeRange.hpp"
#include "addon/2_sites/terrain/Terrain.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "addon/2_sites/terrain/TerrainNotify.hpp"
#include "addon/4_front/SettsDlg.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_Selection.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/types/ApiElements.hpp"

#include <cstring>
#include <vector>

bool UpdateRoadOrSection(API_Element& element, CodeErrs& code);
bool UpdateSideWalk(API_Element& element, CodeErrs& code);

namespace {

// The texts of the alert that names the object an update stopped at: #91
// follows the object's name.
constexpr short kUpdateStrings = 32580;

// Whether the object is of one of the kinds the update knows; Unread when
// the host would not give its record.
UserData::EntityRead KnownKind(API_Element& e, Entities* which = nullptr)
{
    if (e.header.typeID != API_ElemType_Object)
        return UserData::EntityRead::No;
    UserData ud;
    for (Entities kind : {EntRoad, EntSideWalk, EntDigging, EntObstacle, EntBasin, EntBuilding, EntPaint, EntWall,
                          EntBridge, EntLevelMarker, EntGradient, EntContourLine, EntSlopeRange}) {
        const UserData::EntityRead read = ud.ReadEntity(kind, e.header, true);
        if (read == UserData::EntityRead::Yes && which != nullptr)
            *which = kind;
        if (read != UserData::EntityRead::No)
            return read;
    }
    return UserData::EntityRead::No;
}

// The kinds made of cut, fill and result parts are updated through their result part.
bool IsResultPart(API_Element& e, Entities kind)
{
    BaseIDLP lp(nullptr, kind);
    VF_String role;
    if (!lp.GetOperator(e, role))
        return false;
    const VF_CString text = role.ToCStr(VF_String::EncUTF8);
    return text.Get() != nullptr && std::strcmp(text.Get(), "result") == 0;
}

// The terrain the object names, read; false when it names none or the
// terrain is gone.
bool OwnTerrain(Entities kind, API_Element& e, API_Element& mesh)
{
    BaseIDLP lp(nullptr, kind);
    API_Guid terrain = APINULLGuid;
    if (!lp.GetAttachTerrain(kind, e.header, terrain, true) || terrain == APINULLGuid)
        return false;
    std::memset(&mesh, 0, sizeof mesh);
    mesh.header.guid = terrain;
    if (ACAPI_Element_Get(&mesh) != NoError || mesh.header.typeID != API_ElemType_Mesh)
        return false;
    UserData ud;
    return ud.IsEntity(EntTerrain, mesh.header, true);
}

// The project's terrain when it has exactly one.
bool OnlyTerrain(API_Element& mesh)
{
    VF_List<API_Element> terrains;
    if (!gMain.GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains) || terrains.GetCount() != 1)
        return false;
    mesh = terrains[0];
    return true;
}

// The parts of a band work (road, sidewalk, bridge) whose bodies its update
// must keep: the element and, for the kinds of cut, fill and result parts,
// its siblings. None for any other element; false when the siblings cannot
// be read.
bool BandParts(API_Element& e, std::vector<API_Guid>& out)
{
    out.clear();
    Entities kind = EntGlobal;
    const UserData::EntityRead read = KnownKind(e, &kind);
    if (read == UserData::EntityRead::Unread)
        return false;
    if (read == UserData::EntityRead::No)
        return true;
    if (kind == EntBridge)
        out.push_back(e.header.guid);
    if (kind == EntRoad || kind == EntSideWalk) {
        out.push_back(e.header.guid);
        BaseIDLP lp(nullptr, kind);
        API_Guid result = APINULLGuid, cut = APINULLGuid, fill = APINULLGuid;
        if (!lp.GetAttachEntities(e, &result, &cut, &fill, nullptr, kind, false))
            return false;
        for (const API_Guid& g : {result, cut, fill})
            if (g != e.header.guid)
                out.push_back(g);
    }
    return true;
}

// Brings one object up to date; false when the element is of no kind the
// update knows (it is then left as it is). The kinds read from the terrain
// they name: an object whose terrain is gone cannot be brought up to date.
bool UpdateKind(API_Element& e, CodeErrs& code)
{
    code = kErrNone;
    if (UpdateRoadOrSection(e, code) || UpdateSideWalk(e, code))
        return true;
    // The kind read once: a record the host would not give fails the update
    // rather than passing the object over as one of no known kind.
    Entities kind = EntGlobal;
    const UserData::EntityRead read = KnownKind(e, &kind);
    if (read == UserData::EntityRead::Unread) {
        code = kErrOperation;
        return true;
    }
    if (read == UserData::EntityRead::No)
        return false;
    switch (kind) {
    case EntDigging: code = DiggingCls().Update(e); return true;
    case EntObstacle: code = ObstacleCls().Update(e); return true;
    case EntBasin: code = Basin::BasinCls().Update(e); return true;
    case EntBuilding: code = BuildingCls().Update(e); return true;
    case EntPaint: code = PaintCls().Update(e); return true;
    case EntWall: code = WallCls().Update(e) ? kErrNone : static_cast<CodeErrs>(51); return true;
    case EntBridge: code = BridgeCls().Update(e) ? kErrNone : static_cast<CodeErrs>(51); return true;
    default: break;
    }
    API_Element mesh;
    if (kind == EntLevelMarker) {
        // A marker that has left its terrain is deleted by its update. One
        // whose record names no terrain stands on the project's only one.
        bool deleted = false;
        code = OwnTerrain(EntLevelMarker, e, mesh) || OnlyTerrain(mesh) ? MarkerCls().Update(mesh, e, &deleted)
                                                                         : kErrNoTerrain;
        return true;
    }
    if (kind == EntSlopeRange) {
        if (!OwnTerrain(EntSlopeRange, e, mesh)) {
            code = kErrNoTerrain;
            return true;
        }
        code = SlopeMapFollow(mesh, e) ? kErrNone : kErrOperation;
        return true;
    }
    if (kind == EntGradient) {
        if (!OwnTerrain(EntGradient, e, mesh)) {
            code = kErrNoTerrain;
            return true;
        }
        VF_List<API_Element> one;
        one.AddData(e, -1);
        GradientCls g;
        code = g.EditGetSettings(one) && g.ForceUpdate() && g.EditUpdSettings(one, mesh) ? kErrNone : kErrOperation;
        return true;
    }
    if (kind == EntContourLine) {
        if (!OwnTerrain(EntContourLine, e, mesh)) {
            code = kErrNoTerrain;
            return true;
        }
        gMain.MakeUpdPreview(mesh, nullptr);
        return true;
    }
    return false;
}

// UpdateKind, where a band work whose part had a body and comes out of the
// update without one fails: Update and the volumes would count nothing for
// it while the update answered success.
bool UpdateObject(API_Element& e, CodeErrs& code)
{
    std::vector<API_Guid> parts;
    if (!BandParts(e, parts)) {
        code = kErrOperation;
        return true;
    }
    if (parts.empty())
        return UpdateKind(e, code);
    const SiteSteps::BodiesKept bodies(parts);
    const bool known = UpdateKind(e, code);
    if (known && code == kErrNone && !bodies.Kept())
        code = kErrOperation;
    return known;
}

// The objects standing on the terrains, one element per object (the result
// part of the kinds made of several parts).
bool ObjectsOn(VF_List<API_Element>& terrains, VF_List<API_Element>& objects)
{
    for (int k = 0; k < kTerrainObjectKindCount; ++k) {
        const Entities kind = kTerrainObjectKinds[k];
        // The terrain's contour object and slope maps are refreshed with the
        // terrain, once its objects are up to date: they read its faces as
        // the other objects have shaped them.
        if (kind == EntContourLine || kind == EntSlopeRange)
            continue;
        VF_List<API_Element> ofKind;
        if (!gMain.GetEntities(kind, API_ElemType_Object, true, ofKind))
            return false;
        const bool triple = kind == EntRoad || kind == EntDigging || kind == EntSideWalk;
        for (long i = 0; i < ofKind.GetCount(); ++i) {
            BaseIDLP lp(nullptr, kind);
            API_Guid terrain{};
            if (!lp.GetAttachTerrain(kind, ofKind[i].header, terrain, true))
                continue;
            bool on = false;
            for (long t = 0; t < terrains.GetCount() && !on; ++t)
                on = terrains[t].header.guid == terrain;
            if (on && (!triple || IsResultPart(ofKind[i], kind)))
                objects.AddData(ofKind[i], -1);
        }
    }
    return true;
}

struct Failure {
    CodeErrs code = kErrNone;
    API_Element element{};
    bool named = false;
};

// The alert of a failed update: the code's text, and the object it stopped at.
void ShowFailure(const Failure& f)
{
    if (!f.named) {
        Errors(f.code, -1);
        return;
    }
    const short errors = static_cast<short>(kErrorStrings + gVF_Language);
    const short texts = static_cast<short>(kUpdateStrings + gVF_Language);
    const VF_String code = f.code >= 1 && f.code <= 68 ? VF_Resource_GetString(errors, f.code)
                                                         : VF_Resource_GetString(errors, kErrOperation);
    VF_Dialog::ShowAlert(-1, VF_Resource_GetString(errors, kErrTitle), code,
                         GuidText(f.element.header.guid) + VF_Resource_GetString(texts, 91));
}

// One undoable step over the terrains (may be none) and the objects; the
// first failure undoes all of it.
Failure RunUpdate(VF_List<API_Element>& terrains, VF_List<API_Element>& objects, bool wholeTerrains)
{
    Failure failure;
    const GSErrCode stepped = TerrainCommon::Undoable([&]() -> GSErrCode {
        // Every terrain's contour object is regenerated once, after the
        // objects on it: not after the terrain and again after each object.
        PreviewBatch previews;
        if (wholeTerrains && !terrains.IsEmpty()) {
            TerrainCls terrain;
            failure.code = terrain.Update(terrains);
            if (failure.code != kErrNone)
                return APIERR_GENERAL;
            if (!ObjectsOn(terrains, objects)) {
                failure.code = kErrNoTerrain;
                return APIERR_GENERAL;
            }
            // Nothing stands on them: their contour objects follow them now.
            if (objects.IsEmpty() && !previews.Flush()) {
                failure.code = kErrOperation;
                return APIERR_GENERAL;
            }
        }
        for (long i = 0; i < objects.GetCount(); ++i) {
            CodeErrs code = kErrNone;
            API_Element e = objects[i];
            if (!UpdateObject(e, code) || code == kErrNone)
                continue;
            failure = Failure{code, objects[i], true};
            return APIERR_GENERAL;
        }
        // The slope maps and the contour objects' volume tables read the
        // objects as they are now.
        if (wholeTerrains)
            for (long t = 0; t < terrains.GetCount(); ++t) {
                API_Element mesh = terrains[t];
                if (!SlopeMapsFollowTerrain(mesh) || !previews.Regenerate(mesh)) {
                    failure.code = kErrOperation;
                    return APIERR_GENERAL;
                }
            }
        // A contour object left as it was would show the volumes of before.
        if (!previews.Flush()) {
            failure.code = kErrOperation;
            return APIERR_GENERAL;
        }
        return NoError;
    });
    // A step the host would not run has brought nothing up to date.
    if (stepped != NoError && failure.code == kErrNone)
        failure.code = kErrOperation;
    return failure;
}

}  // namespace

void Main::Update()
{
    gCodeErr = kErrNone;
    selectionCount = 0;
    editCount = 0;
    VF_List<API_Element> terrains, selectedTerrains;
    if (!GetEntities(EntTerrain, API_ElemType_Mesh, true, terrains) ||
        !SelectedEntities(EntTerrain, API_ElemType_Mesh, true, true, selectedTerrains, true)) {
        Errors(kErrNoTerrain, -1);
        return;
    }
    const long n = VF_Selection::GetNSelected(true, API_ElemType_None, true, true, -1);
    if (n < 0) {
        Errors(kErrNoTerrain, -1);
        return;
    }
    selectionCount = n;
    VF_List<API_Element> objects;
    if (n == 0 || (n == 1 && selectedTerrains.GetCount() == 1)) {
        if (n == 0 && terrains.IsEmpty()) {
            Errors(static_cast<CodeErrs>(52), -1);
            return;
        }
        if (gShowForceDlg) {
            CForceUpdDlg dlg;
            const bool go = dlg.ShowDialog();
            gShowForceDlg = !dlg.dontAsk;
            if (!go)
                return;
        }
        VF_List<API_Element>& targets = n == 0 ? terrains : selectedTerrains;
        const Failure f = RunUpdate(targets, objects, true);
        gCodeErr = f.code;
        ShowFailure(f);
        return;
    }
    VF_List<API_Element> selected;
    if (!VF_Selection::GetSelected(selected, true, API_ElemType_None, true, true, -1)) {
        Errors(kErrNoTerrain, -1);
        return;
    }
    if (!SwitchToPlan(true)) {
        Errors(static_cast<CodeErrs>(42), -1);
        return;
    }
    // Objects of several parts are updated once, through whichever part was selected first.
    for (long i = 0; i < selected.GetCount(); ++i) {
        if (selected[i].header.typeID == API_ElemType_Mesh)
            continue;
        API_Element e = selected[i];
        UserData ud;
        bool duplicate = false;
        // A record the host would not give leaves the update not knowing what
        // it brings up to date: it stops before it changes anything.
        bool unread = false;
        for (Entities kind : {EntRoad, EntDigging, EntSideWalk}) {
            const UserData::EntityRead read = ud.ReadEntity(kind, e.header, true);
            unread = unread || read == UserData::EntityRead::Unread;
            if (read != UserData::EntityRead::Yes)
                continue;
            const API_Guid result = VF_General::StringToGuid(ud.resultID);
            for (long k = 0; k < objects.GetCount() && !duplicate && !unread; ++k) {
                UserData other;
                const UserData::EntityRead seen = other.ReadEntity(kind, objects[k].header, true);
                unread = seen == UserData::EntityRead::Unread;
                duplicate = seen == UserData::EntityRead::Yes && VF_General::StringToGuid(other.resultID) == result;
            }
        }
        if (unread) {
            Errors(kErrNoTerrain, -1);
            return;
        }
        if (!duplicate)
            objects.AddData(e, -1);
    }
    // A selection of no kind the update knows: nothing to do.
    bool known = false;
    for (long i = 0; i < objects.GetCount() && !known; ++i) {
        const UserData::EntityRead read = KnownKind(objects[i]);
        if (read == UserData::EntityRead::Unread) {
            Errors(kErrNoTerrain, -1);
            return;
        }
        known = read == UserData::EntityRead::Yes;
        if (!known) {
            // A cross-section carries no record of its own kind: the road part's switch tells it.
            long roadIndex = 0;
            known = objects[i].header.typeID == API_ElemType_Object && RoadTool::RoadPartIndex(roadIndex) &&
                    objects[i].object.libInd == roadIndex && SectionCls::IsSection(objects[i], roadIndex);
        }
    }
    if (!known) {
        gCodeErr = static_cast<CodeErrs>(52);
        Errors(gCodeErr, -1);
        return;
    }
    const Failure f = RunUpdate(terrains, objects, false);
    gCodeErr = f.code;
    ShowFailure(f);
}
