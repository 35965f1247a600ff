// The shapefile import dialogs: the choice between terrain data and objects,
// the terrain options with their window page (counts, origin, clip window).
// The options dialog edits the importer's settings in place.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/3_import/base/ChooseDlg.hpp"
#include "framework/core/VF_String.hpp"
#include "host/dg/DG.hpp"

#include <string>
#include <vector>

struct SHPLoadData;
struct DBFFieldData;

// The choice between terrain data (1) and objects (2).
class SHAPEChooseDlg : public ImportChooseDlg {
public:
    SHAPEChooseDlg();
};

// The window page of the option dialogs.
class CSHPPage {
public:
    void SetItems(short pageId);
    void GetItems(short pageId);
    void SetBoxes(short pageId);
    short CallBack(short pageId, short message, short item);
    void MsgChange(short pageId, short item);

    SHPLoadData* data = nullptr;
};

class CSHPMeshDlg {
public:
    // `record`: the importer's SHPLoadData; `fields`: the table's fields.
    bool ShowDialog(void* record, const std::vector<DBFFieldData>* fields);

    CDlgBase base;
    short pageId = 0;
    SHPLoadData* data = nullptr;
    CSHPPage page;
    std::vector<std::string> heightNames;
    const std::vector<DBFFieldData>* fields = nullptr;
};

// The numbers with decimals of the table, or "----" when there is none.
void HeightFieldNames(const std::vector<DBFFieldData>* fields, std::vector<std::string>& names);
// A pop-up (font code 4) with the entries, the first selected.
void FillPopUp(short dialId, short item, const std::vector<std::string>& entries);
// The height field pop-up shows while its check box is on.
void ShowHeightField(short dialId, short box, short popUp);
// The heights flag and, while it is set, the height field from the pop-up.
void ReadHeightField(short dialId, short box, short popUp, const std::vector<DBFFieldData>* fields, SHPLoadData& r);

short CSHPMeshDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);

// The callback both shapefile option dialogs share. D keeps its CDlgBase in
// `base`, its window page in `page` on tab 1 of item 3 with the id `pageId`.
// `init(dlg, dialId)` fills the dialog's own items, `get(dlg)` reads them and
// the page's back (on OK and on the accept button, item 12, which keeps the
// position), `change(dialId, item)` answers a change of the dialog's own items.
template <class D, class Init, class Get, class Change>
short SHPOptionsCallBack(short dialog, short width, short height, short message, short dialId, short item,
                         long long userData, Init init, Get get, Change change)
{
    auto* dlg = reinterpret_cast<D*>(userData);
    if (dlg == nullptr)
        return 0;
    if (dialId != dialog) {
        if (dlg->pageId != 0 && dlg->pageId == dialId)
            dlg->page.CallBack(dialId, message, item);
        return 0;
    }
    switch (message) {
    case DGMsg_Init:
        dlg->base.dialId = dialId;
        dlg->pageId = DGTabControlGetTabPageId(dialId, 3, 1);
        DlgFrame::SetCommonTexts(dialId, 5);
        init(*dlg, dialId);
        if (dlg->pageId != 0)
            dlg->page.SetItems(dlg->pageId);
        DlgFrame::InitFrame(dialId, width, height, &dlg->base);
        return 0;
    case DGMsg_Close:
        if (item == 1)
            get(*dlg);
        dlg->base.dialId = 0;
        dlg->pageId = 0;
        return item;
    case DGMsg_Click:
        if (item == 1)
            return 1;
        if (item == 12) {
            get(*dlg);
            return dlg->base.ExtraButton();
        }
        if (item == 2) {
            dlg->base.extraButton = false;
            return 2;
        }
        return 0;
    case DGMsg_Change:
        change(dialId, item);
        return 0;
    default:
        return 0;
    }
}
