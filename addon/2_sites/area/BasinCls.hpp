// Basins: a ZR_BASIN part filling a depression of the terrain up to the level
// of a clicked point. The outline is never drawn: a builder part placed over
// the whole terrain draws, as fills, the terrain's areas below that level,
// and the outline is read back from them.
#pragma once

#include "addon/1_vocabulary/DlgBase.hpp"
#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/BasinData.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "host/types/ApiNotify.hpp"
#include "framework/geometry/VF_Explode.hpp"
#include "framework/geometry/VF_Poly.hpp"

namespace Basin {

// One flag per field id of BasinData: the fields the user changed.
struct BasinDataChg {
    unsigned char flag[11] = {};
    // The flagged fields the part's parameters hold (not the line type,
    // layer and ID, which the element holds).
    void FillParams(BasinData& dst, const BasinData& src) const;
};

void UpdateChg(BasinData& dst, const BasinDataChg& chg, const BasinData& other);

class BasinCls : public BaseCls {
public:
    BasinCls();
    ~BasinCls();

    CodeErrs Create(API_Element& terrain);
    CodeErrs Edit(VF_List<API_Element>& basins);
    CodeErrs Update(API_Element& basin);
    void Default();
    // The settings dialog on the record: false goes on, true stops (Cancel).
    bool DlgHandleExit();

    bool CreateWithMacro(VF_String& name, short a, short b, VF_List<CalculationVolume>* volumes,
                         API_Element* element) override;
    bool CreateObj(VF_List<VF_CoordLong>& outline);
    // Deletes the builder; false when the host refuses (it must not stay).
    bool CreateTmpDelete();
    bool EditGetSettings(VF_List<API_Element>& basins);
    bool EditUpdSettings(VF_List<API_Element>& basins);

    // The outline search over the builder's exploded plan symbol.
    // The builder's drawing taken apart; false when the host cannot draw it
    // (no area found then says nothing about the water).
    bool CreateTmpExplode(VF_Explode& explode);
    static void CreateTmpCutTrames(VF_Explode& explode);
    bool CreateGetPolygon(VF_Explode& explode, VF_List<VF_CoordLong>& out);
    static bool UpdateGetPolygon(VF_Explode& explode, VF_List<VF_CoordLong>& outline);
    static void UpdateGetPolygonSingle(VF_Explode& explode, VF_List<VF_CoordLong>& out);

    BasinData data;
    BasinDataChg chg;
    API_Coord3D click;
    static long sBaLPIdx;

private:
    bool FindParts(long& builderIdx);
    CodeErrs PlaceAround(VF_List<VF_CoordLong>& outline);
};

// The node list of one exploded polygon: every vertex with status 0, the
// last of each contour -1, edges straight.
void BasinCls_GetPolygon(long const& index, VF_Explode& explode, VF_List<VF_CoordLong>& out);

// Whether two closed outlines' edges cross or touch within the tolerance,
// straight edges between their vertices: VF_Poly::Intersect's answer 0,
// found without trying every pair of edges.
bool OutlinesMeet(const VF_Poly& mine, const VF_Poly& other, double tol);

// Copies of basins made by the user lose their terrain and its links.
class BasinNotifyCls {
public:
    bool DoIt(API_ElementDBEventID event, VF_List<API_Elem_Head>& heads);
    bool CopyCmd(VF_List<API_Elem_Head>& heads);
};

// The settings dialog of basins.
class CBasinDlg {
public:
    static constexpr short kWidth = 350;
    static constexpr short kHeight = 529;
    CDlgBase base;
    BasinData* data = nullptr;
    ChangeFlags<11> changes;
    BasinData work;

    bool ShowDialog(void* record);
    void SetItems();
    void GetItems();
    short MsgClick(short item);
    void MsgChange(short item);
    void MsgTrack(short item);

private:
    void ReadControls();
    void FillColour(short colour, short penItem);
};

short CBasinDlg_CallBack(short message, short dialId, short item, long long userData, long long msgData);

}  // namespace Basin
