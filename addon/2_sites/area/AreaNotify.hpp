// Installs the notification handlers of the area objects read from the terrain.
#pragma once

void InstallBasinBuildingPaintNotify();
