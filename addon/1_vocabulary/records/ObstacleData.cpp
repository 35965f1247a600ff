/*
 * Lists the retaining wall's twelve fields by number and kind, and sets its built-in defaults. The
 * constructor clears the record through the table, and the inherited accessors and comparison use
 * it too, so a new member needs a row here as well as a default.
 */
#include "addon/1_vocabulary/records/ObstacleData.hpp"

namespace {

const FieldDef<ObstacleData> kFields[] = {
    FDbl<ObstacleData>(0, &ObstacleData::height),
    FDbl<ObstacleData>(1, &ObstacleData::leftAngle),
    FDbl<ObstacleData>(2, &ObstacleData::rightAngle),
    FShrt<ObstacleData>(3, &ObstacleData::pen3D),
    FShrt<ObstacleData>(4, &ObstacleData::resolution),
    FShrt<ObstacleData>(5, &ObstacleData::material),
    FShrt<ObstacleData>(6, &ObstacleData::pen2D),
    FShrt<ObstacleData>(7, &ObstacleData::fill),
    FShrt<ObstacleData>(8, &ObstacleData::fillPen),
    FShrt<ObstacleData>(9, &ObstacleData::fillBkgPen),
    FStr<ObstacleData>(10, &ObstacleData::id),
    FAttr<ObstacleData>(11, &ObstacleData::layer),
};

}  // namespace

FieldSpan<ObstacleData> ObstacleData::Fields() { return kFields; }

ObstacleData::ObstacleData() { Reset(); }

void ObstacleData::Default()
{
    height = 0.5;
    // Pi/2 in radians, a right angle on both sides.
    leftAngle = 1.5707963267948966;
    rightAngle = 1.5707963267948966;
    pen3D = 1;
    resolution = 6;
    material = 53;
    pen2D = 1;
    fill = 4;
    fillPen = 2;
    fillBkgPen = 19;
    id = VF_String("RETAINING WALL", VF_String::EncASCII);
    layer = 1;
}
