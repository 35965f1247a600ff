#include "addon/1_vocabulary/PlanSwitch.hpp"

#include "framework/core/VF_Database.hpp"

PlanSwitch::PlanSwitch(bool allow)
{
    if (!allow)
        return;
    // A window the host will not tell is no floor plan: reading or writing
    // there would touch the wrong database or be refused.
    API_WindowTypeID kind = API_WindowType_None;
    if (VF_Database::WindowType(kind) != NoError) {
        ok_ = false;
        return;
    }
    if (kind != API_WindowType_3D)
        return;
    if (VF_Database::SwitchTo(API_WindowType_FloorPlan) != NoError) {
        ok_ = false;
        return;
    }
    switched_ = true;
}

PlanSwitch::~PlanSwitch()
{
    if (switched_)
        VF_Database::SwitchTo(API_WindowType_3D);
}
