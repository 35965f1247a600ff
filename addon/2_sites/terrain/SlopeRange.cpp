/*
 * Places slope maps on terrains, edits the settings of placed maps and refreshes a map's faces
 * from its terrain. Settings travel from the dialog into srData and from there, through
 * SlopeRangeLP, into the parameter handle of an element memo that the host stores with the object.
 * Placing writes settings and faces, editing writes settings alone, and following a terrain writes
 * faces alone. The part's index is shared in this file, so FindPart has to succeed before
 * CreateObj runs. A map finds its terrain again by the GUID text kept in its user data.
 */
#include "addon/2_sites/terrain/SlopeRange.hpp"

#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/SlopeDlg.hpp"
#include "addon/2_sites/terrain/SlopeRangeLP.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiDatabase.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/geometry/Mesh.hpp"

#include <cstring>

namespace {

// Library index of the part, -1 until FindPart succeeds; a failed lookup leaves the previous value
// in place.
long sSlLPIdx = -1;

bool FindPart()
{
    long index = -1;
    if (!VF_General::GetLPIdxFullLib(VF_String("ZR_SLOPE_RANGE", VF_String::EncASCII), index, true, VF_String(),
                                     API_LibTypeObject))
        return false;
    sSlLPIdx = index;
    return true;
}

// Owns the parameters read from a placed element and disposes of them at scope end, so the early
// returns of its users need no cleanup. It must not be copied, as both copies would dispose of the
// same handles.
struct ParamsMemo {
    API_ElementMemo memo;
    bool ok = false;
    explicit ParamsMemo(const API_Guid& guid)
    {
        // Zeroed before the read because the destructor runs even when GetMemo fails, and must
        // then find null handles.
        std::memset(&memo, 0, sizeof memo);
        ok = ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars) == NoError && memo.params != nullptr;
    }
    ~ParamsMemo() { ACAPI_DisposeElemMemoHdls(&memo); }
};

}  // namespace

SlopeRangeCls::SlopeRangeCls() { srData.Default(); }
SlopeRangeCls::~SlopeRangeCls() = default;

// Returns true when the caller should stop: the dialog was neither confirmed nor left by its extra
// button. The change flags are taken over on confirmation only, which is what EditUpdSettings
// later goes by.
bool SlopeRangeCls::DlgHandleExit()
{
    CSlopeDlg dlg;
    if (dlg.ShowDialog(&srData)) {
        for (int i = 0; i < SlopeRangeDataChg::kFields; ++i)
            srChg.flags[i] = dlg.changes.flag[i];
        return false;
    }
    return !dlg.base.extraButton;
}

void SlopeRangeCls::Default()
{
    // Set before the dialog opens, with a value for each command: 1 here, 2 in Create, 3 in Edit.
    gDlgCmd = 1;
    srData = gMain.slopeRangeData;
    if (!DlgHandleExit())
        gMain.SetSlopeRangeData(srData);
}

// Asks for the settings once and uses them for every terrain in the list. A missing part or a
// cancelled dialog ends quietly with kErrNone; the first terrain that fails ends the loop with
// kErrOperation.
CodeErrs SlopeRangeCls::Create(VF_List<API_Element>& terrains)
{
    ACAPI_Element_DeselectAll();
    if (!gMain.SwitchToPlan(true))
        return static_cast<CodeErrs>(42);
    if (!FindPart())
        return kErrNone;
    gDlgCmd = 2;
    srData = gMain.slopeRangeData;
    if (DlgHandleExit())
        return kErrNone;
    gMain.SetSlopeRangeData(srData);
    CodeErrs code = kErrNone;
    TerrainCommon::Undoable([&] {
        for (long i = 0; i < terrains.GetCount(); ++i)
            if (!CreateObj(terrains[i])) {
                // The result leaves the lambda through the captured code, as the lambda itself
                // returns NoError either way.
                code = kErrOperation;
                break;
            }
        return NoError;
    });
    return code;
}

bool SlopeRangeCls::CreateObj(API_Element& mesh)
{
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.typeID = API_ElemType_Object;
    e.header.variationID = API_VariationGeneric;
    // The tool's defaults fill the element first, so the assignments further down must come after
    // this call or they would be overwritten.
    if (ACAPI_Element_GetDefaults(&e, nullptr) != NoError)
        return false;
    API_AddParType** params = nullptr;
    double pa = 0, pb = 0;
    long count = 0;
    if (!VF_LibPart::Params(sSlLPIdx, &params, &pa, &pb, &count) || params == nullptr)
        return false;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.params = params;
    // From here on the memo owns the parameters, and this guard frees them on every way out, after
    // success too.
    struct Release {
        API_ElementMemo& m;
        ~Release() { ACAPI_DisposeElemMemoHdls(&m); }
    } release{memo};
    e.header.layer = srData.layer;
    e.header.hasMemo = true;
    e.object.pos = {0, 0};
    e.object.angle = 0;
    e.object.level = 0;
    e.object.xRatio = 1.0;
    e.object.yRatio = 1.0;
    e.object.useObjPens = true;
    e.object.useObjLtypes = true;
    e.object.useObjMaterials = true;
    e.object.useObjSectAttrs = false;
    e.object.libInd = static_cast<std::int32_t>(sSlLPIdx);
    Mesh faces;
    if (!faces.GetPgons(mesh))
        return false;
    // Fills pgonsAngle, which lp.slopes writes below, so it has to follow GetPgons and precede the
    // writes.
    faces.ComputePgonsAngle();
    SlopeRangeLP lp(memo.params);
    VF_List<long> indices = faces.pgonsCount;
    if (!lp.Data(srData, true) || !lp.XYZmask(faces.pgons) || !lp.indici(indices) || !lp.slopes(faces.pgonsAngle))
        return false;
    // The handle is taken back from lp after its writes, so that the memo passes on, and later
    // frees, the one lp ended with.
    memo.params = lp.params.GetHandle();
    gIsCreating = true;
    if (VF_Element::Create(e, &memo, false) != NoError)
        return false;
    ACAPI_Element_AttachObserver(e.header.guid, 0);
    UserData ud;
    ud.Reset();
    // The map names its terrain so that it follows that terrain's changes.
    ud.attachTerrainID = GuidText(mesh.header.guid);
    return ud.LinkEntity(EntSlopeRange, e.header);
}

// Works like the second half of CreateObj on an existing map, but leaves out lp.Data, so the map's
// own settings are not touched.
bool SlopeMapFollow(API_Element& mesh, API_Element& map)
{
    Mesh faces;
    if (!faces.GetPgons(mesh))
        return false;
    faces.ComputePgonsAngle();
    ParamsMemo m(map.header.guid);
    if (!m.ok)
        return false;
    SlopeRangeLP lp(m.memo.params);
    VF_List<long> indices = faces.pgonsCount;
    if (!lp.XYZmask(faces.pgons) || !lp.indici(indices) || !lp.slopes(faces.pgonsAngle))
        return false;
    m.memo.params = lp.params.GetHandle();
    // The faces are written where the terrain is: the map itself stays at the origin.
    API_Element mask;
    // In a host mask, set bits mark the fields to take from the element. Only position, level and
    // angle are marked, so nothing else in the map's header or object changes; the faces travel in
    // the memo.
    std::memset(&mask, 0, sizeof mask);
    std::memset(&mask.object.pos, 0xFF, sizeof mask.object.pos);
    std::memset(&mask.object.level, 0xFF, sizeof mask.object.level);
    std::memset(&mask.object.angle, 0xFF, sizeof mask.object.angle);
    map.object.pos = {0, 0};
    map.object.level = 0;
    map.object.angle = 0;
    GS::Array<API_Guid> one;
    one.Push(map.header.guid);
    return ACAPI_Element_ChangeParameters(one, &map, &m.memo, &mask) == NoError;
}

bool SlopeMapsFollowTerrain(API_Element& mesh)
{
    VF_List<API_Element> maps;
    if (!gMain.GetEntities(EntSlopeRange, API_ElemType_Object, false, maps))
        return false;
    for (long i = 0; i < maps.GetCount(); ++i) {
        UserData ud;
        // Maps of other terrains are skipped, not counted as failures. A map that does name this
        // terrain and cannot follow it ends the loop, and the maps after it are not tried.
        if (!ud.IsEntity(EntSlopeRange, maps[i].header, false) ||
            !(VF_General::StringToGuid(ud.attachTerrainID) == mesh.header.guid))
            continue;
        if (!SlopeMapFollow(mesh, maps[i]))
            return false;
    }
    return true;
}

// The first map alone supplies the values the dialog opens with, however many are selected.
bool SlopeRangeCls::EditGetSettings(VF_List<API_Element>& maps)
{
    srData = SlopeRangeData();
    if (maps.IsEmpty())
        return false;
    ParamsMemo m(maps[0].header.guid);
    if (!m.ok)
        return false;
    SlopeRangeLP lp(m.memo.params);
    if (!lp.Data(srData, false))
        return false;
    // The layer belongs to the element's header and is no parameter of the part, so lp.Data cannot
    // deliver it.
    srData.layer = maps[0].header.layer;
    return true;
}

bool SlopeRangeCls::EditUpdSettings(VF_List<API_Element>& maps)
{
    bool any = false;
    for (int i = 0; i < SlopeRangeDataChg::kFields; ++i)
        any = any || srChg.flags[i] != 0;
    if (!any)
        return true;
    ACAPI_Element_DeselectAll();
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    // Flag 23 is the layer's. Without it the mask stays empty, and the layer assigned to each
    // element below has no effect.
    if (srChg.flags[23])
        std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
    for (long i = 0; i < maps.GetCount(); ++i) {
        API_Element& e = maps[i];
        e.header.layer = srData.layer;
        ParamsMemo m(e.header.guid);
        if (!m.ok)
            return false;
        SlopeRangeLP lp(m.memo.params);
        SlopeRangeData record;
        if (!lp.Data(record, false))
            return false;
        // Each map's own record is read first and then filled by the change flags, so maps with
        // differing settings keep those the user left alone.
        srChg.FillParams(record, srData);
        if (!lp.Data(record, true))
            return false;
        m.memo.params = lp.params.GetHandle();
        GS::Array<API_Guid> one;
        one.Push(e.header.guid);
        if (ACAPI_Element_ChangeParameters(one, &e, &m.memo, &mask) != NoError)
            return false;
        // Reads the element back, so the caller's list holds it as it is after the change.
        ACAPI_Element_Get(&e);
    }
    return true;
}

CodeErrs SlopeRangeCls::Edit(VF_List<API_Element>& maps)
{
    API_WindowInfo w;
    std::memset(&w, 0, sizeof w);
    bool switched = false;
    if (ACAPI_Database('GWIN', &w) == NoError && w.typeID == API_WindowType_3D) {
        API_DatabaseInfo db;
        std::memset(&db, 0, sizeof db);
        db.typeID = API_WindowType_FloorPlan;
        // A switch that fails is a failure, not a quiet success.
        if (ACAPI_Database('CDAT', &db) != NoError)
            return static_cast<CodeErrs>(42);
        switched = true;
    }
    // This value stands if EditGetSettings fails, since the lambda then returns before assigning a
    // result.
    CodeErrs code = kErrOperation;
    gDlgCmd = 3;
    TerrainCommon::Undoable([&] {
        if (!EditGetSettings(maps))
            return APIERR_GENERAL;
        if (DlgHandleExit())
            code = kErrNone;
        else
            code = EditUpdSettings(maps) ? kErrNone : kErrOperation;
        return NoError;
    });
    // Returns to the 3D window the user came from, whatever the result; the rebuild follows only
    // when code is kErrNone, which includes a cancelled dialog.
    if (switched) {
        API_DatabaseInfo db;
        std::memset(&db, 0, sizeof db);
        db.typeID = API_WindowType_3D;
        ACAPI_Database('CDAT', &db);
        if (code == kErrNone) {
            bool regenerate = false;
            ACAPI_Automate('RBLD', &regenerate, nullptr);
        }
    }
    return code;
}
