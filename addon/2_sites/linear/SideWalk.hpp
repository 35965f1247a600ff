// The sidewalk tool: a paved band of constant width along one side of a drawn
// line (the line is its reference edge), or between two edges of a hatch.
// Like a road it is three parts of "ZR_SIDEWALK" (cut, fill, result) linked
// to the terrain; it follows the terrain along its reference edge and is
// level across its width.
#pragma once

#include <cstdint>

#include "addon/1_vocabulary/records/SideWalkData.hpp"
#include "addon/2_sites/base/BaseRSWCls.hpp"
#include "addon/1_vocabulary/Errors.hpp"

class SideWalkCls : public BaseRSWCls {
public:
    SideWalkCls();

    void Default();
    CodeErrs CreateFromPolyline(API_Element& polyline, API_Element& mesh);
    CodeErrs CreateFromHatch(API_Element& hatch, API_Element& mesh);
    CodeErrs Edit(VF_List<API_Element>& parts);
    CodeErrs Update(API_Element& part);

    // The settings dialog on the record; false on OK (record and change
    // bytes taken), true when the user cancelled.
    bool DlgHandleExit(bool flag, bool editing);
    // 1 a side was given, 0 cancelled, -1 the input failed.
    int InputDirection();
    void InputMainPolygon() { left = true; }

    bool CreateObj(bool fromPolyline);
    bool CreateObjSingle(API_Element& element, API_ElementMemo& memo, std::int32_t layer, const char* role);
    bool EditGetSettings(VF_List<API_Element>& parts);
    bool EditUpdSettings(VF_List<API_Element>& parts);

    // The band level across: the edge that is not the reference takes the
    // reference's heights where its nodes project onto it.
    void LevelAcross(bool fromPolyline);

    SideWalkData data;
    unsigned char changes[11] = {};
    bool left = true;

    static long sLibIndex;
};
