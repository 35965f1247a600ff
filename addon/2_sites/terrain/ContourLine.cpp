/*
 * Manages the library object that draws a terrain's contour lines or gradient, from the dialog to
 * the placed element. A command finds the library part, loads the terrain, looks up the objects
 * carrying that terrain's ID and reads the first one's settings; it then edits the objects in
 * place or places a new one. That order matters, as each step uses what the one before stored in
 * the class. The last part regenerates the object after terrain changes: while a batch is held,
 * requests collect in a shared list without repeats and run when Regenerate or Flush is called.
 */
#include "addon/2_sites/terrain/ContourLine.hpp"

#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/UserData.hpp"
#include "addon/2_sites/terrain/CLDlg.hpp"
#include "addon/2_sites/terrain/ContourLineLP.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Database.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_UniString.hpp"
#include "host/api/Selectors.hpp"
#include "host/types/ApiDatabase.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Parameter numbers of the contour adapter.
enum : long { kA = 0, kB = 1, kScarpate = 50, kContourLine = 51, kGradiente = 52, kLanguage = 70 };

// A placed object's parameters, released with the memo.
struct ParamsMemo {
    API_ElementMemo memo;
    bool ok = false;
    explicit ParamsMemo(const API_Guid& guid)
    {
        // Zeroed first, because the destructor releases the memo's handles even when the call
        // below fails.
        std::memset(&memo, 0, sizeof memo);
        ok = ACAPI_Element_GetMemo(guid, &memo, APIMemoMask_AddPars) == NoError && memo.params != nullptr;
    }
    ~ParamsMemo() { ACAPI_DisposeElemMemoHdls(&memo); }
    // A copy would release the same handles a second time.
    ParamsMemo(const ParamsMemo&) = delete;
    ParamsMemo& operator=(const ParamsMemo&) = delete;
};

// The lengths are compared first because Compare looks at a given number of characters: "T1" and
// "T12" agree over two characters but are different IDs.
bool SameText(const VF_String& a, const VF_String& b)
{
    return a.GetLength() == b.GetLength() && VF_String::Compare(a, 0, b, 0, a.GetLength()) == 0;
}

void Rebuild(bool regenerate)
{
    ACAPI_Automate('RBLD', &regenerate, nullptr);
}

}  // namespace

// Lowest 100, highest 110 and step 0.5 give a span of 20 steps. The bounds may come in either
// order, since the difference is taken without its sign.
bool ContourSettingsUsable(const ContourLineData& d)
{
    if (!std::isfinite(d.step) || d.step <= 0 || !std::isfinite(d.lowest) || !std::isfinite(d.highest))
        return false;
    const double span = std::fabs(d.highest - d.lowest) / d.step;
    // Finite inputs can still overflow, for example bounds of -1e308 and 1e308 or a very small
    // step, so the quotient is tested again.
    return std::isfinite(span) && span <= kMaxContourLevels;
}

ContourLineCls::ContourLineCls() = default;
ContourLineCls::~ContourLineCls() = default;

// Leaves lpIndex alone when the part is not found. EditCreate and CreateDepthWithTe then end
// without an error, while MakeUpdPreview reports failure.
bool ContourLineCls::FindPart()
{
    long index = -1;
    if (!VF_General::GetLPIdxFullLib(VF_String("ZR_CONTOURLINES", VF_String::EncASCII), index, true, VF_String(),
                                     API_LibTypeObject))
        return false;
    lpIndex = index;
    return true;
}

void ContourLineCls::Default()
{
    clData = gMain.contourLineData;
    gDlgCmd = 1;
    if (!DlgHandleExit(false))
        gMain.SetContourLineData(clData);
}

// True tells the caller to stop. A confirmed dialog fills clChg and gives false; the extra button
// also gives false but leaves clChg as it was.
bool ContourLineCls::DlgHandleExit(bool flag)
{
    CCLDlg dlg;
    // The dialog gets copies, so the terrain's own zMin and zMax stay as they are.
    double lo = zMin, hi = zMax;
    if (dlg.ShowDialog(&clData, &lo, &hi, flag)) {
        for (int i = 0; i < ContourLineDataChg::kFields; ++i)
            clChg.flags[i] = dlg.changes.flag[i];
        return false;
    }
    return !dlg.base.extraButton;
}

// Matches on the terrain's ID, so FillTerrainData must have run for the right terrain first.
// `found` may be null.
void ContourLineCls::GetTerrainCLs(bool* found)
{
    terrainCLs.Reset();
    VF_List<API_Element> all;
    gMain.GetEntities(EntContourLine, API_ElemType_Object, false, all);
    for (long i = 0; i < all.GetCount(); ++i) {
        UserData ud;
        if (ud.FromEntity(EntContourLine, all[i].header, false) && SameText(ud.contourLineID, terrainUData.terrainID))
            terrainCLs.AddData(all[i], -1);
    }
    if (found != nullptr)
        *found = !terrainCLs.IsEmpty();
}

// False has two meanings, told apart by unusableSettings: when it is set, the object was read but
// its range cannot be drawn; otherwise the reading failed. Without a placed object the stored
// settings are used, isC stays false and a wanted depth is 1.
bool ContourLineCls::GetSettings(bool& isC, bool wantDepth, short& depth)
{
    isC = false;
    depth = wantDepth ? 1 : 0;
    unusableSettings = false;
    if (terrainCLs.IsEmpty()) {
        clData = gMain.contourLineData;
        return true;
    }
    ParamsMemo m(terrainCLs[0].header.guid);
    if (!m.ok)
        return false;
    ContourLineLP lp(m.memo.params);
    short contour = 0;
    // Read into a copy, so a failed read leaves clData as it was.
    ContourLineData read = clData;
    if (!lp.ShrtPar(contour, kContourLine, 0) || (wantDepth && !lp.ShrtPar(depth, kGradiente, 0)) ||
        !lp.Data(read, 0))
        return false;
    // Taken over before the range is tested: after an unusable result clData holds the bad range
    // together with the object's other settings, and RepairRange then replaces the range alone.
    clData = read;
    isC = contour == 1;
    clData.layer = terrainCLs[0].header.layer;
    clData.lineType = terrainCLs[0].object.ltypeInd;
    // A placed object's settings can say anything: a step of 0 or a range
    // of a billion levels would hang whatever draws them.
    unusableSettings = !ContourSettingsUsable(read);
    return !unusableSettings;
}

void ContourLineCls::RepairRange()
{
    const ContourLineData& stored = gMain.contourLineData;
    if (ContourSettingsUsable(stored)) {
        clData.lowest = stored.lowest;
        clData.highest = stored.highest;
        clData.step = stored.step;
    } else {
        // Heights from 101.3 to 148.2 give a range of 101 to 149. The step is 1, or larger where
        // steps of 1 would exceed kMaxContourLevels.
        clData.lowest = std::isfinite(zMin) ? std::floor(zMin) : 0.0;
        clData.highest = std::isfinite(zMax) ? std::ceil(zMax) : 1.0;
        clData.step = std::max(1.0, std::fabs(clData.highest - clData.lowest) / kMaxContourLevels);
        // Covers terrain heights so far apart that even their difference is not usable.
        if (!ContourSettingsUsable(clData))
            clData.lowest = 0, clData.highest = 1, clData.step = 1;
    }
    unusableSettings = false;
}

// Writes the dialog's changes to every object in terrainCLs and stops at the first failure, so
// callers wrap it in an undo step. The depth is written only for a call from the terrain's own
// dialog in which it changed.
CodeErrs ContourLineCls::UpdateSettings(bool contourOn, bool fromTerrain, short depth, bool depthChanged)
{
    // Editing the contour object itself switches the contours on; a call from the terrain can also
    // switch them off.
    short contourValue = (contourOn || !fromTerrain) ? 1 : 0;
    const bool writeDepth = fromTerrain && depthChanged;
    bool any = false;
    for (int i = 0; i < ContourLineDataChg::kFields; ++i)
        any = any || clChg.flags[i] != 0;
    CodeErrs result = kErrNone;
    if (any || writeDepth) {
        ACAPI_Element_DeselectAll();
        API_Element mask;
        // Layer and line type are copied into each element below regardless, but only the flagged
        // ones are marked here as fields to change.
        std::memset(&mask, 0, sizeof mask);
        if (clChg.flags[3])
            std::memset(&mask.header.layer, 0xFF, sizeof mask.header.layer);
        if (clChg.flags[4])
            std::memset(&mask.object.ltypeInd, 0xFF, sizeof mask.object.ltypeInd);
        for (long i = 0; i < terrainCLs.GetCount() && result == kErrNone; ++i) {
            API_Element& e = terrainCLs[i];
            ParamsMemo m(e.header.guid);
            if (!m.ok) {
                result = kErrOperation;
                break;
            }
            e.header.layer = clData.layer;
            e.object.ltypeInd = clData.lineType;
            ContourLineLP lp(m.memo.params);
            // Each object's own record is read before the changes go in, so its values are the
            // starting point, not those of the first object.
            ContourLineData record{};
            short language = static_cast<short>(gVF_Language + 1);
            double languageValue = language;
            if (!lp.Data(record, 0)) {
                result = kErrOperation;
                break;
            }
            clChg.FillParams(record, clData);
            short depthValue = depth;
            if (!lp.ShrtPar(contourValue, kContourLine, 1) || (writeDepth && !lp.ShrtPar(depthValue, kGradiente, 1)) ||
                !lp.Data(record, 1) || !lp.DblPar(languageValue, kLanguage, 1)) {
                result = kErrOperation;
                break;
            }
            GS::Array<API_Guid> one;
            one.Push(e.header.guid);
            if (ACAPI_Element_ChangeParameters(one, &e, &m.memo, &mask) != NoError)
                result = kErrOperation;
        }
    }
    Rebuild(false);
    return result;
}

// Places one object over the terrain's box and ties it to the terrain by ID. displayKind picks
// what is switched on: 0 the contour lines, 1 the gradient with `value`, 2 kScarpate. With `templ`
// the new object takes over that element's attributes, without it those in clData.
bool ContourLineCls::CreateWithMacro(VF_String& name, short displayKind, short value,
                                     VF_List<CalculationVolume>* volumes, API_Element* templ)
{
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.typeID = API_ElemType_Object;
    e.header.variationID = API_VariationGeneric;
    if (ACAPI_Element_GetDefaults(&e, nullptr) != NoError)
        return false;
    API_AddParType** params = nullptr;
    double pa = 0, pb = 0;
    long count = 0;
    if (!VF_LibPart::Params(lpIndex, &params, &pa, &pb, &count) || params == nullptr)
        return false;
    API_ElementMemo memo;
    std::memset(&memo, 0, sizeof memo);
    memo.params = params;
    // From here the memo owns the parameter handle, and this releases it on each way out, early
    // returns included.
    struct Release {
        API_ElementMemo& m;
        ~Release() { ACAPI_DisposeElemMemoHdls(&m); }
    } release{memo};
    if (templ == nullptr) {
        std::memset(&e.header.guid, 0, sizeof e.header.guid);
        e.header.layer = clData.layer;
        e.object.ltypeInd = clData.lineType;
        e.object.pen = terrain.mesh.contPen;
        e.object.libInd = static_cast<std::int32_t>(lpIndex);
        e.object.angle = 0;
        e.object.useObjPens = true;
        e.object.useObjMaterials = true;
        e.object.useObjLtypes = false;
        e.object.useObjSectAttrs = false;
        memo.elemInfoString = new GS::UniString("Lantova");
    } else {
        e = *templ;
        e.object.useObjSectAttrs = false;
        e.object.angle = 0;
    }
    // A box from x 10 to x 60 gives a width of 50. Both sizes go into the element's ratios and
    // into the part's A and B parameters, which must agree.
    const double a = std::fabs(terrainBox.xMax - terrainBox.xMin);
    const double b = std::fabs(terrainBox.yMax - terrainBox.yMin);
    e.header.floorInd = terrain.header.floorInd;
    e.object.pos = {0, 0};
    e.object.xRatio = a;
    e.object.yRatio = b;
    double storyLevel = 0;
    VF_Database::StoryLevel(terrain.header.floorInd, storyLevel);
    // The level counts from the story, so a story at 3.0 gives -3.0 and puts the object's base at
    // height 0.
    e.object.level = -storyLevel;
    ContourLineLP lp(memo.params);
    lp.kind = EntContourLine;
    int idTerrain = terrain.header.guid == APINULLGuid ? -1 : 0;
    double da = a, db = b;
    VF_String macro = name;
    double language = gVF_Language + 1;
    // Every write must succeed before the element is created, so a failure up to here leaves
    // nothing in the plan.
    if (!lp.Data(clData, 1) || !lp.LngPar(idTerrain, BaseIDLP::kIDterrain, 1) ||
        !lp.StrPar(macro, BaseIDLP::kMacroName, 1) || !lp.DblPar(da, kA, 1) || !lp.DblPar(db, kB, 1) ||
        !LibPartData(&lp, EntContourLine) || !lp.DblPar(language, kLanguage, 1))
        return false;
    if (volumes != nullptr && !lp.Volumes(*volumes, 1))
        return false;
    short one = 1, v = value;
    if ((displayKind == 0 && !lp.ShrtPar(one, kContourLine, 1)) || (displayKind == 1 && !lp.ShrtPar(v, kGradiente, 1)) ||
        (displayKind == 2 && !lp.ShrtPar(one, kScarpate, 1)))
        return false;
    memo.params = lp.params.GetHandle();
    gIsCreating = true;
    if (VF_Element::Create(e, &memo, false) != NoError) {
        gIsCreating = false;
        return false;
    }
    // DeleteOld and UpdateLanguage work on this ID, so they belong after a successful creation.
    newObjectId = e.header.guid;
    ACAPI_Element_AttachObserver(e.header.guid, 0);
    UserData ud;
    ud.Reset();
    // GetTerrainCLs and TerrainHasPreview find the object by this ID; without it the terrain would
    // seem to have none.
    ud.contourLineID = terrainUData.terrainID;
    ud.attachTerrainID = GuidText(terrain.header.guid);
    return ud.LinkEntity(EntContourLine, e.header);
}

// Run after the new object exists. Only the first old object passes values on, but all of them are
// deleted.
bool ContourLineCls::DeleteOld(bool replace, bool haveVolumes)
{
    if (!replace || terrainCLs.IsEmpty())
        return true;
    // The old object's values the new one was not given move over; an old
    // object that cannot be read or deleted fails the step, which takes the
    // new object back rather than leave two, or one with its values lost.
    ParamsMemo old(terrainCLs[0].header.guid), made(newObjectId);
    if (!old.ok || !made.ok)
        return false;
    ContourLineLP from(old.memo.params), to(made.memo.params);
    if (from.DataNotSet(to, haveVolumes)) {
        made.memo.params = to.params.GetHandle();
        GS::Array<API_Guid> one;
        one.Push(newObjectId);
        // An empty mask changes no field of the element itself; only the parameters in the memo
        // are meant to go over.
        API_Element mask;
        std::memset(&mask, 0, sizeof mask);
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.guid = newObjectId;
        if (ACAPI_Element_Get(&e) != NoError || ACAPI_Element_ChangeParameters(one, &e, &made.memo, &mask) != NoError)
            return false;
    }
    GS::Array<API_Guid> doomed;
    for (long i = 0; i < terrainCLs.GetCount(); ++i)
        doomed.Push(terrainCLs[i].header.guid);
    return ACAPI_Element_Delete(doomed) == NoError;
}

// Opens an undo step of its own, around the parameter change alone; the reading before it needs
// none.
GSErrCode ContourLineCls::UpdateLanguage()
{
    ParamsMemo m(newObjectId);
    if (!m.ok)
        return APIERR_GENERAL;
    ContourLineLP lp(m.memo.params);
    double language = gVF_Language + 1;
    if (!lp.DblPar(language, kLanguage, 1))
        return APIERR_GENERAL;
    m.memo.params = lp.params.GetHandle();
    API_Element e;
    std::memset(&e, 0, sizeof e);
    e.header.guid = newObjectId;
    if (ACAPI_Element_Get(&e) != NoError)
        return APIERR_GENERAL;
    API_Element mask;
    std::memset(&mask, 0, sizeof mask);
    GS::Array<API_Guid> one;
    one.Push(newObjectId);
    return TerrainCommon::Undoable([&] { return ACAPI_Element_ChangeParameters(one, &e, &m.memo, &mask); });
}

// Edits the terrain's contour objects, or places one when there are none. Unlike MakeUpdPreview it
// does not repair an undrawable range but reports kErrContourSettings.
CodeErrs ContourLineCls::EditCreate(API_Element& mesh)
{
    if (!FindPart())
        return kErrNone;
    if (!FillTerrainData(mesh, true))
        return kErrOperation;
    GetTerrainCLs(nullptr);
    bool isC = false;
    short depth = 0;
    if (!GetSettings(isC, false, depth))
        return unusableSettings ? kErrContourSettings : kErrOperation;
    gMain.selectionCount = terrainCLs.GetCount();
    gMain.editCount = terrainCLs.GetCount();
    // 2 opens the dialog for a new object, 3 for existing ones.
    gDlgCmd = terrainCLs.IsEmpty() ? 2 : 3;
    if (DlgHandleExit(terrainCLs.IsEmpty() || !isC))
        return kErrNone;
    gMain.SetContourLineData(clData);
    if (!terrainCLs.IsEmpty()) {
        CodeErrs code = kErrOperation;
        TerrainCommon::Undoable([&] {
            code = UpdateSettings(isC, false, depth, false);
            return code == kErrNone ? NoError : APIERR_GENERAL;
        });
        // UpdateSettings has already rebuilt with false; a change of field 2 also needs the
        // rebuild with true, made once the undo step is over.
        if (code == kErrNone && clChg.flags[2])
            Rebuild(true);
        return code;
    }
    if (!CreateLP(EntContourLine, false, 0, 0, nullptr, nullptr))
        return kErrOperation;
    Rebuild(false);
    return kErrNone;
}

CodeErrs ContourLineCls::CheckDepth(API_Element& mesh)
{
    // Editing a terrain asks for no contour object: without the part there
    // is simply none to show, and nothing to ask the user.
    const long index = VF_LibPart::Index(VF_String("ZR_CONTOURLINES", VF_String::EncASCII), API_LibTypeObject);
    if (index <= 0)
        return kErrNone;
    // CreateDepth refuses to work until this is set.
    lpIndex = index;
    if (!FillTerrainData(mesh, true))
        return kErrOperation;
    GetTerrainCLs(nullptr);
    short s = 0;
    if (!GetSettings(isContour, true, s))
        return unusableSettings ? kErrContourSettings : kErrOperation;
    // Both start equal, so EditDepth can tell by comparing them whether the user changed the
    // depth.
    gradient = gradientOld = terrainCLs.IsEmpty() ? 1 : s;
    return kErrNone;
}

// Does not look for existing objects: CreateDepth judges by whatever terrainCLs already holds.
CodeErrs ContourLineCls::CreateDepthWithTe(API_Element& mesh)
{
    if (gradient == 0)
        return kErrNone;
    if (!FindPart())
        return kErrNone;
    if (!FillTerrainData(mesh, true))
        return kErrOperation;
    return CreateDepth();
}

// Acts only where terrainCLs is empty, and EditDepth only where it is not, so for one terrain at
// most one of them does any work.
CodeErrs ContourLineCls::CreateDepth()
{
    if (!terrainCLs.IsEmpty() || gradient == 0 || lpIndex <= 0)
        return kErrNone;
    if (!CreateLP(EntContourLine, false, 1, gradient, nullptr, nullptr))
        return kErrOperation;
    Rebuild(false);
    return kErrNone;
}

CodeErrs ContourLineCls::EditDepth()
{
    if (terrainCLs.IsEmpty())
        return kErrNone;
    CodeErrs code = kErrOperation;
    // The step fails when one object fails, so the objects do not end up with different settings.
    TerrainCommon::Undoable([&] {
        code = UpdateSettings(isContour, true, gradient, gradient != gradientOld);
        return code == kErrNone ? NoError : APIERR_GENERAL;
    });
    return code;
}

// Elements that cannot be read, are not objects or are not tagged as contour objects are passed
// over. Deletion waits until the loop is done, so a failed macro name reset returns before any
// copy is gone.
bool ContourLineCopyCmd(VF_List<API_Elem_Head>& heads)
{
    GS::Array<API_Guid> doomed;
    for (long i = 0; i < heads.GetCount(); ++i) {
        API_Element e;
        std::memset(&e, 0, sizeof e);
        e.header.guid = heads[i].guid;
        if (ACAPI_Element_Get(&e) != NoError || e.header.typeID != API_ElemType_Object)
            continue;
        UserData ud;
        if (!ud.IsEntity(EntContourLine, e.header, false))
            continue;
        BaseIDLP lp;
        if (!lp.ResetMacroName(e))
            return false;
        doomed.Push(e.header.guid);
    }
    if (doomed.GetSize() > 0)
        ACAPI_Element_Delete(doomed);
    return true;
}

void InstallContourLineNotify()
{
    gNotifyHandlers[SlotContourLine] = [](API_ElementDBEventID event, VF_List<API_Elem_Head>& heads, Notify&) {
        // Other events, such as edits and deletions, pass with true and no work done.
        if (event != APINotifyElement_New && event != APINotifyElement_Copy)
            return true;
        return ContourLineCopyCmd(heads);
    };
}

// ---- The contour object's upkeep, for every command that changes a terrain ----

namespace {

// The batches held (nested ones share the outer one's terrains) and the
// terrains asked for while one is.
int gPreviewHolds = 0;
// Holds IDs, not elements, because a terrain may change again before its turn; Flush reads it
// afresh.
std::vector<API_Guid> gPreviewAsked;

// Runs `regenerate` with no batch held, so that it regenerates at once.
template <class F>
void Unheld(F regenerate)
{
    // With the count above 0, MakeUpdPreview would put the terrain back on the list instead of
    // regenerating it, and the loop in Flush would not end.
    const int holds = std::exchange(gPreviewHolds, 0);
    regenerate();
    gPreviewHolds = holds;
}

// Removes the terrain from the list and tells whether it was on it.
bool Take(const API_Guid& terrain)
{
    const auto at = std::find(gPreviewAsked.begin(), gPreviewAsked.end(), terrain);
    if (at == gPreviewAsked.end())
        return false;
    gPreviewAsked.erase(at);
    return true;
}

}  // namespace

// Two nested batches bring the count to 2. The end of the inner one leaves 1 and the list intact;
// the end of the outer one gives 0 and empties it.
PreviewBatch::PreviewBatch() { ++gPreviewHolds; }

PreviewBatch::~PreviewBatch()
{
    // Terrains still waiting are dropped here, not regenerated, so Flush or Regenerate must be
    // called while the batch lives.
    if (--gPreviewHolds == 0)
        gPreviewAsked.clear();
}

// For a caller that already has the terrain's element. A terrain nobody asked for counts as
// success and costs nothing.
bool PreviewBatch::Regenerate(API_Element& terrain)
{
    bool ok = true;
    if (Take(terrain.header.guid))
        Unheld([&] { ok = gMain.MakeUpdPreview(terrain, nullptr); });
    return ok;
}

// Stops at the first failure. The failed terrain is already off the list, while those after it
// stay on.
bool PreviewBatch::Flush()
{
    while (!gPreviewAsked.empty()) {
        const API_Guid guid = gPreviewAsked.front();
        Take(guid);
        API_Element mesh;
        std::memset(&mesh, 0, sizeof mesh);
        mesh.header.guid = guid;
        bool ok = ACAPI_Element_Get(&mesh) == NoError;
        if (ok)
            Unheld([&] { ok = gMain.MakeUpdPreview(mesh, nullptr); });
        if (!ok)
            return false;
    }
    return true;
}

// True while a batch is held means only that the terrain is on the list; whether the regeneration
// works shows later, in Regenerate or Flush.
bool Main::MakeUpdPreview(API_Element& mesh, VF_List<CalculationVolume>* volumes)
{
    // A volume calculation hands its volumes to the object at once.
    if (gPreviewHolds > 0 && volumes == nullptr) {
        if (std::find(gPreviewAsked.begin(), gPreviewAsked.end(), mesh.header.guid) == gPreviewAsked.end())
            gPreviewAsked.push_back(mesh.header.guid);
        return true;
    }
    ContourLineCls cl;
    if (!cl.FindPart() || !cl.FillTerrainData(mesh, true))
        return false;
    bool found = false;
    cl.GetTerrainCLs(&found);
    bool isC = false;
    short depth = 0;
    // An object whose range cannot be drawn (a step of 0) is placed again
    // with a usable range: left as it is, the volumes handed to it would be
    // lost while the calculation reported success.
    if (!cl.GetSettings(isC, false, depth)) {
        if (!cl.unusableSettings)
            return false;
        cl.RepairRange();
    }
    // Points into cl.terrainCLs, so that list must stay unchanged until CreateLP returns.
    API_Element* templ = found ? &cl.terrainCLs[0] : nullptr;
    if (!cl.CreateLP(EntContourLine, found, 2, 0, volumes, templ))
        return false;
    // The result is not used: by now the object is in place, and a failed language update does not
    // make the preview fail.
    cl.UpdateLanguage();
    return true;
}

// Looks by ID, as GetTerrainCLs does, but stops at the first match. A mesh without the add-on's
// terrain record gives false.
bool Main::TerrainHasPreview(API_Element& mesh)
{
    UserData terrain;
    if (!terrain.FromEntity(EntTerrain, mesh.header, true))
        return false;
    VF_List<API_Element> all;
    GetEntities(EntContourLine, API_ElemType_Object, true, all);
    for (long i = 0; i < all.GetCount(); ++i) {
        UserData ud;
        if (ud.FromEntity(EntContourLine, all[i].header, false) && SameText(ud.contourLineID, terrain.terrainID))
            return true;
    }
    return false;
}
