// The settings store's element queries: the add-on's elements among the
// selection or in the project, the object tool's defaults, the current window.
#include "addon/1_vocabulary/EntityScan.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/PlanSwitch.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Selection.hpp"
#include "host/api/Selectors.hpp"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// A record written into a slot the list already holds (zero-filled).
void Put(API_Element& slot, const API_Element& e, Entities) { std::memcpy(&slot, &e, sizeof slot); }
void Put(API_Elem_Head& slot, const API_Element& e, Entities) { std::memcpy(&slot, &e.header, sizeof slot); }
void Put(ElemData& slot, const API_Element& e, Entities kind)
{
    std::memcpy(&slot.element, &e, sizeof slot.element);
    slot.kind = kind;
}

template <class List>
bool Selected(Entities kind, API_ElemTypeID type, bool onlyEditable, bool planFrom3D, List& out)
{
    VF_List<API_Element> selected;
    if (!VF_Selection::GetSelected(selected, true, type, onlyEditable, planFrom3D, -1))
        return false;
    // Sized once for every selected element and cut to those kept: the list
    // holds its elements in one exactly sized handle, and growing it by one
    // per element moved the whole handle each time. A list the host memory
    // cannot hold is left empty, as one that failed to grow always was.
    const long base = out.GetCount();
    const long wanted = base + selected.GetCount();
    out.SetSize(wanted, true);
    if (out.GetCount() != wanted)
        return true;
    long used = base;
    // A selected element whose record the host would not give fails the
    // query: dropped, it would leave the command with less than the user chose.
    UserData ud;
    for (long i = 0; i < selected.GetCount(); ++i) {
        const UserData::EntityRead read = ud.ReadEntity(kind, selected[i].header, planFrom3D);
        if (read == UserData::EntityRead::Unread) {
            out.SetSize(base, true);
            return false;
        }
        if (read == UserData::EntityRead::Yes)
            Put(out[used++], selected[i], kind);
    }
    out.SetSize(used, true);
    return true;
}

template <class List>
bool InProject(Entities kind, API_ElemTypeID type, bool planFrom3D, List& out)
{
    PlanSwitch plan(planFrom3D);
    if (!plan.Ok())
        return false;
    // The list sized once for every element of the type and cut to those
    // kept at the end: it holds its elements in one exactly sized handle, and
    // growing it by one per element moved the whole handle each time, which
    // made a scan of a million elements take minutes.
    const long base = out.GetCount();
    long used = base;
    bool sized = false;
    const bool read = ForEachElementWithUserData(
        type,
        [&](API_Element& e, const API_UserData& record) {
            if (!sized)
                return false;
            if (UserData::IsKind(kind, record))
                Put(out[used++], e, kind);
            return true;
        },
        0,
        [&](std::size_t listed) {
            const long wanted = base + static_cast<long>(std::min<std::size_t>(listed, LONG_MAX / 2));
            out.SetSize(wanted, true);
            sized = out.GetCount() == wanted;
        });
    // A list the host memory could not hold, or the host would not give
    // whole, is a failure, not an empty answer.
    if (!sized || !read)
        return false;
    out.SetSize(used, true);
    return true;
}

bool SwitchWindow(API_WindowTypeID kind, bool deselect)
{
    // A window the host will not tell fails the switch: switching blind
    // would clear the selection of a command that was in the right window.
    API_WindowTypeID current = API_WindowType_None;
    if (VF_Database::WindowType(current) != NoError)
        return false;
    if (current == kind)
        return true;
    API_WindowInfo info;
    std::memset(&info, 0, sizeof info);
    info.typeID = kind;
    if (ACAPI_Automate('CHWD', &info) != NoError)
        return false;
    if (deselect)
        ACAPI_Element_DeselectAll();
    return true;
}

}  // namespace

bool Main::SelectedEntities(Entities kind, API_ElemTypeID type, bool onlyEditable, bool planFrom3D,
                            VF_List<API_Element>& out, bool)
{
    return Selected(kind, type, onlyEditable, planFrom3D, out);
}
bool Main::SelectedEntities(Entities kind, API_ElemTypeID type, bool onlyEditable, bool planFrom3D,
                            VF_List<API_Elem_Head>& out, bool)
{
    return Selected(kind, type, onlyEditable, planFrom3D, out);
}
bool Main::SelectedEntities(Entities kind, API_ElemTypeID type, bool onlyEditable, bool planFrom3D,
                            VF_List<ElemData>& out, bool)
{
    return Selected(kind, type, onlyEditable, planFrom3D, out);
}

bool Main::GetEntities(Entities kind, API_ElemTypeID type, bool planFrom3D, VF_List<API_Element>& out)
{
    return InProject(kind, type, planFrom3D, out);
}
bool Main::GetEntities(Entities kind, API_ElemTypeID type, bool planFrom3D, VF_List<API_Elem_Head>& out)
{
    return InProject(kind, type, planFrom3D, out);
}
bool Main::GetEntities(Entities kind, API_ElemTypeID type, bool planFrom3D, VF_List<ElemData>& out)
{
    return InProject(kind, type, planFrom3D, out);
}

bool Main::SelectedPaints(bool onlyEditable, bool planFrom3D, long libIndex, VF_List<API_Element>& out, bool)
{
    VF_List<API_Element> selected;
    if (!VF_Selection::GetSelected(selected, true, API_ElemType_Object, onlyEditable, planFrom3D, -1))
        return false;
    UserData ud;
    for (long i = 0; i < selected.GetCount(); ++i)
        if (selected[i].object.libInd == libIndex && !ud.IsEntity(EntPaint, selected[i].header, planFrom3D))
            out.AddData(selected[i], -1);
    return true;
}

bool Main::GetActiveObject(API_Element& element, API_ElementMemo& memo)
{
    API_ToolBoxItem saved;
    std::memset(&saved, 0, sizeof saved);
    if (ACAPI_Environment('GTBX', &saved) != NoError)
        return false;
    const bool change = saved.typeID != API_ElemType_Object;
    if (change) {
        API_ToolBoxItem object;
        std::memset(&object, 0, sizeof object);
        object.typeID = API_ElemType_Object;
        if (ACAPI_Environment('STBX', &object) != NoError)
            return false;
    }
    std::memset(&element, 0, sizeof element);
    std::memset(&memo, 0, sizeof memo);
    element.header.typeID = API_ElemType_Object;
    element.header.variationID = API_VariationGeneric;
    const bool ok = ACAPI_Element_GetDefaults(&element, &memo) == NoError;
    if (change)
        ACAPI_Environment('STBX', &saved);
    return ok;
}

bool Main::RestoreActiveObject(API_Element& element, API_ElementMemo& memo)
{
    API_Element mask;
    API_ELEM_MASK_SETFULL(mask);
    bool ok = false;
    API_ToolBoxItem saved;
    std::memset(&saved, 0, sizeof saved);
    if (ACAPI_Environment('GTBX', &saved) == NoError) {
        if (saved.typeID == API_ElemType_Object) {
            ok = ACAPI_Element_ChangeDefaults(&element, &memo, &mask) == NoError;
        } else {
            API_ToolBoxItem object;
            std::memset(&object, 0, sizeof object);
            object.typeID = API_ElemType_Object;
            if (ACAPI_Environment('STBX', &object) == NoError) {
                ok = ACAPI_Element_ChangeDefaults(&element, &memo, &mask) == NoError;
                ACAPI_Environment('STBX', &saved);
            }
        }
    }
    // The caller's defaults are put back whatever happened: the memo is ours now.
    ACAPI_DisposeElemMemoHdls(&memo);
    return ok;
}

bool Main::SwitchToPlan(bool deselect) { return SwitchWindow(API_WindowType_FloorPlan, deselect); }

bool Main::SwitchTo3D(bool deselect) { return SwitchWindow(API_WindowType_3D, deselect); }

void Main::AttachObserverEntities()
{
    const auto attachWhen = [&](API_ElemTypeID type, std::initializer_list<Entities> kinds) {
        ForEachElementWithUserData(type, [&](API_Element& e, const API_UserData& record) {
            for (Entities kind : kinds) {
                if (UserData::IsKind(kind, record)) {
                    ACAPI_Element_AttachObserver(e.header.guid, 0);
                    break;
                }
            }
            return true;
        });
    };
    attachWhen(API_ElemType_Hotspot, {EntPoint});
    attachWhen(API_ElemType_Line, {EntConstraint});
    attachWhen(API_ElemType_Mesh, {EntTerrain});
    // Sections, ditches, curbs and gradient arrows are included, or they would
    // stop following their edits after a project is opened again.
    attachWhen(API_ElemType_Object,
               {EntRoad, EntDigging, EntContourLine, EntPaint, EntWall, EntBuilding, EntSideWalk, EntLevelMarker,
                EntPointMarker, EntObstacle, EntSlopeRange, EntBridge, EntBasin, EntBand19, EntRailway, EntSection,
                EntDitch, EntCurb, EntGradient});
}
