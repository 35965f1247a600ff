// Painted areas: every hatch the user picks over a terrain becomes an area
// of the terrain's one ZR_PAINTER object, laid on the terrain with its own
// fill, pens, material and height difference.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/PaintData.hpp"
#include "addon/2_sites/area/PaintLP.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "host/types/ApiNotify.hpp"

class PaintCls : public BaseCls {
public:
    PaintCls();

    CodeErrs CreateFromHatches(VF_List<API_Element>& hatches, API_Element& terrain);
    CodeErrs Edit(VF_List<API_Element>& paints);
    CodeErrs Update(API_Element& paint);
    void Default();
    bool DlgHandleExit(VF_List<PaintInfo>* areas, long* existing, bool showAreas, short* material, double* rise,
                       VF_List<bool>* deleteFlags);
    bool HatchesToData();
    void GetTerrainObjs();
    bool CreateGetSettings();
    bool CreateUpdSettings();
    bool CreateWithMacro(VF_String& name, short a, short b, VF_List<CalculationVolume>* volumes,
                         API_Element* element) override;
    void MoveCoordinates(API_Coord& origin, bool terrainToo);
    bool EditGetSettings(VF_List<API_Element>& paints);
    bool EditUpdSettings(VF_List<API_Element>& paints);
    // Drops the areas whose delete flag is set.
    void DropMarked();

    PaintData data;
    unsigned char chg[6] = {};
    VF_List<API_Element> hatches;
    VF_List<PaintInfo> areas;
    VF_List<bool> deleteFlags;
    VF_List<API_Element> paintObjs;
};

class PaintNotifyCls {
public:
    bool DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads);
    bool CopyCmd(VF_List<API_Elem_Head>& heads);
};

// One row of the painted-area list.
struct PaintAttrs {
    // One-based place of the area in the dialog's areas list, so rows[0] carries 1; IsNew compares
    // it with the existing count.
    long index;
    std::int16_t material;
    std::int32_t fill;
    std::int16_t pen, fillPen, bkgPen;
    double rise;
};

// SetData must run before ShowDialog: it hands over the areas, while ShowDialog takes only the
// settings record. Edits gather in work and rows until ReadRecord carries the rows back into areas
// and the list's marks into deleteFlags.
class CPaintDlg {
public:
    static constexpr short kWidth = 640;
    static constexpr short kHeight = 519;
    CDlgBase base;
    PaintData* data = nullptr;
    // Flag numbers as GetItems uses them: 0 show2D, 1 layer, 2 id, 3 offset, 4 resolution, 5
    // showID.
    ChangeFlags<6> changes;
    PaintData work;
    VF_List<PaintAttrs> rows;
    // Borrowed from the opener and read while the dialog runs, so the number it points at must
    // outlive the dialog.
    long* existing = nullptr;
    bool showList = false;
    VF_List<PaintInfo> areas;
    std::int16_t material = 0;
    double rise = 0.0;
    // One flag per entry of areas, in the same order; ReadRecord rebuilds it from the list when
    // the list is shown.
    VF_List<bool> deleteFlags;

    void SetData(VF_List<PaintInfo>* list, long* count, bool show);
    bool ShowDialog(void* record);
    void SetItems();
    void GetItems();
    short MsgClick(short item, long long msgData);
    void MsgChange(short item);
    void MsgTrack(short item);
    void MsgUpdate(short item, long long msgData);

    void FillAttrs();
    void FillList();
    void UpdRow(short row);
    void UpdFromAttrs();

private:
    // With *existing at 3, row 3 is an old area and row 4 a new one. A null pointer makes no row
    // new, so every row then gets a delete mark.
    bool IsNew(long row) const { return existing != nullptr && row > *existing; }
    short Selected() const;
    void ReadRecord();
};

short CPaintDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
