// A walk-through along an open polyline over the terrain: a host camera set
// and a chain of cameras at equal spacing along the polyline, each at the
// terrain's height plus the host's camera height, looking at the next one.
// Cameras carry no record of the add-on and no link to the terrain.
#pragma once

#include "addon/1_vocabulary/Errors.hpp"
#include "addon/2_sites/base/BaseCls.hpp"
#include "framework/core/VF_List.hpp"
#include "host/types/ApiElements.hpp"

#include <cstdint>

class CameraCls : public BaseCls {
public:
    // The most intervals a path may be split into.
    static constexpr long kMaxIntervals = 32767;

    CodeErrs Create(API_Element& polyline, API_Element& terrain);
    // The camera dialog: false to go on (OK or the extra button, both taking
    // the dialog's spacing), true to stop (Cancel).
    bool DlgHandleExit();
    void Length();
    // The interval count for the path length and spacing, and the spacing
    // that splits the path into that many equal intervals; false (nothing
    // changed) when the count would be below 1 or above kMaxIntervals.
    bool Distance();
    void Coords();
    // Every point's height on the terrain; false when a probe fails.
    bool Heights();
    void CoordsDelete();
    bool CreateObj();

    double spacing = 0.1;
    double pathLength = 0;
    long intervals = 0;
    VF_List<API_Coord3D> points;
    VF_List<bool> vertexFlags;
};
