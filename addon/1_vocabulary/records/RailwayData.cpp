/*
 * Maps the railway's 25 fields to their numbers and provides two sets of defaults. The constructor
 * clears the record through the table; Default() fills the whole of it, while DefaultBase() writes
 * four fields and keeps the others. Access by number comes from FieldRecord, except that GetDbl is
 * replaced here to serve two shorts as well.
 */
#include "addon/1_vocabulary/records/RailwayData.hpp"

namespace {

const FieldDef<RailwayData> kFields[] = {
    FAttr<RailwayData>(0, &RailwayData::layer),
    FDbl<RailwayData>(1, &RailwayData::leftCutAngle),
    FDbl<RailwayData>(2, &RailwayData::rightCutAngle),
    FDbl<RailwayData>(3, &RailwayData::leftFillAngle),
    FDbl<RailwayData>(4, &RailwayData::rightFillAngle),
    FStr<RailwayData>(5, &RailwayData::id),
    FShrt<RailwayData>(6, &RailwayData::railMat),
    FShrt<RailwayData>(7, &RailwayData::tieMat),
    FShrt<RailwayData>(8, &RailwayData::surfaceMat),
    FShrt<RailwayData>(9, &RailwayData::fillMat),
    FShrt<RailwayData>(10, &RailwayData::cutMat),
    FShrt<RailwayData>(11, &RailwayData::resolution),
    FShrt<RailwayData>(12, &RailwayData::show2D),
    FShrt<RailwayData>(13, &RailwayData::pen2D),
    FShrt<RailwayData>(14, &RailwayData::pen3D),
    FShrt<RailwayData>(15, &RailwayData::obstacleShow2D),
    FShrt<RailwayData>(16, &RailwayData::obstaclePen),
    FShrt<RailwayData>(17, &RailwayData::obstacleLineType),
    FDbl<RailwayData>(18, &RailwayData::cutExtension),
    FDbl<RailwayData>(19, &RailwayData::fillExtension),
    FShrt<RailwayData>(20, &RailwayData::trackCountSet),
    FShrt<RailwayData>(21, &RailwayData::doubleTrack),
    FDbl<RailwayData>(22, &RailwayData::gauge),
    FDbl<RailwayData>(23, &RailwayData::tieSpacing),
    FShrt<RailwayData>(24, &RailwayData::levelCrossing),
};

}  // namespace

FieldSpan<RailwayData> RailwayData::Fields() { return kFields; }

RailwayData::RailwayData() { Reset(); }

void RailwayData::Default()
{
    layer = 1;
    // Cut sides get pi/3, 60 degrees, and fill sides pi/4, 45 degrees, all in radians.
    leftCutAngle = 1.0471975511965976;
    rightCutAngle = 1.0471975511965976;
    leftFillAngle = 0.7853981633974483;
    rightFillAngle = 0.7853981633974483;
    id = VF_String("RAILWAY", VF_String::EncASCII);
    railMat = 99;
    tieMat = 3;
    surfaceMat = 76;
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
    trackCountSet = 1;
    doubleTrack = 0;
    // The standard railway gauge in metres.
    gauge = 1.435;
    tieSpacing = 0.6;
    levelCrossing = 0;
}

// Repeats Default()'s values for these four fields, so a change to one belongs in both. On a
// freshly constructed record the other fields would stay zero or empty.
void RailwayData::DefaultBase()
{
    layer = 1;
    obstacleShow2D = 0;
    obstaclePen = 3;
    obstacleLineType = 5;
}

// Hides the inherited GetDbl rather than overriding it: a call through a FieldRecord<RailwayData>
// reference reaches the base version, without the branch for 20 and 21.
double RailwayData::GetDbl(short f) const
{
    // Both are stored as shorts, so they are read as such and then converted: a doubleTrack of 1
    // comes back as 1.0.
    if (f == 20 || f == 21)
        return static_cast<double>(GetShrt(f));
    return Fields::GetDbl(*this, Fields(), f);
}
