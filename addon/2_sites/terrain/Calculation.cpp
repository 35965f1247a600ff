/*
 * Measures how much each linked object cuts from or adds to a terrain mesh. Compute gathers the
 * objects by kind, then in one undoable step drops dead links, records the live ones in time
 * order, rebuilds them on a copy of the mesh and limits the copy to the terrain's outline.
 * VolumesFrom19 then takes the links off the copy, newest first, and books each change in volume.
 * The steps share operators, links and terrainCopy, so their order is fixed. The copy and the
 * cutter are deleted before the step ends, and the results go to the contour object last.
 */
#include "addon/2_sites/terrain/Calculation.hpp"

#include "addon/1_vocabulary/Main.hpp"
#include "addon/2_sites/base/BaseIDLP.hpp"
#include "addon/2_sites/terrain/SelectedSegms.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "host/api/Selectors.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/geometry/Mesh.hpp"
#include "host/api/Api3D.hpp"

#include <algorithm>
#include <cstring>

namespace {

// The operator query may answer with this code without the calculation failing; RemoveOpers and
// Compute both accept it beside NoError.
constexpr GSErrCode kGeneralError = static_cast<GSErrCode>(0x81060001);

// Whether a link adds to the terrain (a fill part) rather than takes from it.
bool IsFill(API_SolidOperationID op) { return op == APISolid_Add; }

}  // namespace

CalculationData::CalculationData()
    : operatorGuid{}, linkTime(0), linkSubTime(0), operation{}, linkFlags(0), element{}, role(0)
{
}

bool CalculationData::Before(const CalculationData& a, const CalculationData& b)
{
    if (a.linkTime != b.linkTime)
        return a.linkTime < b.linkTime;
    return a.linkSubTime < b.linkSubTime;
}

CalculationCls::CalculationCls() { std::memset(&terrainCopy, 0, sizeof terrainCopy); }
CalculationCls::~CalculationCls() = default;

// Takes off the terrain the links whose operator element no longer exists, then reads the list
// again so that operators matches the terrain. When nothing was removed, the list Compute read
// still stands.
bool CalculationCls::RemoveOpers()
{
    bool removed = false;
    for (GS::USize i = 0; i < operators.GetSize(); ++i) {
        API_Guid g = operators[i];
        if (g == APINULLGuid || ElementExist(g))
            continue;
        ACAPI_Element_SolidLink_Remove(terrain.header.guid, g);
        removed = true;
    }
    if (!removed)
        return true;
    operators.Clear();
    const GSErrCode err = ACAPI_Element_SolidLink_GetOperators(terrain.header.guid, &operators);
    return err == NoError || err == kGeneralError;
}

void CalculationCls::StoreOpers(VF_List<API_Element>& plateaus, VF_List<API_Element>& roads,
                                VF_List<API_Element>& sidewalks, VF_List<API_Element>& railways,
                                VF_List<API_Element>& ditches)
{
    struct Kind {
        VF_List<API_Element>* list;
        std::int16_t role;
        Entities kind;
    };
    // Roles are the values listed at CalculationData::role, not places in this table: ditches
    // stand third but have role 5.
    const Kind kinds[] = {{&plateaus, 1, EntDigging}, {&roads, 2, EntRoad}, {&ditches, 5, EntDitch},
                          {&sidewalks, 3, EntSideWalk}, {&railways, 4, EntRailway}};
    for (GS::USize i = 0; i < operators.GetSize(); ++i) {
        if (operators[i] == APINULLGuid)
            continue;
        CalculationData d;
        d.operatorGuid = operators[i];
        ACAPI_Element_SolidLink_GetTime(terrain.header.guid, d.operatorGuid, &d.linkTime, &d.linkSubTime);
        ACAPI_Element_SolidLink_GetOperation(terrain.header.guid, d.operatorGuid, &d.operation);
        ACAPI_Element_SolidLink_GetFlags(terrain.header.guid, d.operatorGuid, &d.linkFlags);
        for (const Kind& k : kinds) {
            for (long e = 0; e < k.list->GetCount() && d.role == 0; ++e)
                if ((*k.list)[e].header.guid == d.operatorGuid) {
                    d.role = k.role;
                    d.element = (*k.list)[e];
                    BaseIDLP lp;
                    lp.kind = k.kind;
                    if (!lp.GetOperator(d.element, d.operatorText))
                        d.operatorText = VF_String();
                }
            if (d.role != 0)
                break;
        }
        // An operator found in none of the lists is kept with role 0: CopyTerrain must link it
        // too, or the copy would differ in shape from the terrain.
        links.push_back(d);
    }
    OrderOpers();
}

// A stable sort keeps links of equal time and sub-time in the order the operator list gave them.
void CalculationCls::OrderOpers() { std::stable_sort(links.begin(), links.end(), CalculationData::Before); }

// Copies the mesh and links the copy to the same operators, oldest first, with their operations
// and flags. copied turns true as soon as the copy exists, so that Compute deletes it even when a
// later link fails.
bool CalculationCls::CopyTerrain(bool& copied)
{
    copied = false;
    terrainCopy = terrain;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    if (ACAPI_Element_GetMemo(terrain.header.guid, &memo, APIMemoMask_All) != NoError) {
        ACAPI_DisposeElemMemoHdls(&memo);
        return false;
    }
    const bool made = VF_Element::Create(terrainCopy, &memo, true) == NoError;
    if (!made)
        return false;
    copied = true;
    for (const CalculationData& d : links)
        if (d.operatorGuid != APINULLGuid &&
            ACAPI_Element_SolidLink_Create(terrainCopy.header.guid, d.operatorGuid, d.operation, d.linkFlags) != NoError)
            return false;
    return true;
}

bool CalculationCls::MeshVolume(double& volume)
{
    API_QuantityPar par;
    std::memset(&par, 0, sizeof par);
    par.minOpeningSize = 1e-5;
    API_ElementQuantity quantity;
    std::memset(&quantity, 0, sizeof quantity);
    API_Quantities quantities;
    std::memset(&quantities, 0, sizeof quantities);
    quantities.elements = &quantity;
    API_QuantitiesMask mask;
    std::memset(&mask, 0, sizeof mask);
    // Only the mesh volume is asked for; the rest of the mask stays zero.
    std::memset(&mask.elements.mesh.volume, 0xFF, sizeof mask.elements.mesh.volume);
    if (ACAPI_Element_GetQuantities(terrainCopy.header.guid, &par, &quantities, &mask) != NoError)
        return false;
    volume = quantity.mesh.volume;
    return true;
}

// Removes the copy's links one at a time and reads each object's share from the volume before and
// after. The changes are signed: if 1000 falls to 940 when a fill link goes, fillVolume is 60; if
// it then rises to 990 when the cut link goes, cutVolume is -50, and netVolume is 1000 - 990 = 10.
bool CalculationCls::VolumesFrom19()
{
    std::reverse(links.begin(), links.end());
    const VF_String terrainId = VF_Element::GetInfoString(terrain);
    std::size_t at = 0;
    // A volume the host cannot measure fails the whole calculation: taken as
    // zero it would be written as a cut or fill that never was.
    while (at < links.size()) {
        CalculationData& first = links[at];
        if (first.role == 0) {
            // A link of no known kind gets no result, but still has to come off in its turn, so
            // that the next object's starting volume is taken without it.
            if (ACAPI_Element_SolidLink_Remove(terrainCopy.header.guid, first.operatorGuid) != NoError)
                return false;
            ++at;
            continue;
        }
        CalculationVolume result;
        result.objectName = VF_Element::GetInfoString(first.element);
        result.SetTerrainId(terrainId);
        // Each link's change goes to the side its operation says: an addition
        // is fill, a subtraction is cut, whichever order the links came in
        // and however many the group holds (a work with a cut part only
        // reports its cut as cut, not as fill).
        auto take = [&](CalculationData& link, double before, double& after) {
            if (ACAPI_Element_SolidLink_Remove(terrainCopy.header.guid, link.operatorGuid) != NoError)
                return false;
            if (!MeshVolume(after))
                return false;
            (IsFill(link.operation) ? result.fillVolume : result.cutVolume) += before - after;
            return true;
        };
        double v0 = 0, v1 = 0, v2 = 0;
        if (!MeshVolume(v0))
            return false;
        API_SolidOperationID keyOperation{};
        if (ACAPI_Element_SolidLink_GetOperation(terrainCopy.header.guid, first.operatorGuid, &keyOperation) != NoError)
            return false;
        // take chooses the side by link.operation, so the operation read from the copy's link is
        // stored before it is called.
        first.operation = keyOperation;
        const std::int32_t keyPart = first.element.object.libInd;
        ++at;
        if (!take(first, v0, v1))
            return false;
        // Without a second link the net change is that of the first alone.
        v2 = v1;
        if (at < links.size()) {
            CalculationData& second = links[at];
            API_SolidOperationID op{};
            // The next link joins this object's result only if it has a known kind, a different
            // operation and the same library part. An add and a subtract of one part give one
            // result; two subtracts give two.
            if (second.role != 0 &&
                ACAPI_Element_SolidLink_GetOperation(terrainCopy.header.guid, second.operatorGuid, &op) == NoError &&
                op != keyOperation && second.element.object.libInd == keyPart) {
                second.operation = op;
                ++at;
                if (!take(second, v1, v2))
                    return false;
            }
        }
        result.netVolume = v0 - v2;
        volumes.AddData(result, -1);
    }
    links.clear();
    return true;
}

CodeErrs CalculationCls::Compute(API_Element& mesh)
{
    if (!gMain.SwitchToPlan(false))
        return static_cast<CodeErrs>(42);
    terrain = mesh;
    VF_List<API_Element> plateaus, roads, ditches, sidewalks, railways;
    if (!gMain.GetEntities(EntDigging, API_ElemType_Object, false, plateaus) ||
        !gMain.GetEntities(EntRoad, API_ElemType_Object, false, roads) ||
        !gMain.GetEntities(EntDitch, API_ElemType_Object, false, ditches) ||
        !gMain.GetEntities(EntSideWalk, API_ElemType_Object, false, sidewalks) ||
        !gMain.GetEntities(EntRailway, API_ElemType_Object, false, railways))
        return static_cast<CodeErrs>(41);
    const GSErrCode err = ACAPI_Element_SolidLink_GetOperators(terrain.header.guid, &operators);
    if (err != NoError && err != kGeneralError)
        return static_cast<CodeErrs>(41);
    bool failed = false;
    TerrainCommon::Undoable([&] {
        bool copied = false;
        API_Element outside{};
        bool cutter = false;
        failed = !RemoveOpers();
        if (!failed) {
            StoreOpers(plateaus, roads, sidewalks, railways, ditches);
            failed = !CopyTerrain(copied);
            // A work that reaches past the terrain's outline stands on no
            // ground there: its part outside is neither cut nor fill. The
            // copy is measured inside the outline only, everything around it
            // taken away last, after every work's link.
            if (!failed) {
                // The cutter is linked to the copy but never entered in links, so VolumesFrom19
                // leaves it in place and every measurement is confined to the outline.
                cutter = Mesh::CreateOutsideCutter(terrainCopy, outside);
                failed = !cutter || ACAPI_Element_SolidLink_Create(terrainCopy.header.guid, outside.header.guid,
                                                                   APISolid_Subtract, 0) != NoError;
            }
            failed = failed || !VolumesFrom19();
        }
        GS::Array<API_Guid> made;
        // copied and cutter tell which temporary elements exist, so whatever was made is deleted,
        // after a failure halfway too.
        if (copied)
            made.Push(terrainCopy.header.guid);
        if (cutter)
            made.Push(outside.header.guid);
        if (!made.IsEmpty() && ACAPI_Element_Delete(made) != NoError)
            failed = true;
        // A failure takes the whole step back: the terrain's operators that
        // were taken off for the measuring go back on.
        return failed ? APIERR_GENERAL : NoError;
    });
    if (failed)
        return static_cast<CodeErrs>(41);
    // Volumes that never reach the contour object are a failed calculation:
    // the user would get neither a table nor a word.
    if (!gMain.MakeUpdPreview(terrain, &volumes))
        return static_cast<CodeErrs>(41);
    return kErrNone;
}
