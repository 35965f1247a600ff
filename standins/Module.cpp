// The add-on's stand-in module: the host loads it from the library folder
// beside the add-on and calls this function, which registers the stand-ins
// of the add-on's parts. It links no host: the host's calls resolve in the
// program that loads it.
#include "standins/BandStandIns.hpp"
#include "standins/LinearStandIns.hpp"
#include "standins/RoadStandIns.hpp"

extern "C" __attribute__((visibility("default"))) void LantovaRegisterStandIns()
{
    RegisterBandStandIns();
    RegisterRoadStandIns();
    // After the bands: the railway's own stand-in (its tracks) takes its place.
    RegisterLinearStandIns();
}
