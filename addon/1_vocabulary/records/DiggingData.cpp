/*
 * Describes the plateau record to the shared field accessors and holds its built-in defaults. Each
 * table row pairs a field number with a member and its kind: short, real, text or attribute index.
 * The constructor clears the record through this table, so a number without a row would start
 * uninitialised.
 */
#include "addon/1_vocabulary/records/DiggingData.hpp"

namespace {

const FieldDef<DiggingData> kFields[] = {
    FShrt<DiggingData>(0, &DiggingData::sloped),
    FDbl<DiggingData>(1, &DiggingData::level),
    FAttr<DiggingData>(2, &DiggingData::layer),
    FDbl<DiggingData>(3, &DiggingData::cutAngle),
    FDbl<DiggingData>(4, &DiggingData::fillAngle),
    FStr<DiggingData>(5, &DiggingData::id),
    FShrt<DiggingData>(6, &DiggingData::levelMat),
    FShrt<DiggingData>(7, &DiggingData::fillMat),
    FShrt<DiggingData>(8, &DiggingData::cutMat),
    FDbl<DiggingData>(9, &DiggingData::slope),
    FShrt<DiggingData>(10, &DiggingData::resolution),
    FShrt<DiggingData>(11, &DiggingData::show2D),
    FShrt<DiggingData>(12, &DiggingData::pen2D),
    FShrt<DiggingData>(13, &DiggingData::pen3D),
    FShrt<DiggingData>(14, &DiggingData::obstacleShow2D),
    FShrt<DiggingData>(15, &DiggingData::obstaclePen),
    FShrt<DiggingData>(16, &DiggingData::obstacleLineType),
    FDbl<DiggingData>(17, &DiggingData::cutExtension),
    FDbl<DiggingData>(18, &DiggingData::fillExtension),
};

}  // namespace

FieldSpan<DiggingData> DiggingData::Fields() { return kFields; }

// The members, the text included, are already constructed when this body runs, so Reset may assign
// to them through the derived record.
DiggingData::DiggingData() { Reset(); }

void DiggingData::Default()
{
    sloped = 0;
    level = 10.0;
    layer = 1;
    // Pi/3 in radians, which is 60 degrees; the fill angle below is pi/4, 45 degrees.
    cutAngle = 1.0471975511965976;
    fillAngle = 0.7853981633974483;
    id = VF_String("PLATEAU", VF_String::EncASCII);
    levelMat = 69;
    fillMat = 78;
    cutMat = 77;
    // Pi/36, or 5 degrees, rounded to ten decimals; the rounding is far below the comparison's
    // 1e-7.
    slope = 0.0872664626;
    resolution = 6;
    show2D = 1;
    pen2D = 4;
    pen3D = 4;
    obstacleShow2D = 0;
    obstaclePen = 3;
    obstacleLineType = 5;
    cutExtension = 2.0;
    fillExtension = 2.0;
}
