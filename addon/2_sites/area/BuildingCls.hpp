// Buildings: a ZR_BUILDING block over a hatch's outline, its height measured
// from the lowest terrain point under the outline and its top kept above the
// highest one.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/BuildingData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "host/types/ApiNotify.hpp"

// One flag per field id of BuildingData.
struct BuildingDataChg {
    unsigned char flag[14] = {};
    void FillParams(BuildingData& dst, const BuildingData& src) const;
};

class BuildingCls : public BaseCls {
public:
    BuildingCls();

    CodeErrs CreateFromHatch(API_Element& hatch, API_Element& terrain);
    CodeErrs CreateFromHatches(VF_List<API_Element>& hatches, API_Element& terrain);
    CodeErrs Edit(VF_List<API_Element>& buildings);
    CodeErrs Update(API_Element& building);
    void Default();
    bool DlgHandleExit(double* lowest, double* range, bool defaults, bool editing, bool several, bool noHeights);
    bool HeightsPolyNew(bool firstContour);
    void HeightsMinMaxMed();
    bool CreateObj(API_Element* model);
    bool EditGetSettings(VF_List<API_Element>& buildings);
    bool EditUpdSettings(VF_List<API_Element>& buildings);

    BuildingData data;
    BuildingDataChg chg;
    double lowest;
    double highest;
    double range;
    bool noHeights;
    static long sBuLPIdx;

private:
    bool ReadOutline(API_Element& hatch, API_Element& mesh);
};

// Copies of buildings made by the user lose their terrain and its links.
class BuildingNotifyCls {
public:
    bool DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads);
    bool CopyCmd(VF_List<API_Elem_Head>& heads);
};

class CBuildDlg {
public:
    static constexpr short kWidth = 350;
    static constexpr short kHeight = 654;
    CDlgBase base;
    BuildingData* data = nullptr;
    ChangeFlags<14> changes;
    bool defaults = false, editing = false, several = false, noHeights = false;
    double lowest = 0.0, rise = 0.0;
    double shown = 0.0;
    // Whether the user typed a height: only then do the height fields change.
    bool heightTyped = false;
    BuildingData work;

    bool ShowDialog(void* record, double* lowestLevel, double* riseLevel, bool defaultsMode, bool editMode,
                    bool severalMode, bool noMeasure);
    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);

private:
    void ReadControls();
    void Roof(bool shown);
    bool HeightHidden() const { return editing && (several || noHeights); }
};

short CBuildDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);
