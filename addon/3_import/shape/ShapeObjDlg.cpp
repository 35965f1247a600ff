/*
 * Runs the three modal dialogs that prepare a shapefile import as objects. A callback finds its
 * dialog object again through the user data and passes messages on to it. The options and
 * association dialogs edit the SHPLoadData record in place, and what they return is merely whether
 * the user confirmed. The association dialog also works on gParams, the shared parameter list of
 * the part read last, so ParametersFromLibrary has to run before the lists are filled. The name
 * dialog keeps its result in its own member and lets OK through once the name can be used.
 */
#include "addon/3_import/shape/ShapeObjDlg.hpp"

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/3_import/shape/ShapeObjects.hpp"
#include "addon/3_import/shape/ShapeTerrain.hpp"
#include "framework/core/VF_LibPart.hpp"
#include "framework/core/VF_UniString.hpp"
#include "framework/ui/VF_Dialog.hpp"
#include "host/dg/DG.hpp"
#include "host/dg/Resources.hpp"

#include <algorithm>

namespace {

constexpr short kLoadDialog = 32571;
constexpr short kAssociateDialog = 32533;
constexpr short kNameDialog = 32534;

GS::UniString Str(short base, long index) { return VF_ToUniString(DlgFrame::GetString(base, index)); }
GS::UniString Lit(const std::string& text) { return GS::UniString(text.c_str(), GS::CC_UTF8); }
std::string Utf8(const GS::UniString& s) { return s.ToCStr(GS::CC_UTF8); }

}  // namespace

// ---- the object options ----------------------------------------------------

namespace {

enum : short { kObject = 7, kFilter = 9, kHeights = 10, kHeightField = 11 };

// Copies the controls into the record. It needs the dialog and page ids, so SHPOptionsCallBack
// calls it on close before it sets them to 0.
void LoadGetItems(CSHPLoadDlg& dlg)
{
    const short d = dlg.base.dialId;
    SHPLoadData& r = *dlg.data;
    r.filterDistance = DGGetItemValDouble(d, kFilter);
    // Pop-up entries count from 1, fittingObjects from 0. Its entry 0 is a text and no part, so
    // the first entry gives 0, which sends LoadStep on to the association dialog; the third entry
    // gives 2, the second fitting part.
    r.chosenObject = DGPopUpGetSelected(d, kObject) - 1;
    ReadHeightField(d, kHeights, kHeightField, r.fields, r);
    dlg.page.GetItems(dlg.pageId);
}

}  // namespace

short CSHPLoadDlg_CallBack(short message, short dialId, short item, long long userData, long long)
{
    auto init = [](CSHPLoadDlg& dlg, short d) {
        const SHPLoadData& r = *dlg.data;
        DGSetItemText(d, 4, Str(32540, 170));
        DGSetItemText(d, 6, Str(32540, 171));
        DGSetItemText(d, 8, Str(32540, 172));
        DGSetItemText(d, kHeights, Str(32540, 173));
        FillPopUp(d, kObject, r.fittingObjects);
        FillPopUp(d, kHeightField, dlg.heightNames);
        DGSetItemValDouble(d, kFilter, r.filterDistance);
        DGSetItemValLong(d, kHeights, r.heightsFromTable ? 1 : 0);
        if (!r.heightsFromTable)
            DGHideItem(d, kHeightField);
    };
    auto change = [](short d, short changed) {
        if (changed == kHeights)
            ShowHeightField(d, kHeights, kHeightField);
    };
    return SHPOptionsCallBack<CSHPLoadDlg>(kLoadDialog, 400, 532, message, dialId, item, userData, init, LoadGetItems,
                                           change);
}

bool CSHPLoadDlg::ShowDialog(void* record)
{
    base.dialId = 0;
    pageId = 0;
    data = static_cast<SHPLoadData*>(record);
    page.data = data;
    if (data == nullptr)
        return false;
    // The names must be ready before the dialog opens, because its init message fills the height
    // pop-up from them.
    HeightFieldNames(data->fields, heightNames);
    // True when the dialog closed with item 1. The accept button leaves its mark in
    // base.extraButton, so LoadStep looks at both before it gives up.
    return DGModalDialog(ACAPI_GetOwnResModule(), kLoadDialog, ACAPI_GetOwnResModule(), CSHPLoadDlg_CallBack,
                         reinterpret_cast<long long>(this)) == 1;
}

// ---- the field association ---------------------------------------------------

namespace {

// Item numbers of the association dialog. The three order buttons have to stay consecutive and in
// this order: MsgClick derives the code for OrderData from them, 4 giving 1, 5 giving 2 and 6
// giving 3.
enum : short {
    kRadioNew = 3, kOrderIncluded = 4, kOrderName = 5, kOrderType = 6, kFieldList = 7, kIncludeAll = 8,
    kRadioExisting = 9, kExistingPart = 10, kExistingList = 11, kRadioAssociate = 12, kDecimals = 13,
    kWholes = 14, kTexts = 15, kAssociatePart = 16, kAssociateList = 17
};

// The icons carry state as well as looks: MsgClick reads kIconIn to learn whether a field is
// included, and MsgChange reads a row's type back from its icon. Text, whole and decimal kinds
// sharing one icon could not be told apart there.
enum : short {
    kIconNoValue = 32697, kIconText = 32698, kIconWhole = 32699, kIconDecimal = 32700, kIconLength = 32701,
    kIconAngle = 32702, kIconIn = DlgFrame::kIconSet, kIconOut = DlgFrame::kIconClear
};

short FieldIcon(short typeCode) { return typeCode == 1 ? kIconText : typeCode == 0 ? kIconWhole : kIconDecimal; }

short ParamIcon(long type)
{
    switch (type) {
    case APIParT_CString: return kIconText;
    case APIParT_Integer: return kIconWhole;
    case APIParT_RealNum: return kIconDecimal;
    case APIParT_Length: return kIconLength;
    case APIParT_Angle: return kIconAngle;
    default: return kIconNoValue;
    }
}

// The parameter types a table cell can fill. Rows of other types, such as titles, are listed but
// shown in red and get no field.
bool TakesValue(long type)
{
    return type == APIParT_Integer || type == APIParT_Length || type == APIParT_Angle || type == APIParT_RealNum ||
           type == APIParT_CString;
}

void SetTabs(short d, short list, std::initializer_list<std::pair<short, short>> fields, short firstJust)
{
    DGListSetTabFieldCount(d, list, short(fields.size()));
    short f = 1;
    for (const auto& [from, to] : fields) {
        DGListSetTabFieldData(d, list, f, from, to, f == 1 ? firstJust : 256, f == 1 ? 0 : 4096, false, true);
        ++f;
    }
    DGListSetItemHeight(d, list, 21);
}

// Red for a type that takes no value wins over blue, so a title stays red even when the caller
// asks for blue. Blue marks a parameter the table fills, black the rest.
void ColourRow(short d, short list, short row, long type, bool blue)
{
    const bool ok = TakesValue(type);
    DGColor16 c{0, 0, 0};
    if (!ok)
        c = {0xFFFF, 0, 0};
    else if (blue)
        c = {0, 0, 0xFFFF};
    DGListSetItemColor(d, list, row, c);
    DGListSetItemStyle(d, list, row, ok ? 4 : 20);
}

void Enable(short d, std::initializer_list<short> on, std::initializer_list<short> off)
{
    for (short i : on)
        DGEnableItem(d, i);
    for (short i : off)
        DGDisableItem(d, i);
}

// The part named by the selected entry of a part pop-up; empty when none.
std::string PartOf(short d, short popUp, const SHPLoadData& r)
{
    const long i = long(DGPopUpGetSelected(d, popUp)) - 1;
    return i >= 0 && std::size_t(i) < r.objectNames.size() ? r.objectNames[std::size_t(i)] : std::string();
}

}  // namespace

// Rebuilds the list from the record's fields. Row n stands for field n - 1, and MsgClick relies on
// that, so a change of the fields' order has to be followed by this call.
void ShapeAssociateDlg::FillNewList()
{
    const short d = dialId;
    SetTabs(d, kFieldList, {{1, 20}, {71, 190}, {201, 230}}, 256);
    DGListDeleteItem(d, kFieldList, DG_ALL_ROWS);
    if (data->fields == nullptr)
        return;
    for (const auto& f : *data->fields) {
        DGListInsertItem(d, kFieldList, DG_LIST_END);
        const short row = DGListGetItemCount(d, kFieldList);
        DGListSetTabItemIcon(d, kFieldList, row, 1, ACAPI_GetOwnResModule(), f.selected ? kIconIn : kIconOut);
        DGListSetTabItemText(d, kFieldList, row, 2, Lit(f.name));
        DGListSetTabItemIcon(d, kFieldList, row, 3, ACAPI_GetOwnResModule(), FieldIcon(f.typeCode));
    }
}

// Lists gParams, so the part's parameters must have been read before. A row turns blue when a
// field has the parameter's description as its name and a type that suits it: a decimal field
// marks a length parameter but not a whole-number one.
void ShapeAssociateDlg::FillExistList()
{
    const short d = dialId;
    SetTabs(d, kExistingList, {{5, 240}, {241, 280}}, 0);
    DGListDeleteItem(d, kExistingList, DG_ALL_ROWS);
    for (const auto& p : gParams) {
        bool filled = false;
        if (data->fields != nullptr)
            for (const auto& f : *data->fields)
                filled = filled || (f.name == p.description && FieldSuitsParam(f.typeCode, p.type));
        DGListInsertItem(d, kExistingList, DG_LIST_END);
        const short row = DGListGetItemCount(d, kExistingList);
        DGListSetTabItemText(d, kExistingList, row, 1, Lit(p.description));
        DGListSetTabItemIcon(d, kExistingList, row, 2, ACAPI_GetOwnResModule(), ParamIcon(p.type));
        ColourRow(d, kExistingList, row, p.type, filled);
    }
}

// Lists gParams with a proposed field in the third column. Rebuilding the list drops the fields
// chosen by hand, which are held in the rows until GetItems runs.
void ShapeAssociateDlg::FillAssociateList()
{
    const short d = dialId;
    SetTabs(d, kAssociateList, {{5, 220}, {221, 260}, {261, 410}}, 0);
    DGListDeleteItem(d, kAssociateList, DG_ALL_ROWS);
    for (const auto& p : gParams) {
        DGListInsertItem(d, kAssociateList, DG_LIST_END);
        const short row = DGListGetItemCount(d, kAssociateList);
        DGListSetTabItemText(d, kAssociateList, row, 1, Lit(p.description));
        DGListSetTabItemIcon(d, kAssociateList, row, 2, ACAPI_GetOwnResModule(), ParamIcon(p.type));
        ColourRow(d, kAssociateList, row, p.type, false);
        // A row that takes no value keeps an empty third column, which GetItems stores as no
        // field.
        if (TakesValue(p.type)) {
            const bool named = data->fields != nullptr && FieldIndex(*data->fields, p.description) >= 0;
            DGListSetTabItemText(d, kAssociateList, row, 3, Lit(named ? p.description : "----"));
        }
    }
}

// Sorts the record's own fields, not just the list: 1 puts the included ones first, 2 goes by
// name, 3 by type. The sorts are stable, so by name and then by included gives the included fields
// in name order. Cells are still found afterwards, since a field carries its table column with it.
void ShapeAssociateDlg::OrderData(short code)
{
    if (data->fields == nullptr)
        return;
    auto& f = *data->fields;
    if (code == 1)
        std::stable_partition(f.begin(), f.end(), [](const DBFFieldData& x) { return x.selected != 0; });
    else if (code == 2)
        std::stable_sort(f.begin(), f.end(), [](const DBFFieldData& a, const DBFFieldData& b) {
            return GS::UniString(a.name.c_str(), GS::CC_UTF8).Compare(GS::UniString(b.name.c_str(), GS::CC_UTF8)) < 0;
        });
    else if (code == 3)
        std::stable_sort(f.begin(), f.end(), [](const DBFFieldData& a, const DBFFieldData& b) {
            // Texts come first, then whole numbers, then the rest. Codes of fields with decimals
            // share rank 2, so fields with the codes -2 and -3 keep their order.
            auto rank = [](short t) { return t == 1 ? 0 : t == 0 ? 1 : 2; };
            return rank(a.typeCode) < rank(b.typeCode);
        });
    FillNewList();
}

void ShapeAssociateDlg::SetItems()
{
    const short d = dialId;
    SHPLoadData& r = *data;
    DGSetDialogTitle(d, Str(32550, 28));
    DGSetItemText(d, 1, Str(32710, 64));
    DGSetItemText(d, 2, Str(32710, 5));
    DGSetItemText(d, kRadioNew, Str(32540, 188));
    DGSetItemText(d, kOrderIncluded, Str(32540, 184));
    DGSetItemText(d, kOrderName, Str(32580, 95));
    DGSetItemText(d, kOrderType, Str(32540, 186));
    DGSetItemText(d, kIncludeAll, Str(32540, 187));
    DGSetItemText(d, kRadioExisting, Str(32540, 189));
    DGSetItemText(d, kRadioAssociate, Str(32540, 190));
    // The field pop-ups show up inside a row of the association list, so they stay hidden until
    // MsgChange puts one there.
    for (short i : {kDecimals, kWholes, kTexts})
        DGHideItem(d, i);
    // The radio of the mode and the controls of that radio, in step.
    const short radio = r.associationMode == 2 ? kRadioExisting : r.associationMode == 3 ? kRadioAssociate : kRadioNew;
    DGSetItemValLong(d, radio, 1);
    MsgChange(radio);
    // Both part pop-ups start on their first entry, so this one reading of that part serves both
    // lists.
    if (!r.objectNames.empty())
        ParametersFromLibrary(r.objectNames.front());
    else
        gParams.clear();
    for (short popUp : {kExistingPart, kAssociatePart}) {
        DGPopUpDeleteItem(d, popUp, DG_ALL_ROWS);
        for (const auto& n : r.objectNames) {
            DGPopUpInsertItem(d, popUp, DG_LIST_END);
            DGPopUpSetItemText(d, popUp, DGPopUpGetItemCount(d, popUp), Lit(n));
        }
        if (!r.objectNames.empty())
            DGPopUpSelectItem(d, popUp, 1);
    }
    // The first entry stands for no field; GetItems turns it back into an empty name. A code below
    // 0 goes to the decimals, 0 to the whole numbers, the rest to the texts.
    std::vector<std::string> decimals{"----"}, wholes{"----"}, texts{"----"};
    if (r.fields != nullptr)
        for (const auto& f : *r.fields)
            (f.typeCode < 0 ? decimals : f.typeCode == 0 ? wholes : texts).push_back(f.name);
    FillPopUp(d, kDecimals, decimals);
    FillPopUp(d, kWholes, wholes);
    FillPopUp(d, kTexts, texts);
    FillNewList();
    FillExistList();
    FillAssociateList();
}

// Writes the mode and the part. chosenObject counts within objectNames here, while the options
// dialog left an index into fittingObjects in the same member; LoadStep tells the two apart by the
// dialog it ran last.
void ShapeAssociateDlg::GetItems()
{
    const short d = dialId;
    SHPLoadData& r = *data;
    const short radio = DGGetCheckedRadio(d, 1);
    if (radio == kRadioExisting) {
        r.associationMode = 2;
        r.chosenObject = DGPopUpGetSelected(d, kExistingPart) - 1;
    } else if (radio == kRadioNew) {
        r.associationMode = 1;
        r.chosenObject = 0;
    } else {
        r.associationMode = 3;
        r.chosenObject = DGPopUpGetSelected(d, kAssociatePart) - 1;
        // The rows show the part of pop-up 16, whichever part pop-up 10 last
        // put into the list.
        ParametersFromLibrary(PartOf(d, kAssociatePart, r));
        const short rows = DGListGetItemCount(d, kAssociateList);
        // Row n belongs to gParams[n - 1], since both follow the order of the parameters in the
        // part. The second test keeps the index in range should the part now yield fewer
        // parameters than there are rows.
        for (short row = 1; row <= rows && std::size_t(row) <= gParams.size(); ++row) {
            const std::string f = Utf8(DGListGetTabItemText(d, kAssociateList, row, 3));
            gParams[std::size_t(row - 1)].field = f == "----" ? std::string() : f;
        }
    }
}

// The return value is the item to close with; 0 keeps the dialog open.
short ShapeAssociateDlg::MsgClick(short item, long long msgData)
{
    const short d = dialId;
    switch (item) {
    case 1:
        // A part must be there to take the objects.
        if (DGGetCheckedRadio(d, 1) != kRadioNew && data->objectNames.empty())
            return 0;
        return 1;
    case 2: return 2;
    case kOrderIncluded:
    case kOrderName:
    case kOrderType: OrderData(short(item - kOrderIncluded + 1)); return 0;
    case kFieldList: {
        const auto* click = reinterpret_cast<const DGListClickData*>(msgData);
        if (click == nullptr || data->fields == nullptr)
            return 0;
        // Column 1 works as a check box: a click beside it or below the last row changes nothing.
        // A hit on row 3 flips the field at index 2 and its icon.
        short from = 0, to = 0;
        DGListGetTabFieldBounds(d, kFieldList, 1, &from, &to);
        const short row = click->row;
        if (click->x < from || click->x > to || row < 1 || std::size_t(row) > data->fields->size())
            return 0;
        DBFFieldData& f = (*data->fields)[std::size_t(row - 1)];
        f.selected = DGListGetTabItemIcon(d, kFieldList, row, 1) == kIconIn ? 0 : 1;
        DGListSetTabItemIcon(d, kFieldList, row, 1, ACAPI_GetOwnResModule(), f.selected ? kIconIn : kIconOut);
        DGListDeselectItem(d, kFieldList, DG_ALL_ROWS);
        DGListRedrawItem(d, kFieldList, row);
        DGSetFocus(d, -1);
        return 0;
    }
    default: return 0;
    }
}

void ShapeAssociateDlg::MsgChange(short item)
{
    const short d = dialId;
    SHPLoadData& r = *data;
    auto deselect = [&] {
        for (short l : {kFieldList, kExistingList, kAssociateList})
            DGListDeselectItem(d, l, DG_ALL_ROWS);
    };
    switch (item) {
    case kRadioNew:
        deselect();
        Enable(d, {kOrderIncluded, kOrderName, kOrderType, kFieldList, kIncludeAll},
               {kExistingPart, kExistingList, kAssociatePart, kAssociateList});
        break;
    case kRadioExisting:
        deselect();
        Enable(d, {kExistingPart, kExistingList},
               {kOrderIncluded, kOrderName, kOrderType, kFieldList, kIncludeAll, kAssociatePart, kAssociateList});
        break;
    case kRadioAssociate:
        deselect();
        Enable(d, {kAssociatePart, kAssociateList},
               {kOrderIncluded, kOrderName, kOrderType, kFieldList, kIncludeAll, kExistingPart, kExistingList});
        break;
    case kIncludeAll:
        // The box acts as a push button: it is switched off at once and includes every field.
        DGSetItemValLong(d, kIncludeAll, 0);
        if (r.fields != nullptr)
            for (auto& f : *r.fields)
                f.selected = 1;
        FillNewList();
        break;
    case kExistingPart:
        ParametersFromLibrary(PartOf(d, kExistingPart, r));
        FillExistList();
        break;
    case kAssociatePart:
        ParametersFromLibrary(PartOf(d, kAssociatePart, r));
        FillAssociateList();
        break;
    case kAssociateList: {
        const short row = DGListGetSelected(d, kAssociateList, 0);
        if (row < 1)
            break;
        const std::string shown = Utf8(DGListGetTabItemText(d, kAssociateList, row, 3));
        // The type comes from the icon and not from gParams, which may hold the part of the other
        // pop-up by now.
        const short icon = DGListGetTabItemIcon(d, kAssociateList, row, 2);
        // Lengths and angles take numbers with decimals as real numbers do;
        // a row that takes no value gets no pop-up at all.
        short popUp = 0;
        if (icon == kIconText)
            popUp = kTexts;
        else if (icon == kIconWhole)
            popUp = kWholes;
        else if (icon == kIconDecimal || icon == kIconLength || icon == kIconAngle)
            popUp = kDecimals;
        // The pop-up of the row selected before is taken out first. `attached` then names the new
        // one, or 0, and the pop-up cases below go by it.
        DGListSetDialItemOnTabField(d, kAssociateList, 3, 0);
        attached = popUp;
        if (popUp == 0)
            break;
        DGListSetDialItemOnTabField(d, kAssociateList, 3, popUp);
        const bool known = r.fields != nullptr && FieldIndex(*r.fields, shown) >= 0;
        if (!known) {
            DGPopUpSelectItem(d, popUp, 1);
        } else {
            for (short e = 1; e <= DGPopUpGetItemCount(d, popUp); ++e)
                if (Utf8(DGPopUpGetItemText(d, popUp, e)) == shown) {
                    DGPopUpSelectItem(d, popUp, e);
                    break;
                }
        }
        break;
    }
    case kDecimals:
    case kWholes:
    case kTexts: {
        const short row = DGListGetSelected(d, kAssociateList, 0);
        // Pop-ups that are not in the list just now must not write into the selected row.
        if (row < 1 || item != attached)
            break;
        DGListSetTabItemText(d, kAssociateList, row, 3, VF_ToUniString(VF_Dialog::GetPopupText(d, item, 0)));
        break;
    }
    default: break;
    }
}

short ShapeAssociateDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData)
{
    return DlgCallBack<ShapeAssociateDlg>(message, dialId, item, userData, msgData);
}

bool ShapeAssociateDlg::ShowDialog(void* record)
{
    dialId = 0;
    attached = 0;
    data = static_cast<SHPLoadData*>(record);
    if (data == nullptr)
        return false;
    return DlgFrame::RunModal(kAssociateDialog, ShapeAssociateDlg_CallBack, this);
}

// ---- the new part's name ---------------------------------------------------------

namespace {

// A name the part can be saved under in the embedded library as it stands:
// not empty, no folder and no extension (they would make another file than
// the one checked), and no part of that name loaded.
bool NameFree(const std::string& text)
{
    // The limit counts UTF-8 bytes, so a name with accented letters reaches it with fewer
    // characters.
    if (text.empty() || text.size() > 255)
        return false;
    if (text.find_first_of("/\\:") != std::string::npos)
        return false;
    const std::size_t dot = text.rfind('.');
    if (dot != std::string::npos) {
        // The text after the last dot is compared in lower case: Tower.GSM is refused, Tower.v2
        // passes. The cast to unsigned char matters, since tolower must not be given a negative
        // value.
        std::string ext = text.substr(dot + 1);
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (ext == "gsm")
            return false;
    }
    for (unsigned char c : text)
        if (c < 0x20)
            return false;
    return VF_LibPart::Index(VF_String(text.c_str(), VF_String::EncUTF8), API_LibTypeObject) < 0;
}

}  // namespace

// OK is judged on the click, while the dialog can still stay open; the name is stored on close,
// when it has passed.
short ShapeNameDlg_CallBack(short message, short dialId, short item, long long userData, long long)
{
    auto* dlg = reinterpret_cast<ShapeNameDlg*>(userData);
    if (dlg == nullptr)
        return 0;
    switch (message) {
    case DGMsg_Init:
        dlg->dialId = dialId;
        DGSetDialogTitle(dialId, Str(32540, 183));
        DGSetItemText(dialId, 1, Str(32710, 64));
        DGSetItemText(dialId, 2, Str(32710, 5));
        DGSetItemText(dialId, 3, Lit(dlg->name));
        DGSetFocus(dialId, 3);
        DGSetDialogClientSize(dialId, 320, 93, 0, true);
        return 0;
    case DGMsg_Close:
        // Read while the window still exists. After Cancel the name stays empty, as ShowDialog
        // left it.
        if (item == 1)
            dlg->name = Utf8(VF_ToUniString(VF_Dialog::GetText(dialId, 3)));
        dlg->dialId = 0;
        return item;
    case DGMsg_Click:
        if (item == 2)
            return 2;
        if (item == 1) {
            if (NameFree(Utf8(VF_ToUniString(VF_Dialog::GetText(dialId, 3)))))
                return 1;
            // The dialog stays open behind the alert with the typed text, so the user can correct
            // it.
            VF_Dialog::ShowAlert(-1, DlgFrame::GetString(kErrorStrings, kErrTitle),
                                 DlgFrame::GetString(kErrorStrings, kErrTitle), DlgFrame::GetString(32580, 94));
        }
        return 0;
    default: return 0;
    }
}

bool ShapeNameDlg::ShowDialog()
{
    dialId = 0;
    name.clear();
    return DGModalDialog(ACAPI_GetOwnResModule(), kNameDialog, ACAPI_GetOwnResModule(), ShapeNameDlg_CallBack,
                         reinterpret_cast<long long>(this)) == 1;
}
