// Gradient arrows: a placed "ZR_slope_marker" at a point of the terrain with
// a direction and the terrain's slope along it, in degrees or percent. The
// arrow names its terrain in its record; its slope is measured again when it
// moves and when its terrain is edited.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/1_vocabulary/records/GradientData.hpp"
#include "addon/2_sites/base/BaseRSWCls.hpp"
#include "framework/core/VF_List.hpp"
#include "host/types/ApiElements.hpp"

// The code of an arrow whose slope has no value: its two ends share a plan
// position, or its stored direction has no length.
constexpr CodeErrs kErrNoSlope = static_cast<CodeErrs>(58);

class GradientCls : public BaseRSWCls {
public:
    static constexpr int kFields = 13;

    GradientCls();

    // The settings dialog alone; OK keeps the record as the next arrow's.
    void Default();
    // True when the user cancelled.
    bool DlgHandleExit(bool flag);
    // A new arrow from two picks on the terrain mesh.
    CodeErrs CreateFromUserInput(API_Element& mesh);
    // Arrows along an open polyline on the terrain mesh, after the dialog and
    // a pick that confirms the polyline: one arrow on every edge, at its
    // first node, pointing along it and sloped by the terrain's heights at
    // its two nodes. A closed polyline: 45; a node off the terrain places
    // none (43).
    CodeErrs CreateFromPolyline(API_Element& polyline, API_Element& mesh);
    // Places the arrow of `grData` at `start` on the terrain of the base;
    // false when the part, the element, its record or its terrain link fails.
    bool CreateObj(API_Element* templ);
    // The dialog on the first arrow's settings, then the flagged fields into
    // every arrow, each re-sloped along its own direction.
    CodeErrs Edit(VF_List<API_Element>& arrows, API_Element& mesh);
    bool EditGetSettings(VF_List<API_Element>& arrows);
    bool EditUpdSettings(VF_List<API_Element>& arrows, API_Element& mesh);
    bool ForceUpdate();

    GradientData grData;
    unsigned char grChg[kFields];
    API_Coord start;
    // The code of the last refusal of EditUpdSettings (43 or kErrNoSlope).
    CodeErrs lastError = kErrNone;
};

class GradientNotifyCls {
public:
    // Edited elements: arrows that moved are re-sloped on their own terrain;
    // an edited terrain re-slopes the arrows standing on it. Elements that
    // are neither change nothing. `edit`: the user's edit of the batch, when
    // the batch is one; the terrain's own handler then takes the arrows of an
    // edited terrain along with the same edit.
    bool ChangeCmd(VF_List<API_Elem_Head>& heads, const API_EditPars* edit = nullptr);
};

void InstallGradientNotify();
