// The tool palette: the add-on's narrow floating window with six image
// buttons (About, Inputs, Earth, Urban, Settings, Update) over a coordinate
// readout. It opens the sub-palettes beside itself and adapts its buttons to
// the kind of window the user works in.
#pragma once

#include "framework/geometry/VF_Poly.hpp"
#include "framework/ui/VF_ToolsPlt.hpp"
#include "host/types/ApiElements.hpp"

// The palette's dialog and the window kinds it is offered in (plan, section, 3D, worksheet).
constexpr short kToolsPltDialog = 32400;
constexpr int kToolsPltWindows = 71;
// The modifier chord of the About button that switches the SOSI mode on.
constexpr short kSOSIChord = DGMod_Control | DGMod_Shift;

class CToolsPlt : public VF_ToolsPlt {
public:
    CToolsPlt();
    ~CToolsPlt() override;

    using VF_ToolsPlt::DoOpen;
    virtual void DoOpen();

    void DoInit() override;
    void DoEnd() override;
    void DoShowHide() override;
    void DoEnableDisable(bool enable) override;
    void DoClose() override;
    void DoUpdate() override;
    void DoWindowSetup() override;
    short MsgClick(short item, long long msgData) override;
    void MsgChange(short item, long long msgData) override;
    void MsgNULL() override;
    void MsgUpdate(short item, long long msgData) override;

    void DoCloseSubs();
    void RedrawSubsItms();
    void EnableDisableXYZ(bool enable);

    // The coordinate readout: forget the terrain and show zeros.
    void CoordReset();
    void CoordSet(API_Coord3D const& coord);
    // Prepares the readout for a point input in the floor plan: takes over
    // the project's first terrain (addon/Coords.cpp).
    void CoordHdl();
    bool TeData(API_Element& mesh);
    // The terrain height at a plan point; 0 when the query fails.
    bool TeZCoord(API_Coord3D& point, double& z);

    bool IsVisible() const;

    API_Element teElem;
    API_Box3D teBox;
    double teMinZ;
    double teMaxZ;
    bool teReady;
    // The story CoordHdl left for the terrain's, to go back to at CoordReset.
    bool storyMoved = false;
    std::int16_t storyBefore = 0;
    VF_Poly teOutline;
    bool updEnabled;
    bool pltEnabled;
    bool inpEnabled;
    bool earthEnabled;
    bool urbanEnabled;
    bool settEnabled;
};

extern CToolsPlt gCToolsPlt;
