/*
 * Ties the field numbers 0 to 15 to the members of GlobalData and sets a new record's starting
 * values. The accessors of FieldTable.hpp walk the table that Fields() hands out.
 */
#include "addon/1_vocabulary/GlobalData.hpp"

namespace {

// Number and type must both match: field 4 read as Shrt gives 0, and a write of that type changes
// nothing.
const FieldDef<GlobalData> kFields[] = {
    FShrt<GlobalData>(0, &GlobalData::deleteFlag),
    FShrt<GlobalData>(1, &GlobalData::obstacleShow2D),
    FShrt<GlobalData>(2, &GlobalData::obstaclePen),
    FShrt<GlobalData>(3, &GlobalData::obstacleLineType),
    FDbl<GlobalData>(4, &GlobalData::sidewalkWidth),
    FDbl<GlobalData>(5, &GlobalData::roadWidth),
    FDbl<GlobalData>(6, &GlobalData::retainingThickness),
    FShrt<GlobalData>(7, &GlobalData::paintMat),
    FDbl<GlobalData>(8, &GlobalData::paintReal),
    FDbl<GlobalData>(9, &GlobalData::cameraDistance),
    FStr<GlobalData>(10, &GlobalData::worksheetName),
    FStr<GlobalData>(11, &GlobalData::worksheetRef),
    FShrt<GlobalData>(12, &GlobalData::sosiPen),
    FShrt<GlobalData>(13, &GlobalData::sosiLineType),
    FShrt<GlobalData>(14, &GlobalData::roadAlignment),
    FShrt<GlobalData>(15, &GlobalData::railwayAlignment),
};

}  // namespace

FieldSpan<GlobalData> GlobalData::Fields() { return kFields; }

// Differs from Fields::Clear, which sets fields 12 to 15 to zero as well.
GlobalData::GlobalData()
    : deleteFlag(0), obstacleShow2D(0), obstaclePen(0), obstacleLineType(0), sidewalkWidth(0), roadWidth(0),
      retainingThickness(0), paintMat(0), paintReal(0), cameraDistance(0), worksheetName(), worksheetRef(), sosiPen(1),
      sosiLineType(1), roadAlignment(2), railwayAlignment(2)
{
}
