/*
 * Shows and reads the options of a shape import: a terrain dialog, its page for origin and clip
 * window, and the layout of a choice dialog. Dialog and page edit the caller's SHPLoadData in
 * place through `data`. That record keeps extent and window in absolute coordinates, while the
 * page shows them less the origin, so each reading adds the origin back. Origin and clip edits are
 * stored as soon as they change; the other options wait for MeshGetItems.
 */
#include "addon/3_import/shape/ShapeDlg.hpp"

#include "addon/3_import/base/BaseFile.hpp"
#include "addon/3_import/shape/ShapeTerrain.hpp"
#include "framework/core/VF_Language.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"

namespace {

constexpr short kChooseDialog = 32530;
constexpr short kMeshDialog = 32572;

GS::UniString Str(short base, long index)
{
    return VF_ToUniString(DlgFrame::GetString(base, index));
}

GS::UniString Lit(const char* text)
{
    return GS::UniString(text, GS::CC_UTF8);
}

// Page items.
enum : short {
    // The numbers must agree with the items of the page's dialog resource. The kExt items show the
    // data's extent, the kClip items the window.
    kPgRead = 4, kPgKept = 6, kPgCrossing = 8, kPgOrigin = 11, kPgClip = 12, kPgPicA = 13, kPgPicB = 14,
    kExtXMin = 16, kClipXMin = 17, kExtYMin = 19, kClipYMin = 20, kExtXMax = 22, kClipXMax = 23,
    kExtYMax = 25, kClipYMax = 26
};

// Extent and clip edits take turns: one set of four is shown while the other is hidden.
void ShowClipState(short p, bool clip)
{
    for (short i : {kExtXMin, kExtYMin, kExtXMax, kExtYMax}) {
        if (clip)
            DGHideItem(p, i);
        else
            DGShowItem(p, i);
    }
    // With clipping off only the two minima can be edited. Changing one moves the origin, and
    // MsgChange works out the maximum from that.
    if (!clip) {
        DGDisableItem(p, kExtXMax);
        DGDisableItem(p, kExtYMax);
    }
    for (short i : {kClipXMin, kClipYMin, kClipXMax, kClipYMax}) {
        if (clip)
            DGShowItem(p, i);
        else
            DGHideItem(p, i);
    }
    DGSetItemPicture(p, kPgPicA, ACAPI_GetOwnResModule(), clip ? 32537 : 32535);
    DGSetItemPicture(p, kPgPicB, ACAPI_GetOwnResModule(), clip ? 32538 : 32536);
}

// The clip edits of one axis kept sorted and inside the data's extent.
void SortClip(short p, short aItem, short bItem, short loItem, short hiItem, double origin, double& clipMin,
              double& clipMax)
{
    const double a = DGGetItemValDouble(p, aItem), b = DGGetItemValDouble(p, bItem);
    const double lo = DGGetItemValDouble(p, loItem), hi = DGGetItemValDouble(p, hiItem);
    if (a > b) {
        DGSetItemValDouble(p, aItem, b);
        DGSetItemValDouble(p, bItem, a);
    }
    // `a` and `b` still hold the values as typed, so after a swap the smaller and larger are found
    // with min and max, not by item.
    if (lo > std::min(a, b))
        DGSetItemValDouble(p, aItem, lo);
    if (std::max(a, b) > hi)
        DGSetItemValDouble(p, bItem, hi);
    // Read back from the items to store the swapped and limited values. With an extent of 0 to 100
    // and origin 500, typing 120 and 30 swaps to 30 and 120, cuts the 120 to 100, and stores 530
    // and 600.
    clipMin = DGGetItemValDouble(p, aItem) + origin;
    clipMax = DGGetItemValDouble(p, bItem) + origin;
}

}  // namespace

// ---- the choice ----------------------------------------------------------

namespace {

constexpr ImportChooseDlg::Text kChooseTexts[] = {{5, 32540, 215}, {6, 32540, 216}};
constexpr ImportChooseDlg::Way kChooseWays[] = {{5, 1}, {6, 2}};
constexpr ImportChooseDlg::Layout kChooseLayout{kChooseDialog, 390, 222, 32540, 217, kChooseTexts, kChooseWays};

}  // namespace

SHAPEChooseDlg::SHAPEChooseDlg() : ImportChooseDlg(kChooseLayout) {}

// ---- the window page -----------------------------------------------------

void CSHPPage::SetBoxes(short p)
{
    // Extent and window are ordered x min, y min, x max, y max. Only the shown numbers depend on
    // the origin: an extent starting at 5000 with origin 4990 shows 10.
    const double ox = data->origin[0], oy = data->origin[1];
    DGSetItemValDouble(p, kExtXMin, data->extent[0] - ox);
    DGSetItemValDouble(p, kExtYMin, data->extent[1] - oy);
    DGSetItemValDouble(p, kExtXMax, data->extent[2] - ox);
    DGSetItemValDouble(p, kExtYMax, data->extent[3] - oy);
    DGSetItemValDouble(p, kClipXMin, data->clipWindow[0] - ox);
    DGSetItemValDouble(p, kClipYMin, data->clipWindow[1] - oy);
    DGSetItemValDouble(p, kClipXMax, data->clipWindow[2] - ox);
    DGSetItemValDouble(p, kClipYMax, data->clipWindow[3] - oy);
}

void CSHPPage::SetItems(short p)
{
    DGSetItemText(p, 1, Str(32550, 5));
    DGSetItemText(p, 3, Str(32540, 174));
    DGSetItemText(p, 5, Str(32540, 175));
    DGSetItemText(p, 7, Str(32540, 176));
    DGSetItemText(p, 9, Str(32540, 177));
    DGSetItemText(p, kPgOrigin, Str(32540, 178));
    DGSetItemText(p, kPgClip, Str(32580, 32));
    DGSetItemText(p, 15, Lit("x min:"));
    DGSetItemText(p, 18, Lit("y min:"));
    DGSetItemText(p, 21, Lit("x max:"));
    DGSetItemText(p, 24, Lit("y max:"));
    DGSetItemText(p, kPgRead, Lit(std::to_string(data->shapeCount).c_str()));
    DGSetItemText(p, kPgKept, Lit(std::to_string(data->validCount).c_str()));
    DGSetItemText(p, kPgCrossing, Lit(std::to_string(data->selfIntersectCount).c_str()));
    DGSetItemValLong(p, kPgClip, data->clip ? 1 : 0);
    SetBoxes(p);
    ShowClipState(p, data->clip);
}

void CSHPPage::GetItems(short p)
{
    // The reverse of SetBoxes, so the boxes must be showing values for the current origin. The
    // window is taken even with clipping off, from the hidden edits.
    data->clip = DGGetItemValLong(p, kPgClip) == 1;
    data->clipWindow[0] = DGGetItemValDouble(p, kClipXMin) + data->origin[0];
    data->clipWindow[1] = DGGetItemValDouble(p, kClipYMin) + data->origin[1];
    data->clipWindow[2] = DGGetItemValDouble(p, kClipXMax) + data->origin[0];
    data->clipWindow[3] = DGGetItemValDouble(p, kClipYMax) + data->origin[1];
}

void CSHPPage::MsgChange(short p, short item)
{
    double* o = data->origin;
    switch (item) {
    case kPgClip:
        // Changes only what is visible; the flag in `data` is set by GetItems.
        ShowClipState(p, DGGetItemValLong(p, kPgClip) == 1);
        break;
    case kExtXMin:
        // The typed value is where the data's minimum is to appear, and the origin follows from
        // it. For an extent of 1000 to 1600, typing 50 gives origin 950 and a shown maximum of
        // 650. The window keeps its absolute place, so its boxes are rewritten too.
        o[0] = data->extent[0] - DGGetItemValDouble(p, kExtXMin);
        DGSetItemValDouble(p, kExtXMax, data->extent[2] - o[0]);
        DGSetItemValDouble(p, kClipXMin, data->clipWindow[0] - o[0]);
        DGSetItemValDouble(p, kClipXMax, data->clipWindow[2] - o[0]);
        break;
    case kExtYMin:
        o[1] = data->extent[1] - DGGetItemValDouble(p, kExtYMin);
        DGSetItemValDouble(p, kExtYMax, data->extent[3] - o[1]);
        DGSetItemValDouble(p, kClipYMin, data->clipWindow[1] - o[1]);
        DGSetItemValDouble(p, kClipYMax, data->clipWindow[3] - o[1]);
        break;
    // Either edit can reverse the pair, so both lead to the same sorting.
    case kClipXMin:
    case kClipXMax:
        SortClip(p, kClipXMin, kClipXMax, kExtXMin, kExtXMax, o[0], data->clipWindow[0], data->clipWindow[2]);
        break;
    case kClipYMin:
    case kClipYMax:
        SortClip(p, kClipYMin, kClipYMax, kExtYMin, kExtYMax, o[1], data->clipWindow[1], data->clipWindow[3]);
        break;
    default:
        break;
    }
}

short CSHPPage::CallBack(short p, short message, short item)
{
    if (message == DGMsg_Change) {
        MsgChange(p, item);
    } else if (message == DGMsg_Click && item == kPgOrigin) {
        // Takes the origin from the global gOffset; the boxes are then shown anew, while the
        // stored extent and window stay as they are.
        data->origin[0] = gOffset.x;
        data->origin[1] = gOffset.y;
        SetBoxes(p);
    }
    return 0;
}

// ---- what both option dialogs share -------------------------------------

void HeightFieldNames(const std::vector<DBFFieldData>* fields, std::vector<std::string>& names)
{
    names.clear();
    // Only fields with a negative typeCode are offered, so a row of the pop-up is not an index
    // into `fields`.
    if (fields != nullptr)
        for (const auto& f : *fields)
            if (f.typeCode < 0)
                names.push_back(f.name);
    // Keeps the list from being empty, as FillPopUp selects its first row; ReadHeightField takes
    // this same text to mean no field.
    if (names.empty())
        names.push_back("----");
}

void FillPopUp(short dialId, short item, const std::vector<std::string>& entries)
{
    DGSetItemFont(dialId, item, 4);
    DGPopUpDeleteItem(dialId, item, DG_ALL_ROWS);
    for (const auto& n : entries) {
        DGPopUpInsertItem(dialId, item, DG_LIST_END);
        // The row just added is the last one, so its number is the current count; rows count from
        // 1.
        DGPopUpSetItemText(dialId, item, DGPopUpGetItemCount(dialId, item), Lit(n.c_str()));
    }
    DGPopUpSelectItem(dialId, item, 1);
}

void ShowHeightField(short dialId, short box, short popUp)
{
    if (DGGetItemValLong(dialId, box) == 1)
        DGShowItem(dialId, popUp);
    else
        DGHideItem(dialId, popUp);
}

void ReadHeightField(short d, short box, short popUp, const std::vector<DBFFieldData>* fields, SHPLoadData& r)
{
    // With the box off, heightField keeps its earlier value.
    r.heightsFromTable = DGGetItemValLong(d, box) == 1;
    if (!r.heightsFromTable)
        return;
    // Found by name because the pop-up leaves fields out: if only the last of three fields has a
    // negative typeCode, it is row 1 but index 2.
    const std::string chosen = DGPopUpGetItemText(d, popUp, DGPopUpGetSelected(d, popUp)).ToCStr(GS::CC_UTF8);
    // Stays -1 when the placeholder is chosen or no field has the name; otherwise the first match
    // counts.
    r.heightField = -1;
    if (chosen != "----" && fields != nullptr)
        for (std::size_t i = 0; i < fields->size(); ++i)
            if ((*fields)[i].name == chosen) {
                r.heightField = long(i);
                break;
            }
}

// ---- the terrain options -------------------------------------------------

namespace {

enum : short { kFilter = 7, kBreak = 8, kThin = 9, kHeights = 10, kHeightField = 11 };

// Copies every option from the controls into the record, the page's included; the shared callback
// is given it as its reader.
void MeshGetItems(CSHPMeshDlg& dlg)
{
    const short d = dlg.base.dialId;
    SHPLoadData& r = *dlg.data;
    r.filterDistance = DGGetItemValDouble(d, kFilter);
    r.breakLines = DGGetItemValLong(d, kBreak) == 1;
    r.thinPoints = DGGetItemValLong(d, kThin) == 1;
    ReadHeightField(d, kHeights, kHeightField, dlg.fields, r);
    dlg.page.GetItems(dlg.pageId);
}

}  // namespace

short CSHPMeshDlg_CallBack(short message, short dialId, short item, long long userData, long long)
{
    auto init = [](CSHPMeshDlg& dlg, short d) {
        const SHPLoadData& r = *dlg.data;
        DGSetItemText(d, 4, Str(32540, 191));
        DGSetItemText(d, 6, Str(32540, 172));
        DGSetItemText(d, kBreak, Str(32540, 192));
        DGSetItemText(d, kThin, Str(32540, 193));
        DGSetItemText(d, kHeights, Str(32540, 173));
        FillPopUp(d, kHeightField, dlg.heightNames);
        DGSetItemValDouble(d, kFilter, r.filterDistance);
        DGSetItemValLong(d, kBreak, r.breakLines ? 1 : 0);
        DGSetItemValLong(d, kThin, r.thinPoints ? 1 : 0);
        DGSetItemValLong(d, kHeights, r.heightsFromTable ? 1 : 0);
        // The same rule as ShowHeightField, applied once for the starting state.
        if (!r.heightsFromTable)
            DGHideItem(d, kHeightField);
    };
    auto change = [](short d, short changed) {
        // Thinning and break lines exclude each other, and thinning wins: while it is on, ticking
        // break lines is undone at once.
        if ((changed == kBreak || changed == kThin) && DGGetItemValLong(d, kThin) == 1)
            DGSetItemValLong(d, kBreak, 0);
        if (changed == kHeights)
            ShowHeightField(d, kHeights, kHeightField);
    };
    return SHPOptionsCallBack<CSHPMeshDlg>(kMeshDialog, 400, 525, message, dialId, item, userData, init, MeshGetItems,
                                           change);
}

bool CSHPMeshDlg::ShowDialog(void* record, const std::vector<DBFFieldData>* tableFields)
{
    // Cleared so that an object used again does not start with the ids of an earlier dialog.
    base.dialId = 0;
    pageId = 0;
    data = static_cast<SHPLoadData*>(record);
    // The page uses its pointer without a check, so it is set before the dialog can open.
    page.data = data;
    fields = tableFields;
    if (data == nullptr)
        return false;
    // Must come before the dialog opens, because init fills the pop-up from these names.
    HeightFieldNames(fields, heightNames);
    // The callback reaches this object through the user data, so it has to live until the modal
    // call returns. Only a result of 1 counts as accepted.
    return DGModalDialog(ACAPI_GetOwnResModule(), kMeshDialog, ACAPI_GetOwnResModule(), CSHPMeshDlg_CallBack,
                         reinterpret_cast<long long>(this)) == 1;
}
