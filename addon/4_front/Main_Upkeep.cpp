// The project upkeep sequence: every step this build has, in order. The
// steps of kinds not built yet join it with them.
#include "addon/1_vocabulary/Main.hpp"

void Main::UpdateProjectData()
{
    AttachObserverEntities();
    UpdateToNewRoad();
    UpdateToNewRailway();
    RemoveZRSlabs();
}
