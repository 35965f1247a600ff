/*
 * Gives the road record its numbered field table and its built-in defaults. Construction clears
 * the twenty listed fields through the table, and Default() then replaces them all. Reading,
 * writing and comparing are inherited from FieldRecord and use the same rows.
 */
#include "addon/1_vocabulary/records/RoadData.hpp"

namespace {

// Position and number agree up to 15 and then part: position 16 holds field 18, cutExtension, and
// position 18 holds field 16, cutDepth. Each number has to stay with its member if rows are moved.
const FieldDef<RoadData> kFields[] = {
    FAttr<RoadData>(0, &RoadData::layer),
    FDbl<RoadData>(1, &RoadData::leftCutAngle),
    FDbl<RoadData>(2, &RoadData::rightCutAngle),
    FDbl<RoadData>(3, &RoadData::leftFillAngle),
    FDbl<RoadData>(4, &RoadData::rightFillAngle),
    FStr<RoadData>(5, &RoadData::id),
    FShrt<RoadData>(6, &RoadData::surfaceMat),
    FShrt<RoadData>(7, &RoadData::fillMat),
    FShrt<RoadData>(8, &RoadData::cutMat),
    FShrt<RoadData>(9, &RoadData::resolution),
    FShrt<RoadData>(10, &RoadData::show2D),
    FShrt<RoadData>(11, &RoadData::pen2D),
    FShrt<RoadData>(12, &RoadData::pen3D),
    FShrt<RoadData>(13, &RoadData::obstacleShow2D),
    FShrt<RoadData>(14, &RoadData::obstaclePen),
    FShrt<RoadData>(15, &RoadData::obstacleLineType),
    FDbl<RoadData>(18, &RoadData::cutExtension),
    FDbl<RoadData>(19, &RoadData::fillExtension),
    FDbl<RoadData>(16, &RoadData::cutDepth),
    FDbl<RoadData>(17, &RoadData::fillDepth),
};

}  // namespace

FieldSpan<RoadData> RoadData::Fields() { return kFields; }

RoadData::RoadData() { Reset(); }

void RoadData::Default()
{
    layer = 1;
    // Pi/3, 60 degrees, for the cut sides; the fill sides below get pi/4, 45 degrees.
    leftCutAngle = 1.0471975511965976;
    rightCutAngle = 1.0471975511965976;
    leftFillAngle = 0.7853981633974483;
    rightFillAngle = 0.7853981633974483;
    id = VF_String("ROAD", VF_String::EncASCII);
    surfaceMat = 99;
    fillMat = 78;
    cutMat = 77;
    resolution = 6;
    show2D = 1;
    pen2D = 4;
    pen3D = 4;
    obstacleShow2D = 0;
    obstaclePen = 3;
    obstacleLineType = 5;
    cutExtension = 2.0;
    fillExtension = 2.0;
    cutDepth = 2.0;
    fillDepth = 2.0;
}
