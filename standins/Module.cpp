// The add-on's stand-in module: the host loads it from the library folder
// beside the add-on and calls this function, which registers the stand-ins
// of the add-on's parts. It links no host: the host's calls resolve in the
// program that loads it.
#include "standins/TerrainAreaStandIns.hpp"
#include "standins/AreaStandIns.hpp"
#include "standins/BandStandIns.hpp"
#include "standins/LinearStandIns.hpp"
#include "standins/RoadStandIns.hpp"
#include "standins/TreeStandIns.hpp"
#include "standins/TerrainStandIns.hpp"
#include "standins/MarkerStandIns.hpp"

extern "C" __attribute__((visibility("default"))) void LantovaRegisterStandIns()
{
    RegisterBandStandIns();
    RegisterAreaStandIns();
    RegisterTerrainAreaStandIns();
    RegisterRoadStandIns();
    RegisterTreeStandIns();
    RegisterTerrainStandIns();
    RegisterMarkerStandIns();
    // After the bands: the railway's own stand-in (its tracks) takes its place.
    RegisterLinearStandIns();
}
