/*
 * Runs the two modal dialogs that edit a tree: the tree settings and, opened from them, the plan
 * symbol. Each dialog edits its own working copy and on OK compares it with the record behind it,
 * writing back and flagging the fields that differ. The symbol dialog's record is the tree
 * dialog's working copy, so its result reaches the caller's record when the tree dialog is
 * confirmed too. Change messages keep paired controls equal and hold branches, cycles and angle to
 * combinations that fit together. The two part previews are drawn from library indexes that must
 * be set before a redraw is requested.
 */
#include "addon/2_sites/placed/TreeDlg.hpp"

#include "addon/1_vocabulary/DlgRanges.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "framework/ui/VF_Fonts.hpp"
#include "framework/ui/VF_Image.hpp"
#include "host/api/ApiLibPart.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/NewDisplay.hpp"
#include "host/dg/Resources.hpp"
#include "host/dg/UserControls.hpp"

namespace {

// These numbers are the item positions in the dialog resource, so a change there has to be
// repeated here. Branches and cycles each have two controls for one value, hence the pairs with
// and without a 2.
constexpr short kDialog = 32564;
constexpr short kTreeHeight = 9, kAngle = 11, kTrunk = 13, kResolution = 14;
constexpr short kBranches2 = 20, kBranches = 21, kCycles2 = 26, kCycles = 27;
constexpr short kStyle = 32, kLeaf = 33, kTrunkName = 34, kLeafName = 35, kTrunkPick = 36, kLeafPick = 37;
constexpr short kDouble = 38, kTrunkPreview = 39, kLeafPreview = 40, kMaterial = 44, kLeafMaterial = 46;
constexpr short kSymbolPicture = 49, kSymbolButton = 50, kLoad = 55, kSave = 56, kLayer = 59, kExtra = 60;
constexpr short kSymbolPictures = 32660;

// The two arrays run in parallel: item 6 gets string 113 and item 51 gets string 157. SetItems
// takes its loop bound from the items, so a label added here needs its text at the same place
// below.
constexpr short kLabelItems[] = {6, 12, 16, 22, 28, 30, 31, 41, 43, 45, 47, 51};
constexpr long kLabelTexts[] = {113, 114, 115, 116, 145, 155, 156, 117, 155, 156, 118, 157};

// Indexed by popup entry minus 1. Style entry 4 has no name here because it takes its part from
// work.customTrunk.
const char* const kTrunkParts[] = {"KW_Trunk_01", "KW_Trunk_02", "KW_Trunk_03"};
const char* const kLeafParts[] = {"KW_Leaves_00", "KW_Leaves_01", "KW_Leaves_02", "KW_Leaves_01"};

VF_String Ascii(const char* s) { return VF_String(s, VF_String::EncASCII); }

// Clamp works on a whole TreeData, so the symbol type is put into a temporary one and read back in
// range before it selects a picture. Type 3 gives picture 32663.
void Picture(short d, std::int64_t symbolType)
{
    TreeData r;
    r.symbolType = symbolType;
    TreeParams::Clamp(r);
    DGSetItemPicture(d, kSymbolPicture, ACAPI_GetOwnResModule(), static_cast<short>(kSymbolPictures + r.symbolType));
}

// A tree has a height and a trunk (its counts are held to their bounds by
// their fields).
constexpr DlgFrame::ItemRange kRanges[] = {DlgFrame::Above(kTreeHeight, 6), DlgFrame::Above(kTrunk, 16)};

}  // namespace

namespace TreeDlgLimits {

// Together with BranchesFor this bounds how dense a tree can get: 4 branches allow 4 cycles, 6
// allow 3 and 9 allow 2. Callers must test for 0 before comparing, since it means there is no
// limit and not a limit of zero.
std::int64_t CyclesFor(std::int64_t branches)
{
    if (branches == 4)
        return 4;
    if (branches >= 5 && branches <= 7)
        return 3;
    if (branches == 8 || branches == 9)
        return 2;
    return 0;
}

// The same limits seen from the cycles. The two tables have to agree, or correcting one value
// would leave a pair that the other table rejects: 4 cycles allow 4 branches, and CyclesFor(4) is
// 4 again.
std::int64_t BranchesFor(std::int64_t cycles)
{
    if (cycles == 3)
        return 7;
    if (cycles == 4)
        return 4;
    if (cycles == 5)
        return 3;
    return 0;
}

}  // namespace TreeDlgLimits

// The record must point to a TreeData, as the cast is unchecked; null returns false without
// opening anything. Editing happens in work, so the record keeps its values until GetItems runs.
bool CTreeDlg::ShowDialog(void* record)
{
    data = static_cast<TreeData*>(record);
    if (data == nullptr)
        return false;
    changes.Clear();
    work = *data;
    // A record read from a placed part picks items and pictures by these.
    TreeParams::Clamp(work);
    return DlgFrame::RunModal(kDialog, CTreeDlg_CallBack, this);
}

// Puts the working copy on screen, both when the dialog opens and after LoadTree has replaced the
// values. It does not touch the part names or previews, so SetCustomTrunk and SetCustomLeave must
// follow it.
void CTreeDlg::ShowValues()
{
    const short d = base.dialId;
    TreeParams::Clamp(work);
    DGSetItemValDouble(d, kTreeHeight, work.height);
    DGSetItemValDouble(d, kAngle, work.angle);
    DGSetItemValDouble(d, kTrunk, work.trunk);
    DGSetItemValLong(d, kResolution, static_cast<long>(work.resolution));
    DGSetItemValLong(d, kBranches, static_cast<long>(work.branches));
    DGSetItemValLong(d, kBranches2, static_cast<long>(work.branches));
    DGSetItemValLong(d, kCycles, static_cast<long>(work.levels));
    DGSetItemValLong(d, kCycles2, static_cast<long>(work.levels));
    // A negative angle goes with exactly 2 cycles, the rule MsgChange also applies. Only the
    // controls are set here; work.levels takes over the 2 at the next ReadControls.
    if (work.angle < 0) {
        DGSetItemValLong(d, kCycles, 2);
        DGSetItemValLong(d, kCycles2, 2);
    }
    DGPopUpSelectItem(d, kStyle, work.style);
    DGSetItemValLong(d, kDouble, static_cast<long>(work.doubled));
    // Leaf types 0 to 3 are entries 1 to 4, and a negative type, the user's own part, is entry 5.
    // Type 2 thus selects entry 3. ReadControls holds the reverse mapping.
    DGPopUpSelectItem(d, kLeaf, static_cast<short>(work.leafType < 0 ? 5 : work.leafType + 1));
    DGSetItemValLong(d, kMaterial, static_cast<long>(work.material));
    DGSetItemValLong(d, kLeafMaterial, static_cast<long>(work.leafMaterial));
    Picture(d, work.symbolType);
    DGSetItemValLong(d, kLayer, static_cast<long>(work.layer));
}

// The order matters: popup texts and attribute controls are set up first, then ShowValues selects
// the entries, and the last two calls read those selections to find names and previews.
void CTreeDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetHeader(d);
    DlgFrame::SetCommonTexts(d, 157, 32540);
    for (std::size_t i = 0; i < sizeof kLabelItems / sizeof kLabelItems[0]; ++i)
        DlgFrame::SetText(d, kLabelItems[i], 32540, kLabelTexts[i]);
    for (short e = 1; e <= 4; ++e)
        DGPopUpSetItemText(d, kStyle, e, VF_ToUniString(DlgFrame::GetString(32540, 145 + e)));
    // Text 149 comes last here and is also what the style popup shows as its entry 4 (145 + 4): in
    // both popups it labels the choice of an own part.
    const long leafTexts[] = {150, 151, 152, 153, 149};
    for (short e = 1; e <= 5; ++e)
        DGPopUpSetItemText(d, kLeaf, e, VF_ToUniString(DlgFrame::GetString(32540, leafTexts[e - 1])));
    DlgFrame::MakeAttributeControl(d, kMaterial, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kLeafMaterial, APIUserControlType_Material);
    DlgFrame::MakeAttributeControl(d, kLayer, APIUserControlType_Layer);
    ShowValues();
    SetCustomTrunk();
    SetCustomLeave();
}

// Brings name, pick button and preview in line with the selected style. The button starts disabled
// and is enabled again for an own part, which is entry 4 or no valid selection.
void CTreeDlg::SetCustomTrunk()
{
    const short d = base.dialId;
    DGDisableItem(d, kTrunkPick);
    const short entry = DGPopUpGetSelected(d, kStyle);
    VF_String name;
    if (entry >= 1 && entry <= 3) {
        name = Ascii(kTrunkParts[entry - 1]);
    } else {
        name = work.customTrunk;
        DGEnableItem(d, kTrunkPick);
    }
    DGSetItemText(d, kTrunkName, VF_ToUniString(name));
    // An empty name is not looked up but gives index 0, for which MsgUpdate draws nothing. The
    // index has to be stored before the redraw below, because MsgUpdate reads it to choose the
    // picture.
    trunkIndex = name.IsEmpty() ? 0 : VF_LibPart::Index(name, API_LibTypeObject);
    DGRedrawItem(d, kTrunkPreview);
}

// The counterpart of SetCustomTrunk for leaves, with four built-in entries instead of three; entry
// 5 takes the name from work.customLeaf.
void CTreeDlg::SetCustomLeave()
{
    const short d = base.dialId;
    DGDisableItem(d, kLeafPick);
    const short entry = DGPopUpGetSelected(d, kLeaf);
    VF_String name;
    if (entry >= 1 && entry <= 4) {
        name = Ascii(kLeafParts[entry - 1]);
    } else {
        name = work.customLeaf;
        DGEnableItem(d, kLeafPick);
    }
    DGSetItemText(d, kLeafName, VF_ToUniString(name));
    leafIndex = name.IsEmpty() ? 0 : VF_LibPart::Index(name, API_LibTypeObject);
    DGRedrawItem(d, kLeafPreview);
}

// Copies the controls into work. The plan-symbol fields are missing here because CTreeTypeDlg
// writes them into work itself.
void CTreeDlg::ReadControls()
{
    const short d = base.dialId;
    work.height = DGGetItemValDouble(d, kTreeHeight);
    work.angle = DGGetItemValDouble(d, kAngle);
    work.trunk = DGGetItemValDouble(d, kTrunk);
    work.branches = DGGetItemValLong(d, kBranches);
    work.branches2 = DGGetItemValLong(d, kBranches2);
    work.levels = DGGetItemValLong(d, kCycles);
    work.levels2 = DGGetItemValLong(d, kCycles2);
    work.doubled = DGGetItemValLong(d, kDouble);
    work.layer = DGGetItemValLong(d, kLayer);
    work.material = DGGetItemValLong(d, kMaterial);
    work.leafMaterial = DGGetItemValLong(d, kLeafMaterial);
    work.resolution = DGGetItemValLong(d, kResolution);
    const short style = DGPopUpGetSelected(d, kStyle);
    // The style is stored as the entry number, and a selection outside the range falls back to the
    // first style.
    work.style = style >= kTreeStyleFirst && style <= kTreeStyleLast ? style : kTreeStyleFirst;
    const short leaf = DGPopUpGetSelected(d, kLeaf);
    // Entry 5 becomes -1 and entries 1 to 4 become 0 to 3, so entry 3 is stored as 2. With no
    // valid selection the type is 0.
    work.leafType = leaf == 5 ? std::int16_t{-1} : static_cast<std::int16_t>(leaf >= 1 && leaf <= 4 ? leaf - 1 : 0);
    // The name field also displays built-in part names. Reading it for another style would
    // overwrite the user's own part name with something like KW_Trunk_01, and switching back to
    // entry 4 would no longer find it.
    if (work.style == 4)
        work.customTrunk = VF_Dialog::GetText(d, kTrunkName);
    if (work.leafType == -1)
        work.customLeaf = VF_Dialog::GetText(d, kLeafName);
}

// Compares the record with work field by field after a last reading of the controls. The numbers
// identify fields in changes: 0 to 23 are integers, 24 to 28 doubles and 29 to 32 strings.
// CTreeTypeDlg::GetItems uses the same numbers for the fields they share, so both must be changed
// together.
void CTreeDlg::GetItems()
{
    ReadControls();
    TreeData& r = *data;
    SetDblIfChg(changes, 24, r.height, work.height, false);
    SetDblIfChg(changes, 25, r.angle, work.angle, false);
    SetDblIfChg(changes, 26, r.trunk, work.trunk, false);
    SetIntIfChg(changes, 0, r.branches, work.branches);
    SetIntIfChg(changes, 1, r.branches2, work.branches2);
    SetIntIfChg(changes, 2, r.levels, work.levels);
    SetIntIfChg(changes, 3, r.levels2, work.levels2);
    SetIntIfChg(changes, 6, r.doubled, work.doubled);
    SetIntIfChg(changes, 7, r.layer, work.layer);
    SetIntIfChg(changes, 4, r.material, work.material);
    SetIntIfChg(changes, 5, r.leafMaterial, work.leafMaterial);
    SetIntIfChg(changes, 21, r.resolution, work.resolution);
    SetIntIfChg(changes, 22, r.style, work.style);
    SetIntIfChg(changes, 23, r.leafType, work.leafType);
    SetStrIfChg(changes, 31, r.customTrunk, work.customTrunk);
    SetStrIfChg(changes, 32, r.customLeaf, work.customLeaf);
    SetIntIfChg(changes, 8, r.symbolType, work.symbolType);
    // The four pens take numbers 9 to 12 and the second set 13 to 16, so pens[2] is 11 and
    // pens2[2] is 15.
    for (int i = 0; i < 4; ++i)
        SetIntIfChg(changes, static_cast<short>(9 + i), r.pens[i], work.pens[i]);
    for (int i = 0; i < 4; ++i)
        SetIntIfChg(changes, static_cast<short>(13 + i), r.pens2[i], work.pens2[i]);
    SetIntIfChg(changes, 17, r.sun, work.sun);
    SetDblIfChg(changes, 27, r.shadowDirection, work.shadowDirection, false);
    SetIntIfChg(changes, 18, r.d, work.d);
    SetStrIfChg(changes, 29, r.name, work.name);
    SetDblIfChg(changes, 28, r.f, work.f, false);
    SetIntIfChg(changes, 19, r.textPen, work.textPen);
    SetIntIfChg(changes, 20, r.textPen2, work.textPen2);
    SetStrIfChg(changes, 30, r.font, work.font);
}

// Writes both fields and both controls, so the pair stays equal whichever of the two was edited.
// It applies no limit itself; callers pass a value they have checked or check the other quantity
// afterwards.
void CTreeDlg::SetCycles(std::int64_t value)
{
    work.levels = work.levels2 = value;
    DGSetItemValLong(base.dialId, kCycles, static_cast<long>(value));
    DGSetItemValLong(base.dialId, kCycles2, static_cast<long>(value));
}

void CTreeDlg::SetBranches(std::int64_t value)
{
    work.branches = work.branches2 = value;
    DGSetItemValLong(base.dialId, kBranches, static_cast<long>(value));
    DGSetItemValLong(base.dialId, kBranches2, static_cast<long>(value));
}

// The value just edited wins and the other one gives way. With 3 cycles, changing the branches to
// 8 lowers the cycles to 2; with 6 branches, changing the cycles to 4 lowers the branches to 4.
void CTreeDlg::MsgChange(short item)
{
    const short d = base.dialId;
    switch (item) {
    case kBranches:
    case kBranches2: {
        SetBranches(DGGetItemValLong(d, item));
        const std::int64_t most = TreeDlgLimits::CyclesFor(work.branches);
        const std::int64_t cycles = DGGetItemValLong(d, kCycles);
        // Without the test for 0, an unlimited count such as 3 branches would set the cycles to 0.
        if (most > 0 && cycles > most)
            SetCycles(most);
        return;
    }
    case kCycles:
    case kCycles2: {
        // The angle is read from its control because work.angle is not updated until ReadControls
        // runs. While it is negative, any edit of the cycles is put back to 2.
        if (DGGetItemValDouble(d, kAngle) < 0) {
            SetCycles(2);
            return;
        }
        SetCycles(DGGetItemValLong(d, item));
        const std::int64_t most = TreeDlgLimits::BranchesFor(work.levels);
        const std::int64_t branches = DGGetItemValLong(d, kBranches);
        if (most > 0 && branches > most)
            SetBranches(most);
        return;
    }
    // Angles between -15 and 20 are not kept: -5 becomes -15, while 0 and 12 become 20. A negative
    // angle also brings its own preset of 2 cycles, 7 branches and leaf entry 3.
    case kAngle: {
        const double v = DGGetItemValDouble(d, kAngle);
        if (v < 0) {
            SetCycles(2);
            SetBranches(7);
            DGPopUpSelectItem(d, kLeaf, 3);
            // The leaf entry was just selected by code, so the name, index and preview that depend
            // on it are refreshed here.
            SetCustomLeave();
            if (v > -15)
                DGSetItemValDouble(d, kAngle, -15);
        } else if (v < 20) {
            DGSetItemValDouble(d, kAngle, 20);
        }
        return;
    }
    case kStyle: SetCustomTrunk(); return;
    case kLeaf: SetCustomLeave(); return;
    default: return;
    }
}

// Draws the trunk or leaf preview from the index stored for it. Any other item, and a preview
// without a part, counts as index 0 and is left undrawn.
void CTreeDlg::MsgUpdate(short item, long long msgData)
{
    const auto* update = reinterpret_cast<const DGUpdateData*>(msgData);
    if (update == nullptr)
        return;
    const std::int64_t index = item == kTrunkPreview ? trunkIndex : (item == kLeafPreview ? leafIndex : 0);
    if (index <= 0)
        return;
    DG::UserItemUpdateEventArg arg(base.dialId, item, *update);
    VF_Image::DlgPreview(&arg, static_cast<long>(index), false);
}

short CTreeDlg::MsgClick(short item)
{
    const short d = base.dialId;
    switch (item) {
    case kTrunkPick:
    case kLeafPick: {
        const bool trunk = item == kTrunkPick;
        // A reference into work, so the assignment further down stores the picked part in the
        // right field for either button.
        VF_String& name = trunk ? work.customTrunk : work.customLeaf;
        long index = name.IsEmpty() ? -1 : VF_LibPart::Index(name, API_LibTypeObject);
        API_AddParType** params = nullptr;
        // The index goes in as the current part, or -1 for none, and comes back as the chosen one.
        const GSErrCode err = VF_Dialog::ObjectSettings(&index, &params, API_ElemType_Object,
                                                        static_cast<API_ElemVariationID>(trunk ? 'TRE3' : 'TRE1'), true);
        // Disposed before the result is looked at, so cancel, failure and success all release the
        // parameters. The choice needs just the index.
        ACAPI_DisposeAddParHdl(&params);
        if (err == APIERR_CANCEL)
            return 0;
        if (err != NoError || index <= 0) {
            Errors(static_cast<CodeErrs>(66));
            return 0;
        }
        name = VF_LibPart::DocuName(index);
        DGSetItemText(d, trunk ? kTrunkName : kLeafName, VF_ToUniString(name));
        (trunk ? trunkIndex : leafIndex) = index;
        DGRedrawItem(d, trunk ? kTrunkPreview : kLeafPreview);
        return 0;
    }
    // The current flags are handed in and taken back on OK alone, so flags from an earlier visit
    // survive and a cancelled visit adds none. The picture is redrawn in either case.
    case kSymbolButton: {
        CTreeTypeDlg symbol;
        symbol.data = &work;
        symbol.changes = changes;
        if (symbol.ShowDialog())
            changes = symbol.changes;
        Picture(d, work.symbolType);
        return 0;
    }
    case kLoad:
        if (LoadTree()) {
            // LoadTree has changed work alone. The popups must show the loaded style and leaf type
            // before the next two calls read them.
            ShowValues();
            SetCustomTrunk();
            SetCustomLeave();
        }
        return 0;
    case kSave:
        // SaveTree writes its parameters from work, so edits still sitting in the controls have to
        // be collected first.
        ReadControls();
        SaveTree();
        return 0;
    default: return DlgFrame::SettingsClick(base, item, kRanges, kLayer, kExtra, [&] { ReadControls(); });
    }
}

short CTreeDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    if (message == 7)  // the tree dialog has no track handling
        return 0;
    return DlgCallBack<CTreeDlg>(message, dialId, item, userData, msgData);
}

// ---------------------------------------------------------------------------
// The plan-symbol dialog

namespace {

constexpr short kTypeDialog = 32565;
constexpr short kFirstRadio = 3;  // symbol type t is radio item t + 2
constexpr short kLastRadio = 9;
// Position i ties an edit field to its pen control and to pens2[i] and pens[i]: for i = 1 these
// are items 15 and 16.
constexpr short kPenEdits[4] = {12, 15, 17, 19};
constexpr short kPenControls[4] = {13, 16, 18, 20};
constexpr short kSun = 24, kShadow = 26, kD = 29, kName = 30, kFont = 31, kF = 33, kTextPenEdit = 36,
                kTextPen = 37, kTypeExtra = 38;

}  // namespace

// Unlike the tree dialog, this leaves changes as it is, because the caller has filled it with the
// flags collected so far.
bool CTreeTypeDlg::ShowDialog()
{
    if (data == nullptr)
        return false;
    work = *data;
    TreeParams::Clamp(work);
    return DlgFrame::RunModal(kTypeDialog, CTreeTypeDlg_CallBack, this);
}

void CTreeTypeDlg::SetItems()
{
    const short d = base.dialId;
    DlgFrame::SetCommonTexts(d, 25);
    DlgFrame::SetText(d, 10, 32540, 124);
    DlgFrame::SetText(d, 21, 32540, 125);
    DlgFrame::SetText(d, 27, 32540, 126);
    DlgFrame::SetText(d, kD, 32540, 127);
    DlgFrame::MakeAttributeControl(d, kPenControls[0], APIUserControlType_PenWithNull);
    // The second pen is the one control here that offers no null pen.
    DlgFrame::MakeAttributeControl(d, kPenControls[1], APIUserControlType_Pen);
    DlgFrame::MakeAttributeControl(d, kPenControls[2], APIUserControlType_PenWithNull);
    DlgFrame::MakeAttributeControl(d, kPenControls[3], APIUserControlType_PenWithNull);
    DlgFrame::MakeAttributeControl(d, kTextPen, APIUserControlType_PenWithNull);
    // After clamping, the type leads to one of the radio items 3 to 9; type 4 switches on item 6.
    DGSetItemValLong(d, static_cast<short>(work.symbolType + 2), 1);
    for (int i = 0; i < 4; ++i) {
        DGSetItemValLong(d, kPenControls[i], static_cast<long>(work.pens[i]));
        DGSetItemValLong(d, kPenEdits[i], static_cast<long>(work.pens2[i]));
    }
    DGSetItemValLong(d, kSun, static_cast<long>(work.sun));
    DGSetItemValDouble(d, kShadow, work.shadowDirection);
    DGSetItemValLong(d, kD, static_cast<long>(work.d));
    DGSetItemText(d, kName, VF_ToUniString(work.name));
    DGSetItemValDouble(d, kF, work.f);
    DGSetItemValLong(d, kTextPen, static_cast<long>(work.textPen));
    DGSetItemValLong(d, kTextPenEdit, static_cast<long>(work.textPen2));
    VF_Fonts::SetDlgPopUp(d, kFont, work.font);
}

void CTreeTypeDlg::ReadControls()
{
    const short d = base.dialId;
    // If no radio item is on, the symbol type keeps its previous value.
    for (short r = kFirstRadio; r <= kLastRadio; ++r)
        if (DGGetItemValLong(d, r) != 0)
            work.symbolType = r - 2;
    for (int i = 0; i < 4; ++i) {
        work.pens[i] = DGGetItemValLong(d, kPenControls[i]);
        work.pens2[i] = DGGetItemValLong(d, kPenEdits[i]);
    }
    work.sun = DGGetItemValLong(d, kSun);
    work.shadowDirection = DGGetItemValDouble(d, kShadow);
    work.d = DGGetItemValLong(d, kD);
    work.name = VF_Dialog::GetText(d, kName);
    work.f = DGGetItemValDouble(d, kF);
    work.textPen = DGGetItemValLong(d, kTextPen);
    work.textPen2 = DGGetItemValLong(d, kTextPenEdit);
    work.font = VF_Dialog::GetPopupText(d, kFont, 0);
}

// The record written here is the tree dialog's work, so cancelling that dialog afterwards still
// discards these edits. The field numbers must match those in CTreeDlg::GetItems.
void CTreeTypeDlg::GetItems()
{
    ReadControls();
    TreeData& r = *data;
    SetIntIfChg(changes, 8, r.symbolType, work.symbolType);
    for (int i = 0; i < 4; ++i)
        SetIntIfChg(changes, static_cast<short>(9 + i), r.pens[i], work.pens[i]);
    for (int i = 0; i < 4; ++i)
        SetIntIfChg(changes, static_cast<short>(13 + i), r.pens2[i], work.pens2[i]);
    SetIntIfChg(changes, 17, r.sun, work.sun);
    SetDblIfChg(changes, 27, r.shadowDirection, work.shadowDirection, false);
    SetIntIfChg(changes, 18, r.d, work.d);
    SetStrIfChg(changes, 29, r.name, work.name);
    SetDblIfChg(changes, 28, r.f, work.f, false);
    SetIntIfChg(changes, 19, r.textPen, work.textPen);
    SetIntIfChg(changes, 20, r.textPen2, work.textPen2);
    SetStrIfChg(changes, 30, r.font, work.font);
}

// The dialog has no layer control, so 0 stands where the tree dialog passes its layer item.
short CTreeTypeDlg::MsgClick(short item)
{
    return DlgFrame::SettingsClick(base, item, 0, kTypeExtra, [&] { ReadControls(); });
}

// Typing in a pen's edit field updates the control beside it. MsgTrack copies the other way, so
// both show the same pen whichever is used.
void CTreeTypeDlg::MsgChange(short item)
{
    for (int i = 0; i < 4; ++i)
        if (item == kPenEdits[i])
            DlgFrame::CopyValue(base.dialId, kPenEdits[i], kPenControls[i]);
    if (item == kTextPenEdit)
        DlgFrame::CopyValue(base.dialId, kTextPenEdit, kTextPen);
}

void CTreeTypeDlg::MsgTrack(short item)
{
    for (int i = 0; i < 4; ++i)
        if (item == kPenControls[i])
            DlgFrame::CopyValue(base.dialId, kPenControls[i], kPenEdits[i]);
    if (item == kTextPen)
        DlgFrame::CopyValue(base.dialId, kTextPen, kTextPenEdit);
}

short CTreeTypeDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<CTreeTypeDlg>(message, dialId, item, userData, msgData);
}
