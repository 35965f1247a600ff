// The plan display of retaining walls is one setting shown by several kinds:
// the plateau, road and railway parts draw the walls registered on them.
#include "addon/1_vocabulary/Main.hpp"

void Main::UpdateObstacleData(short& show, short& pen, short& lineType)
{
    SetShrt(EntRoad, 13, show);
    SetShrt(EntRoad, 14, pen);
    SetShrt(EntRoad, 15, lineType);
    railwayData.SetShrt(15, show);
    railwayData.SetShrt(16, pen);
    railwayData.SetShrt(17, lineType);
    SetShrt(EntGlobal, 1, show);
    SetShrt(EntGlobal, 2, pen);
    SetShrt(EntGlobal, 3, lineType);
    diggingData.obstacleShow2D = show;
    diggingData.obstaclePen = pen;
    diggingData.obstacleLineType = lineType;
}
