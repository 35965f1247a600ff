// The terrain outline: a hatch tagged with the add-on's record of kind 3
// whose vertices lie on survey points. It is drawn as a rough polygon or a
// rectangle, or taken from a selected hatch, and computed from the survey
// points near that rough boundary (the automatic outline); or an existing
// outline is made again with new settings.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/OutlineData.hpp"
#include "framework/core/VF_List.hpp"
#include "host/types/ApiElements.hpp"

#include <vector>

struct OutlineSash {
    API_Coord point;
    API_Coord local;  // x along the stretch's edge, y across
    static bool SortSashX(OutlineSash* a, OutlineSash* b, void*);
};

class OutlineCls {
public:
    OutlineCls();
    ~OutlineCls();

    CodeErrs InputCreate();
    CodeErrs TransformCreate(API_Elem_Head& hatch);
    CodeErrs Edit(API_Elem_Head& outline);
    bool DlgHandleExit(bool modeChoice, bool frozen);
    bool Input(CodeErrs& code);
    bool InputIsRight();
    bool InputRect();
    void DefaultWidth();
    void HatchSettings();
    CodeErrs Create();
    // The same from contours with holes (editing keeps an outline's holes).
    CodeErrs Create(const struct OutlineContours& contours);
    CodeErrs Compute(API_Elem_Head* source);
    void ComputeParal(bool inner);
    void ComputeParalEdge(API_Coord const& p, API_Coord const& c, API_Coord const& n, short index, bool inner);
    void ComputeParalCheck(bool inner);
    void ComputeSashes();

    OutlineData record;
    API_Elem_Head source;
    bool polygonMode;
    double stripWidth;  // half the width entered once the dialog closed
    double angle;       // radians: the full angular window
    VF_List<API_Coord> path;
    VF_List<API_Coord> outerParallel, innerParallel;
    VF_List<short> outerIndex, innerIndex;
    std::vector<API_Coord> candidates;  // survey points in the band, not yet taken by a stretch
    VF_List<API_Coord> outline;

private:
    // The outline when the band along the rectangle finds fewer than three
    // vertices: the convex hull of the survey points inside the rectangle.
    bool RectangleHull();

    std::int16_t story_ = 0;
    bool storyKnown_ = false;
    VF_List<API_Coord> rectangle_;  // the rectangle as drawn: the hull is of the survey points it takes
};

// The rubber-line feedback of the outline input (the host calls them while
// the user draws).
void OutlineCls_InputRect(const struct API_RubberLineInfo* info);
void OutlineCls_InputRectAdd(const API_Coord3D* pos);
void OutlineCls_InputRectDel();
void OutlineCls_InputPoly(const struct API_RubberLineInfo* info);
void OutlineCls_InputPolyAdd(const API_Coord3D* pos);
void OutlineCls_InputPolyDel();
void OutlineCls_InputPolyParal(bool right);
void OutlineCls_InputPolyParalBE(API_Coord const& a, API_Coord const& b, bool right, bool begin);

namespace OutlineDetail {
// The input state the callbacks share with the input.
VF_List<API_Coord>& InputPath();
VF_List<API_Coord>& InputLeft();
VF_List<API_Coord>& InputRight();
void SetInputWidth(double width);
// True when the angle phi lies in the window of half-width `half` around
// theta, both in [0, 2pi): compared by their wrapped difference.
bool InAngularWindow(double theta, double phi, double half);
// The convex hull of the points, clockwise in the plan from its lowest-left
// point, without collinear or repeated points (1e-7).
std::vector<API_Coord> ClockwiseHull(std::vector<API_Coord> points);
}  // namespace OutlineDetail
