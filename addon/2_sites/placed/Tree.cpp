/*
 * Places and edits procedural trees through one settings record, tDati, that outlives each
 * command. Placement fills the record once from the part's defaults, shows the dialog, then loops
 * over clicks: it finds the height, generates the branch arrays and writes the scalar settings
 * into one parameter handle shared by the trees of that command. Editing fills the record from the
 * last selected tree and writes the flagged fields back to each tree, with new branches only when
 * a count or the angle changed. A failure on one tree ends the command with an error code.
 */
#include "addon/2_sites/placed/Tree.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Main.hpp"
#include "addon/1_vocabulary/Readout.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "addon/2_sites/base/SiteSteps.hpp"
#include "addon/2_sites/placed/TreeBranches.hpp"
#include "addon/2_sites/placed/TreeDlg.hpp"
#include "addon/2_sites/terrain/TerrainCommon.hpp"
#include "framework/core/VF_Attribute.hpp"
#include "framework/core/VF_Element.hpp"
#include "framework/core/VF_General.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_Params.hpp"
#include "framework/geometry/VF_Poly.hpp"
#include "framework/ui/VF_GraphicInput.hpp"
#include "host/api/Selectors.hpp"
#include "host/gsroot/Memory.hpp"
#include "host/types/ApiDatabase.hpp"
#include "host/types/ApiElements.hpp"
#include "host/types/Report.hpp"

#include <cstring>

TreeData tDati;
// True once tDati has been filled from the part's defaults. Later placements then start from
// whatever tDati holds, which an edit also overwrites.
bool sFirstTree = false;
TreeDataChg treeDataChg;

namespace {

constexpr CodeErrs kErrInput = static_cast<CodeErrs>(12);
constexpr CodeErrs kErrTreeElement = static_cast<CodeErrs>(63);
constexpr CodeErrs kErrTreeDefaults = static_cast<CodeErrs>(64);
constexpr CodeErrs kErrTreeLayer = static_cast<CodeErrs>(65);
constexpr CodeErrs kErrPlan = static_cast<CodeErrs>(42);

VF_String TreeName() { return VF_String(kTreePart, VF_String::EncASCII); }

// The terrain the trees stand on: its data for the height probes and its
// outline for the test whether a click lies on it.
struct TreeTerrain {
    BaseCls base;
    VF_Poly outline;
    // Set only after base and outline are both filled; the click loop reads neither while it is
    // false.
    bool on = false;
};

}  // namespace

// Clearing sFirstTree along with the record makes the next placement read the part's defaults
// again instead of showing an empty record.
void ResetTreeState()
{
    tDati = TreeData{};
    sFirstTree = false;
    treeDataChg.Clear();
}

void InizializzaDialogoTree(VF_Params& params, TreeData* record, API_Element& element)
{
    if (record == nullptr)
        return;
    const std::int64_t branches2 = record->branches2, levels2 = record->levels2;
    TreeParams::Read(params, *record);
    record->branches2 = branches2;
    record->levels2 = levels2;
    // No parameter holds the layer, so TreeParams::Read leaves it alone and it comes from the
    // element's header.
    record->layer = element.header.layer;
}

// Takes over the dialog's flags only on OK. The extra button also returns false but leaves
// treeDataChg as it was, so a caller that uses the flags must clear them first.
bool TreeDlgHandleExit()
{
    CTreeDlg dlg;
    if (dlg.ShowDialog(&tDati)) {
        treeDataChg = dlg.changes;
        return false;
    }
    return !dlg.base.extraButton;
}

bool TreeBranchArrays(const TreeData& record, VF_Params& params)
{
    TreeBranches::Arrays arrays;
    if (!TreeBranches::Generate(static_cast<long>(record.branches), static_cast<long>(record.levels), record.angle,
                                TreeBranches::LibraryDraw, arrays))
        return false;
    return TreeBranches::Write(arrays, static_cast<long>(record.branches), record.angle, params);
}

CodeErrs Tree(API_Element* terrain)
{
    long index = -1;
    // A library without the part ends the command quietly, with no error and nothing placed.
    if (!VF_General::GetLPIdxFullLib(TreeName(), index, true, VF_String(), API_LibTypeObject) || index <= 0)
        return kErrNone;
    TreeTerrain ground;
    if (terrain != nullptr) {
        if (!SiteSteps::GoToStory(terrain->header.floorInd))
            return kErrPlan;
        if (!ground.base.FillTerrainData(*terrain, true) ||
            !ground.outline.Set(terrain->header, VF_Poly_Orientation_Keep))
            return kErrOperation;
        ground.on = true;
    }

    API_Element element;
    std::memset(&element, 0, sizeof element);
    element.header.typeID = API_ElemType_Object;
    element.header.variationID = API_VariationGeneric;
    API_AddParType** params = nullptr;
    double a = 0, b = 0;
    if (ACAPI_Element_GetDefaults(&element, nullptr) != NoError ||
        !VF_LibPart::Params(index, &params, &a, &b, nullptr)) {
        // Without the part's parameters no branch hierarchy can be written.
        ACAPI_DisposeAddParHdl(&params);
        return kErrTreeDefaults;
    }
    element.header.typeID = API_ElemType_Object;
    element.object.libInd = static_cast<std::int32_t>(index);
    // The sizes come from the tree part itself, because the object defaults read above may belong
    // to another library part.
    element.object.xRatio = a;
    element.object.yRatio = b;
    element.object.angle = 0;
    element.object.reflected = false;
    element.object.useObjPens = true;
    element.object.useObjMaterials = true;
    VF_Params view(params);
    if (!sFirstTree) {
        InizializzaDialogoTree(view, &tDati, element);
        sFirstTree = true;
    }
    gDlgCmd = 2;
    if (TreeDlgHandleExit()) {
        ACAPI_DisposeAddParHdl(&params);
        return kErrNone;
    }

    // A tree beyond the terrain stands on the current story: without it there
    // is no story to put it on.
    std::int16_t currentStory = 0;
    if (!TerrainCommon::CurrentStory(currentStory)) {
        ACAPI_DisposeAddParHdl(&params);
        return kErrOperation;
    }
    const double defaultLevel = element.object.level;
    CodeErrs code = kErrNone;
    for (;;) {
        API_Coord3D point{0, 0, 0};
        API_Neig neig;
        std::memset(&neig, 0, sizeof neig);
        ReadoutHold();
        const GSErrCode err = VF_User_Input_Point(point, neig, VF_String(), nullptr, nullptr, nullptr, nullptr, -1,
                                                  gReadout.rubber, nullptr, true);
        // Runs before the error check, so the readout is reset after a cancel or a failed input
        // too.
        ReadoutReset();
        if (err != NoError) {
            // Cancelling is how the user finishes placing: the code stays kErrNone, unlike for
            // other input errors.
            if (err != APIERR_CANCEL)
                code = kErrInput;
            break;
        }
        // Each click starts from an untouched copy, so the story, level and layer set for one tree
        // do not carry over to the next.
        API_Element tree = element;
        tree.object.pos = {point.x, point.y};
        long edge = -1;
        // Without a terrain the test is skipped and the tree takes the current story and the
        // default level.
        if (ground.on && ground.outline.CoordInside(tree.object.pos, edge, 1e-7) == 1) {
            double z = 0;
            if (!ground.base.HeightPoint(tree.object.pos, z)) {
                // The terrain could not be read under the point: say so rather
                // than place a tree at a made-up height.
                code = kErrOperation;
                break;
            }
            double story = 0;
            if (!SiteSteps::StoryLevel(terrain->header.floorInd, story)) {
                code = kErrOperation;
                break;
            }
            tree.header.floorInd = terrain->header.floorInd;
            // The level is relative to the story: a terrain height of 12.5 over a story at 3.0
            // gives 9.5.
            tree.object.level = z - story;
        } else {
            tree.header.floorInd = currentStory;
            tree.object.level = defaultLevel;
            // A tree beyond the terrain still stands, but the user should
            // know it does not stand on the ground.
            if (ground.on)
                SiteSteps::ReportBeyondTerrain("Tree", tree.object.pos, tree.object.level);
        }
        // A tree that cannot be made ends the command: its step is rolled
        // back whole, the trees placed before it too.
        if (!TreeBranchArrays(tDati, view)) {
            code = kErrTreeDefaults;
            break;
        }
        tree.header.layer = static_cast<std::int32_t>(tDati.layer);
        // A layer that cannot be read, or that the user keeps hidden or
        // locked, takes no tree.
        if (!VF_Attribute::CheckLayer(static_cast<int>(tDati.layer))) {
            code = kErrTreeLayer;
            break;
        }
        // No flags are passed, so the whole set of scalar settings is written and not just the
        // changes.
        TreeParams::Write(tDati, view);
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        // The memo borrows the handle. It must not be disposed inside the loop, since the next
        // click writes its arrays into the same parameters; the single disposal follows the loop.
        memo.params = params;
        if (VF_Element::Create(tree, &memo, false) != NoError) {
            code = kErrTreeElement;
            break;
        }
        if (ACAPI_Automate('RBLD', nullptr, nullptr) != NoError) {
            code = kErrOperation;
            break;
        }
    }
    ACAPI_DisposeAddParHdl(&params);
    return code;
}

// Seeds the dialog from the last tree, then applies the changes to the whole list. With only flag
// 24 set, for example, each tree gets the new height and keeps its own other parameters and its
// branches.
CodeErrs ModificaTree(VF_List<API_Element>& trees)
{
    if (trees.IsEmpty())
        return kErrNone;
    {
        API_Element& last = trees[trees.GetCount() - 1];
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        if (ACAPI_Element_GetMemo(last.header.guid, &memo, APIMemoMask_AddPars) != NoError)
            return kErrOperation;
        VF_Params view(memo.params);
        InizializzaDialogoTree(view, &tDati, last);
        ACAPI_DisposeElemMemoHdls(&memo);
    }
    // The extra button leaves the flags untouched, so without this the changes of an earlier
    // dialog would be applied to these trees.
    treeDataChg.Clear();
    gDlgCmd = 3;
    if (TreeDlgHandleExit())
        return kErrNone;
    // Flags 0 to 3 are the branch and level counts with their copies, 25 is the angle. The arrays
    // depend on all three values, so a change to one regenerates with all three taken from tDati.
    const bool regenerate = treeDataChg.flag[0] || treeDataChg.flag[1] || treeDataChg.flag[2] ||
                            treeDataChg.flag[3] || treeDataChg.flag[25];
    // The new counts are checked once, before any tree changes.
    long rows = 0;
    if (regenerate && !TreeBranches::RowCount(static_cast<long>(tDati.branches), static_cast<long>(tDati.levels), rows))
        return kErrTreeDefaults;
    for (long i = 0; i < trees.GetCount(); ++i) {
        API_Element tree = trees[i];
        API_ElementMemo memo;
        std::memset(&memo, 0, sizeof memo);
        if (ACAPI_Element_GetMemo(tree.header.guid, &memo, APIMemoMask_AddPars) != NoError)
            return kErrOperation;
        VF_Params view(memo.params);
        TreeParams::Write(tDati, view, &treeDataChg);
        // The layer is a header field, which TreeParams::Write does not cover.
        if (treeDataChg.flag[7])
            tree.header.layer = static_cast<std::int32_t>(tDati.layer);
        // Without a count or angle change the tree keeps its present arrays; regenerating would
        // draw new random values and change its shape.
        bool ok = !regenerate || TreeBranchArrays(tDati, view);
        if (ok) {
            API_Element mask;
            // With the full mask the whole element is sent, so fields that were not edited go back
            // with the values copied from the list.
            API_ELEM_MASK_SETFULL(mask);
            GS::Array<API_Guid> guids;
            guids.Push(tree.header.guid);
            ok = ACAPI_Element_ChangeParameters(guids, &tree, &memo, &mask) == NoError;
        }
        ACAPI_DisposeElemMemoHdls(&memo);
        // A tree that cannot be changed fails the edit: its step is rolled
        // back whole, the trees changed before it too.
        if (!ok)
            return kErrOperation;
    }
    return kErrNone;
}
