#include "addon/3_import/base/ChooseDlg.hpp"

#include "addon/1_vocabulary/DlgBase.hpp"
#include "host/dg/DG.hpp"

bool ImportChooseDlg::ShowDialog() { return DlgFrame::RunModal(lay.resource, DlgCallBack<ImportChooseDlg>, this); }

void ImportChooseDlg::SetItems()
{
    DlgFrame::SetCommonTexts(dialId, lay.titleIndex, lay.titleList);
    for (const Text& t : lay.texts)
        DlgFrame::SetText(dialId, t.item, t.list, t.index);
    DGHideItem(dialId, 1);
    // The size differs by layout, so it is set here rather than by the callback.
    DGSetDialogClientSize(dialId, lay.width, lay.height, 0, true);
}

short ImportChooseDlg::MsgClick(short item)
{
    if (item == 1 || item == 2)
        return item;
    for (const Way& w : lay.ways)
        if (item == w.item) {
            choice = w.choice;
            return 1;
        }
    return 0;
}
