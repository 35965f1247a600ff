// The host keeps user data and element lists with the floor-plan database:
// while the 3D window is visible, an operation that reads or writes them makes
// the floor plan current for its duration and the 3D database current again
// at its end.
#pragma once

class PlanSwitch {
public:
    // allow false: nothing is switched (the caller works where it is).
    explicit PlanSwitch(bool allow = true);
    ~PlanSwitch();
    PlanSwitch(const PlanSwitch&) = delete;
    PlanSwitch& operator=(const PlanSwitch&) = delete;

    // False when the switch to the floor plan was needed and failed: the
    // caller must not read or write anything then.
    bool Ok() const { return ok_; }
    bool Switched() const { return switched_; }

private:
    bool ok_ = true;
    bool switched_ = false;
};
