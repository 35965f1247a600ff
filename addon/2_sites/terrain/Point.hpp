// Survey points: hotspots tagged with the add-on's record of kind 1 that
// carries the point's level, code and comment. PointCls places them one click
// and one undo step at a time, or edits the selected ones.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/PointData.hpp"
#include "framework/core/VF_List.hpp"
#include "host/types/ApiElements.hpp"

#include <cstdint>

// Makes one survey point at `pos` on `story`: a hotspot at height 0 with the
// record's pen and layer, observed, tagged with the record's level, code
// prefix, code number and comment. Runs inside the caller's undo step. False
// when the host refuses the hotspot or its record (the hotspot then stays
// inside the step; the caller's failure rolls it back). The importers call it.
bool CreateSurveyPoint(const API_Coord& pos, const PointData& record, std::int16_t story, API_Guid* made = nullptr);

class PointCls {
public:
    PointCls();

    CodeErrs Create();
    CodeErrs Edit(VF_List<API_Element>& elements);
    bool DlgHandleExit();
    bool Input(CodeErrs& code);
    bool CreateObj();
    bool EditGetSettings(VF_List<API_Element>& elements);
    bool EditUpdSettings(VF_List<API_Element>& elements);

    PointData record;
    // 0 pen, 1 layer, 2 code prefix, 3 code number, 4 comment, 5 level
    unsigned char changes[6];
    API_Coord3D inputPoint;

private:
    std::int16_t story_ = 0;
};
