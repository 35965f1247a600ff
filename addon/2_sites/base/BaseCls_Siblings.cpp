// The sibling parts of one site object: a road, sidewalk, railway, plateau or
// kind-19 object is three placed parts (cut, fill and result), a ditch two
// (result and cut). The user edits any one of them with the host's tools;
// these operations give the others the same settings, select only the
// result parts, and dissolve objects into stand-alone result parts.
#include "addon/2_sites/base/BaseCls.hpp"

#include <cstring>
#include <memory>

#include "addon/1_vocabulary/Layer.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "addon/2_sites/base/ObjectCopy.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Selection.hpp"
#include "framework/core/VF_UniString.hpp"

namespace {

// A placed part read from the project with its parameters and element ID,
// the memo disposed on every path.
struct Part {
    API_Element element{};
    API_ElementMemo memo{};
    bool read = false;
    ~Part()
    {
        if (read)
            ACAPI_DisposeElemMemoHdls(&memo);
    }
    bool Read(const API_Guid& guid)
    {
        std::memset(&element, 0, sizeof element);
        element.header.guid = guid;
        if (ACAPI_Element_Get(&element) != NoError)
            return false;
        read = ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars | APIMemoMask_ElemInfoString) == NoError;
        return read && memo.params != nullptr;
    }
    void SetInfoString(const VF_String& info)
    {
        delete memo.elemInfoString;
        memo.elemInfoString = new GS::UniString(VF_ToUniString(info));
    }
};

VF_String Text(const char* s) { return VF_String(s, VF_String::EncASCII); }

bool IsRole(const VF_String& role, const char* name) { return VF_String::Compare(role, 0, Text(name), 0, 0) == 0; }

bool Exists(const API_Guid& guid) { return ACAPI_Element_Filter(guid, 0); }

// Parameters that tell the parts of one object apart: never copied between them.
bool KeptByEach(const VF_String& name, bool ditch)
{
    static const char* const triple[] = {"IDresult", "IDcut", "IDfill", "IDterrain", "operatore"};
    static const char* const pair[] = {"IDresult", "IDcut", "IDterrain", "onlyCut", "onlyFloorPlan", "operatore"};
    auto kept = [&name](const auto& names) {
        for (const char* n : names)
            if (VF_String::Compare(name, 0, Text(n), 0, 0) == 0)
                return true;
        return false;
    };
    return ditch ? kept(pair) : kept(triple);
}

// Copies every parameter of the source but those kept by each part.
bool CopyParameters(Part& source, Part& target, bool ditch)
{
    VF_Params from(source.memo.params);
    VF_Params to(target.memo.params);
    for (long i = 0; i < from.count; ++i) {
        const VF_String name = from.GetParamName(i);
        if (KeptByEach(name, ditch))
            continue;
        if (!from.CopyParamTo(to, name, name, false, false))
            return false;
    }
    return true;
}

// Stores a sibling's parameters and element ID, then its shared settings.
bool StoreSibling(Part& sibling, API_Element& mask)
{
    GS::Array<API_Guid> guids;
    guids.Push(sibling.element.header.guid);
    API_Element none;
    std::memset(&none, 0, sizeof none);
    // A sibling that follows into a shape it has no body for fails the edit.
    const SiteSteps::BodiesKept bodies({sibling.element.header.guid});
    if (ACAPI_Element_ChangeParameters(guids, &sibling.element, &sibling.memo, &none) != NoError || !bodies.Kept())
        return false;
    return ACAPI_Element_Change(&sibling.element, &mask, nullptr, 0, true) == NoError;
}

// The kinds whose parts have roles: a cut or fill part of them is never
// left standing alone.
bool HasRoles(Entities kind)
{
    return kind == EntRoad || kind == EntDigging || kind == EntSideWalk || kind == EntBand19 ||
           kind == EntRailway || kind == EntDitch;
}

}  // namespace

bool BaseCls::CopyData(API_Elem_Head& head, Entities kind, bool fromPlan)
{
    Part e;
    if (!e.Read(head.guid))
        return false;
    VF_String role;
    {
        BaseIDLP lp(e.memo.params, kind);
        if (!lp.StrPar(role, BaseIDLP::kOperatore, 0))
            return false;
    }
    UserData record;
    if (!record.FromEntity(kind, e.element.header, fromPlan))
        return false;
    const API_Guid result = VF_General::StringToGuid(record.resultID);
    const API_Guid cut = VF_General::StringToGuid(record.cutID);
    const API_Guid fill = VF_General::StringToGuid(record.fillID);
    const bool isCut = IsRole(role, "cut"), isFill = IsRole(role, "fill");
    // The two siblings by the changed part's role: a cut part's are the result
    // and fill parts, a fill part's the result and cut parts, a result part's
    // the cut and fill parts.
    const API_Guid first = isCut || isFill ? result : cut;
    const API_Guid second = isFill ? cut : fill;
    if (first == APINULLGuid || second == APINULLGuid)
        return true;

    // A sibling deleted in the same user action leaves an object the
    // deletion handler takes apart: there is nothing to keep equal.
    if (!Exists(first) || !Exists(second))
        return true;
    Part s1, s2;
    if (!s1.Read(first) || !s2.Read(second))
        return false;
    API_Guid back1[3], back2[3];
    BaseIDLP lp;
    if (!lp.GetAttachEntities(s1.element, &back1[0], &back1[1], &back1[2], nullptr, kind, fromPlan) ||
        !lp.GetAttachEntities(s2.element, &back2[0], &back2[1], &back2[2], nullptr, kind, fromPlan))
        return false;
    VF_String info;
    if (!VF_Element::GetInfoString(e.element, info))
        return false;
    s1.SetInfoString(info);
    s2.SetInfoString(info);
    // Each sibling must name the changed part in the field of its role:
    // otherwise it belongs to another object and nothing changes.
    const int field = isCut ? 1 : isFill ? 2 : 0;
    if (!(back1[field] == head.guid) || !(back2[field] == head.guid))
        return true;

    VF_List<API_Element> all;
    all.AddData(e.element, -1);
    all.AddData(s1.element, -1);
    all.AddData(s2.element, -1);
    VF_List<LayerState> states;
    gLayer.SetVisibleUnlock(all, states, true);
    FillObject(e.element, s1.element, s2.element);
    bool ok = CopyParameters(e, s1, false) && CopyParameters(e, s2, false);
    if (ok) {
        API_Element mask;
        FillObjectMask(mask);
        ok = StoreSibling(s1, mask) && StoreSibling(s2, mask);
    }
    gLayer.SetState(states);
    if (ok)
        for (const Part* part : {&e, &s1, &s2})
            gPartsInLine.Note(part->element.header);
    return ok;
}

bool BaseCls::CopyDitchData(API_Elem_Head& head, Entities kind, bool fromPlan, short material)
{
    Part e;
    if (!e.Read(head.guid))
        return false;
    short onlyCut = 0;
    {
        BaseIDLP lp(e.memo.params, kind);
        if (!lp.ShrtPar(onlyCut, BaseIDLP::kOnlyCut, 0))
            return false;
    }
    UserData record;
    if (!record.FromEntity(kind, e.element.header, fromPlan))
        return false;
    const bool isResult = onlyCut == 0;
    const API_Guid partnerId = VF_General::StringToGuid(isResult ? record.cutID : record.resultID);
    if (partnerId == APINULLGuid || !Exists(partnerId))
        return true;
    Part p;
    if (!p.Read(partnerId))
        return false;
    API_Guid backResult{}, backCut{};
    BaseIDLP lp;
    if (!lp.GetAttachEntitiesDitch(p.element, &backResult, &backCut, kind, fromPlan))
        return false;
    VF_String info;
    if (!VF_Element::GetInfoString(e.element, info))
        return false;
    p.SetInfoString(info);
    if (!((isResult ? backResult : backCut) == head.guid))
        return true;

    VF_List<API_Element> both;
    both.AddData(e.element, -1);
    both.AddData(p.element, -1);
    VF_List<LayerState> states;
    gLayer.SetVisibleUnlock(both, states, true);
    FillObject(e.element, p.element);
    bool ok = CopyParameters(e, p, true);
    if (ok) {
        if (material != 0) {
            p.element.object.mat = material;
            p.element.object.useObjMat = true;
        }
        API_Element mask;
        FillObjectMaskDitch(mask);
        ok = StoreSibling(p, mask);
    }
    gLayer.SetState(states);
    if (ok)
        for (const Part* part : {&e, &p})
            gPartsInLine.Note(part->element.header);
    return ok;
}

bool BaseCls::Results(VF_List<API_Element>& parts, Entities kind)
{
    PlanSwitch plan(true);
    if (!plan.Ok())
        return false;
    if (ACAPI_Element_DeselectAll() != NoError || !GetAllObjs(parts, kind))
        return false;
    VF_List<LayerState> states;
    gLayer.SetVisibleUnlock(parts, states, true);
    bool ok = true;
    BaseIDLP lp(nullptr, kind);
    for (long i = 0; i < parts.GetCount();) {
        VF_String role;
        if (!lp.GetOperator(parts[i], role)) {
            ok = false;
            break;
        }
        if (IsRole(role, "result"))
            ++i;
        else
            parts.DeleteData(i);
    }
    // The object's result parts are left selected; a refusal fails the
    // gathering as a refused read does.
    ok = ok && parts.GetCount() > 0 && VF_Selection::Select(parts, true);
    gLayer.SetState(states);
    return ok;
}

namespace {

// Dissolves one part: a result part becomes a stand-alone part shown in plan,
// a cut or fill part goes; the part's terrain joins the list once.
bool UnlinkPart(API_Element& part, Entities kind, VF_List<API_Element>& terrains)
{
    BaseIDLP lp(nullptr, kind);
    VF_String role;
    API_Guid terrain{};
    if (!lp.GetOperator(part, role) || !lp.GetAttachTerrain(kind, part.header, terrain, false))
        return false;
    if (IsRole(role, "result") || !HasRoles(kind)) {
        if (!lp.UnlinkAttachEntities(part, kind) || !lp.SetShow2D(part, 1))
            return false;
    } else {
        GS::Array<API_Guid> guids;
        guids.Push(part.header.guid);
        if (ACAPI_Element_Delete(guids) != NoError)
            return false;
    }
    if (terrain == APINULLGuid)
        return true;
    for (long i = 0; i < terrains.GetCount(); ++i)
        if (terrains[i].header.guid == terrain)
            return true;
    API_Element mesh;
    std::memset(&mesh, 0, sizeof mesh);
    mesh.header.guid = terrain;
    if (ACAPI_Element_Get(&mesh) != NoError)
        return false;
    terrains.AddData(mesh, -1);
    return true;
}

}  // namespace

bool BaseCls::Unlink(VF_List<API_Element>& parts, Entities kind, VF_List<API_Element>& terrains)
{
    for (long i = 0; i < parts.GetCount(); ++i)
        if (!UnlinkPart(parts[i], kind, terrains))
            return false;
    return true;
}

bool BaseCls::Unlink(VF_List<ElemData>& parts, VF_List<API_Element>& terrains)
{
    for (long i = 0; i < parts.GetCount(); ++i)
        if (!UnlinkPart(parts[i].element, parts[i].kind, terrains))
            return false;
    return true;
}
