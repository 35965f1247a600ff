#include "addon/2_sites/terrain/TerrainNotify.hpp"

#include <cstring>

#include "addon/1_vocabulary/Layer.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"

namespace {

// The kinds of object a terrain's deletion takes along, in the order they are collected.
constexpr Entities kDeleteRow[] = {EntRoad,   EntDigging,  EntBand19, EntSideWalk, EntPaint,    EntContourLine,
                                   EntBuilding, EntWall,   EntObstacle, EntBasin,  EntGradient};

}  // namespace

bool TerrainNotifyCls::DeleteCmd()
{
    PlanSwitch plan(true);
    if (!plan.Ok())
        return false;
    VF_List<API_Element> meshes;
    if (!gMain.GetEntities(EntTerrain, API_ElemType_Mesh, false, meshes))
        return false;
    VF_List<ElemData> objects;
    for (Entities kind : kDeleteRow) {
        VF_List<ElemData> ofKind;
        if (!gMain.GetEntities(kind, API_ElemType_Object, false, ofKind))
            return false;
        objects.InsertData(ofKind, objects.GetCount());
    }
    if (objects.GetCount() == 0)
        return true;
    VF_List<API_Element> elements;
    for (long i = 0; i < objects.GetCount(); ++i)
        elements.AddData(objects[i].element, -1);
    VF_List<LayerState> states;
    gLayer.SetVisibleUnlock(elements, states, true);

    bool ok = true;
    GS::Array<API_Guid> doomed;
    for (long i = 0; i < objects.GetCount(); ++i) {
        BaseIDLP lp(nullptr, objects[i].kind);
        API_Guid terrain{};
        if (!lp.GetAttachTerrain(objects[i].kind, objects[i].element.header, terrain, false)) {
            ok = false;
            break;
        }
        // A copy made stand-alone names no terrain: it belongs to none and
        // no terrain's deletion can take it.
        if (terrain == APINULLGuid)
            continue;
        bool standing = false;
        for (long m = 0; m < meshes.GetCount() && !standing; ++m)
            standing = meshes[m].header.guid == terrain;
        if (!standing)
            doomed.Push(objects[i].element.header.guid);
    }
    if (doomed.GetSize() > 0)
        ACAPI_Element_Delete(doomed);
    gLayer.SetState(states);
    return ok;
}

void InstallTerrainNotify()
{
    gNotifyHandlers[SlotTerrain] = [](API_ElementDBEventID event, VF_List<API_Elem_Head>&, Notify&) {
        return event != APINotifyElement_Delete || TerrainNotifyCls().DeleteCmd();
    };
}
