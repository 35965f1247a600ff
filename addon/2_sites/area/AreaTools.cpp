/*
 * Carries the area tools' work on placed parts: attaching them to a terrain, reading and changing
 * their parameters, detaching copies and running an edit from start to end. Work that needs the
 * floor plan follows one pattern: In3D() notes where the user was, ToPlanDatabase() switches, and
 * Back3D() returns on the paths after a successful switch. Parameter access likewise pairs the
 * fetching of a memo with its disposal. Callers supply the kind-specific part as callbacks whose
 * false result stops the operation.
 */
#include "addon/2_sites/area/AreaTools.hpp"

#include <cmath>
#include <cstring>

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/types/ApiSolidLink.hpp"

namespace AreaTools {

namespace {
// Results that RemoveTerrainLink accepts as success besides NoError.
constexpr GSErrCode kLinkExists = static_cast<GSErrCode>(0x810600DE);
constexpr GSErrCode kLinkMissing = static_cast<GSErrCode>(0x810600DF);
}  // namespace

// The mirror must come before the turn, since it acts on the part's own x axis. Example: a
// mirrored, unturned part at (10, 5) takes (2, 1) to (-2, 1) and then to (8, 6).
API_Coord ToPlan(const API_Element& part, API_Coord c)
{
    if (part.object.reflected)
        c.x = -c.x;
    const double a = part.object.angle;
    if (a != 0.0) {
        const double x = c.x * std::cos(a) - c.y * std::sin(a);
        const double y = c.x * std::sin(a) + c.y * std::cos(a);
        c = {x, y};
    }
    return {c.x + part.object.pos.x, c.y + part.object.pos.y};
}

// Runs the steps of ToPlan backwards, with the sine signs swapped for the opposite turn: (8, 6) in
// that example becomes (-2, 1) and then (2, 1).
API_Coord ToPart(const API_Element& part, API_Coord c)
{
    c = {c.x - part.object.pos.x, c.y - part.object.pos.y};
    const double a = part.object.angle;
    if (a != 0.0) {
        const double x = c.x * std::cos(a) + c.y * std::sin(a);
        const double y = -c.x * std::sin(a) + c.y * std::cos(a);
        c = {x, y};
    }
    if (part.object.reflected)
        c.x = -c.x;
    return c;
}

// The record naming the terrain is linked first, and the attachment is tried only when that
// worked. A false result can therefore come from either step, the second one with the record
// already linked.
bool TagAndAttach(Entities kind, API_Element& part, API_Element& terrain)
{
    UserData record;
    record.Reset();
    record.attachTerrainID = GuidText(terrain.header.guid);
    if (!record.LinkEntity(kind, part.header))
        return false;
    return Mesh::AttachToMesh(terrain, part);
}

bool ElementID(const API_Guid& guid, VF_String& id)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_ElemInfoString) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    id = memo.elemInfoString != nullptr ? VF_FromUniString(*memo.elemInfoString) : VF_String();
    ACAPI_DisposeElemMemoHdls(&memo);
    return true;
}

// The memo is disposed as soon as the callback returns, so the callback must copy what it needs
// and neither keep nor free the handles. It does not run at all when the parameters cannot be
// fetched.
bool ReadParams(const API_Guid& part, const std::function<bool(API_ElementMemo& memo)>& read)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    const bool ok = ACAPI_Element_GetMemo(part, &memo, APIMemoMask_AddPars) == NoError && read(memo);
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok;
}

CodeErrs EditFlow(const std::function<bool()>& read, const std::function<bool()>& cancelled,
                  const std::function<bool()>& write, bool rebuildInPlan)
{
    const bool from3D = In3D();
    if (from3D && !ToPlanDatabase())
        return kErrNone;
    // The selection is gone before the callbacks run, so they must already know which parts they
    // work on.
    ACAPI_Element_DeselectAll();
    if (!read()) {
        if (from3D)
            Back3D(false);
        return kErrOperation;
    }
    gDlgCmd = 3;
    if (cancelled()) {
        // Nothing was written, yet without rebuildInPlan the 3D window is still rebuilt on the way
        // back.
        if (from3D)
            Back3D(!rebuildInPlan);
        return kErrNone;
    }
    // A step the host will not run fails the edit as a failed write does.
    const bool failed = SiteSteps::StepOk(write) != kErrNone;
    // Has to run before Back3D(), while the plan is still the current database. With rebuildInPlan
    // set, Back3D() then gets false, so the model is not rebuilt a second time.
    if (rebuildInPlan && !failed)
        Rebuild();
    if (from3D)
        Back3D(!rebuildInPlan && !failed);
    return failed ? kErrOperation : kErrNone;
}

// A new element counts only while gIsCreating is off, which keeps parts the add-on is placing
// itself from being unlinked. A copy event counts whatever that flag says.
bool IsCopy(API_ElementDBEventID event)
{
    return event == APINotifyElement_Copy || (event == APINotifyElement_New && !gIsCreating);
}

// Parts that are not editable, cannot be read or belong to another kind are skipped without
// failing the walk, so an empty list gives true. If unlink fails on the second of three parts, the
// first stays unlinked and the third is not visited.
bool ForEachCopy(Entities kind, VF_List<API_Elem_Head>& heads, const std::function<bool(API_Element& part)>& unlink)
{
    for (long i = 0; i < heads.GetCount(); ++i) {
        if (!ACAPI_Element_Filter(heads[i].guid, APIFilt_IsEditable))
            continue;
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.guid = heads[i].guid;
        UserData ud;
        if (ACAPI_Element_Get(&e) != NoError || !ud.IsEntity(kind, e.header, false))
            continue;
        ACAPI_Element_AttachObserver(e.header.guid, 0);
        if (!unlink(e))
            return false;
    }
    return true;
}

bool ForEachCopyInPlan(Entities kind, VF_List<API_Elem_Head>& heads,
                       const std::function<bool(API_Element& part)>& unlink)
{
    const bool from3D = In3D();
    if (from3D && !ToPlanDatabase())
        return false;
    // The result is kept rather than returned at once, so that the 3D database is restored after a
    // failed walk too.
    const bool ok = ForEachCopy(kind, heads, unlink);
    if (from3D)
        Back3D(false);
    return ok;
}

bool UnlinkCopy(Entities kind, API_Element& part)
{
    BaseIDLP lp(nullptr, kind);
    BaseCls base;
    // The order matters through the short circuit: the links taken over from the original are
    // removed only once the terrain attachment has been dropped.
    return lp.UnlinkAttachTerrain(kind, part) && base.RemoveLinks(part);
}

bool ChangeParams(API_Element& part, const std::function<bool(API_ElementMemo& memo)>& edit, API_Element* mask)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    // The null check lets the edit callback rely on having a parameter handle.
    if (ACAPI_Element_GetMemo(part.header.guid, &memo, APIMemoMask_AddPars) != NoError || memo.params == nullptr) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    bool ok = edit(memo);
    if (ok) {
        // A mask of zeros marks no element field as changed, so without a caller's mask only the
        // memo's parameters are written. When edit returns false, the host call is skipped and the
        // part stays as it was.
        API_Element none;
        std::memset(&none, 0, sizeof none);
        GS::Array<API_Guid> guids;
        guids.Push(part.header.guid);
        ok = ACAPI_Element_ChangeParameters(guids, &part, &memo, mask != nullptr ? mask : &none) == NoError;
    }
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok;
}

// The part goes first as the element being cut, the terrain second as the one that cuts; swapped,
// the call would address the opposite link. Accepting the two link codes lets the removal be
// repeated without failing.
bool RemoveTerrainLink(API_Element& part, API_Element& terrain)
{
    const GSErrCode r = ACAPI_Element_SolidLink_Remove(part.header.guid, terrain.header.guid);
    return r == NoError || r == kLinkExists || r == kLinkMissing;
}

// The deletion takes element heads, so the full header is fetched from the guid first; a guid the
// host cannot resolve gives false.
bool Delete(const API_Guid& guid)
{
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.guid = guid;
    if (ACAPI_Element_Get(&e) != NoError)
        return false;
    VF_List<API_Elem_Head> heads;
    heads.AddData(e.header, -1);
    return VF_Elements::Delete(heads) == NoError;
}

// A failed window query counts as not being in 3D, so callers then neither switch databases nor
// switch back.
bool In3D()
{
    API_WindowTypeID current = API_WindowType_None;
    return VF_Database::WindowType(current) == NoError && current == API_WindowType_3D;
}

// Changes the database that later element calls work on. A caller that came from 3D has to pair a
// true result with Back3D().
bool ToPlanDatabase()
{
    API_WindowInfo info;
    std::memset(&info, 0, sizeof info);
    info.typeID = API_WindowType_FloorPlan;
    return ACAPI_Database('CDAT', &info) == NoError;
}

void Back3D(bool rebuild)
{
    API_WindowInfo info;
    std::memset(&info, 0, sizeof info);
    info.typeID = API_WindowType_3D;
    ACAPI_Database('CDAT', &info);
    if (rebuild)
        Rebuild();
}

void Rebuild()
{
    bool regenerate = true;
    ACAPI_Automate('RBLD', &regenerate, nullptr);
}

// The terrain is captured by reference, so body may still fill it in before the preview update
// uses it. When body fails, the update is not attempted.
CodeErrs StepWithVolumes(const std::function<bool()>& body, API_Element& terrain)
{
    return SiteSteps::StepOk([&] { return body() && gMain.MakeUpdPreview(terrain, nullptr); });
}

}  // namespace AreaTools
