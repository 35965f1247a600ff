// Break lines: straight host lines between two survey points, tagged with the
// add-on's record of kind 2, that the terrain keeps as edges. ConstraintCls
// draws chains of them point to point and edits the selected ones;
// ConstraintNotifyCls keeps them on their points and free of crossings when
// the user edits or copies them.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/Notify.hpp"
#include "addon/1_vocabulary/records/PointData.hpp"
#include "framework/core/VF_List.hpp"
#include "framework/geometry/VF_Segment2D.hpp"
#include "host/types/ApiElements.hpp"

#include <cstdint>
#include <vector>

// Makes one break line from a to b on `story` with the record's pen, line
// type and layer, observed and tagged. Runs inside the caller's undo step.
// `made`, when given, receives the new line's header.
bool CreateBreakLine(const API_Coord& a, const API_Coord& b, const ConstraintData& record, std::int16_t story,
                     API_Elem_Head* made = nullptr);

class ConstraintCls {
public:
    ConstraintCls();

    CodeErrs Create();
    CodeErrs Edit(VF_List<API_Element>& elements);
    bool DlgHandleExit();
    bool Input(API_Coord3D& begin, API_Coord3D& end, bool beginGiven, CodeErrs& code);
    bool CreateObj(API_Coord3D& begin, API_Coord3D& end);
    bool EditUpdSettings(VF_List<API_Element>& elements);

    ConstraintData record;
    // 0 pen, 1 line type, 2 layer
    unsigned char changes[3];

private:
    std::int16_t story_ = 0;
};

class ConstraintNotifyCls {
public:
    // Ends that left their survey points go back.
    bool EditCmd(VF_List<API_Elem_Head>& heads, Notify& notify);
    // Copies and the user's new break lines that do not end on two points go.
    bool CopyCmd(VF_List<API_Elem_Head>& heads);
    // Of two crossing break lines the later one goes.
    void Intersects();
};

namespace ConstraintDetail {
// The segments a crossing removes: of two crossing segments the later one,
// each earlier survivor tested against every later one. `indexed` finds the
// candidates through a grid; the plain form tests every pair.
std::vector<std::size_t> CrossingLosers(const std::vector<VF_Segment2D>& segs, bool indexed);
}  // namespace ConstraintDetail

// Puts the three break-line handlers into the collector's table.
void InstallConstraintNotify();
