// What the text and grid import dialogs share: their frame (the importer,
// the items both have and the messages on them), the unit pop-up and its two
// tables, the typed separator, and the two views of the preview: the rows as
// they are (blanks and TABs made visible) and the rows split into columns.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "addon/1_vocabulary/DlgBase.hpp"
#include "framework/core/VF_String.hpp"

class PointFileCls;

namespace ImportDlg {

// The items of the row options the text and grid dialogs share.
struct RowItems {
    short swap, unit, decimal, separator, blanks, other;
};
// The items of the survey points' settings they share.
struct PointItems {
    short near, numbering, codeLabel, prefix, number, penEdit, pen, layer;
};
// Every item both dialogs have: the preview's two views, the row options and
// the point settings.
struct DlgItems {
    short raw, list;
    RowItems rows;
    PointItems points;
};
// Item `item` shows string `index` of list 32540.
struct Label {
    short item;
    long index;
};

// The opening run after the title: the labels, the pen and layer controls,
// the raw view's font and the list's row height.
void OpenItems(short dialId, const DlgItems& items, std::span<const Label> labels);
// The row options and the point settings from the importer, and back.
void SetImporterItems(short dialId, const DlgItems& items, PointFileCls& importer);
void GetImporterItems(short dialId, const DlgItems& items, PointFileCls& importer);

// Sets the row options' items from the importer (the blank count or the
// typed separator shown only in their modes).
void SetRowItems(short dialId, const RowItems& items, const PointFileCls& importer);
// Reads them back.
void GetRowItems(short dialId, const RowItems& items, PointFileCls& importer);
// The separator chosen: the blank count or the typed separator shown as its
// mode asks.
void SeparatorChanged(short dialId, const RowItems& items);
// The separator the pop-up selects (the blank mode's being
// `blankSeparator`), for the preview.
char SelectedSeparator(short dialId, const RowItems& items, char blankSeparator);
// No preview row holds `sep`: the rows are shown as they are, and true.
bool ShowUnsplit(short dialId, short listItem, const std::vector<std::string>& rows, char sep);
// A change on a row option or a point setting: the importer or the items
// follow, `preview` redraws the preview where the row options changed;
// false for other items.
bool ItemChanged(short dialId, const RowItems& rows, const PointItems& points, short item, PointFileCls& importer,
                 const std::function<void()>& preview);
// The clicks the text and grid dialogs answer alike: OK, Cancel, the extra
// button (`extraItem`, after `read`) and a click on the preview list; 0 for
// others.
short Clicked(CDlgBase& base, short item, long long data, short listItem, short layerItem, short extraItem,
              const std::function<void()>& read);
// Sets the point settings' items from the importer.
void SetPointItems(short dialId, const PointItems& items, PointFileCls& importer);
// Reads them back.
void GetPointItems(short dialId, const PointItems& items, PointFileCls& importer);
// A change or track message on a point settings' item; false for others.
bool PointItemChanged(short dialId, const PointItems& items, short item, PointFileCls& importer);
void PointItemTracked(short dialId, const PointItems& items, short item);

// Fills the unit pop-up (three units, a separator line, two more) and
// selects the entry of the code.
void FillUnits(short dialId, short item, short unitCode);
// The unit code of the selected entry: entries 1 to 5 give 0, 1, 2, 4, 3;
// any other entry (or none) 4.
short UnitOfEntry(short entry);
// Fills a pop-up with the texts of list 32540 at `indices`.
void FillPopup(short dialId, short item, const std::vector<long>& indices);
// The first character of the item's text as one byte of the platform
// encoding: '?' when it has none, 0 for an empty text.
char TypedSeparator(short dialId, short item);
// The rows with every blank shown as a bullet and every TAB as a guillemet
// and three blanks, one row a line.
void SetRawText(short dialId, short item, const std::vector<std::string>& rows);
// Refills a list: `fields` tab fields of the given bounds (begin, end
// pixels), then one row per preview row, its columns split at TAB.
void FillList(short dialId, short item, const std::vector<std::pair<short, short>>& fields,
              const std::vector<std::string>& rows);
// The raw view: one tab field as wide as the list less 30 pixels.
void FillRawList(short dialId, short item, const std::vector<std::string>& rows);
// A number as the C library's general format shows it (six digits).
std::string General(double value);
// Clicks on a preview list leave no row selected.
void DeselectClicked(short dialId, short item, short row);

}  // namespace ImportDlg

// The frame of the text and grid import dialogs: D is the dialog, Importer
// the importer it edits in place. D hands its resource, its items and its
// extra button (-1 for none) to the frame, and answers SetItems and
// UpdPreview(init, rawText); a GetItems or MsgChange of its own calls the
// frame's for the shared items.
template <class D, class Importer>
class PointFileDlg {
public:
    CDlgBase base;
    Importer* importer = nullptr;

    // True when the dialog closed with OK (the layer accepted).
    bool ShowDialog(void* target)
    {
        importer = static_cast<Importer*>(target);
        if (importer == nullptr)
            return false;
        return DlgFrame::RunModal(resource_, DlgCallBack<D>, static_cast<D*>(this));
    }
    void GetItems() { ImportDlg::GetImporterItems(base.dialId, items_, *importer); }
    short MsgClick(short item, long long data)
    {
        return ImportDlg::Clicked(base, item, data, items_.list, items_.points.layer, extra_,
                                  [this] { Self().GetItems(); });
    }
    void MsgChange(short item)
    {
        ImportDlg::ItemChanged(base.dialId, items_.rows, items_.points, item, *importer,
                               [this] { Self().UpdPreview(false, false); });
    }
    void MsgTrack(short item) { ImportDlg::PointItemTracked(base.dialId, items_.points, item); }

protected:
    PointFileDlg(short resource, const ImportDlg::DlgItems& items, short extra)
        : resource_(resource), extra_(extra), items_(items)
    {
    }
    D& Self() { return static_cast<D&>(*this); }

    const short resource_;
    const short extra_;
    const ImportDlg::DlgItems& items_;
};
