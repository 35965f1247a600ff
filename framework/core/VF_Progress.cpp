/*
 * Drives the host's progress window through four-character command codes, handing over local
 * copies of the caller's values, and thins out those calls for long phases.
 */
#include "framework/core/VF_Progress.hpp"

#include "host/api/Selectors.hpp"
#include "host/types/ApiErrors.hpp"
#include "host/gsroot/UniString.hpp"

void InitPrg(short& phases)
{
    GS::UniString title("LantovaPlus", GS::CC_UTF8);
    short n = phases;
    ACAPI_Interface('IPWD', &n, &title);
}

void SetPrgPhase(VF_String& name, int& steps)
{
    GS::UniString text;
    // A name without a buffer leaves the phase text empty.
    if (name.GetBuffer() != nullptr)
        text = GS::UniString(name.GetBuffer());
    int n = steps;
    ACAPI_Interface('SPRP', &n, &text);
}

void SetPrgValue(long value)
{
    int v = static_cast<int>(value);
    ACAPI_Interface('SPRV', &v);
}

bool PrgCancelled() { return ACAPI_Interface('PCAN') == APIERR_CANCEL; }

void ClosePrg() { ACAPI_Interface('CPWD'); }

PrgStepper::PrgStepper(long steps) : steps_(steps), stride_(steps <= 10000 ? 1 : 1000) {}

bool PrgStepper::Step(long done)
{
    // With 25500 steps the stride is 1000, so the host is called at 1000, 2000 and so on up to
    // 25000, and at 25500.
    if (done % stride_ != 0 && done != steps_)
        return true;
    SetPrgValue(done);
    return !PrgCancelled();
}
