#include "addon/2_sites/base/DRSWNotify.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "addon/1_vocabulary/Layer.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/types/ApiSolidLink.hpp"

namespace {

constexpr GSErrCode kNoOperators = static_cast<GSErrCode>(0x81060001);
constexpr double kSame = 1e-7;

VF_String Text(const char* s) { return VF_String(s, VF_String::EncASCII); }

bool IsRole(const VF_String& role, const char* name) { return VF_String::Compare(role, 0, Text(name), 0, 0) == 0; }

// The two siblings of a triple part by its role.
void Siblings(const VF_String& role, const API_Guid& result, const API_Guid& cut, const API_Guid& fill,
              API_Guid& first, API_Guid& second)
{
    if (IsRole(role, "cut")) {
        first = result;
        second = fill;
    } else if (IsRole(role, "fill")) {
        first = result;
        second = cut;
    } else {
        first = cut;
        second = fill;
    }
}

// Whether the element's own user data is a record of the kind.
bool OfKind(Entities kind, const API_Elem_Head& head)
{
    API_UserData record;
    std::memset(&record, 0, sizeof record);
    if (ACAPI_Element_GetUserData(&head, &record) != NoError)
        return false;
    UserData ud;
    const bool is = ud.IsEntity(kind, record);
    if (record.dataHdl != nullptr)
        BMKillHandle(record.dataHdl);
    return is;
}

long Find(VF_List<API_Element>& list, const API_Guid& guid)
{
    for (long i = 0; i < list.GetCount(); ++i)
        if (list[i].header.guid == guid)
            return i;
    return -1;
}

bool DeleteOne(const API_Guid& guid)
{
    GS::Array<API_Guid> guids;
    guids.Push(guid);
    return ACAPI_Element_Delete(guids) == NoError;
}

// A plateau's level; the plateau adapter lives with the area objects above
// this layer, so the parameter is read by its name here.
bool PlateauLevel(API_Element& element, double& level)
{
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(element.header.guid, &memo, APIMemoMask_AddPars) != NoError)
        return false;
    BaseIDLP lp(memo.params, EntDigging);
    VF_String name = Text("livello");
    const bool ok = lp.DblParName(level, name, 0);
    lp.params.SetHandle(nullptr);
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok;
}

}  // namespace

bool DRSWNotifyCls::EditChangeCmd(VF_List<API_Elem_Head>& heads)
{
    bool any = false;
    for (long i = 0; i < heads.GetCount() && !any; ++i)
        any = !gPartsInLine.Holds(heads[i]);
    if (!any)
        return true;
    PlanSwitch plan(true);
    if (!plan.Ok())
        return false;
    BaseCls base;
    BaseIDLP lp(nullptr, kind_);
    for (long i = 0; i < heads.GetCount(); ++i) {
        if (gPartsInLine.Holds(heads[i]))
            continue;
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = heads[i].guid;
        if (ACAPI_Element_Get(&element) != NoError)
            return false;
        if (!OfKind(kind_, element.header))
            continue;
        if (kind_ == EntDitch) {
            API_Guid result{}, cut{};
            if (!lp.GetAttachEntitiesDitch(element, &result, &cut, EntDitch, false) || result == APINULLGuid ||
                cut == APINULLGuid)
                continue;
            if (!base.CopyDitchData(element.header, EntDitch, false, 0))
                return false;
            continue;
        }
        API_Guid result{}, cut{}, fill{}, first{}, second{};
        VF_String role;
        if (!lp.GetAttachEntities(element, &result, &cut, &fill, &role, kind_, false))
            continue;
        Siblings(role, result, cut, fill, first, second);
        if (first == APINULLGuid || second == APINULLGuid)
            continue;
        if (!base.CopyData(element.header, kind_, false))
            return false;
    }
    return true;
}

bool DRSWNotifyCls::CopyCmd(VF_List<API_Elem_Head>& heads)
{
    if (heads.GetCount() == 0)
        return true;
    PlanSwitch plan(true);
    if (!plan.Ok())
        return false;
    BaseIDLP lp(nullptr, kind_);
    GS::Array<API_Guid> doomed;
    for (long i = 0; i < heads.GetCount(); ++i) {
        if (!ACAPI_Element_Filter(heads[i].guid, APIFilt_IsEditable))
            continue;
        API_Element element;
        std::memset(&element, 0, sizeof element);
        element.header.guid = heads[i].guid;
        if (ACAPI_Element_Get(&element) != NoError || !OfKind(kind_, element.header))
            continue;
        VF_String role;
        if (!lp.GetOperator(element, role))
            return false;
        if (IsRole(role, "result")) {
            ACAPI_Element_AttachObserver(element.header.guid, 0);
            if (!lp.UnlinkAttachEntities(element, kind_))
                return false;
        } else {
            doomed.Push(element.header.guid);
        }
    }
    if (doomed.GetSize() > 0)
        ACAPI_Element_Delete(doomed);
    return true;
}

bool DRSWNotifyCls::DeleteCmd()
{
    PlanSwitch plan(true);
    if (!plan.Ok())
        return false;
    VF_List<API_Element> parts;
    if (!gMain.GetEntities(kind_, API_ElemType_Object, false, parts))
        return false;
    if (parts.GetCount() == 0)
        return true;
    VF_List<LayerState> states;
    gLayer.SetVisibleUnlock(parts, states, true);
    BaseIDLP lp(nullptr, kind_);
    bool ok = true;
    for (long i = 0; i < parts.GetCount() && ok;) {
        API_Element& o = parts[i];
        API_Guid a{}, b{};
        if (kind_ == EntDitch) {
            if (!lp.GetAttachEntitiesDitch(o, &a, &b, EntDitch, false) || a == APINULLGuid || b == APINULLGuid) {
                ++i;
                continue;
            }
        } else {
            API_Guid result{}, cut{}, fill{};
            VF_String role;
            if (!lp.GetAttachEntities(o, &result, &cut, &fill, &role, kind_, false)) {
                ++i;
                continue;
            }
            Siblings(role, result, cut, fill, a, b);
            if (a == APINULLGuid || b == APINULLGuid) {
                ++i;
                continue;
            }
        }
        const long ia = Find(parts, a), ib = Find(parts, b);
        if (ia >= 0 && ib >= 0) {
            ++i;
            continue;
        }
        if (kind_ == EntDitch) {
            // The pair names the part itself: the one still here loses its partner.
            const long here = ia >= 0 ? ia : ib;
            if (here < 0) {
                ++i;
                continue;
            }
            if (!DeleteOne(parts[here].header.guid)) {
                ok = false;
                break;
            }
            parts.DeleteData(here);
            continue;
        }
        const API_Guid self = o.header.guid;
        if (!DeleteOne(self)) {
            ok = false;
            break;
        }
        parts.DeleteData(i);
        const long left = Find(parts, ia >= 0 ? a : b);
        if (left >= 0 && (ia >= 0 || ib >= 0)) {
            if (!DeleteOne(parts[left].header.guid)) {
                ok = false;
                break;
            }
            parts.DeleteData(left);
        }
    }
    if (ok)
        ok = DeleteCmdUpdSkirt(parts);
    gLayer.SetState(states);
    return ok;
}

bool DRSWNotifyCls::DeleteCmdUpdSkirt(VF_List<API_Element>& remaining)
{
    if (kind_ != EntDigging && kind_ != EntBand19)
        return true;
    VF_List<API_Element> meshes;
    if (!gMain.GetEntities(EntTerrain, API_ElemType_Mesh, false, meshes))
        return false;
    for (long m = 0; m < meshes.GetCount(); ++m) {
        API_Element& mesh = meshes[m];
        GS::Array<API_Guid> operators;
        const GSErrCode err = ACAPI_Element_SolidLink_GetOperators(mesh.header.guid, &operators);
        if (err != NoError && err != kNoOperators)
            return false;
        // A terrain without operators has nothing to update; the meshes after
        // it still have theirs.
        if (operators.GetSize() == 0)
            continue;
        // Only levels of 0 or below take part, the lowest of them wins, and
        // with none the derivation gives 0.
        double derived = 0.0;
        for (GS::USize k = 0; k < operators.GetSize(); ++k) {
            if (operators[k] == APINULLGuid)
                continue;
            const long at = Find(remaining, operators[k]);
            if (at < 0)
                continue;
            double level = 0.0;
            if (!PlateauLevel(remaining[at], level))
                return false;
            if (level <= 0.0 && level < derived)
                derived = level;
        }
        // The terrain's own body must keep reaching below its lowest point:
        // a derived skirt that would not is deepened to what the terrain
        // needs, so that removing a plateau never leaves a flat or inverted
        // terrain body.
        // The skirt never rises: the fill parts already placed reach down
        // to the terrain's bottom as it was when they were placed, and a
        // bottom risen above them would add their lower ends as earth under
        // the terrain, so volumes would depend on the order of placement.
        API_Element updated = mesh;
        updated.mesh.skirtLevel = std::max(derived, mesh.mesh.skirtLevel);
        bool deepened = false;
        if (!Mesh::CheckSkirtLevel(updated, nullptr, deepened))
            return false;
        if (std::fabs(updated.mesh.skirtLevel - mesh.mesh.skirtLevel) < kSame)
            continue;
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        API_ELEM_MASK_SET(mask, mesh, skirtLevel);
        GS::Array<API_Guid> guids;
        guids.Push(mesh.header.guid);
        // A skirt left as it was would keep a bottom the plateaus left no
        // longer match: the user is told, as for any site that cannot follow.
        if (ACAPI_Element_ChangeParameters(guids, &updated, nullptr, &mask) != NoError)
            return false;
    }
    return true;
}

void InstallBandNotify()
{
    struct Slot {
        NotifySlot slot;
        Entities kind;
    };
    static const Slot kSlots[] = {{SlotRoad, EntRoad},         {SlotRailway, EntRailway}, {SlotDitch, EntDitch},
                                  {SlotDigging, EntDigging},   {SlotBand19, EntBand19},   {SlotSideWalk, EntSideWalk}};
    for (const Slot& s : kSlots) {
        const Entities kind = s.kind;
        gNotifyHandlers[s.slot] = [kind](API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, Notify&) {
            DRSWNotifyCls handler(kind);
            switch (event) {
            case APINotifyElement_New:
            case APINotifyElement_Copy: return handler.CopyCmd(heads);
            case APINotifyElement_Change:
            case APINotifyElement_Edit: return handler.EditChangeCmd(heads);
            case APINotifyElement_Delete: return handler.DeleteCmd();
            default: return true;
            }
        };
    }
}
