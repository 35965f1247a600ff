/*
 * Holds the field table and the built-in defaults of free-standing walls. The table ties field
 * numbers 0 to 11 to members for the generic record code, and the constructor leaves the record as
 * Reset() makes it until Default() is called.
 */
#include "addon/1_vocabulary/records/WallData.hpp"

namespace {

// The row kind must fit the member's type: the layer is 32 bits wide and goes through FAttr, the
// pens and materials are 16 bits and go through FShrt.
const FieldDef<WallData> kFields[] = {
    FShrt<WallData>(0, &WallData::pen3D),
    FShrt<WallData>(1, &WallData::material),
    FDbl<WallData>(2, &WallData::thickness),
    FStr<WallData>(3, &WallData::position),
    FShrt<WallData>(4, &WallData::fill),
    FShrt<WallData>(5, &WallData::fillPen),
    FShrt<WallData>(6, &WallData::fillBkgPen),
    FShrt<WallData>(7, &WallData::pen2D),
    FAttr<WallData>(8, &WallData::layer),
    FStr<WallData>(9, &WallData::id),
    FDbl<WallData>(10, &WallData::height),
    FShrt<WallData>(11, &WallData::resolution),
};

}  // namespace

FieldSpan<WallData> WallData::Fields() { return kFields; }

WallData::WallData() { Reset(); }

void WallData::Default()
{
    pen3D = 99;
    material = 18;
    thickness = 0.45;
    position = VF_String("left", VF_String::EncASCII);
    fill = 4;
    fillPen = 2;
    fillBkgPen = 19;
    pen2D = 1;
    layer = 1;
    id = VF_String("WALL", VF_String::EncASCII);
    height = 3.0;
    resolution = 24;
}
