// Services of the host's current window: a size factor for drawing feedback
// and the floor-plan element behind a section, elevation or interior-elevation window.
#pragma once

#include "host/types/ApiElements.hpp"

class VF_Window {
public:
    // 0.0 when the host cannot tell (also for a window whose scale is 0).
    static double GetScale();
    static bool PlanElement(API_Element& element);
};
