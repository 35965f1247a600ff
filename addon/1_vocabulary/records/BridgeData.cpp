/*
 * Describes the bridge record's fields in a numbered table and supplies its built-in values.
 */
#include "addon/1_vocabulary/records/BridgeData.hpp"

namespace {

// The numbers run from 0 to 24 and repeat those beside the members in the header; a field added or
// moved must be changed in both places. The helper has to fit the member's type: FAttr for the
// 32-bit layer, FShrt for the 16-bit fields.
const FieldDef<BridgeData> kFields[] = {
    FShrt<BridgeData>(0, &BridgeData::pen3D),
    FShrt<BridgeData>(1, &BridgeData::bridgeMat),
    FShrt<BridgeData>(2, &BridgeData::roadMat),
    FShrt<BridgeData>(3, &BridgeData::sidewalkMat),
    FDbl<BridgeData>(4, &BridgeData::roadWidth),
    FStr<BridgeData>(5, &BridgeData::position),
    FShrt<BridgeData>(6, &BridgeData::fill),
    FShrt<BridgeData>(7, &BridgeData::fillPen),
    FShrt<BridgeData>(8, &BridgeData::fillBkgPen),
    FShrt<BridgeData>(9, &BridgeData::pen2D),
    FAttr<BridgeData>(10, &BridgeData::layer),
    FStr<BridgeData>(11, &BridgeData::id),
    FDbl<BridgeData>(12, &BridgeData::thickness),
    FShrt<BridgeData>(13, &BridgeData::sidewalkLeft),
    FShrt<BridgeData>(14, &BridgeData::sidewalkRight),
    FDbl<BridgeData>(15, &BridgeData::leftSidewalkWidth),
    FDbl<BridgeData>(16, &BridgeData::leftSidewalkThickness),
    FDbl<BridgeData>(17, &BridgeData::rightSidewalkWidth),
    FDbl<BridgeData>(18, &BridgeData::rightSidewalkThickness),
    FShrt<BridgeData>(19, &BridgeData::railingLeft),
    FShrt<BridgeData>(20, &BridgeData::railingRight),
    FShrt<BridgeData>(21, &BridgeData::railway),
    FShrt<BridgeData>(22, &BridgeData::doubleTrack),
    FDbl<BridgeData>(23, &BridgeData::tieSpacing),
    FDbl<BridgeData>(24, &BridgeData::gauge),
};

}  // namespace

FieldSpan<BridgeData> BridgeData::Fields() { return kFields; }

// The members have no initialisers, so the numbers are undefined until Reset has given them
// values.
BridgeData::BridgeData() { Reset(); }

// Sets all 25 fields, so nothing of an earlier state remains. A new field needs a line here too,
// or it would keep its old value.
void BridgeData::Default()
{
    pen3D = 6;
    bridgeMat = 4;
    roadMat = 102;
    sidewalkMat = 53;
    roadWidth = 6.0;
    position = VF_String("left", VF_String::EncASCII);
    fill = 24;
    fillPen = 102;
    fillBkgPen = 24;
    pen2D = 1;
    layer = 1;
    id = VF_String("BRIDGE", VF_String::EncASCII);
    thickness = 0.2;
    sidewalkLeft = 1;
    sidewalkRight = 1;
    leftSidewalkWidth = 0.5;
    leftSidewalkThickness = 0.1;
    rightSidewalkWidth = 0.5;
    rightSidewalkThickness = 0.1;
    railingLeft = 1;
    railingRight = 1;
    railway = 0;
    // Stands for one track: PrefsLP::DefaultsBridge writes it to the part as a count of 1.
    doubleTrack = 0;
    tieSpacing = 0.9;
    gauge = 1.435;
}
