// Facts about the host's current window that the framework's drawing needs.
#pragma once

class VF_Window {
public:
    // The size factor of the current window: in the plan 0.025 times the
    // width of the visible zoom box; 0.0 when the host cannot tell.
    static double GetScale();
};
